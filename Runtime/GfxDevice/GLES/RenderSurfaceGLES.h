#pragma once
// The OpenGL ES form of a render surface and of a texture ID's entry in the
// process-wide texture ID map.
//
// Threading: the device thread. Ownership: surfaces are allocated and freed
// by the device (AllocRenderSurface, DestroyRenderSurface); texture records
// belong to the texture ID map entry that points at them.
#include <cstdint>

#include "Runtime/GfxDevice/GLES/GLIncludes.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct RenderSurfaceGLES : RenderSurfaceBase
{
  GLuint renderbuffer = 0;   // 0 for a texture surface
  GLenum internalFormat = 0; // GL internal format; 0: none
  int32_t dimension = 2;     // 2 2D, 3 3D, 4 cube
};

// What a whole-texture upload put into a GL texture. Immutable storage keeps
// its size, format and level count, so an upload of another shape needs a
// new GL texture.
struct TextureShapeGLES
{
  int32_t width = 0, height = 0, depth = 0;  // texels; 0: no upload yet
  int32_t format = 0;                        // texture format of the data
  int32_t mipCount = 0;
  bool sRGB = false;
  bool operator==(const TextureShapeGLES&) const = default;
};

struct TextureRecordGLES
{
  GLuint name = 0;            // GL texture; 0: none yet
  uint64_t writeCounter = 0;  // barrier counter of the last compute write
  int32_t dimension = 2;      // 2 2D, 3 3D, 4 cube
  TextureShapeGLES uploaded;  // the last whole upload into `name`
};

// The record of a texture ID; null when the ID is not in the map.
TextureRecordGLES* FindTextureRecordGLES(TextureID texture);
// The record of a texture ID, added to the map (without a GL name) when missing.
TextureRecordGLES* FindOrCreateTextureRecordGLES(class GfxDevice& device, TextureID texture);

// A surface marked as placeholder has no GL storage (and counts as absent
// for clears and state tests).
inline bool HasNoBuffer(const RenderSurfaceBase* surface)
{
  return surface == nullptr || (surface->flags & kSurfaceCreateNeverUsed) != 0;
}
