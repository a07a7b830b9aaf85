/*
 * Lays out images and their mip levels in one buffer and copies levels out of it or between two
 * storages, scaling, padding or decompressing on the way. CopyMipInto chooses the route: raw
 * blocks for a compressed target, otherwise ExtractImage into a view of the target level. Both
 * routes read from the source level that ComputeMipSkipForSize suggests, capped at the last one
 * present. GetLevelData does plain pointer arithmetic, so its callers must supply a valid buffer
 * and an image and mip in range.
 */
#include "Runtime/Shaders/Textures/SharedTextureData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PVRTCDecompressor.h"
#include "Runtime/Image/TextureFormat.h"

SharedTextureData::SharedTextureData(MemLabelIdentifier label, int width, int height, int format, size_t imageSize,
                                     int imageCount, int mipCount, bool fill)
    : m_Label(label), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize),
      m_ImageCount(imageCount), m_MipCount(mipCount)
{
  // The spare pixel comes once, after the last image: six images of 64 bytes with a 4-byte pixel
  // take 388 bytes.
  m_BufferSize = imageSize * size_t(imageCount) + size_t(GetExtraPixelBytes(format));
  // At least one byte is requested, so an empty image is not mistaken for a failed allocation.
  m_Data = static_cast<uint8_t*>(KYVEX_MALLOC_NULL(label, std::max<size_t>(m_BufferSize, 1)));
  if (m_Data != nullptr && fill)
    std::memset(m_Data, 0xCD, m_BufferSize);
}

// Filling is off because the copy overwrites the buffer. The delegated constructor sizes it from
// the same fields, so both buffers have equal length, and it starts the base object afresh, so the
// source's reference count is not taken over.
SharedTextureData::SharedTextureData(const SharedTextureData& source)
    : SharedTextureData(source.m_Label, source.m_Width, source.m_Height, source.m_Format, source.m_ImageSize,
                        source.m_ImageCount, source.m_MipCount, false)
{
  if (m_Data != nullptr && source.m_Data != nullptr)
    std::memcpy(m_Data, source.m_Data, m_BufferSize);
}

SharedTextureData::~SharedTextureData()
{
  if (m_Data != nullptr)
    KYVEX_FREE(m_Label, m_Data);
}

uint8_t* SharedTextureData::GetLevelData(int image, int mip) const
{
  // The second term is the size of the levels before `mip`, which is 0 for mip 0. In a 4 x 4 image
  // with 4-byte pixels, mip 1 starts at byte 64 and mip 2 at byte 80.
  return m_Data + size_t(image) * m_ImageSize + size_t(CalculateImageMipMapSize(m_Width, m_Height, m_Format, mip));
}

bool SharedTextureData::GetImageReference(ImageRef& out, int image, int mip) const
{
  if (m_Data == nullptr || m_BufferSize == 0 || IsCompressedTextureFormat(m_Format))
    return false;
  // Each side stops at 1 when the shift would reach 0: an 8 x 2 image has a 2 x 1 level at mip 2.
  const int width = std::max(m_Width >> mip, 1);
  const int height = std::max(m_Height >> mip, 1);
  out = ImageRef(width, height, int(GetRowBytesFromWidthAndFormat(width, m_Format)), m_Format,
                 GetLevelData(image, mip));
  return true;
}

namespace
{
// Blits `source` into `dest` and pads what it did not cover.
void BlitAndPad(ImageRef& dest, const ImageRef& source, bool bilinear)
{
  const bool scaled = dest.GetWidth() != source.GetWidth() || dest.GetHeight() != source.GetHeight();
  // A bilinear blit stretches over the whole of `dest`, and equal sizes cover it exactly, so
  // neither case needs padding.
  if (bilinear || !scaled)
  {
    dest.BlitImage(source, bilinear ? kImageBlitBilinear : kImageBlitCopy);
    return;
  }
  // Unscaled into a larger image: copy the rectangle, repeat its edges.
  ImageRef covered = dest.GetSubImage(0, 0, source.GetWidth(), source.GetHeight());
  // The source is cut to the covered size so that both sides of the plain copy match.
  covered.BlitImage(source.GetSubImage(0, 0, covered.GetWidth(), covered.GetHeight()), kImageBlitCopy);
  PadImageEdges(dest, covered.GetWidth(), covered.GetHeight());
}
} // namespace

bool SharedTextureData::ExtractImage(ImageRef& dest, bool bilinear, int image) const
{
  if (m_Data == nullptr)
    return false;
  // The cap makes a storage without a mip chain read level 0.
  const int skip = std::min(m_MipCount - 1, ComputeMipSkipForSize(m_Width, m_Height, dest.GetWidth(), dest.GetHeight()));
  const int width = std::max(m_Width >> skip, 1);
  const int height = std::max(m_Height >> skip, 1);
  uint8_t* level = GetLevelData(image, skip);
  if (!IsCompressedTextureFormat(m_Format))
  {
    ImageRef source(width, height, int(GetRowBytesFromWidthAndFormat(width, m_Format)), m_Format, level);
    BlitAndPad(dest, source, bilinear);
    return true;
  }
  // Compressed data comes in whole blocks, so the sides are rounded up to multiples of 4 (5
  // becomes 8) for decoding. The blit below then takes only the real width and height, keeping the
  // extra texels out of the result.
  const int paddedWidth = (width + 3) & ~3;
  const int paddedHeight = (height + 3) & ~3;
  Image decoded(paddedWidth, paddedHeight, kTexFormatRGBA32);
  if (!DecompressPVRTC(m_Format, paddedWidth, paddedHeight, level, paddedWidth, decoded.GetImageData()))
    return false;
  BlitAndPad(dest, decoded.GetSubImage(0, 0, width, height), bilinear);
  return true;
}

void SharedTextureData::CopyMipInto(const SharedTextureData& src, SharedTextureData& dst, int image, int mip,
                                    bool raw, bool bilinear)
{
  if (src.m_Width == 0 || src.m_Height == 0)
    return;
  const int dstWidth = std::max(dst.m_Width >> mip, 1);
  const int dstHeight = std::max(dst.m_Height >> mip, 1);
  // The source blocks are read as the target's format, so a raw copy requires both storages to
  // have the same one.
  if (raw && IsCompressedTextureFormat(dst.m_Format))
  {
    const int skip = std::min(src.m_MipCount - 1, ComputeMipSkipForSize(src.m_Width, src.m_Height, dstWidth, dstHeight));
    CopyCompressedBlocks(dst.m_Format, src.GetLevelData(image, skip), std::max(src.m_Width >> skip, 1),
                         std::max(src.m_Height >> skip, 1), dst.GetLevelData(image, mip), dstWidth, dstHeight, true);
    return;
  }
  ImageRef level(dstWidth, dstHeight, int(GetRowBytesFromWidthAndFormat(dstWidth, dst.m_Format)), dst.m_Format,
                 dst.GetLevelData(image, mip));
  // A source that cannot be decoded leaves the target level as it was.
  src.ExtractImage(level, bilinear, image);
}
