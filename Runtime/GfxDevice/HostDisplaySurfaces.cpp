/*
 * Carries the host application's display calls to either the Metal or the OpenGL ES surface code,
 * chosen on each call by asking the host which rendering API is selected. Whatever needs the rest
 * of the engine, such as cameras, screenshots or resolution changes, goes through one shared table
 * of hooks, and a hook that is not set is skipped. The final blit also keeps a shared description
 * of its source texture. Surfaces should be made, used and released under the same selected API,
 * because nothing here records which one made them.
 */
#include "Runtime/GfxDevice/HostDisplaySurfaces.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GLES/GLEntryPoints.h"
#include "Runtime/GfxDevice/Metal/HostSurfacesMetal.h"

namespace {
// Replaced as a whole by SetHostDisplayHooks, so a hook absent from the new table is gone.
HostDisplayHooks g_Hooks;
DisplayBlitTexture g_BlitTexture;

// Without the selection hook this is false, and the OpenGL ES path is taken.
bool UsingMetal() { return g_Hooks.selectedRenderingAPI && g_Hooks.selectedRenderingAPI() == apiMetal; }

// Points the blit texture at `source`: its size, texel size and native texture.
void SetupBlitTexture(RenderSurfaceBase* source, bool metal)
{
  g_BlitTexture.width = source->width;
  g_BlitTexture.height = source->height;
  // The source must have a non-zero size, as both dimensions are divided by.
  g_BlitTexture.texelSizeX = 1.0f / float(source->width);
  // Negative on Metal: a source 720 high gives about -0.00139 there and +0.00139 on OpenGL ES.
  g_BlitTexture.texelSizeY = (metal ? -1.0f : 1.0f) / float(source->height);
  g_BlitTexture.textureID = source->textureID;
  g_BlitTexture.nativeTexture = metal ? NativeTextureOfSurfaceMetal(source)
                                      : intptr_t(GetRegisteredGLTexture(source->textureID));
  // Called last, so the listener sees a fully updated description.
  if (g_Hooks.blitTextureChanged)
    g_Hooks.blitTextureChanged(g_BlitTexture);
}
}  // namespace

void SetHostDisplayHooks(const HostDisplayHooks& hooks) { g_Hooks = hooks; }
const HostDisplayHooks& GetHostDisplayHooks() { return g_Hooks; }
const DisplayBlitTexture& GetDisplayBlitTexture() { return g_BlitTexture; }

bool KyvexHasGLESExtension(const char* name)
{
  // Without a current OpenGL ES layer every extension counts as absent.
  const ApiLayerGLES* layer = GetCurrentApiLayerGLES();
  return layer && HasGLExtension(*layer, name);
}

void KyvexBindFramebuffer(int slot, unsigned framebuffer)
{
  // Needs a current layer; unlike the extension query, this does not test for one.
  ApiLayerGLES& gl = *GetCurrentApiLayerGLES();
  if (slot != 0)
  {
    gl.BindFramebuffer(slot, framebuffer);
    return;
  }
  // GL_FRAMEBUFFER: what the host builds or draws through is also read from.
  if (gl.GetBoundFramebuffer(0) == framebuffer && gl.GetBoundFramebuffer(1) == framebuffer)
    return;
  GLES_CALL(gl, glBindFramebuffer)(GL_FRAMEBUFFER, framebuffer);
  // The direct GL call bypasses the layer's BindFramebuffer, so both recorded bindings are updated
  // by hand; otherwise later binds would be compared with stale values.
  gl.state.framebuffers[0] = gl.state.framebuffers[1] = framebuffer;
}

RenderSurfaceBase* KyvexWrapGLESBuffer(RenderSurfaceBase* existing, bool isColor, unsigned texture,
                                       unsigned renderbuffer, unsigned format, const SurfaceBufferDesc& desc)
{
  return FillRenderSurfaceGLES(existing, isColor, texture, renderbuffer, format, desc);
}

RenderSurfaceBase* KyvexMakeEmptySurface(RenderSurfaceBase* existing, bool isColor, const SurfaceBufferDesc& desc)
{
  return UsingMetal() ? NewEmptyRenderSurfaceMetal(existing, isColor, desc)
                      : NewEmptyRenderSurfaceGLES(existing, isColor, desc);
}

void KyvexReleaseSurface(RenderSurfaceBase* surface)
{
  // The API is asked for again here, so it must still be the one the surface was made under.
  if (UsingMetal())
    FreeRenderSurfaceMetal(surface);
  else
    FreeRenderSurfaceGLES(surface);
}

void KyvexAttachGLESFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, unsigned framebuffer)
{
  AttachFramebufferGLES(color, depth, framebuffer);
}

void KyvexBlitToSystemBuffers(RenderSurfaceBase* source, RenderSurfaceBase* systemColor,
                              RenderSurfaceBase* systemDepth)
{
  const bool metal = UsingMetal();
  // Comes before either path draws, since the OpenGL ES blit takes its texture from this
  // description.
  SetupBlitTexture(source, metal);
  if (metal)
  {
    SetRenderTargetsMetal(systemColor, systemDepth);
    DrawFinalBlitMetal(systemColor, source);
    return;
  }
  ActivateRenderTargetsGLES(systemColor, systemDepth);
  const float black[4] = {0, 0, 0, 1};
  // The system buffers are cleared to opaque black once they are the active targets and before the
  // blit covers them.
  ClearGLES(black);
  BlitTextureGLES(g_BlitTexture.textureID);
}

// Without a hook no screenshot is ever pending.
bool KyvexScreenshotPending() { return g_Hooks.screenshotPending && g_Hooks.screenshotPending(); }

void KyvexCaptureScreenshot()
{
  if (g_Hooks.captureScreenshot)
    g_Hooks.captureScreenshot();
}

void KyvexBindSurfacesForCapture(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
  if (UsingMetal())
    SetRenderTargetsMetal(color, depth);
  else
    ActivateRenderTargetsGLES(color, depth);
}

void KyvexDetachCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
  // glFinish waits until the GL commands already issued are complete, so none of them is still
  // using the surfaces when the cameras let go of them.
  if (!UsingMetal())
    if (ApiLayerGLES* layer = GetCurrentApiLayerGLES())
      GLES_CALL(*layer, glFinish)();
  if (g_Hooks.detachCameras)
    g_Hooks.detachCameras(color, depth);
}

void KyvexUpdateCameraAspects()
{
  if (g_Hooks.updateCameraAspects)
    g_Hooks.updateCameraAspects();
}

void KyvexBeginMainDisplayFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
  if (UsingMetal())
    BeginFrameMetal(color, depth);
  else
  {
    // The back buffer is set before the targets are activated, and the frame hook runs only after
    // both, with the main display's surfaces in place.
    SetBackBufferGLES(color, depth, GetFramebufferForTargetsGLES(color, depth));
    ActivateRenderTargetsGLES(color, depth);
  }
  if (g_Hooks.startDisplaysFrameRendering)
    g_Hooks.startDisplaysFrameRendering();
}

void KyvexApplyMainDisplaySurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
  const bool metal = UsingMetal();
  if (metal)
    SetBackBufferMetal(color, depth);
  else
    SetBackBufferGLES(color, depth, GetFramebufferForTargetsGLES(color, depth));
  // Runs between setting the back buffer and binding the targets; with no color surface there is
  // no size to pass on.
  if (g_Hooks.setRenderingSize && color)
    g_Hooks.setRenderingSize(color->width, color->height);
  if (metal)
    SetRenderTargetsMetal(color, depth);
  else
    ActivateRenderTargetsGLES(color, depth);
}

void KyvexRequestResolution(unsigned width, unsigned height)
{
  // A zero in either dimension is logged as a request for the native resolution; both numbers are
  // passed to the hook unchanged.
  if (width && height)
    ConsolePrintf("Requesting Resolution: %ux%u\n", width, height);
  else
    ConsolePrintf("Requesting Native Resolution\n");
  if (g_Hooks.requestResolution)
    g_Hooks.requestResolution(int(width), int(height), true, -1);
}

void KyvexGetRenderingSize(int& width, int& height)
{
  // Zeroed first, so the caller reads 0 x 0 when no hook is set.
  width = height = 0;
  if (g_Hooks.getRenderingSize)
    g_Hooks.getRenderingSize(width, height);
}
