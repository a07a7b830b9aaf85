#pragma once
// Render surfaces over the host's Metal textures and what the host's
// display surfaces need of the Metal device: the back buffer and active
// target, the frame's command buffer (which presents the drawables and is
// committed once per frame) and the final blit of an off-screen target onto
// a drawable. Over the recording Metal kit: textures live in CPU memory and
// presents, blits and commits are recorded, not drawn.
//
// Threading: main thread. Surfaces made here are freed with
// FreeRenderSurfaceMetal; each holds a reference to its textures.
#include <cstdint>

#include "Kits/Metal/Metal.h"
#include "Runtime/GfxDevice/GLES/HostSurfacesGLES.h"

struct RenderSurfaceMetal : RenderSurfaceBase
{
  mtl::TextureRef texture;
  mtl::TextureRef resolveTexture;  // colour: where multisampled rendering resolves
  mtl::TextureRef stencilTexture;  // depth: the paired stencil texture
};

// The command queue the frame's command buffers come from.
void SetCommandQueueMetal(mtl::CommandQueueRef queue);
// The command buffer of the frame in progress (made on first use; null without a queue).
mtl::CommandBufferRef CurrentCommandBufferMetal();
// Hands out that command buffer once, with the frame's completion handler
// attached, and forgets it; null when there is none.
mtl::CommandBufferRef TakeFrameCommandBufferMetal();
// Forgets the frame's command buffer without handing it to the host (the
// device committed it itself, for a read-back); the next use makes a new one.
mtl::CommandBufferRef DetachFrameCommandBufferMetal();
// Frames begun and completed so far.
int GetBegunFrameCountMetal();
int GetCompletedFrameCountMetal();

RenderSurfaceBase* FillRenderSurfaceMetal(RenderSurfaceBase* surface, bool isColor, mtl::TextureRef texture,
                                          const SurfaceBufferDesc& desc);
RenderSurfaceBase* NewEmptyRenderSurfaceMetal(RenderSurfaceBase* surface, bool isColor, const SurfaceBufferDesc& desc);
void FreeRenderSurfaceMetal(RenderSurfaceBase* surface);
// The surface's resolve texture when it has one, else its texture (as a handle).
intptr_t NativeTextureOfSurfaceMetal(RenderSurfaceBase* surface);

struct HostRenderTargetsMetal
{
  RenderSurfaceBase* backColor = nullptr;
  RenderSurfaceBase* backDepth = nullptr;
  RenderSurfaceBase* activeColor = nullptr;
  RenderSurfaceBase* activeDepth = nullptr;
};
const HostRenderTargetsMetal& GetHostRenderTargetsMetal();
void SetBackBufferMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void SetRenderTargetsMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Counts the frame, sets the back buffer and makes it the active target.
void BeginFrameMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The final blit: a full-screen draw of `source` into `destination`'s texture.
void DrawFinalBlitMetal(RenderSurfaceBase* destination, RenderSurfaceBase* source);

// Engine-side wrappers the host's Metal surfaces call.
RenderSurfaceBase* KyvexWrapMetalTexture(RenderSurfaceBase* existing, bool isColor, mtl::TextureRef texture,
                                         const SurfaceBufferDesc& desc);
RenderSurfaceBase* KyvexWrapMetalColorTexture(RenderSurfaceBase* existing, mtl::TextureRef texture,
                                              mtl::TextureRef resolveTexture, const SurfaceBufferDesc& desc);
RenderSurfaceBase* KyvexWrapMetalDepthTexture(RenderSurfaceBase* existing, mtl::TextureRef depthTexture,
                                              mtl::TextureRef stencilTexture, const SurfaceBufferDesc& desc);
// Takes the frame's command buffer and commits it (Metal only; the caller checks the API).
void KyvexCommitMetalFrame();
