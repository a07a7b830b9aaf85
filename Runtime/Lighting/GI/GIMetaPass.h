#pragma once
// How a material takes part in albedo and emission rendering: the meta pass
// of its shader (light mode 11), which draws a surface's albedo or emission
// at its lightmap coordinates, and its lightmap flags' emissive kind.
// Main thread.
#include <cstdint>

namespace Kyvex
{
class Material;
}
namespace Quillform
{
struct SubShader;
}

// Lightmap flags of a material.
enum GIMaterialLightmapFlags : uint32_t
{
  kGIRealtimeEmissive = 1,
  kGIBakedEmissive = 2,
  kGIEmissiveIsBlack = 4, // overrides both
};

constexpr int kGIMetaLightMode = 11;

// The index of the last pass of light mode 11, or -1.
int FindMetaPassIndex(const Quillform::SubShader& subShader);
// The meta pass of the active sub-shader of the material's shader, or -1
// (also for a null material or one without a runtime shader).
int FindMetaPass(const Kyvex::Material* material);

bool IsRealtimeEmissive(uint32_t lightmapFlags);
bool IsBakedEmissive(uint32_t lightmapFlags);
bool IsRealtimeEmissive(const Kyvex::Material& material);
bool IsBakedEmissive(const Kyvex::Material& material);
