// Applying a pass before a draw: a normal pass sets its programs and states;
// a grab pass copies what has been rendered so far into a pooled render
// texture and publishes it as a global shader texture, so that later passes
// sample the screen. Also here: whether a pass can run at all, its light
// mode, and the hash of a pass's program parameter values.
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/GrabPassTextures.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace Quillform
{
namespace
{
constexpr int kDepthFormat = 2;

// The grab textures of the camera being rendered, held by reference: a
// texture the pool destroyed meanwhile resolves to nothing.
struct GrabPassTextureList
{
  PPtr<RenderTexture> defaultTexture;
  std::vector<std::pair<int32_t, PPtr<RenderTexture>>> named;
};

GrabPassTextureList& GrabTextures()
{
  static GrabPassTextureList list;
  return list;
}

const int32_t& GrabTextureName()
{
  static const int32_t name = FastPropertyName::GetOrCreateIndex("_GrabTexture");
  return name;
}

void ReturnToPool(PPtr<RenderTexture> reference)
{
  RenderTexture* texture = reference.Resolve();
  TempRenderTexturePool* pool = GetRenderTexturePool();
  if (texture != nullptr && pool != nullptr)
    pool->ReleaseTempBuffer(texture);
}

RenderTexture* TakeGrabTexture(int width, int height)
{
  TempRenderTexturePool* pool = GetRenderTexturePool();
  if (pool == nullptr)
    return nullptr;
  const auto& hdr = GetRenderTextureCameraHooks().currentCameraHDR;
  const int colorFormat = hdr && hdr() ? kRTFormatDefaultHDR : kRTFormatDefault;
  RenderTexture* texture = pool->GetTempBuffer(width, height, kDepthFormat, colorFormat, 0, 0, 1);
  if (texture != nullptr)
    texture->SetName("GrabPass Temp");
  return texture;
}

// Copies what the camera has drawn so far: its area of the current target
// (the whole intermediate texture when it renders into one).
void Grab(RenderTexture& texture, const Rectf& pixelRect)
{
  Rectf rect = pixelRect;
  if (const auto& renderRect = GetRenderTextureCameraHooks().currentCameraRenderRect)
    renderRect(rect);
  const RectInt area = AdjustScreenRectForDevice(GetGfxDevice(), RoundRectToInt(rect));
  texture.GrabPixels(area.x, area.y, area.width, area.height);
  texture.SetVerticalTexelSizeSign(false);
}

void Publish(RenderTexture& texture, int32_t name)
{
  texture.SetFilterMode(1);
  if (PropertySheet* global = GetGlobalShaderState().properties)
    global->SetTexture(name, &texture);
}

void ApplyGrabPass(const Pass& pass)
{
  Rectf cameraRect;
  const auto& pixelRect = GetRenderTextureCameraHooks().currentCameraPixelRect;
  if (!pixelRect || !pixelRect(cameraRect))
    return;
  int width = static_cast<int>(cameraRect.width + 0.5f);
  int height = static_cast<int>(cameraRect.height + 0.5f);
  if (RenderTexture* active = RenderTexture::GetActive())
  {
    width = active->GetDataWidth();
    height = active->GetDataHeight();
  }
  GrabPassTextureList& list = GrabTextures();
  RenderTexture* texture = nullptr;
  bool grab = true;
  int32_t publishName = GrabTextureName();
  if (pass.grabTextureName == -1)
  {
    ReturnToPool(list.defaultTexture);
    texture = TakeGrabTexture(width, height);
    list.defaultTexture = PPtr<RenderTexture>(texture);
  }
  else
  {
    publishName = pass.grabTextureName;
    for (const auto& [name, named] : list.named)
      if (name == pass.grabTextureName && (texture = named.Resolve()) != nullptr)
      {
        grab = false;
        break;
      }
    if (grab && (texture = TakeGrabTexture(width, height)) != nullptr)
      list.named.emplace_back(pass.grabTextureName, PPtr<RenderTexture>(texture));
  }
  if (texture == nullptr)
    return;
  if (grab)
    Grab(*texture, cameraRect);
  Publish(*texture, publishName);
}

bool ContainsUpper(const char* text, const char* word)
{
  std::string upper(text);
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.find(word) != std::string::npos;
}
} // namespace

RenderTexture* GetGrabPassTexture(int32_t textureName)
{
  const GrabPassTextureList& list = GrabTextures();
  if (textureName == -1)
    return list.defaultTexture.Resolve();
  for (const auto& [name, texture] : list.named)
    if (name == textureName)
      return texture.Resolve();
  return nullptr;
}

void ReleaseGrabPassTextures()
{
  GrabPassTextureList& list = GrabTextures();
  ReturnToPool(list.defaultTexture);
  for (const auto& entry : list.named)
    ReturnToPool(entry.second);
  list.defaultTexture = PPtr<RenderTexture>();
  list.named.clear();
}

void ForgetGrabPassTextures()
{
  // The textures still belong to the pool: hand them back rather than
  // leaving them marked as taken for good.
  ReleaseGrabPassTextures();
}

const VertexChannelBindings* Pass::Apply(int32_t key, const PropertySheet* sheet, GlobalShaderState& global,
                                         Shader* shader)
{
  if (!IsGfxDevice())
    return nullptr;
  switch (kind)
  {
  case kPassNormal: return ApplyPass(state, key, sheet, global, shader, *this);
  case kPassGrab: ApplyGrabPass(*this); return nullptr;
  default: return nullptr;
  }
}

bool Pass::IsSupported() const
{
  if (kind == kPassGrab)
  {
    const GpuCaps& caps = GetGpuCaps();
    return RenderTexture::IsEnabled() && caps.npotRenderTextureSupport > 0 && caps.supportsGrabPass;
  }
  if (kind != kPassNormal)
    return false;
  const char* problem = nullptr;
  if (state.programs[kShaderStageVertex] == nullptr)
    problem = "vertex";
  else if (state.programs[kShaderStageFragment] == nullptr)
    problem = "fragment";
  if (problem != nullptr)
  {
    ConsolePrintf("WARNING: Shader ");
    ConsolePrintf("Unsupported: '%s' - Pass '%s' has no %s shader\n", CurrentShaderName().c_str(), name.c_str(),
                  problem);
    return false;
  }
  return IsBlendStateSupported(state);
}

void Pass::ResolveLightMode()
{
  state.lightMode = 0;
  if (const auto found = tags.find(kTagLightMode); found != tags.end())
  {
    const char* value = GetShaderTagName(found->second);
    const int mode = FindLightMode(value);
    if (mode >= 0)
      state.lightMode = mode;
    else
      ErrorString(std::string("Invalid lightMode: ") + value);
  }
  const auto options = tags.find(kTagRequireOptions);
  needsSoftVegetation = options != tags.end() && ContainsUpper(GetShaderTagName(options->second), "SOFTVEGETATION");
}

uint32_t ComputeProgramParameterHash(Pass& pass, const ShaderKeywordSet& keywords, const PropertySheet* sheet,
                                     GlobalShaderState& global)
{
  SubProgram* chosen[kShaderStageCount] = {};
  // Without a device no program can be built: choosing one now would take
  // its variant for a failed one. The pass and keywords still tell apart.
  for (int stage = 0; stage < kShaderStageCount && IsGfxDevice(); ++stage)
  {
    Program* program = pass.state.programs[stage];
    if (program == nullptr)
      continue;
    ShaderKeywordSet actual;
    int status = 0;
    chosen[stage] = program->ChooseSubProgram(keywords, actual, status);
  }
  std::vector<uint8_t> buffer(24, 0);
  const Pass* identity = &pass;
  std::memcpy(buffer.data(), &identity, sizeof identity);
  std::memcpy(buffer.data() + 8, keywords.words, 16);
  size_t end = buffer.size();
  for (SubProgram* subProgram : chosen)
  {
    if (subProgram == nullptr)
      continue;
    subProgram->params.MakeReadyIfChanged();
    end = subProgram->params.PrepareValues(sheet, &global, buffer, end, nullptr, nullptr);
  }
  return MurmurHash2(buffer.data(), end, kShaderPropertyHashSeed);
}
} // namespace Quillform
