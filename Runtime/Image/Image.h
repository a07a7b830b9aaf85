#pragma once
// CPU pixel rectangles of one TextureFormat, row 0 at the bottom of the
// picture. An ImageRef views rows another object owns; an Image owns its
// block (height x row bytes + 16 spare bytes, 16-byte aligned, label
// NewDelete). Only uncompressed formats (1-8, 13-21, 23 and 1000) hold
// pixels: any other format or a non-positive size gives a record without
// data, and every operation on a record without data does nothing.
//
// Threading: no shared state; an image is used by one thread at a time.
// Conversion and scaling failures are logged by the blitter.
#include <cstdint>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Image/PixelConversion.h"
#include "Runtime/Image/TextureFormat.h"

enum ImageBlitMode
{
    kImageBlitCopy = 0,
    kImageBlitNearest = 1,
    kImageBlitBilinear = 2,
    kImageBlitHighQuality = 3, // stb_image_resize in a working format
};

// True for the formats an image can hold pixels of.
bool IsImageFormat(int format);

class ImageRef
{
public:
    ImageRef() = default;
    ImageRef(int width, int height, int rowBytes, int format, void* data);

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Data; }
    uint8_t* GetRowPtr(int y) const { return m_Data + int64_t(y) * m_RowBytes; }
    bool IsValidImage() const { return m_Data != nullptr; }

    // A view of (x, y, w, h): the origin is clamped into the image and only
    // the far edges clip, so a negative origin keeps its full size. Callers
    // that need an intersection check bounds first.
    ImageRef GetSubImage(int x, int y, int width, int height) const;
    // Copies `source` into this image, converting and scaling by `mode`.
    void BlitImage(const ImageRef& source, int mode = kImageBlitCopy);
    void BlitSubImage(int x, int y, const ImageRef& source);
    void FlipImageY();
    // Flags: bit 0 colour channels, bit 1 alpha.
    void ClearImage(ColorRGBA32 color, int flags = 3);

    // The colour of pixel (x, y); the caller keeps (x, y) inside the image.
    ColorRGBAf GetPixel(int x, int y) const;

    BlitterImage AsBlitterImage() const;

protected:
    int32_t m_Format = kTexFormatNone;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Data = nullptr;
};

class Image : public ImageRef
{
public:
    Image() = default;
    Image(int width, int height, int format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Changes size and format without converting; keeps the block when it
    // is large enough (exact: exactly as large), its old bytes unchanged.
    void Reformat(int width, int height, int format, bool exact = false);
    void CopyImage(const ImageRef& source, bool exact = false);
    // Fills a new block from `source` (which may be this image) and adopts it.
    void ConvertFrom(const ImageRef& source, int width, int height, int format, int mode);
    void ConvertInPlace(int width, int height, int format, int mode);

private:
    static uint8_t* AllocateStorage(int width, int height, int format);
    void FreeStorage();
};

// The high-quality resize of BlitImage mode 3; false (logged, nothing
// written) when no working format or no conversion exists.
bool ResizeImageHighQuality(const ImageRef& destination, const ImageRef& source);

// Fills levels 1.. of a mip chain stored after level 0 in `buffer`; volume
// levels average pairs of slices channel by channel.
void CreateMipMap(uint8_t* buffer, int width, int height, int depth, int format);
// Copies 4x4-block data into a larger block grid, optionally zeroing the rest.
void CopyCompressedBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                          int destinationWidth, int destinationHeight, bool zeroPad);
// 8-byte colour blocks to 16-byte blocks behind an opaque alpha block.
void ExpandDXT1ToDXT5(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth);
// Repeats the edge pixels of the valid rectangle into the rest of the image.
void PadImageEdges(const ImageRef& image, int validWidth, int validHeight);
