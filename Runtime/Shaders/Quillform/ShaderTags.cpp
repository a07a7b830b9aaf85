/*
 * Interns tag names to dense IDs through a map ordered by the ASCII-folded name, and finds light
 * modes in a fixed table. The registry is made at start-up or by the first request for an ID; IDs
 * held past the clean-up no longer mean anything.
 */
#include "Runtime/Shaders/Quillform/ShaderTags.h"

#include <string>

namespace Quillform
{
namespace
{
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct FoldedLess
{
  bool operator()(const std::string& a, const std::string& b) const
  {
    const size_t count = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < count; ++i)
    {
      // Unsigned, so that bytes above 127 sort after ASCII whatever the sign of char.
      const unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
      const unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
      if (x != y)
        return x < y;
    }
    return a.size() < b.size();
  }
};

using TagRegistry = std::map<std::string, int32_t, FoldedLess>;
TagRegistry* gTags = nullptr;

// The position of a name becomes its ID, so this order must match BuiltinShaderTag.
const char* const kBuiltinTagNames[kBuiltinShaderTagCount] = {
    "LIGHTMODE", "SHADOWCASTER", "SHADOWCOLLECTOR", "Vertex", "VertexLM", "VertexLMRGBM", "true", "QUEUE",
    "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT"};

bool EqualIgnoringAsciiCase(const char* a, const char* b)
{
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (FoldAscii(*a) != FoldAscii(*b))
      return false;
  // Equal only when both end together: VERTEX against VERTEXLM fails here.
  return *a == *b;
}
} // namespace

const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD",
    "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED", "META"};
const int kLightModeGroups[kLightModeCount] = {5, 0, 1, 1, 2, 2, 3, 3, 5, 5, 4, 5};

int FindLightMode(const char* name)
{
  for (int i = 0; i < kLightModeCount; ++i)
    if (EqualIgnoringAsciiCase(name, kLightModeNames[i]))
      return i;
  return -1;
}

void InitializeShaderTags()
{
  if (gTags != nullptr)
    return;
  // Set before the loop, since GetShaderTagID calls this function while gTags is null.
  gTags = new TagRegistry();
  for (const char* name : kBuiltinTagNames)
    GetShaderTagID(name);
}

void CleanupShaderTags()
{
  delete gTags;
  gTags = nullptr;
}

int32_t GetShaderTagID(const char* name)
{
  if (gTags == nullptr)
    InitializeShaderTags();
  auto found = gTags->find(name);
  if (found != gTags->end())
    return found->second;
  // Entries are never erased singly, so the size is the next free ID: after the twelve built-in
  // names, the first new one gets 12.
  const int32_t id = static_cast<int32_t>(gTags->size());
  gTags->emplace(name, id);
  return id;
}

const char* GetShaderTagName(int32_t id)
{
  if (gTags != nullptr)
    for (const auto& [name, entryId] : *gTags)
      if (entryId == id)
        return name.c_str();
  return "<unknown tag>";
}
} // namespace Quillform
