/*
 * Warms listed shader variants by drawing one shared, invisible triangle with each, and stores the
 * list with its keywords as text. WarmUp opens a frame if none is running, prepares the triangle
 * once, then for each usable variant finds a pass, sets the global keywords, applies the pass and
 * draws. Matrices and keywords are put back before a frame opened here is closed.
 */
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <cstring>

#include "Runtime/GfxDevice/DefaultVertexFormat.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"

namespace
{
// The warm-up triangle: three zeroed vertices of the default layout below.
constexpr uint32_t kWarmUpChannels = 0x9F; // position, normal, colour, uv0, uv1, tangent
constexpr uint32_t kWarmUpStride = 60;     // bytes per vertex of that layout
constexpr uint32_t kWarmUpVertices = 3;
// A device of this renderer type draws no warm-up geometry.
constexpr int kRendererWithoutWarmUp = 4;

// The first pass of `passType` in the first sub-shader (within the global
// maximum LOD, with passes) that has one; null when none has.
Quillform::Pass* FindWarmUpPass(const Quillform::RuntimeShader& runtimeShader, int passType)
{
  const int maximumLOD = Shader::GetGlobalMaximumLOD();
  for (const auto& subShader : runtimeShader.subShaders)
  {
    if (subShader->lod > maximumLOD || subShader->passes.empty())
      continue;
    for (Quillform::Pass* pass : subShader->passes)
      if (pass->GetLightMode() == passType)
        return pass;
  }
  return nullptr;
}

// Fills and releases the chunk once; the caller then draws the same chunk for every variant. False
// means there is nothing to draw with, and the caller skips the whole loop.
bool PrepareWarmUpGeometry(GfxDevice& device, DynamicVBOChunk& chunk)
{
  if (device.GetRenderer() == kRendererWithoutWarmUp)
    return false;
  DynamicVBO& vbo = device.GetDynamicVBO();
  if (!vbo.GetChunk(kWarmUpStride, kWarmUpVertices, 0, kPrimitiveTriangleStrip, chunk))
    return false;
  // Clears 60 * 3 = 180 bytes. All three vertices coincide, so the triangle has no area and leaves
  // no pixels.
  std::memset(chunk.vertices, 0, kWarmUpStride * kWarmUpVertices);
  vbo.ReleaseChunk(chunk, kWarmUpVertices, 0);
  return true;
}

// Overwrites the global keywords and does not put them back; the caller saves them before its loop
// and restores them after it.
void WarmUpPass(GfxDevice& device, const DynamicVBOChunk& chunk, Shader& shader, Quillform::Pass& pass,
                const ShaderKeywordSet& keywords)
{
  GlobalShaderState& state = GetGlobalShaderState();
  state.keywords = keywords;
  const Quillform::PropertySheet* defaults = shader.GetRuntimeShader()->defaultProperties;
  // An installed service applies the pass in place of the pass's own Apply; both return the vertex
  // bindings that the draw needs.
  const auto applyPass = GetShaderAssetServices().applyPass;
  const VertexChannelBindings* bindings = applyPass != nullptr ? applyPass(pass, 0, defaults, state, &shader, 0)
                                                               : pass.Apply(0, defaults, state, &shader);
  if (bindings == nullptr)
    return;
  // The declaration depends on the channels this pass reads, so it is looked up per pass while the
  // vertices stay the same.
  VertexDeclaration* declaration =
      GetDefaultVertexFormat(kWarmUpChannels).GetVertexDeclaration(device, bindings->sourceMask);
  device.GetDynamicVBO().DrawChunk(chunk, *bindings, declaration, 0, 0, 0, 0, 0);
}
} // namespace

template<class TransferFunction>
void VariantInfo::Transfer(TransferFunction& transfer)
{
  std::string names;
  // Text is built only for writing; when reading, the string starts empty and is filled by the
  // transfer.
  if (!transfer.IsReading())
    names = ShaderKeywordSetToString(keywords);
  transfer.Transfer(names, "keywords");
  if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
  {
    // A safe read may find no such field in the stored data. The keywords then keep their value
    // instead of being replaced by the parse of an empty string.
    if (transfer.DidReadLastField())
      keywords = ParseShaderKeywords(names);
  }
  else if (transfer.IsReading())
  {
    keywords = ParseShaderKeywords(names);
  }
  transfer.Transfer(passType, "passType");
}

template<class TransferFunction>
void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
  NamedObject::Transfer(transfer);
  transfer.Transfer(m_Shaders, "m_Shaders");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ShaderVariantCollection)

void ShaderVariantCollection::WarmUp(GfxDevice& device)
{
  if (m_WarmedUp)
    return;
  m_WarmedUp = true; // a warm-up that cannot run is not tried again
  if (m_Shaders.empty())
    return;
  const bool beganFrame = !device.IsInsideFrame();
  if (beganFrame)
  {
    device.BeginFrame();
    if (!device.IsValidState())
    {
      // Closes the frame opened just above, so that this early return leaves no frame open.
      device.EndFrame();
      return;
    }
  }
  DynamicVBOChunk chunk;
  if (PrepareWarmUpGeometry(device, chunk))
  {
    // Lives until the end of this block, so it covers every draw and is gone before EndFrame.
    SavedDeviceMatrices savedMatrices(device);
    LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
    GlobalShaderState& state = GetGlobalShaderState();
    const ShaderKeywordSet savedKeywords = state.keywords;
    for (auto& [reference, info] : m_Shaders)
    {
      Shader* shader = reference.Resolve();
      // A reference that does not resolve, or a shader without runtime data, is skipped and the
      // remaining shaders are still warmed.
      if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        continue;
      for (const VariantInfo& variant : info.variants)
      {
        // The unsigned cast rejects negative types with the same comparison: -1 becomes
        // 4294967295.
        if (static_cast<UInt32>(variant.passType) >= Quillform::kPassTypeCount)
          continue;
        Quillform::Pass* pass = FindWarmUpPass(*shader->GetRuntimeShader(), variant.passType);
        if (pass != nullptr && pass->kind == Quillform::kPassNormal)
          WarmUpPass(device, chunk, *shader, *pass, variant.keywords);
      }
    }
    // WarmUpPass leaves the last variant's keywords in the global state.
    state.keywords = savedKeywords;
  }
  if (beganFrame)
    device.EndFrame();
}

void ShaderVariantCollection::RegisterClass()
{
  RegisterClassAfterBase<ShaderVariantCollection, NamedObject>("ShaderVariantCollection", false);
}
