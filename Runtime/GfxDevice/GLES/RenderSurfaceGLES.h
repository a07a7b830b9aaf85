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

struct TextureRecordGLES
{
  GLuint name = 0;            // GL texture; 0: none yet
  uint64_t writeCounter = 0;  // barrier counter of the last compute write
  int32_t dimension = 2;      // 2 2D, 3 3D, 4 cube
};

// The record of a texture ID; null when the ID is not in the map.
TextureRecordGLES* FindTextureRecordGLES(TextureID texture);

// A surface marked as placeholder has no GL storage (and counts as absent
// for clears and state tests).
inline bool HasNoBuffer(const RenderSurfaceBase* surface)
{
  return surface == nullptr || (surface->flags & kSurfaceCreateNeverUsed) != 0;
}
