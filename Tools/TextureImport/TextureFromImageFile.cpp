#include "Tools/TextureImport/TextureFromImageFile.h"

#include <algorithm>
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
#include "Tools/DataBuilder/SourceFiles.h"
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
// of its nearest visible texels (alpha kept at 0), ring by ring outwards: a
// ring is the transparent texels beside the ones known before it, and takes
// its colours from those alone. Each texel is visited once per ring it
// borders, so a large empty sheet costs no more than its size. A picture
// saved with black under its transparent parts would otherwise blend that
// black into every filtered edge: a dark halo around a sprite.
void BleedColourIntoTransparentTexels(ImageRef& image)
{
    if (image.GetFormat() != kTexFormatARGB32)
        return;
    const int width = image.GetWidth(), height = image.GetHeight();
    const auto texel = [&](int index) {
        return image.GetImageData() + (index / width) * image.GetRowBytes() + (index % width) * 4;
    };
    const auto forNeighbours = [&](int index, auto&& visit) {
        const int x = index % width, y = index / width;
        for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny)
            for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx)
                if (nx != x || ny != y)
                    visit(ny * width + nx);
    };
    const int texels = width * height;
    std::vector<uint8_t> known(static_cast<size_t>(texels)), queued(static_cast<size_t>(texels));
    std::vector<int> ring, nextRing;
    const auto queueUnknownNeighbours = [&](int index, std::vector<int>& into) {
        forNeighbours(index, [&](int neighbour) {
            if (!known[size_t(neighbour)] && !queued[size_t(neighbour)])
            {
                queued[size_t(neighbour)] = 1;
                into.push_back(neighbour);
            }
        });
    };
    for (int index = 0; index < texels; ++index)
        known[size_t(index)] = texel(index)[0] != 0;
    for (int index = 0; index < texels; ++index)
        if (known[size_t(index)])
            queueUnknownNeighbours(index, ring);
    while (!ring.empty())
    {
        for (int index : ring)
        {
            int sum[3] = {0, 0, 0}, count = 0;
            forNeighbours(index, [&](int neighbour) {
                if (!known[size_t(neighbour)])
                    return;
                for (int c = 0; c < 3; ++c)
                    sum[c] += texel(neighbour)[1 + c];
                ++count;
            });
            for (int c = 0; c < 3; ++c)
                texel(index)[1 + c] = uint8_t((sum[c] + count / 2) / count);
        }
        for (int index : ring)
            known[size_t(index)] = 1;
        nextRing.clear();
        for (int index : ring)
            queueUnknownNeighbours(index, nextRing);
        ring.swap(nextRing);
    }
}

}

bool WriteTextureFromImageFile(const DescribedTexture& described, const std::string& path, SerializedFileWriter& writer,
                               WrittenTextureSize& size, std::string& error)
{
    std::vector<char> bytes;
    if (!ReadSourceFile(path, bytes))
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
    // own levels. A picture the decoder completed over damage (a JPEG cut
    // short) would be stored with a hole where its data ran out: it is
    // refused too.
    auto decoded = NewTexture();
    decoded->InitTexture(2, 2, kTexFormatARGB32, 0);
    ImageRef picture, level;
    std::string problem;
    const bool read = DecodeImageIntoTexture(*decoded, bytes.data(), uint32_t(bytes.size()), problem);
    if (!read || !decoded->GetWritableImageRef(picture, 0, 0))
    {
        error = "the file " + path + " is not a PNG or JPEG picture that decodes" +
                (problem.empty() ? std::string() : ": " + problem);
        return false;
    }
    if (!problem.empty())
    {
        error = "the picture in " + path + " is damaged: " + problem;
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
    size = {picture.GetWidth(), picture.GetHeight()};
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
