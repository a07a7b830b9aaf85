/*
 * Makes textures whose CPU texels start at zero and uploads them once. Both creators share
 * CreateHiddenTexture, which sets up and clears the object but leaves the upload to them, so that
 * the cubemap can set its filter first.
 */
#include "Runtime/Lighting/GI/GITextures.h"

#include <cstring>

#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"

namespace
{
constexpr unsigned kHideAndDontSave = 61;
constexpr int kFilterTrilinear = 2;

template<class T>
T* CreateHiddenTexture(int width, int height, int format, int flags, int images, int lightmapFormat,
                       const char* name)
{
  T* texture = CreateObjectFromCode<T>();
  texture->SetHideFlags(kHideAndDontSave);
  if (!texture->InitTexture(width, height, format, flags, images))
  {
    // No one else holds the object yet, so a refused size or format must delete it here or it
    // would leak.
    DeleteSingleObject(texture);
    return nullptr;
  }
  texture->SetName(name);
  texture->SetUsageMode(lightmapFormat);
  // The texels must be the texture's own before the clear, or the memset could wipe data shared
  // with another texture.
  texture->MakeImageDataUnique();
  if (const SharedTextureData* data = texture->GetImageData())
    std::memset(data->GetData(), 0, data->GetDataSize());
  return texture;
}
} // namespace

Texture2D* CreateGITexture2D(int width, int height, int format, int lightmapFormat, const char* name)
{
  Texture2D* texture = CreateHiddenTexture<Texture2D>(width, height, format, 0, 1, lightmapFormat, name);
  if (texture != nullptr)
    texture->UploadWithoutMipRebuild();
  return texture;
}

Cubemap* CreateGICubemap(int edge, int format, int lightmapFormat, int mipFlags)
{
  Cubemap* cubemap =
      CreateHiddenTexture<Cubemap>(edge, edge, format, mipFlags, Cubemap::kFaceCount, lightmapFormat, "Kyvex GI cubemap");
  if (cubemap == nullptr)
    return nullptr;
  cubemap->SetFilterMode(kFilterTrilinear);
  cubemap->UploadWithoutMipRebuild();
  return cubemap;
}
