#pragma once
// The GPU textures the GI kit fills, as engine objects: the allocator the
// kit asks for dynamic cubemaps (the only kind the engine offers), the
// texture it hands back, and its updater over the cubemap's CPU texels.
//
// A dynamic cubemap is RGBA32, RGBM-encoded (lightmap format 2) and
// mipmapped; the updater's face pointers are taken once, after the texels
// were made the cubemap's own: face i starts one face's full mip chain
// after face i - 1. Commit uploads the CPU texels without rebuilding mips.
//
// Threading: main thread (the kit creates, commits and releases there; the
// solver writes face texels on its workers meanwhile).
// Ownership: the kit owns a texture until it releases it; the texture owns
// its updater, the updater its cubemap, deleted at once when released.
#include <cstdint>

#include "Kits/GI/GpuTexture.h"
#include "Runtime/Objects/PPtr.h"

class Cubemap;

class KyvexGPUCubeMapTextureUpdater : public kgi::IGpuTextureUpdater
{
public:
  // Takes the cubemap (non-null, with CPU texels).
  KyvexGPUCubeMapTextureUpdater(Cubemap& cubemap, uint32_t identifier);
  void Release() override;
  ~KyvexGPUCubeMapTextureUpdater() override;

  void* GetFaceData(int face) override;
  int32_t GetRowPitch() override { return m_RowPitch; }
  uint32_t GetFaceMask() override { return 0xFFFFFFFFu; }
  int32_t GetMipCount() override { return m_MipCount; }
  void Commit() override;
  void BeginUpdate() override {}
  void EndUpdate() override {}
  void Discard() override {}
  bool HasIdentifier(uint32_t identifier) override { return identifier == m_Identifier; }

  Cubemap* GetCubemap() const;

private:
  PPtr<Cubemap> m_Cubemap;
  void* m_Faces[6] = {};
  int32_t m_RowPitch = 0;
  int32_t m_MipCount = 0;
  uint32_t m_Identifier;
};

class KyvexGPUTexture : public kgi::IGpuTexture
{
public:
  explicit KyvexGPUTexture(KyvexGPUCubeMapTextureUpdater* updater) : m_Updater(updater) {}
  void Release() override;
  ~KyvexGPUTexture() override;
  kgi::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
  KyvexGPUCubeMapTextureUpdater* m_Updater;
};

class KyvexGPUTextureAllocator : public kgi::IGpuTextureAllocator
{
public:
  kgi::IGpuTexture* CreateIrradianceTexture(int32_t, int32_t, uint32_t) override { return nullptr; }
  kgi::IGpuTexture* CreateDirectionalTexture(int32_t, int32_t, uint32_t) override { return nullptr; }
  // Logs "Error allocating texture for dynamic cubemap." and answers null
  // when the cubemap cannot be made.
  kgi::IGpuTexture* CreateCubeMap(int32_t edge, uint32_t identifier) override;
  kgi::IGpuTexture* CreateProbeVolume(int32_t, int32_t, int32_t, uint32_t) override { return nullptr; }
};
