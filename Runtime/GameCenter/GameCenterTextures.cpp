/*
 * Turns a Game Center image answer into a new engine texture, or into null when the answer carries
 * no image.
 */
#include "Runtime/GameCenter/GameCenterTextures.h"

#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/LoadImageIntoTexture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

Texture2D* CreateGameCenterTexture(const GameCenterImage& image)
{
    if (image.kind == GameCenterImage::kNone)
        return nullptr;
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kDidLoadFilledByCode, kMemTexture);
    if (image.kind == GameCenterImage::kDefault)
    {
        texture->InitTexture(kGameCenterDefaultImageSize, kGameCenterDefaultImageSize, kTexFormatARGB32, 0, 1, -1, 0);
        return texture;
    }
    const bool made = texture->InitTexture(int(image.image.width), int(image.image.height), kTexFormatARGB32, 0, 1, -1, 0);
    // Decoding needs an initialised texture and some data. When either is missing the texture is
    // still returned, so only kNone gives the caller null.
    if (made && !image.image.png.empty())
        LoadImageIntoTextureAndUpload(*texture, image.image.png.data(), uint32_t(image.image.png.size()), false);
    return texture;
}
