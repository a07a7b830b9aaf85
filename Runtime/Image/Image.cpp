/*
 * Gives CPU images their memory and passes pixel work on to the blitter. ImageRef describes rows
 * it does not own and packs itself into a BlitterImage for an operation, while Image allocates,
 * reuses and frees the block behind the same fields. A null m_Data marks an image without pixels,
 * so rejected sizes and formats end in a null pointer rather than an error. Conversion fills a new
 * block before the old one is released, which lets an image be its own source.
 */
#include "Runtime/Image/Image.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Image/PixelBlitter.h"

namespace
{
// Row bytes of a tight row, or -1 when it does not fit the 32-bit field.
int64_t TightRowBytes(int width, int format)
{
    // The size is compared in 64 bits before narrowing: at 16 bytes a pixel, a width of
    // 200,000,000 needs 3,200,000,000 bytes, above INT_MAX, and gives -1.
    const int64_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    return rowBytes > INT_MAX ? -1 : rowBytes;
}

int32_t ClampedRowBytes(int width, int format)
{
    return int32_t(std::max<int64_t>(0, TightRowBytes(width, format)));
}
} // namespace

bool IsImageFormat(int format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBGR24) ||
           (format >= kTexFormatRGBA4444 && format <= kTexFormatTwoByteVideo) || format == kTexFormatRGBFloat ||
           format == kTexFormatABGR32;
}

ImageRef::ImageRef(int width, int height, int rowBytes, int format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    // Rejected arguments leave m_Data null, yet the size and format fields keep the values passed
    // in. Test IsValidImage, not the width, to learn whether pixels exist.
    if (data != nullptr && width > 0 && height > 0 && IsImageFormat(format))
        m_Data = static_cast<uint8_t*>(data);
}

ImageRef ImageRef::GetSubImage(int x, int y, int width, int height) const
{
    if (m_Data == nullptr)
        return ImageRef(0, 0, 0, m_Format, nullptr);
    const int64_t left = x < 0 ? 0 : std::min(x, m_Width);
    const int64_t bottom = y < 0 ? 0 : std::min(y, m_Height);
    // In a 10-pixel-wide image, x = 8 with width 5 gives min(13, 10) - 8 = 2, while x = -3 with
    // width 5 starts at 0 and keeps all 5. The 64-bit sums cannot overflow.
    int64_t subWidth = std::min<int64_t>(left + width, m_Width) - left;
    int64_t subHeight = std::min<int64_t>(bottom + height, m_Height) - bottom;
    subWidth = subWidth < 1 ? 0 : subWidth;
    subHeight = subHeight < 1 ? 0 : subHeight;
    uint8_t* data = m_Data + bottom * m_RowBytes + left * GetBytesPerPixel(m_Format);
    // The view keeps the parent's row bytes, so its rows step through the parent's block and are
    // valid only while that block lives. A zero width or height makes the constructor drop the
    // pointer.
    return ImageRef(int(subWidth), int(subHeight), m_RowBytes, m_Format, data);
}

BlitterImage ImageRef::AsBlitterImage() const
{
    return {m_Width, m_Height, m_RowBytes, GetPixelLayoutForFormat(m_Format), m_Data};
}

void ImageRef::BlitImage(const ImageRef& source, int mode)
{
    if (m_Data == nullptr || source.m_Data == nullptr)
        return;
    if (mode >= kImageBlitHighQuality)
        ResizeImageHighQuality(*this, source);
    else
        BlitPixels(AsBlitterImage(), source.AsBlitterImage(), mode);
}

void ImageRef::BlitSubImage(int x, int y, const ImageRef& source)
{
    if (m_Data == nullptr || source.m_Data == nullptr)
        return;
    BlitSubRect(AsBlitterImage(), x, y, source.AsBlitterImage());
}

void ImageRef::FlipImageY()
{
    FlipPixelsY(AsBlitterImage());
}

void ImageRef::ClearImage(ColorRGBA32 color, int flags)
{
    ClearPixels(AsBlitterImage(), color, flags);
}

Image::Image(int width, int height, int format)
    : ImageRef(width, height, ClampedRowBytes(width, format), format, nullptr)
{
    m_Data = AllocateStorage(width, height, format);
}

Image::~Image()
{
    FreeStorage();
}

uint8_t* Image::AllocateStorage(int width, int height, int format)
{
    const int64_t rowBytes = TightRowBytes(width, format);
    if (width <= 0 || height <= 0 || !IsImageFormat(format) || rowBytes <= 0)
        return nullptr;
    // Both factors fit 32 bits, so the 64-bit product cannot overflow. The extra bytes lie after
    // the last row.
    const int64_t bytes = int64_t(height) * rowBytes + GetMaxBytesPerPixel();
    return static_cast<uint8_t*>(KYVEX_MALLOC_ALIGNED(kMemNewDelete, size_t(bytes), 16));
}

void Image::FreeStorage()
{
    if (m_Data != nullptr)
        KYVEX_FREE(kMemNewDelete, m_Data);
    // The reset makes a second call harmless and lets the storage be replaced later.
    m_Data = nullptr;
}

void Image::Reformat(int width, int height, int format, bool exact)
{
    // Must be taken before the fields are overwritten. It measures the current layout, not the
    // block's capacity, so shrinking from 16 x 16 to 4 x 4 and growing back allocates again.
    const int64_t oldMeasure = int64_t(m_Height) * m_RowBytes + GetBytesPerPixel(m_Format);
    const int64_t newRowBytes = TightRowBytes(width, format);
    const int64_t newMeasure = int64_t(height) * newRowBytes + GetBytesPerPixel(format);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = ClampedRowBytes(width, format);
    const bool usable = width > 0 && height > 0 && IsImageFormat(format) && newRowBytes > 0;
    // With tight rows of 4-byte pixels, 8 x 8 measures 8 * 32 + 4 = 260 and 16 x 4 measures 4 * 64
    // + 4 = 260, so even an exact request keeps the block.
    const bool fits = exact ? oldMeasure == newMeasure : oldMeasure >= newMeasure;
    if (m_Data != nullptr && usable && fits)
        return;
    // The old pixels are lost here. An unusable size or format leaves the image without data,
    // since AllocateStorage then returns null.
    FreeStorage();
    m_Data = AllocateStorage(width, height, format);
}

void Image::CopyImage(const ImageRef& source, bool exact)
{
    if (&source == this)
        return;
    Reformat(source.GetWidth(), source.GetHeight(), source.GetFormat(), exact);
    BlitImage(source, kImageBlitCopy);
}

void Image::ConvertFrom(const ImageRef& source, int width, int height, int format, int mode)
{
    uint8_t* block = AllocateStorage(width, height, format);
    const int32_t rowBytes = ClampedRowBytes(width, format);
    // source may be this image, so the old block has to survive until the blit is done; freeing it
    // first would leave the blit reading released memory. If block is null the blit does nothing
    // and the image ends up without data.
    ImageRef(width, height, rowBytes, format, block).BlitImage(source, mode);
    FreeStorage();
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = rowBytes;
    m_Data = block;
}

void Image::ConvertInPlace(int width, int height, int format, int mode)
{
    if (width != m_Width || height != m_Height || format != m_Format)
        ConvertFrom(*this, width, height, format, mode);
}

void PadImageEdges(const ImageRef& image, int validWidth, int validHeight)
{
    if (!image.IsValidImage() || validWidth < 1 || validHeight < 1)
        return;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // Clamping keeps the edge pixel and the row copies below inside the image.
    validWidth = std::min(validWidth, width);
    validHeight = std::min(validHeight, height);
    const int bytes = GetBytesPerPixel(image.GetFormat());
    auto padRow = [&](uint8_t* row, const uint8_t* edge) {
        for (int x = validWidth; x < width; ++x)
            std::memcpy(row + x * bytes, edge, bytes);
    };
    // In a 4 x 4 image with a valid 2 x 3 area, pixels 2 and 3 of rows 0 to 2 repeat pixel 1, and
    // then row 3 repeats row 2. The far corner thus takes the last valid pixel.
    for (int y = 0; y < validHeight; ++y)
        padRow(image.GetRowPtr(y), image.GetRowPtr(y) + (validWidth - 1) * bytes);
    const uint8_t* lastRow = image.GetRowPtr(validHeight - 1);
    for (int y = validHeight; y < height; ++y)
    {
        std::memcpy(image.GetRowPtr(y), lastRow, size_t(validWidth) * bytes);
        padRow(image.GetRowPtr(y), lastRow + (validWidth - 1) * bytes);
    }
}
