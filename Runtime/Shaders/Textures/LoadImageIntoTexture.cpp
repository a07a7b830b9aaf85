/*
 * Turns picture file bytes into a texture's CPU image and, on request, uploads it. Both public
 * loaders go through LoadPicture, which tries DecodeImageIntoTexture and falls back to a small
 * built-in picture. The outcome has four grades inside, but callers get true only for a complete
 * decode.
 */
#include "Runtime/Shaders/Textures/LoadImageIntoTexture.h"

#include <cstring>

#include "Runtime/Image/Image.h"
#include "Runtime/Image/JpegDecoder.h"
#include "Runtime/Image/PngDecoder.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
constexpr int kPlaceholderSize = 8;

// Rows from the bottom of the picture up, as the texture stores them.
constexpr const char* kPlaceholderRows[kPlaceholderSize] = {
    "WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW",
};

bool PrepareTextureForImage(Texture2D& texture, int format, int width, int height, ImageRef& ref)
{
    const SharedTextureData* data = texture.GetImageData();
    // A texture without image data counts as ARGB32, so the size test decides whether it is set up
    // anew.
    const int current = data != nullptr ? data->GetFormat() : kTexFormatARGB32;
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height || current != format)
    {
        // The mip setting survives the resize. The pixels may start uninitialized because the
        // decoder writes them next.
        const int flags = (texture.HasMipMap() ? kTextureInitMipMaps : 0) | kTextureInitUninitialized;
        if (!texture.InitTexture(width, height, format, flags, 1, -1, 0))
            return false;
    }
    return texture.GetWritableImageRef(ref, 0, 0);
}

bool TryDecode(Texture2D& texture, ImageDecoder& decoder, int format, const void* bytes, uint32_t size,
               std::string& problem)
{
    decoder.SetMemorySource(bytes, size);
    ImageRef ref;
    if (!decoder.HasError())
    {
        // The size is known before any pixel is decoded, so the texture can be fitted first and
        // decoded into directly, without a second buffer.
        if (!PrepareTextureForImage(texture, format, decoder.GetWidth(), decoder.GetHeight(), ref))
        {
            problem = "the texture cannot take the picture's size";
            return false;
        }
        decoder.Decode(ref.GetImageData(), ref.GetRowBytes(), kImageDecodeBottomUp, ref.GetFormat());
    }
    // Read after decoding, so a fault met midway is reported even when the decoder still counts
    // the result as usable.
    problem = decoder.GetProblem();
    return !decoder.HasError();
}

bool LoadPlaceholder(Texture2D& texture)
{
    if (!texture.InitTexture(kPlaceholderSize, kPlaceholderSize, kTexFormatRGB24, 0, 1, -1, 0))
        return false;
    ImageRef ref;
    if (!texture.GetWritableImageRef(ref, 0, 0))
        return false;
    for (int y = 0; y < kPlaceholderSize; ++y)
        for (int x = 0; x < kPlaceholderSize; ++x)
        {
            uint8_t* pixel = ref.GetRowPtr(y) + x * 3;
            const bool red = kPlaceholderRows[y][x] == 'R';
            pixel[0] = 255;
            // Red is (255, 0, 0) and everything else white, so only green and blue differ.
            pixel[1] = pixel[2] = red ? 0 : 255;
        }
    return true;
}

enum class LoadedPicture
{
    kNone,        // not even the placeholder could be made
    kPlaceholder, // the data did not decode
    kDamaged,     // decoded as far as the data went (a JPEG cut short): shown, but not the whole picture
    kDecoded,
};

LoadedPicture LoadPicture(Texture2D& texture, const void* bytes, uint32_t size, bool makeNonReadable)
{
    std::string problem;
    LoadedPicture loaded = LoadedPicture::kDecoded;
    // A failed decode may already have resized the texture; the placeholder sets its own size and
    // format again.
    if (!DecodeImageIntoTexture(texture, bytes, size, problem))
        loaded = LoadPlaceholder(texture) ? LoadedPicture::kPlaceholder : LoadedPicture::kNone;
    else if (!problem.empty())
        loaded = LoadedPicture::kDamaged;
    if (makeNonReadable)
    {
        // Applies to the placeholder too, and happens before LoadImageIntoTextureAndUpload
        // uploads.
        texture.SetIsReadable(false);
        texture.SetIsUnreloadable(true);
    }
    return loaded;
}
}  // namespace

bool DecodeImageIntoTexture(Texture2D& texture, const void* bytes, uint32_t size, std::string& problem)
{
    texture.MakeImageDataUnique();
    problem.clear();
    const auto* data = static_cast<const uint8_t*>(bytes);
    // Must come before the format tests, which read the first byte.
    if (data == nullptr || size == 0)
    {
        problem = "there is no data";
        return false;
    }
    if (data[0] == 0xFF)
    {
        JpegDecoder decoder;
        return TryDecode(texture, decoder, kTexFormatRGB24, bytes, size, problem);
    }
    if (data[0] == 0x89)
    {
        PngDecoder decoder;
        return TryDecode(texture, decoder, kTexFormatARGB32, bytes, size, problem);
    }
    problem = "the data is neither PNG nor JPEG";
    return false;
}

bool LoadImageIntoTexture(Texture2D& texture, const void* bytes, uint32_t size, bool makeNonReadable)
{
    return LoadPicture(texture, bytes, size, makeNonReadable) == LoadedPicture::kDecoded;
}

bool LoadImageIntoTextureAndUpload(Texture2D& texture, const void* bytes, uint32_t size, bool makeNonReadable)
{
    const LoadedPicture loaded = LoadPicture(texture, bytes, size, makeNonReadable);
    // The placeholder, or what a damaged file gave, is uploaded too: it is
    // what a failed picture shows.
    if (loaded != LoadedPicture::kNone)
        texture.RebuildMipsAndUpload();
    return loaded == LoadedPicture::kDecoded;
}
