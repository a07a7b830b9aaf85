#pragma once
// The engine's side of the host's display surfaces: wrapping the host's
// buffers as engine render surfaces, attaching the host's framebuffers to
// them, making the main display's pair the back buffer, showing an
// off-screen target on the system buffers, screenshot capture from the
// frame about to be presented, and the rendering-size requests of the host.
// The host calls these; the services above the device (screen manager,
// screenshots, cameras) and the host's own answers (rendering API, display
// frame start) reach them through HostDisplayHooks, filled at registration.
//
// Threading: main thread, with the display's or the engine's GL context
// current. Surfaces returned here are released with KyvexReleaseSurface.
#include <cstdint>

#include "Runtime/GfxDevice/GLES/HostSurfacesGLES.h"

// Rendering API values the host chooses once at start-up.
enum KyvexRenderingApi : int
{
  apiOpenGLES2 = 2,
  apiOpenGLES3 = 3,
  apiMetal = 4,
};

struct HostDisplayHooks
{
  // The host's selected rendering API (OpenGL ES 3 when unset).
  int (*selectedRenderingAPI)() = nullptr;
  // The host starts frame rendering on every display.
  void (*startDisplaysFrameRendering)() = nullptr;
  // Screenshots: whether one was requested; capture it now.
  bool (*screenshotPending)() = nullptr;
  void (*captureScreenshot)() = nullptr;
  // The screen manager's resolution request and its rendering size.
  void (*requestResolution)(int width, int height, bool fullscreen, int refreshRate) = nullptr;
  void (*setRenderingSize)(int width, int height) = nullptr;
  void (*getRenderingSize)(int& width, int& height) = nullptr;
  // Sends cameras drawing into the pair back to the main back buffer.
  void (*detachCameras)(RenderSurfaceBase* color, RenderSurfaceBase* depth) = nullptr;
  // The blit texture now shows another target: the engine's texture object
  // for it takes its size and native texture.
  void (*blitTextureChanged)(const struct DisplayBlitTexture& texture) = nullptr;
  // Every on-screen camera that follows the screen's aspect recomputes it
  // from its pixel rectangle (the render manager's list of cameras).
  void (*updateCameraAspects)() = nullptr;
};
void SetHostDisplayHooks(const HostDisplayHooks& hooks);
const HostDisplayHooks& GetHostDisplayHooks();

// The texture that shows an off-screen display target on the system buffers.
struct DisplayBlitTexture
{
  int width = 0, height = 0;                // pixels
  float texelSizeX = 0, texelSizeY = 0;     // 1/width, 1/height (y negated on Metal)
  TextureID textureID = 0;
  intptr_t nativeTexture = 0;               // GL name, or a Metal texture
};
const DisplayBlitTexture& GetDisplayBlitTexture();

bool KyvexHasGLESExtension(const char* name);
// Slot 0: GL_FRAMEBUFFER, the draw and the read binding; slot 1: the read
// binding. A binding the state cache already holds is skipped.
void KyvexBindFramebuffer(int slot, unsigned framebuffer);
RenderSurfaceBase* KyvexWrapGLESBuffer(RenderSurfaceBase* existing, bool isColor, unsigned texture,
                                       unsigned renderbuffer, unsigned format, const SurfaceBufferDesc& desc);
RenderSurfaceBase* KyvexMakeEmptySurface(RenderSurfaceBase* existing, bool isColor, const SurfaceBufferDesc& desc);
void KyvexReleaseSurface(RenderSurfaceBase* surface);
void KyvexAttachGLESFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, unsigned framebuffer);
// Draws `source` over the whole system colour surface.
void KyvexBlitToSystemBuffers(RenderSurfaceBase* source, RenderSurfaceBase* systemColor,
                              RenderSurfaceBase* systemDepth);
bool KyvexScreenshotPending();
void KyvexCaptureScreenshot();
// Makes the pair the active render target (one colour target, mip 0).
void KyvexBindSurfacesForCapture(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void KyvexDetachCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Once the main display's context is the engine's: cameras take the screen's aspect.
void KyvexUpdateCameraAspects();

// The main display's pair as the back buffer and active target at frame start,
// then every display starts its frame.
void KyvexBeginMainDisplayFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// After the main display was rebuilt: back buffer, rendering size, active target.
void KyvexApplyMainDisplaySurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Prints the request, then hands it to the screen manager (full screen, any rate).
void KyvexRequestResolution(unsigned width, unsigned height);
// The screen manager's requested rendering size when positive, else its current one.
void KyvexGetRenderingSize(int& width, int& height);
