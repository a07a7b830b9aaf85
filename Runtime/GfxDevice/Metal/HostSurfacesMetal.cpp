/*
 * Wraps host Metal textures as render surfaces and keeps the state of the frame in progress: the
 * queue, one command buffer, the back buffer and active target pointers, and the frame counts. The
 * command buffer is made on first request, can collect the final blit, and leaves through
 * KyvexCommitMetalFrame, after which the next request starts a new one. A queue has to be set
 * first, or requests yield null and the blit and the commit do nothing. The target pointers do not
 * own their surfaces, so freeing a surface also clears any that point at it.
 */
#include "Runtime/GfxDevice/Metal/HostSurfacesMetal.h"

#include <algorithm>
#include <utility>

namespace {
mtl::CommandQueueRef g_Queue;
mtl::CommandBufferRef g_FrameBuffer;
HostRenderTargetsMetal g_Targets;
int g_BegunFrames = 0;
int g_CompletedFrames = 0;
TextureID g_NextTextureID = 0x60000000u;  // apart from the device's and the GL host IDs

RenderSurfaceMetal* AsMetal(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceMetal*>(surface); }

}  // namespace

void SetCommandQueueMetal(mtl::CommandQueueRef queue)
{
  // A buffer made from the previous queue is dropped uncommitted, so the next request draws from
  // the new queue.
  g_Queue = std::move(queue);
  g_FrameBuffer.reset();
}

mtl::CommandBufferRef CurrentCommandBufferMetal()
{
  if (!g_FrameBuffer && g_Queue)
    g_FrameBuffer = g_Queue->commandBuffer();
  return g_FrameBuffer;
}

mtl::CommandBufferRef TakeFrameCommandBufferMetal()
{
  mtl::CommandBufferRef buffer = std::move(g_FrameBuffer);
  g_FrameBuffer.reset();
  // Metal takes completion handlers only before commit, so the handler is attached here, while the
  // buffer is still uncommitted.
  if (buffer)
    buffer->addCompletedHandler([] { ++g_CompletedFrames; });
  return buffer;
}

int GetBegunFrameCountMetal() { return g_BegunFrames; }
int GetCompletedFrameCountMetal() { return g_CompletedFrames; }

RenderSurfaceBase* FillRenderSurfaceMetal(RenderSurfaceBase* surface, bool isColor, mtl::TextureRef texture,
                                          const SurfaceBufferDesc& desc)
{
  RenderSurfaceMetal* s = ReuseHostSurface<RenderSurfaceMetal>(surface, isColor, desc);
  // Keeps the count within 1 to 4: a description with 0 samples gives 1, one with 8 gives 4.
  s->samples = std::clamp(int(desc.samples), 1, 4);
  // A reused surface keeps the ID it already has, so whatever refers to that ID stays valid when
  // the host supplies a new texture.
  if (!s->textureID)
    s->textureID = g_NextTextureID++;
  s->texture = std::move(texture);
  return s;
}

RenderSurfaceBase* NewEmptyRenderSurfaceMetal(RenderSurfaceBase* surface, bool isColor, const SurfaceBufferDesc& desc)
{
  RenderSurfaceMetal* s = ReuseHostSurface<RenderSurfaceMetal>(surface, isColor, desc);
  s->samples = 1;
  s->flags = kSurfaceCreateNeverUsed;
  // A reused surface may still hold textures from its earlier use; dropping them releases this
  // surface's references.
  s->texture.reset();
  s->resolveTexture.reset();
  s->stencilTexture.reset();
  return s;
}

void FreeRenderSurfaceMetal(RenderSurfaceBase* surface)
{
  if (!surface)
    return;
  // Clears each slot that still points at the surface, since one surface can be both back buffer
  // and active target, as after BeginFrameMetal.
  for (RenderSurfaceBase** slot : {&g_Targets.backColor, &g_Targets.backDepth, &g_Targets.activeColor,
                                   &g_Targets.activeDepth})
    if (*slot == surface)
      *slot = nullptr;
  delete AsMetal(surface);
}

intptr_t NativeTextureOfSurfaceMetal(RenderSurfaceBase* surface)
{
  RenderSurfaceMetal* s = AsMetal(surface);
  return intptr_t(s->resolveTexture ? s->resolveTexture.get() : s->texture.get());
}

const HostRenderTargetsMetal& GetHostRenderTargetsMetal() { return g_Targets; }

void SetBackBufferMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
  g_Targets.backColor = color;
  g_Targets.backDepth = depth;
}

void SetRenderTargetsMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
  g_Targets.activeColor = color;
  g_Targets.activeDepth = depth;
}

void BeginFrameMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
  ++g_BegunFrames;
  SetBackBufferMetal(color, depth);
  SetRenderTargetsMetal(color, depth);
}

void DrawFinalBlitMetal(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
  if (mtl::CommandBufferRef buffer = CurrentCommandBufferMetal())
  {
    RenderSurfaceMetal* s = AsMetal(source);
    // A multisampled source is read through its resolve texture, which holds the single-sampled
    // result.
    buffer->drawTexture(s->resolveTexture ? s->resolveTexture : s->texture, AsMetal(destination)->texture);
  }
}

RenderSurfaceBase* KyvexWrapMetalTexture(RenderSurfaceBase* existing, bool isColor, mtl::TextureRef texture,
                                         const SurfaceBufferDesc& desc)
{
  return FillRenderSurfaceMetal(existing, isColor, std::move(texture), desc);
}

RenderSurfaceBase* KyvexWrapMetalColorTexture(RenderSurfaceBase* existing, mtl::TextureRef texture,
                                              mtl::TextureRef resolveTexture, const SurfaceBufferDesc& desc)
{
  RenderSurfaceBase* s = KyvexWrapMetalTexture(existing, true, std::move(texture), desc);
  AsMetal(s)->resolveTexture = std::move(resolveTexture);
  return s;
}

RenderSurfaceBase* KyvexWrapMetalDepthTexture(RenderSurfaceBase* existing, mtl::TextureRef depthTexture,
                                              mtl::TextureRef stencilTexture, const SurfaceBufferDesc& desc)
{
  RenderSurfaceBase* s = KyvexWrapMetalTexture(existing, false, std::move(depthTexture), desc);
  AsMetal(s)->stencilTexture = std::move(stencilTexture);
  return s;
}

void KyvexCommitMetalFrame()
{
  if (mtl::CommandBufferRef buffer = TakeFrameCommandBufferMetal())
    buffer->commit();
}
