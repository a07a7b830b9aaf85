/*
 * Produces the ambient environment cube for realtime GI, along with the key, light mask, worker
 * count and falloff table derived from settings. SampleEnvironment picks a branch by ambient mode:
 * a skybox is drawn face by face on the device and read back, while trilight and flat colours are
 * filled on the CPU. Skybox and trilight faces both pass through ConvertImageToEnvironmentFace, so
 * they share one texel layout and one linearisation; flat colour is linearised once and copied. No
 * state is kept between calls, but the skybox branch borrows the device and has to put its state
 * back.
 */
#include "Runtime/Lighting/GI/GIEnvironment.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/GI/GIInputs.h"
#include "Runtime/Lighting/LightSetup.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SkyboxDrawing.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
// The squared-distance sample points of the falloff table's first 13 values.
constexpr float kFalloffSamples[13] = {0.68138516f, 0.5345225f,  0.44320264f, 0.37796447f, 0.32732683f,
                                       0.2857143f,  0.25f,       0.2182179f,  0.18898223f, 0.1611646f,
                                       0.13363062f, 0.104828484f, 0.071428575f};

// Render-texture format 2: four half floats a texel.
constexpr int kRTFormatARGBHalf = 2;

// Clamps, then rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, and anything above 1 becomes 255.
uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

void FillFace(float* out, int resolution, int face, const float texel[4])
{
  float* first = out + size_t(face) * resolution * resolution * 4;
  for (int i = 0; i < resolution * resolution; ++i)
    std::copy(texel, texel + 4, first + size_t(i) * 4);
}

// The view matrix of cube face i: its rows are the face's axes.
Matrix4x4f FaceViewMatrix(int face)
{
  static constexpr float kAxes[6][3][3] = {
      {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
  };
  Matrix4x4f view;
  view.SetIdentity();
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      view.Get(row, column) = kAxes[face][row][column];
  return view;
}

// A temporary r x r target: half float when the device renders to it, else
// (or when that fails) 8 bits a channel; `halfFloat` tells which.
RenderTexture* TakeEnvironmentTarget(int resolution, bool& halfFloat)
{
  TempRenderTexturePool* pool = GetRenderTexturePool();
  if (pool == nullptr)
    return nullptr;
  RenderTexture* target = nullptr;
  halfFloat = GetGpuCaps().supportsRenderTextureFormat[kRTFormatARGBHalf];
  if (halfFloat)
    target = pool->GetTempBuffer(resolution, resolution, 1, kRTFormatARGBHalf, 0, kTempBufferReadWriteDefault, 1);
  if (target == nullptr)
  {
    // Cleared again because the half-float request may have failed, and the caller picks the
    // read-back image's format from this flag.
    halfFloat = false;
    target = pool->GetTempBuffer(resolution, resolution, 1, kRTFormatARGB32, 0, kTempBufferReadWriteDefault, 1);
  }
  return target;
}

// Renders the six faces of the sky into the temporary target and reads each
// back into `image`, converting it into `out`.
void RenderSkyboxFaces(GfxDevice& device, Kyvex::Material& sky, int resolution, float intensity, Image& image,
                       float* out)
{
  SkyboxView view;
  view.position = Vector3f(0, 0, 0);
  view.nearClip = 0.1f;
  view.farClip = 10.0f;
  view.blackSun = true;
  // The near plane here is 0.01 * 0.1 = 0.001, much closer than the 0.1 of the device projection
  // the caller sets.
  view.projectionWithNear.SetPerspective(90.0f, 1.0f, 0.01f * view.nearClip, view.farClip);
  const int passCount = sky.GetPassCount();
  Matrix4x4f identity;
  identity.SetIdentity();
  const float black[4] = {0, 0, 0, 0};
  for (int face = 0; face < 6; ++face)
  {
    device.SetViewMatrix(FaceViewMatrix(face));
    device.SetWorldMatrix(identity);
    device.Clear(7, black, 1.0f, 0);
    // A six-pass sky draws just the side that this face looks at; for other pass counts the index
    // is -1.
    DrawSkybox(&sky, view, SkyboxPassForFace(passCount, face));
    if (device.ReadbackTexture(image, 0, 0, resolution, resolution, 0, 0))
      ConvertImageToEnvironmentFace(image, resolution, face, intensity, out);
  }
}
} // namespace

bool SampleSkyboxEnvironment(Kyvex::Material& sky, int resolution, float intensity, float* out)
{
  if (out == nullptr || !RenderTexture::IsEnabled() || !IsGfxDevice())
    return false;
  GfxDevice& device = GetGfxDevice();
  // Remembered so that a frame is ended only if it was begun here; both later exits test it, and a
  // caller's own frame stays open.
  const bool beganFrame = !device.IsInsideFrame();
  if (beganFrame)
    device.BeginFrame();
  bool halfFloat = false;
  RenderTexture* target = device.IsValidState() ? TakeEnvironmentTarget(resolution, halfFloat) : nullptr;
  if (target == nullptr)
  {
    if (beganFrame)
      device.EndFrame();
    return false;
  }
  Image image(resolution, resolution, halfFloat ? kTexFormatARGBFloat : kTexFormatARGB32);
  const RectInt viewport = device.GetViewport();
  RenderTexture* previous = RenderTexture::GetActive();
  {
    // The inner block ends the life of the saved matrices before the previous target is bound
    // again.
    SavedDeviceMatrices saved(device);
    RenderTexture::SetActive(target, 0, -1, 0);
    device.SetUserBackfaceMode(true);
    Matrix4x4f projection;
    device.SetProjectionMatrix(projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f));
    RenderSkyboxFaces(device, sky, resolution, intensity, image, out);
    device.SetUserBackfaceMode(false);
  }
  RenderTexture::SetActive(previous, 0, -1, 0);
  // Set after the target is rebound, so that the binding cannot leave a different viewport behind.
  device.SetViewport(viewport);
  // Released only once it is no longer the active target, because the pool may hand it out again.
  GetRenderTexturePool()->ReleaseTempBuffer(target);
  if (beganFrame)
    device.EndFrame();
  return true;
}

Hash128 ComputeGIEnvironmentKey(const GISettings& settings)
{
  // A zero key makes the environment updater remove the environment instead of sampling it.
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

// Example: 8 processors at 25 percent give 2 workers, while at 20 percent 1.6 truncates to 1. The
// result is at least 1, even for 0 processors or 0 percent.
int GetWorkerThreadCount(int processorCount, int cpuUsagePercent)
{
  const float fraction = std::clamp(cpuUsagePercent / 100.0f, 0.0f, 1.0f);
  const int threads = std::min(static_cast<int>(processorCount * fraction), processorCount);
  return threads < 2 ? 1 : threads;
}

void InitialiseGILightFalloffTable(kgi::LightFalloffTable& table)
{
  // Has to run first: it fills the whole table, and the loop then replaces the first 13 values and
  // leaves the rest as the kit set them.
  kgi::InitialiseLightFalloffTable(table);
  for (int k = 0; k < 13; ++k)
    table.values[k] = LightAttenuationCurve(kFalloffSamples[k] * kFalloffSamples[k]);
}

int SkyboxPassForFace(int passCount, int face)
{
  static constexpr int kSidePasses[6] = {2, 3, 4, 5, 0, 1};
  // Example: face 2 of a six-pass shader uses pass 4. A face outside 0..5 also gives -1.
  return passCount == 6 && face >= 0 && face < 6 ? kSidePasses[face] : -1;
}

void ConvertImageToEnvironmentFace(const ImageRef& image, int resolution, int face, float intensity, float* out)
{
  const int format = image.GetFormat();
  if (format != kTexFormatARGB32 && format != kTexFormatARGBFloat)
    return;
  // The intensity is linearised once and multiplies colours that are already linear, so it does
  // not pass through the curve together with them.
  const float scale = GIGammaToLinear(intensity);
  const bool linearSpace = GetActiveColorSpace() == kLinearColorSpace;
  float* faceTexels = out + size_t(face) * resolution * resolution * 4;
  // The smaller extent bounds the loops, so a larger image is cropped and a smaller one leaves the
  // remaining texels of the face as they were.
  const int width = std::min(image.GetWidth(), resolution), height = std::min(image.GetHeight(), resolution);
  for (int y = 0; y < height; ++y)
  {
    const uint8_t* row = image.GetRowPtr(y);
    for (int x = 0; x < width; ++x)
    {
      // Example with resolution 8: face 2 starts at float 2 * 8 * 8 * 4 = 512, and texel (3, 1)
      // lies (8 + 3) * 4 = 44 floats further, at 556.
      float* texel = faceTexels + (size_t(y) * resolution + x) * 4;
      for (int c = 0; c < 3; ++c)
      {
        // Both formats keep alpha first: channel c (red, green, blue) is element c + 1.
        if (format == kTexFormatARGBFloat)
        {
          const float value = reinterpret_cast<const float*>(row)[x * 4 + c + 1];
          // In linear colour space the float target already holds linear values, and converting
          // them again would darken the sky.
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
  // The null test on `out` also covers a caller whose buffer allocation failed.
  if (out == nullptr || settings == nullptr)
    return false;
  const int mode = settings->GetAmbientMode();
  // A skybox mode without a material skips both special branches and ends in the flat colour
  // below.
  if (mode == kAmbientSkybox && settings->GetSkyboxMaterial() != nullptr)
    return SampleSkyboxEnvironment(*settings->GetSkyboxMaterial(), resolution, settings->GetAmbientIntensity(), out);
  if (mode == kAmbientTrilight)
  {
    const ColorRGBAf sky = GetAmbientSkyColor(), equator = GetAmbientEquatorColor(), ground = GetAmbientGroundColor();
    // Indexed by face in the order +X, -X, +Y, -Y, +Z, -Z, so only the two Y faces differ from the
    // equator.
    const ColorRGBAf* faces[6] = {&equator, &equator, &sky, &ground, &equator, &equator};
    Image image(resolution, resolution, kTexFormatARGB32);
    for (int face = 0; face < 6; ++face)
    {
      const ColorRGBAf& c = *faces[face];
      // Alpha goes first because the converter reads channel c from element c + 1. The bytes also
      // clip each channel to 1, which the flat branch does not do.
      const uint8_t argb[4] = {ToByte(c.a), ToByte(c.r), ToByte(c.g), ToByte(c.b)};
      for (int y = 0; y < resolution; ++y)
        for (int x = 0; x < resolution; ++x)
          std::copy(argb, argb + 4, image.GetRowPtr(y) + x * 4);
      // Intensity 1, since the ambient colour getters have already multiplied the ambient
      // intensity in; passing it here would apply it twice.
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
