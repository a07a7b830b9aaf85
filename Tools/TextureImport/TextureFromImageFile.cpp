#include "Tools/TextureImport/TextureFromImageFile.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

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

// Gives every fully transparent texel of an ARGB32 picture the average colour
// of its nearest visible texels (alpha kept at 0), ring by ring outwards. A
// picture saved with black under its transparent parts would otherwise blend
// that black into every filtered edge: a dark halo around a sprite.
void BleedColourIntoTransparentTexels(ImageRef& image)
{
    if (image.GetFormat() != kTexFormatARGB32)
        return;
    const int width = image.GetWidth(), height = image.GetHeight();
    const auto texel = [&](int x, int y) { return image.GetImageData() + y * image.GetRowBytes() + x * 4; };
    std::vector<uint8_t> known(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            known[size_t(y) * width + x] = texel(x, y)[0] != 0;
    for (bool grew = true; grew;)
    {
        grew = false;
        std::vector<uint8_t> next = known;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                if (known[size_t(y) * width + x])
                    continue;
                int sum[3] = {0, 0, 0}, count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height || !known[size_t(ny) * width + nx])
                            continue;
                        for (int c = 0; c < 3; ++c)
                            sum[c] += texel(nx, ny)[1 + c];
                        ++count;
                    }
                if (count == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    texel(x, y)[1 + c] = uint8_t((sum[c] + count / 2) / count);
                next[size_t(y) * width + x] = 1;
                grew = true;
            }
        known.swap(next);
    }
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
    if (described.bleedTransparent)
        BleedColourIntoTransparentTexels(level);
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
