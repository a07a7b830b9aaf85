#pragma once
// Shader tag names and values interned to small integer IDs in one
// process-wide registry (ASCII case-insensitive; an entry keeps the
// spelling it was first registered with), so that a tag map is an ordered
// map of ID to ID. Twelve names are registered first with fixed IDs, and
// the light-mode names of passes with their rendering-path groups.
//
// Threading: main thread only (shader loading and parsing); no lock.
#include <cstdint>
#include <map>

namespace Quillform
{
using ShaderTagMap = std::map<int32_t, int32_t>; // tag name ID -> value ID

enum BuiltinShaderTag : int32_t
{
  kTagLightMode = 0,
  kTagShadowCaster = 1,
  kTagShadowCollector = 2,
  kTagVertex = 3,
  kTagVertexLM = 4,
  kTagVertexLMRGBM = 5,
  kTagTrue = 6,
  kTagQueue = 7,
  kTagRequireOptions = 8,
  kTagForceNoShadowCasting = 9,
  kTagIgnoreProjector = 10,
  kTagShadowSupport = 11,
  kBuiltinShaderTagCount = 12,
};

constexpr int kLightModeCount = 12;
// Light-mode names by index ("ALWAYS", "VERTEX", ...) and their
// rendering-path group (5: serves no path by itself).
extern const char* const kLightModeNames[kLightModeCount];
extern const int kLightModeGroups[kLightModeCount];
// The index of a light-mode name (ASCII case ignored), or -1.
int FindLightMode(const char* name);

// Creates the registry with the built-in names / frees it.
void InitializeShaderTags();
void CleanupShaderTags();
// The ID of `name`, registering it when new (creating the registry when
// needed). Never fails.
int32_t GetShaderTagID(const char* name);
// The registered spelling of `id`, or "<unknown tag>".
const char* GetShaderTagName(int32_t id);
} // namespace Quillform
