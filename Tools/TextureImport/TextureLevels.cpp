/*
 * Passes the engine an explicit level count, worked out from the exact size given, or one level
 * without mips.
 */
#include "Tools/TextureImport/TextureLevels.h"

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

bool InitTextureWithOwnLevels(Texture2D& texture, int width, int height, int format, bool mipmaps)
{
    return texture.InitTexture(width, height, format, mipmaps ? kTextureInitMipMaps : 0, 1,
                               mipmaps ? CalculateMipMapCount(width, height, 1) : 1);
}
