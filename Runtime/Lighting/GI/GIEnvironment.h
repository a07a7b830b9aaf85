#pragma once
// The ambient environment as realtime GI receives it: a small cube of linear
// colours (resolution r, 6 x r x r texels of four floats, faces +X, -X, +Y,
// -Y, +Z, -Z, rows of r texels), sampled from the render settings only when
// its key changes; the choices the GI settings make about what is sent (the
// environment at all, which lights); the worker-thread count; and the light
// falloff table every input light points to.
// Threading: main thread; pure functions besides the settings they read.
#include <cstdint>

#include "Kits/GI/Inputs.h"
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Hash/Hash128.h"

class ImageRef;
namespace Kyvex
{
class Material;
}
struct GISettings;

constexpr int kGIEnvironmentResolution = 8;

// 0 (no environment) when baked lightmaps are on and either the environment
// lighting mode is not 0 or realtime lightmaps are off; otherwise the
// environment's input hash.
Hash128 ComputeGIEnvironmentKey(const GISettings& settings);

// The lightmap modes of the lights sent: every mode (7) with baked lightmaps
// off, else realtime only (4) with realtime lightmaps on, else none (0).
int GetGILightModeMask(const GISettings& settings);

// Workers for `processorCount` processors at `cpuUsagePercent`: the integer
// part of processors x usage / 100 (usage clamped to 0..100), or 1 when
// that is below 2.
int GetWorkerThreadCount(int processorCount, int cpuUsagePercent);

// The kit's table with the first 13 values from the engine's attenuation
// curve, so GI falls off like the realtime lights.
void InitialiseGILightFalloffTable(kgi::LightFalloffTable& table);

// The pass of a skybox shader of `passCount` passes that draws cube face
// `face`: a six-sided skybox draws one side per face, {2, 3, 4, 5, 0, 1};
// -1 (the whole skybox) for any other pass count.
int SkyboxPassForFace(int passCount, int face);

// Writes image texel (x, y) to texel y x r + x of face `face` of `out`
// (6 x r x r x 4 floats), linear, times the linearised intensity, alpha 1.
// Byte images (ARGB32) are linearised per channel; float images (ARGBFloat)
// only in gamma colour space. Other formats are skipped.
void ConvertImageToEnvironmentFace(const ImageRef& image, int resolution, int face, float intensity, float* out);

// Fills `out` (6 x r x r x 4 floats) from the render settings' ambient mode;
// false when `out` is null or the environment needs a skybox render.
//   trilight: faces equator, equator, sky, ground, equator, equator, each
//     colour quantised to 8 bits a channel first;
//   flat (any other mode, and skybox without a material): the linearised sky
//     colour with its alpha unconverted.
bool SampleEnvironment(int resolution, float* out);

// The skybox branch of SampleEnvironment: the sky drawn into an r x r
// temporary target once per face (view from the face's axes, 90-degree
// perspective, one side per face of a six-sided sky), read back and
// converted with `intensity`. The target is half float (read as
// four floats) when the device renders to that format, else 8 bits a
// channel. False without render textures, a valid device or a target.
// The device's matrices, viewport and render target are restored.
bool SampleSkyboxEnvironment(Kyvex::Material& sky, int resolution, float intensity, float* out);
