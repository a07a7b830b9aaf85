#pragma once
// The lighting data of one object that is not in its material, set while a
// render loop walks its objects: its two reflection probes, its
// spherical-harmonics light-probe coefficients, its lightmaps with the
// lightmap keywords, and the decode values of the lightmaps. Values go into
// the device's built-in store; the probe values are also recorded in the
// batch renderer's pending properties, after pending draws were flushed,
// so that one batch never mixes objects with different probe data.
//
// Threading: main thread (render loops).
#include <cstdint>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class BatchRenderer;
class GfxDevice;
namespace Kyvex
{
class Material;
}
class LightmapSettings;
struct ReflectionProbeBlendRecord;
struct ShaderKeywordSet;

struct ReflectionProbeSetup
{
    Vector3f boxCenter, boxExtents;
    TextureID cubemap = 0;
    Vector4f hdrDecode{1, 1, 0, 0};
    Vector4f position{0, 0, 0, 0};
};

struct ObjectProbeSetup
{
    ReflectionProbeSetup probes[2];
    float blend = 1.0f; // weight of probe 0
};

// 27 coefficients, 9 per channel: red 0-8, green 9-17, blue 18-26.
struct ObjectLightProbeSetup
{
    float sh[27] = {};
};

void SetupObjectReflectionProbes(BatchRenderer& batches, const ObjectProbeSetup& probes);
// The same from a renderer's probe choice (slot positions carry the box
// projection flag in w).
void SetupObjectReflectionProbes(BatchRenderer& batches, const ReflectionProbeBlendRecord& record);
// Draw loops call this per renderer: writes the renderer's probes only when
// they differ from `previous` (byte for byte), which it then holds.
void UpdateObjectReflectionProbes(BatchRenderer& batches, const ReflectionProbeBlendRecord& record,
                                  ReflectionProbeBlendRecord& previous);
// Binds built-in texture `index` (BuiltinTexEnvIndexOf) in the device's
// store and hands it to the device as a property too (threaded devices read
// the property, not the store); nothing for a negative index.
void BindBuiltinTexture(GfxDevice& device, int index, TextureID texture, int dimension);
// kyvex_SHAr/g/b, kyvex_SHBr/g/b and kyvex_SHC from the coefficients.
void SetupObjectLightProbes(BatchRenderer& batches, const float sh[27]);
// The lightmap keywords and textures of a renderer's lightmap indices
// (16-bit each; 0xFFFE and 0xFFFF mean none).
void SetupObjectLightmaps(GfxDevice& device, ShaderKeywordSet& keywords, const LightmapSettings& settings,
                          uint16_t staticIndex, uint16_t dynamicIndex);
// kyvex_Lightmap_HDR and kyvex_DynamicLightmap_HDR in the global shader state.
void SetLightmapDecodeValues(const LightmapSettings& settings);

// Whether the quality level allows a pass of the material's active
// sub-shader: a pass that needs soft vegetation is drawn only when the
// current level enables it.
bool IsPassAllowedByQuality(int passIndex, const Kyvex::Material& material);
