#include "Runtime/Lighting/GI/GIEnvironment.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Lighting/GI/GIInputs.h"
#include "Runtime/Lighting/LightSetup.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"

namespace
{
// The squared-distance sample points of the falloff table's first 13 values.
constexpr float kFalloffSamples[13] = {0.68138516f, 0.5345225f,  0.44320264f, 0.37796447f, 0.32732683f,
                                       0.2857143f,  0.25f,       0.2182179f,  0.18898223f, 0.1611646f,
                                       0.13363062f, 0.104828484f, 0.071428575f};

uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

void FillFace(float* out, int resolution, int face, const float texel[4])
{
  float* first = out + size_t(face) * resolution * resolution * 4;
  for (int i = 0; i < resolution * resolution; ++i)
    std::copy(texel, texel + 4, first + size_t(i) * 4);
}
} // namespace

Hash128 ComputeGIEnvironmentKey(const GISettings& settings)
{
  if (settings.m_EnableBakedLightmaps && (settings.m_EnvironmentLightingMode != 0 || !settings.m_EnableRealtimeLightmaps))
    return Hash128();
  return ComputeEnvironmentInputHash();
}

int GetGILightModeMask(const GISettings& settings)
{
  if (!settings.m_EnableBakedLightmaps)
    return kGILightModeAll;
  return settings.m_EnableRealtimeLightmaps ? kGILightModeRealtime : 0;
}

int GetWorkerThreadCount(int processorCount, int cpuUsagePercent)
{
  const float fraction = std::clamp(cpuUsagePercent / 100.0f, 0.0f, 1.0f);
  const int threads = std::min(static_cast<int>(processorCount * fraction), processorCount);
  return threads < 2 ? 1 : threads;
}

void InitialiseGILightFalloffTable(kgi::LightFalloffTable& table)
{
  kgi::InitialiseLightFalloffTable(table);
  for (int k = 0; k < 13; ++k)
    table.values[k] = LightAttenuationCurve(kFalloffSamples[k] * kFalloffSamples[k]);
}

int SkyboxPassForFace(int passCount, int face)
{
  static constexpr int kSidePasses[6] = {2, 3, 4, 5, 0, 1};
  return passCount == 6 && face >= 0 && face < 6 ? kSidePasses[face] : -1;
}

void ConvertImageToEnvironmentFace(const ImageRef& image, int resolution, int face, float intensity, float* out)
{
  const int format = image.GetFormat();
  if (format != kTexFormatARGB32 && format != kTexFormatARGBFloat)
    return;
  const float scale = GIGammaToLinear(intensity);
  const bool linearSpace = GetActiveColorSpace() == kLinearColorSpace;
  float* faceTexels = out + size_t(face) * resolution * resolution * 4;
  const int width = std::min(image.GetWidth(), resolution), height = std::min(image.GetHeight(), resolution);
  for (int y = 0; y < height; ++y)
  {
    const uint8_t* row = image.GetRowPtr(y);
    for (int x = 0; x < width; ++x)
    {
      float* texel = faceTexels + (size_t(y) * resolution + x) * 4;
      for (int c = 0; c < 3; ++c)
      {
        // Both formats keep alpha first: channel c (red, green, blue) is element c + 1.
        if (format == kTexFormatARGBFloat)
        {
          const float value = reinterpret_cast<const float*>(row)[x * 4 + c + 1];
          texel[c] = (linearSpace ? value : GIGammaToLinear(value)) * scale;
        }
        else
          texel[c] = GIGammaToLinear(row[x * 4 + c + 1] / 255.0f) * scale;
      }
      texel[3] = 1.0f;
    }
  }
}

bool SampleEnvironment(int resolution, float* out)
{
  const RenderSettings* settings = GetRenderSettings();
  if (out == nullptr || settings == nullptr)
    return false;
  const int mode = settings->GetAmbientMode();
  if (mode == kAmbientSkybox && settings->GetSkyboxMaterial() != nullptr)
    return false; // drawing the skybox into the cube is not done here yet
  if (mode == kAmbientTrilight)
  {
    const ColorRGBAf sky = GetAmbientSkyColor(), equator = GetAmbientEquatorColor(), ground = GetAmbientGroundColor();
    const ColorRGBAf* faces[6] = {&equator, &equator, &sky, &ground, &equator, &equator};
    Image image(resolution, resolution, kTexFormatARGB32);
    for (int face = 0; face < 6; ++face)
    {
      const ColorRGBAf& c = *faces[face];
      const uint8_t argb[4] = {ToByte(c.a), ToByte(c.r), ToByte(c.g), ToByte(c.b)};
      for (int y = 0; y < resolution; ++y)
        for (int x = 0; x < resolution; ++x)
          std::copy(argb, argb + 4, image.GetRowPtr(y) + x * 4);
      ConvertImageToEnvironmentFace(image, resolution, face, 1.0f, out);
    }
    return true;
  }
  const ColorRGBAf sky = GetAmbientSkyColor();
  const float texel[4] = {GIGammaToLinear(sky.r), GIGammaToLinear(sky.g), GIGammaToLinear(sky.b), sky.a};
  for (int face = 0; face < 6; ++face)
    FillFace(out, resolution, face, texel);
  return true;
}
