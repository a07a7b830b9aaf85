#include "Tools/TextureImport/TextureFromImageFile.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/LoadImageIntoTexture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Tools/TextureImport/TextureLevels.h"

namespace
{
struct TextureObjectDeleter
{
    void operator()(Texture2D* texture) const { DestroyAndFreeObject(texture); }
};

std::unique_ptr<Texture2D, TextureObjectDeleter> NewTexture()
{
    if (FindClassInfo(Texture::kClassID) == nullptr)
        Texture::RegisterClass();
    if (FindClassInfo(Texture2D::kClassID) == nullptr)
        Texture2D::RegisterClass();
    std::unique_ptr<Texture2D, TextureObjectDeleter> texture(NewObject<Texture2D>(kMemDefault, 0));
    texture->ResetToDefaults();
    return texture;
}

// The described sampling settings, then the texture into the file.
void AddTexture(const DescribedTexture& described, Texture2D& texture, SerializedFileWriter& writer)
{
    texture.SetFilterMode(described.filterMode);
    texture.SetWrapMode(described.wrapMode);
    ObjectTransferTarget target(texture);
    writer.AddObject(described.localIdentifier, Texture2D::kClassID, target);
}

bool ReadFile(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
}

bool WriteTextureFromImageFile(const DescribedTexture& described, const std::string& path, SerializedFileWriter& writer,
                               std::string& error)
{
    std::vector<char> bytes;
    if (!ReadFile(path, bytes))
    {
        error = "cannot read the image file " + path;
        return false;
    }
    if (bytes.size() > UINT32_MAX)
    {
        error = "the image file " + path + " is larger than 4 GiB";
        return false;
    }
    // The picture is decoded at its size, then copied into a texture of its
    // own levels.
    auto decoded = NewTexture();
    decoded->InitTexture(2, 2, kTexFormatARGB32, 0);
    ImageRef picture, level;
    if (!LoadImageIntoTexture(*decoded, bytes.data(), uint32_t(bytes.size()), false) ||
        !decoded->GetWritableImageRef(picture, 0, 0))
    {
        error = "the file " + path + " is not a PNG or JPEG picture that decodes";
        return false;
    }
    auto texture = NewTexture();
    texture->SetName(described.name.c_str());
    if (!InitTextureWithOwnLevels(*texture, picture.GetWidth(), picture.GetHeight(), picture.GetFormat(),
                                  described.mipmaps) ||
        !texture->GetWritableImageRef(level, 0, 0))
    {
        error = "the picture in " + path + " is too large for a texture";
        return false;
    }
    level.BlitImage(picture);
    texture->RebuildMipMap();
    AddTexture(described, *texture, writer);
    return true;
}

void WriteTextureFromPixels(const DescribedTexture& described, int width, int height,
                            const std::vector<ColorRGBA32>& pixels, SerializedFileWriter& writer)
{
    auto texture = NewTexture();
    texture->SetName(described.name.c_str());
    texture->InitTexture(width, height, kTexFormatARGB32, 0);
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    AddTexture(described, *texture, writer);
}
