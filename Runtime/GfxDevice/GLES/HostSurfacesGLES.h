#pragma once
// Render surfaces over GL objects the host owns (a display's system
// renderbuffer, its off-screen target texture, multisample and depth
// renderbuffers), the framebuffers the host attached to them, the back
// buffer and active target they form, the texture IDs registered for host
// textures, and the textured-quad blitter that shows one surface on another.
// This is what the host's display surfaces need of the OpenGL ES device; the
// device reaches these through the same records and texture IDs.
//
// Threading: main thread, with a context of the engine's share group
// current. Ownership: surfaces made here are freed with FreeRenderSurfaceGLES;
// the GL objects they wrap stay the host's.
#include <cstdint>

#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GLES/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The description the host gives when it wraps a buffer.
struct SurfaceBufferDesc
{
  uint32_t width = 0;    // pixels
  uint32_t height = 0;   // pixels
  uint32_t depth = 1;    // always 1 for display buffers
  uint32_t samples = 1;  // 0 or 1: no multisampling
  uint32_t backBuffer = 1;
};

// `surface` (a new Surface when null) set to the description's colour flag,
// size and back-buffer flag, its other flags cleared: the common part of
// wrapping a host buffer, whichever device's surface record it is.
template <class Surface>
Surface* ReuseHostSurface(RenderSurfaceBase* surface, bool isColor, const SurfaceBufferDesc& desc)
{
  Surface* s = surface ? static_cast<Surface*>(surface) : new Surface;
  s->colorSurface = isColor;
  s->width = int32_t(desc.width);
  s->height = int32_t(desc.height);
  s->depth = int32_t(desc.depth);
  s->backBuffer = desc.backBuffer != 0;
  s->flags = 0;
  return s;
}

// Surfaces over host textures and renderbuffers are the device's
// RenderSurfaceGLES records: a host texture is an entry of the process-wide
// texture ID map (a TextureRecordGLES under an ID from the shared counter),
// so the device's framebuffers, blits and copies reach it like its own.

// The texture ID of a host texture: the surface's own, or a new one when it
// has none, mapped to the GL name; 0 when there is no texture.
TextureID RegisterExternalGLTexture(RenderSurfaceBase* surface, GLuint texture);
// The GL name registered under a texture ID (0 when unknown).
GLuint GetRegisteredGLTexture(TextureID texture);

// Fills `surface` (a new one when null) over the texture or renderbuffer:
// colour flag, size, sample count capped by the device's maximum, back-buffer
// flag, format. Refilling a surface drops the device's framebuffers over its
// old storage and makes the device send its GL state again (the host's
// rebuild bound and reset state behind it).
RenderSurfaceBase* FillRenderSurfaceGLES(RenderSurfaceBase* surface, bool isColor, GLuint texture,
                                         GLuint renderbuffer, GLenum format, const SurfaceBufferDesc& desc);
// A surface without storage (one sample, the no-storage flag); refills
// `surface` when given.
RenderSurfaceBase* NewEmptyRenderSurfaceGLES(RenderSurfaceBase* surface, bool isColor, const SurfaceBufferDesc& desc);
// Frees a surface made above and forgets its framebuffers (the host's and
// the device's) and texture ID.
void FreeRenderSurfaceGLES(RenderSurfaceBase* surface);

// Records that the colour/depth pair is drawn through `framebuffer`.
void AttachFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer);
// The framebuffer attached to the pair; 0 (the default one) when none is.
GLuint GetFramebufferForTargetsGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth);

struct HostRenderTargetsGLES
{
  RenderSurfaceBase* backColor = nullptr;
  RenderSurfaceBase* backDepth = nullptr;
  GLuint backFramebuffer = 0;
  RenderSurfaceBase* activeColor = nullptr;
  RenderSurfaceBase* activeDepth = nullptr;
};
const HostRenderTargetsGLES& GetHostRenderTargetsGLES();
void SetBackBufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer);
// Makes the pair the active target: binds its framebuffer and sets the viewport.
void ActivateRenderTargetsGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// Clears the colour buffer of the active target.
void ClearGLES(const float color[4]);
// Draws the texture registered under `texture` over the whole active target,
// texture coordinates 0..1, linear filtering; false when it is unknown.
bool BlitTextureGLES(TextureID texture);
// Reads a rectangle of the bound read framebuffer as RGBA32, bottom row first;
// false when GL reports an error.
bool CaptureScreenshotGLES(int x, int y, int width, int height, uint8_t* rgba32);
// The same through a given layer (the device's own read-back).
bool ReadFramebufferRGBA32GLES(ApiLayerGLES& gl, int x, int y, int width, int height, uint8_t* rgba32);
// Releases the blitter's program and buffer (device shutdown, tests).
void ReleaseBlitterGLES();
