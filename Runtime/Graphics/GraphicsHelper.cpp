/*
 * Clears targets, draws blit quads and binds render surfaces for the render paths.
 * GraphicsHelper::Clear chooses between the device's own clear and DrawClearQuad, which
 * ClearWithQuad also reaches, using the global properties. Both quads go through the device's
 * immediate mode, where colour and texture coordinates are set before the vertices that use them.
 * SetRenderTargetsFromSurfaces changes the surfaces it is given: their pending actions are
 * consumed.
 */
#include "Runtime/Graphics/GraphicsHelper.h"

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr int kClearPassCount = 8;
constexpr float kClearQuadDepth = -100.0f;
constexpr float kBlitQuadDepth = 0.1f;
} // namespace

void GraphicsHelper::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil,
                           const Quillform::PropertySheet* globalSheet)
{
  GfxDevice& device = GetGfxDevice();
  const RectInt viewport = device.GetViewport();
  // The viewport must start at the origin and match both target dimensions; a full-size viewport
  // with an offset still counts as partial.
  const bool wholeTarget = viewport.x == 0 && viewport.y == 0 && viewport.width == device.GetCurrentTargetWidth() &&
                           viewport.height == device.GetCurrentTargetHeight();
  // The device clears only part of a target when it says it can.
  if (GetGpuCaps().hasPartialTargetClear || wholeTarget)
    device.Clear(clearFlags, color, depth, stencil);
  else
    DrawClearQuad(clearFlags, color, globalSheet);
}

void DrawClearQuad(uint32_t clearFlags, const float color[4], const Quillform::PropertySheet* globalSheet)
{
  Shader* shader = Shader::GetClearShader();
  Quillform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
  Quillform::SubShader* subShader = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
  // The exact pass count makes the index below valid, since clearFlags & 7 lies in 0..7.
  if (subShader == nullptr || subShader->GetPassCount() != kClearPassCount)
    return;
  // A local copy, so replacing the property sheet affects this draw and leaves the global state's
  // pointer alone.
  GlobalShaderState state = GetGlobalShaderState();
  state.properties = const_cast<Quillform::PropertySheet*>(globalSheet);
  // Higher bits are dropped: flags 5 select pass 5, and flags 9 select pass 1.
  const VertexChannelBindings* bindings = subShader->passes[clearFlags & 7]->Apply(0, nullptr, state, shader);
  GfxDevice& device = GetGfxDevice();
  const bool wireframe = device.GetWireframe();
  // The quad has to fill its area, so wireframe is off while it is drawn and the earlier setting
  // returns afterwards.
  device.SetWireframe(false);
  {
    // The enclosing block limits the lifetime of this object to the quad; it is created before the
    // projection is changed.
    SavedDeviceMatrices saved(device);
    LoadFullScreenOrthoMatrix(false, device);
    device.ImmediateBegin(kPrimitiveQuads, bindings);
    device.ImmediateColor(color[0], color[1], color[2], color[3]);
    device.ImmediateVertex(0, 0, kClearQuadDepth);
    device.ImmediateVertex(0, 1, kClearQuadDepth);
    device.ImmediateVertex(1, 1, kClearQuadDepth);
    device.ImmediateVertex(1, 0, kClearQuadDepth);
    device.ImmediateEnd();
  }
  device.SetWireframe(wireframe);
}

void ClearWithQuad(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
  DrawClearQuad(clearFlags, color, GetGlobalShaderState().properties);
}

void DrawQuadForBlit(GfxDevice& device, const VertexChannelBindings* bindings, bool flip, float u, float v)
{
  // With v = 1 the bottom edge samples 0 and the top 1; flip swaps them. Only the texture
  // coordinates change, so the vertex order stays the same.
  const float bottom = flip ? v : 0.0f;
  const float top = flip ? 0.0f : v;
  device.ImmediateBegin(kPrimitiveQuads, bindings);
  device.ImmediateColor(1, 1, 1, 1);
  device.ImmediateTexCoordAll(0, bottom, 0);
  device.ImmediateVertex(0, 0, kBlitQuadDepth);
  device.ImmediateTexCoordAll(0, top, 0);
  device.ImmediateVertex(0, 1, kBlitQuadDepth);
  device.ImmediateTexCoordAll(u, top, 0);
  device.ImmediateVertex(1, 1, kBlitQuadDepth);
  device.ImmediateTexCoordAll(u, bottom, 0);
  device.ImmediateVertex(1, 0, kBlitQuadDepth);
  device.ImmediateEnd();
}

void SetRenderTargetsFromSurfaces(GfxDevice& device, int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                  int mipLevel, int cubeFace, int last)
{
  RenderTargetSetup setup;
  setup.colorCount = count;
  for (int i = 0; i < count; ++i)
  {
    setup.color[i] = colors[i];
    // A null colour keeps its slot in the set-up but has no actions to move.
    if (colors[i] == nullptr)
      continue;
    setup.colorLoadAction[i] = colors[i]->loadAction;
    setup.colorStoreAction[i] = colors[i]->storeAction;
    // Reset once moved, so a later bind does not repeat them. A surface listed twice therefore
    // gives its actions to the first slot and 0 to the second.
    colors[i]->loadAction = colors[i]->storeAction = 0;
  }
  setup.depth = depth;
  if (depth != nullptr)
  {
    setup.depthLoadAction = depth->loadAction;
    setup.depthStoreAction = depth->storeAction;
    depth->loadAction = depth->storeAction = 0;
  }
  setup.mipLevel = mipLevel;
  setup.cubemapFace = cubeFace;
  setup.reserved[0] = last;
  device.SetRenderTargets(setup);
}
