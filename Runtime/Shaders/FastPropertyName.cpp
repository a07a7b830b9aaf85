/*
 * Interns property names as 32-bit indices and turns indices back into names. A new name gets its
 * index in Init, which looks in the registry's map, then asks the device's built-in tables, and
 * takes the next plain index only when both miss. Until start-up has run, Init queues its
 * requests, and start-up replays them through Init once the registry exists. Clean-up frees the
 * name copies and clears the registry pointer, which puts Init back into its queuing state.
 */
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Shaders/BuiltinParamNames.h"

namespace
{
const char kNonInitName[] = "<noninit>";

struct NameLess
{
  // Compares text, since the keys are pointers: the default ordering would compare addresses, and
  // a lookup with a caller's own copy of a name would miss.
  bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct PropertyNameRegistry
{
  std::map<const char*, int32_t, NameLess> indexByName; // keys are owned copies
  std::vector<const char*> plainNames;                  // by plain index
  int32_t nextPlainIndex = 0;
};

struct PendingRequest
{
  int32_t* cell;
  const char* name;
};

PropertyNameRegistry* gRegistry = nullptr;

// Requests made before start-up, replayed in order by the start-up. Built
// on first use so that static initialisers anywhere may queue.
std::vector<PendingRequest>& PendingRequests()
{
  static std::vector<PendingRequest> queue;
  return queue;
}

int32_t MakeIndex(BuiltinParamKind kind, int32_t position)
{
  // Matrix position 5 gives 2 << 30 | 5, which is 0x80000005. Matrix and texture indices are
  // therefore negative as int32_t, so a sign test can't tell them from -1.
  return static_cast<int32_t>((static_cast<uint32_t>(kind) << kPropertyNameKindShift) |
                              (static_cast<uint32_t>(position) & kPropertyNameIndexMask));
}

// The built-in index of `name`, asking vectors, matrices, textures in turn;
// -1 when the device does not know it.
int32_t FindBuiltinIndex(const char* name)
{
  const BuiltinParamNameHooks& hooks = GetBuiltinParamNameHooks();
  const struct
  {
    const BuiltinParamNameTable& table;
    BuiltinParamKind kind;
  } tables[] = {{hooks.vectors, kBuiltinParamVector},
                {hooks.matrices, kBuiltinParamMatrix},
                {hooks.textures, kBuiltinParamTexture}};
  for (const auto& entry : tables)
  {
    if (entry.table.find == nullptr)
      continue;
    const int32_t position = entry.table.find(name);
    if (position >= 0)
      return MakeIndex(entry.kind, position);
  }
  return kPropertyNameNotInitialised;
}

const char* BuiltinName(const BuiltinParamNameTable& table, int32_t position)
{
  const char* name = table.name != nullptr ? table.name(position) : nullptr;
  return name != nullptr ? name : kNonInitName;
}

} // namespace

int RegisterPropertyNameRegistryCallbacks()
{
  return RegisterInitAndCleanupStatic(0, &InitializePropertyNameRegistry, &CleanupPropertyNameRegistry, 0, nullptr);
}

namespace
{
// The device's programs intern their names here from the start.
int sRegistered = (InstallShaderDeviceServices(), RegisterPropertyNameRegistryCallbacks());
} // namespace

void FastPropertyName::Init(int32_t* cell, const char* name)
{
  if (gRegistry == nullptr)
  {
    PendingRequests().push_back({cell, name});
    return;
  }
  auto found = gRegistry->indexByName.find(name);
  if (found != gRegistry->indexByName.end())
  {
    *cell = found->second;
    return;
  }
  const size_t length = std::strlen(name);
  char* copy = static_cast<char*>(KYVEX_MALLOC(kMemShader, length + 1));
  std::memcpy(copy, name, length + 1);

  // Built-in names take no plain number, so a plain index stays equal to the name's position in
  // plainNames.
  int32_t index = FindBuiltinIndex(copy);
  if (index == kPropertyNameNotInitialised)
  {
    index = gRegistry->nextPlainIndex++;
    gRegistry->plainNames.push_back(copy);
  }
  *cell = index;
  // Built-in names enter the map too, which spares later calls the device tables and lets clean-up
  // find their copies here.
  gRegistry->indexByName.emplace(copy, index);
}

int32_t FastPropertyName::GetOrCreateIndex(const char* name)
{
  // Before start-up there is no index to give, and the cell here dies with
  // the call: queuing it would have start-up write into a dead stack slot.
  if (gRegistry == nullptr)
    return kPropertyNameNotInitialised;
  int32_t cell = kPropertyNameNotInitialised;
  Init(&cell, name);
  return cell;
}

const char* FastPropertyName::GetName(int32_t index)
{
  // Must precede the switch: the top bits of -1 are 11, so it would be read as a texture at
  // position 0x3FFFFFFF.
  if (index == kPropertyNameNotInitialised)
    return kNonInitName;
  const int32_t position = static_cast<int32_t>(static_cast<uint32_t>(index) & kPropertyNameIndexMask);
  const BuiltinParamNameHooks& hooks = GetBuiltinParamNameHooks();
  switch (static_cast<uint32_t>(index) >> kPropertyNameKindShift)
  {
  case kBuiltinParamMatrix:
    return BuiltinName(hooks.matrices, position);
  case kBuiltinParamTexture:
    return BuiltinName(hooks.textures, position);
  case kBuiltinParamVector:
    return BuiltinName(hooks.vectors, position);
  default:
    if (gRegistry != nullptr && position < static_cast<int32_t>(gRegistry->plainNames.size()))
      return gRegistry->plainNames[position];
    return kNonInitName;
  }
}

uint32_t ComputePropertyNameHash(const char* name)
{
  const uint32_t crc = CRC32End(CRC32Update(CRC32Begin(), name, std::strlen(name)));
  return crc & 0x0FFFFFFFu;
}

int32_t FastPropertyName::FindByNameHash(uint32_t hash)
{
  int32_t result = kPropertyNameNotInitialised;
  if (gRegistry == nullptr)
    return result;
  // Hashes are not stored, so a search rehashes every interned name; with no early exit, a later
  // name with the same hash replaces an earlier match.
  for (const auto& [name, index] : gRegistry->indexByName)
    if (ComputePropertyNameHash(name) == hash)
      result = index;
  return result;
}

int32_t GetPlainPropertyNameCount()
{
  return gRegistry != nullptr ? static_cast<int32_t>(gRegistry->plainNames.size()) : 0;
}

void InitializePropertyNameRegistry(void*)
{
  if (gRegistry != nullptr)
    return;
  const BuiltinParamNameHooks& hooks = GetBuiltinParamNameHooks();
  // The tables have to be ready before the replay below, because a name gets its index once and a
  // built-in one that was missed would stay a plain property.
  if (hooks.ensureTables != nullptr)
    hooks.ensureTables();
  gRegistry = new PropertyNameRegistry();
  gRegistry->plainNames.reserve(1);
  std::vector<PendingRequest> pending;
  // The swap empties the shared queue, so a later start-up does not write to these cells again.
  pending.swap(PendingRequests());
  for (const PendingRequest& request : pending)
    FastPropertyName::Init(request.cell, request.name);
}

void CleanupPropertyNameRegistry(void*)
{
  if (gRegistry == nullptr)
    return;
  // The map holds each copy once, while plainNames repeats some of the pointers, so freeing goes
  // through the map alone.
  for (const auto& entry : gRegistry->indexByName)
    KYVEX_FREE(kMemShader, const_cast<char*>(entry.first));
  delete gRegistry;
  gRegistry = nullptr;
  const BuiltinParamNameHooks& hooks = GetBuiltinParamNameHooks();
  if (hooks.releaseTables != nullptr)
    hooks.releaseTables();
}
