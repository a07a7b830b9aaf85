/*
 * Lets the kit write straight into an engine cubemap's CPU texels and upload them on Commit.
 * CreateCubeMap nests cubemap, updater and texture; releasing the texture destroys them in turn
 * through the destructors.
 */
#include "Runtime/Lighting/GI/KyvexGPUTextureAllocator.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Lighting/GI/GITextures.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"

namespace
{
constexpr int kLightmapFormatRGBM = 2;
} // namespace

KyvexGPUCubeMapTextureUpdater::KyvexGPUCubeMapTextureUpdater(Cubemap& cubemap, uint32_t identifier)
    : m_Cubemap(&cubemap), m_Identifier(identifier)
{
  cubemap.MakeImageDataUnique();
  const SharedTextureData* data = cubemap.GetImageData();
  // If one face's mip chain takes 1000 bytes, face 2 starts at byte 2000. Without image data the
  // pointers stay null.
  for (int face = 0; face < Cubemap::kFaceCount && data != nullptr; ++face)
    m_Faces[face] = data->GetData() + size_t(face) * data->GetImageSize();
  // The pitch is that of the top mip: 64 RGBA32 texels at 4 bytes each make 256.
  m_RowPitch = int32_t(data ? GetRowBytesFromWidthAndFormat(data->GetWidth(), data->GetFormat())
                            : GetRowBytesFromWidthAndFormat(cubemap.GetDataWidth(), kTexFormatARGB32));
  m_MipCount = cubemap.CountExpectedMipmaps();
}

void KyvexGPUCubeMapTextureUpdater::Release() { delete this; }

KyvexGPUCubeMapTextureUpdater::~KyvexGPUCubeMapTextureUpdater()
{
  // The cubemap is looked up through its PPtr on each use; null means there is nothing left to
  // delete.
  if (Cubemap* cubemap = GetCubemap())
    DeleteSingleObject(cubemap);
}

Cubemap* KyvexGPUCubeMapTextureUpdater::GetCubemap() const { return m_Cubemap.operator->(); }

void* KyvexGPUCubeMapTextureUpdater::GetFaceData(int face)
{
  return face >= 0 && face < Cubemap::kFaceCount ? m_Faces[face] : nullptr;
}

void KyvexGPUCubeMapTextureUpdater::Commit()
{
  if (Cubemap* cubemap = GetCubemap())
    cubemap->Apply(false, false);
}

void KyvexGPUTexture::Release() { delete this; }

// The updater is used unchecked, so a texture must be built with a non-null one.
KyvexGPUTexture::~KyvexGPUTexture() { m_Updater->Release(); }

kgi::IGpuTexture* KyvexGPUTextureAllocator::CreateCubeMap(int32_t edge, uint32_t identifier)
{
  Cubemap* cubemap = CreateGICubemap(edge, kTexFormatRGBA32, kLightmapFormatRGBM, kTextureInitMipMaps);
  if (cubemap == nullptr)
  {
    ErrorString("Error allocating texture for dynamic cubemap.");
    return nullptr;
  }
  return new KyvexGPUTexture(new KyvexGPUCubeMapTextureUpdater(*cubemap, identifier));
}
