/*
 * Finds the pass that draws a material's albedo or emission and reads its emissive flags.
 * FindMetaPass walks from material to active sub-shader, where a null at any step gives -1, and
 * leaves the search to FindMetaPassIndex.
 */
#include "Runtime/Lighting/GI/GIMetaPass.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

int FindMetaPassIndex(const Quillform::SubShader& subShader)
{
  // Scanning backwards makes the last match win: light modes 11, 4, 11 give 2. Null passes are
  // skipped.
  for (int i = subShader.GetPassCount() - 1; i >= 0; --i)
    if (subShader.passes[i] != nullptr && subShader.passes[i]->GetLightMode() == kGIMetaLightMode)
      return i;
  return -1;
}

int FindMetaPass(const Kyvex::Material* material)
{
  const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
  const Quillform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
  const Quillform::SubShader* active = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
  return active != nullptr ? FindMetaPassIndex(*active) : -1;
}

// The black bit wins: flags 5 (1 | 4) are not realtime emissive, while flags 3 are both realtime
// and baked.
bool IsRealtimeEmissive(uint32_t flags) { return (flags & kGIRealtimeEmissive) != 0 && (flags & kGIEmissiveIsBlack) == 0; }
bool IsBakedEmissive(uint32_t flags) { return (flags & kGIBakedEmissive) != 0 && (flags & kGIEmissiveIsBlack) == 0; }
bool IsRealtimeEmissive(const Kyvex::Material& material) { return IsRealtimeEmissive(material.GetLightmapFlags()); }
bool IsBakedEmissive(const Kyvex::Material& material) { return IsBakedEmissive(material.GetLightmapFlags()); }
