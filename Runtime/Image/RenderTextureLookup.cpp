/*
 * Keeps a map from texture ID to format in which ID 0 is never stored, so it's looked up as -1,
 * and registering an ID again overwrites its format.
 */
#include "Runtime/Image/RenderTextureLookup.h"

#include <unordered_map>

namespace {
std::unordered_map<uint32_t, int>& Formats()
{
  static std::unordered_map<uint32_t, int> formats;
  return formats;
}
}  // namespace

void RegisterRenderTextureFormat(uint32_t textureID, int renderTextureFormat)
{
  if (textureID)
    Formats()[textureID] = renderTextureFormat;
}

void UnregisterRenderTextureFormat(uint32_t textureID) { Formats().erase(textureID); }

int FindRenderTextureFormat(uint32_t textureID)
{
  const auto it = Formats().find(textureID);
  return it == Formats().end() ? -1 : it->second;
}
