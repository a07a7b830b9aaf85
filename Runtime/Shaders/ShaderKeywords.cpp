/*
 * Maps keyword names to small dense indices and converts between blank-separated strings and bit
 * sets. The public registry functions take the lock, and the lookups create the registry on demand
 * before using it. Helpers ending in Locked expect the lock to be held and must not call the
 * public functions, because the mutex is not recursive. The set conversions take no lock
 * themselves and go through those public functions name by name.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
// Compares the text, not the addresses, so a name in a caller's buffer finds the stored copy.
struct NameLess
{
  bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using KeywordRegistry = std::map<const char*, int, NameLess>; // keys are owned copies
KeywordRegistry* gKeywords = nullptr;
// Names are registered by the main thread and by whichever thread reads
// variant collections: one lock serializes every use of the registry.
std::mutex gKeywordsLock;

// Position is the index: SPOT is 0, DIRECTIONAL 1, LOD_FADE_CROSSFADE 30. Inserting or reordering
// entries shifts the later ones.
const char* const kBuiltinKeywords[] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_OFF", "SHADOWS_DEPTH",
    "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
    "SHADOWS_SINGLE_CASCADE", "LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED",
    "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON", "FOG_LINEAR", "FOG_EXP", "FOG_EXP2",
    "_EMISSION", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON", "ENABLE_LOD_FADE", "KYVEX_HDR_ON",
    "LOD_FADE_PERCENTAGE", "LOD_FADE_CROSSFADE"};

void ReportKeywordLimit(const char* name)
{
  std::string message = "Maximum number (" + std::to_string(kMaxShaderKeywords) + ") of shader keywords exceeded, keyword ";
  message.append(name).append(" will be ignored.\nYou will have to delete some shaders or make them use less "
                              "keywords.\nKeywords used in project now:");
  for (const auto& entry : *gKeywords)
    message.append(" ").append(entry.first);
  LogMessageOnce(message.c_str(), 1, 0);
}

int GetOrCreateKeywordLocked(const char* name)
{
  auto found = gKeywords->find(name);
  if (found != gKeywords->end())
    return found->second;
  // Entries are never removed singly, so the size is the next free index.
  const int count = static_cast<int>(gKeywords->size());
  if (count >= kMaxShaderKeywords)
  {
    ReportKeywordLimit(name);
    // Nothing is stored, so the same name takes this path again on its next lookup.
    return kMaxShaderKeywords - 1;
  }
  const size_t length = std::strlen(name);
  // The key must outlive the caller's buffer, which ParseShaderKeywords reuses for each name.
  char* copy = static_cast<char*>(KYVEX_MALLOC(kMemShader, length + 1));
  std::memcpy(copy, name, length + 1);
  gKeywords->emplace(copy, count);
  return count;
}

void CreateRegistryLocked()
{
  if (gKeywords != nullptr)
    return;
  // Set before the loop, since registering a name already uses the map.
  gKeywords = new KeywordRegistry();
  for (const char* name : kBuiltinKeywords)
    GetOrCreateKeywordLocked(name);
}
} // namespace

void InitializeShaderKeywords()
{
  std::lock_guard<std::mutex> lock(gKeywordsLock);
  CreateRegistryLocked();
}

void CleanupShaderKeywords()
{
  std::lock_guard<std::mutex> lock(gKeywordsLock);
  if (gKeywords == nullptr)
    return;
  // The map holds bare pointers, so its keys are freed here by hand.
  for (const auto& entry : *gKeywords)
    KYVEX_FREE(kMemShader, const_cast<char*>(entry.first));
  delete gKeywords;
  gKeywords = nullptr;
}

int GetOrCreateShaderKeyword(const char* name)
{
  std::lock_guard<std::mutex> lock(gKeywordsLock);
  CreateRegistryLocked();
  return GetOrCreateKeywordLocked(name);
}

const char* GetShaderKeywordName(int index)
{
  // The search is linear because the map is ordered by name. The returned pointer is the
  // registry's own copy and ends with CleanupShaderKeywords.
  std::lock_guard<std::mutex> lock(gKeywordsLock);
  CreateRegistryLocked();
  for (const auto& entry : *gKeywords)
    if (entry.second == index)
      return entry.first;
  return "";
}

ShaderKeywordSet ParseShaderKeywords(const std::string& keywords)
{
  ShaderKeywordSet set;
  // Names are copied out one at a time into a zero-terminated buffer: on
  // the stack for ordinary strings, in one temporary block for long ones.
  constexpr size_t kStackBytes = 1984;
  char stackBuffer[kStackBytes];
  std::vector<char> heapBuffer;
  char* buffer = stackBuffer;
  // A single name can fill the whole string and needs a terminator: 1983 characters still fit the
  // stack buffer, 1984 do not.
  if (keywords.size() >= kStackBytes)
  {
    heapBuffer.resize(keywords.size() + 1);
    buffer = heapBuffer.data();
  }
  size_t start = 0;
  while (start <= keywords.size())
  {
    size_t end = keywords.find(' ', start);
    if (end == std::string::npos)
      end = keywords.size();
    if (end > start)
    {
      std::memcpy(buffer, keywords.data() + start, end - start);
      buffer[end - start] = '\0';
      set.Enable(GetOrCreateShaderKeyword(buffer));
    }
    // For "A  B" start goes 0, 2, 3, 5: A, an empty name, B, then past the size of 4, which ends
    // the loop.
    start = end + 1;
  }
  return set;
}

std::vector<std::string> ShaderKeywordSetToNames(const ShaderKeywordSet& set)
{
  std::vector<std::string> names;
  for (int index = 0; index < kMaxShaderKeywords; ++index)
    if (set.IsEnabled(index))
      names.emplace_back(GetShaderKeywordName(index));
  // Bits come out in registration order; sorting makes the result independent of it, so SPOT (0)
  // and POINT (3) give POINT, SPOT.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ShaderKeywordSetToString(const ShaderKeywordSet& set)
{
  std::string text;
  for (const std::string& name : ShaderKeywordSetToNames(set))
  {
    if (!text.empty())
      text += ' ';
    text += name;
  }
  return text;
}
