#pragma once
// The host's GPU textures that the kit fills: the allocator the kit asks for
// a dynamic cube map, the texture it hands back, and that texture's updater,
// through which the kit writes the CPU texels of each face and commits them.
//
// Threading: creation, Commit and Release run on the thread that calls the
// update manager (the host's main thread); face writes may run on workers.
// Ownership: a texture from the allocator belongs to the kit until it calls
// Release; the updater belongs to its texture.
#include <cstdint>

namespace kgi
{
class IGpuTextureUpdater
{
public:
  virtual void Release() = 0;
  virtual ~IGpuTextureUpdater() = default;
  // Top-level texels of one face (0..5: +X, -X, +Y, -Y, +Z, -Z).
  virtual void* GetFaceData(int face) = 0;
  virtual int32_t GetRowPitch() = 0; // bytes per row of the top level
  // Which faces the texture takes updates for (bit per face).
  virtual uint32_t GetFaceMask() = 0;
  virtual int32_t GetMipCount() = 0;
  // Uploads what the kit wrote.
  virtual void Commit() = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void Discard() = 0;
  virtual bool HasIdentifier(uint32_t identifier) = 0;
};

class IGpuTexture
{
public:
  virtual void Release() = 0;
  virtual ~IGpuTexture() = default;
  virtual IGpuTextureUpdater* GetUpdater() = 0;
};

class IGpuTextureAllocator
{
public:
  virtual ~IGpuTextureAllocator() = default;
  // Null: the host offers no such texture.
  virtual IGpuTexture* CreateIrradianceTexture(int32_t width, int32_t height, uint32_t identifier) = 0;
  virtual IGpuTexture* CreateDirectionalTexture(int32_t width, int32_t height, uint32_t identifier) = 0;
  // An RGBA8 cube map of edge texels a side, faces written as RGBM.
  virtual IGpuTexture* CreateCubeMap(int32_t edge, uint32_t identifier) = 0;
  virtual IGpuTexture* CreateProbeVolume(int32_t width, int32_t height, int32_t depth, uint32_t identifier) = 0;
};
} // namespace kgi
