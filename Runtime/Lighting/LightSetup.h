#pragma once
// Turns lights into the built-in shader values, the light texture and the
// light keyword that shaders read: one light for an additive pass, the main
// light and four per-vertex lights of a forward base pass, up to eight
// fixed-function vertex lights, and the scissor rectangle of a light.
// Values go into the device's built-in store, the keywords into the given
// set and the light texture into the global property sheet.
//
// Threading: main thread (render loops).
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class Light;
struct CulledLight;
struct ObjectLightSet;
struct ShaderKeywordSet;

// 25 / range^2.
float LightQuadAttenuation(float range);
// 1 / (1 + 25 / range^2 x squaredDistance).
float LightAttenuationAt(const Light& light, float squaredDistance);
// The attenuation texture's curve at normalised squared distance x.
float LightAttenuationCurve(float x);

// Clears the five light-type keywords and sets the light's.
void ApplyLightKeyword(const Light& light, ShaderKeywordSet& keywords);
// _LightColor0 = final colour x fade; the light texture as _LightTexture0 when it resolves.
void ApplyColorAndTexture(GfxDevice& device, const Light& light, float fade);
// _LightMatrix0 from the light's world-to-light matrix by its light-matrix
// mode (a directional light without cookie leaves it as it was).
void ComputeLightMatrix(GfxDevice& device, const Light& light);

// One light of an additive pass.
void WriteForwardAddLight(GfxDevice& device, ShaderKeywordSet& keywords, const Light& light, float fade);
// The main light and the (up to 4) per-vertex lights of a forward base pass.
void WriteForwardBaseLights(GfxDevice& device, ShaderKeywordSet& keywords, const ObjectLightSet& lights);
// Up to eight fixed-function vertex lights with their fades (count 0: none).
void WriteVertexLights(GfxDevice& device, ShaderKeywordSet& keywords, int count, const CulledLight* const* lights);

// Narrows the device's scissor to `rect` (viewport fractions) inside `viewport`.
void ApplyLightScissor(GfxDevice& device, const Rectf& rect, const RectInt& viewport);
// Puts back a scissor saved before ApplyLightScissor.
void RestoreLightScissor(GfxDevice& device, bool enabled, const RectInt& rect);
