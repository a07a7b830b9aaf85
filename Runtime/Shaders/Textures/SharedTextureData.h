#pragma once
// SharedTextureData: the CPU image storage of 2D and cube textures. One
// buffer holds every image (1 for a 2D texture, 6 for a cube), each with its
// mip chain, largest level first, followed by one spare pixel for
// uncompressed formats. Shared copy-on-write: a texture and the device (its
// render thread may read an upload after the call returned) each hold a
// reference; nobody writes to data that has more than one. A texture hands
// each upload's data to the device's ReleaseSharedTextureData and then drops
// its own upload reference: a device that reads the data later takes a
// reference there and releases it once it has read the pixels.
//
// Threading: reference counts are atomic; the pixels are written only by
// the main thread through a unique reference.
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxThreadSharedObject.h"

class ImageRef;

class SharedTextureData : public GfxThreadSharedObject
{
public:
  // `fill` sets every byte to 0xCD. A failed allocation leaves the buffer
  // null (IsValid false).
  SharedTextureData(MemLabelIdentifier label, int width, int height, int format, size_t imageSize, int imageCount,
                    int mipCount, bool fill);
  // A private copy of `source` (same fields, copied buffer, same label).
  explicit SharedTextureData(const SharedTextureData& source);

  bool IsValid() const { return m_Data != nullptr; }
  uint8_t* GetData() const { return m_Data; }
  size_t GetImageSize() const { return m_ImageSize; }     // bytes of one image with its mips
  int GetImageCount() const { return m_ImageCount; }
  size_t GetDataSize() const { return m_ImageSize * m_ImageCount; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetFormat() const { return m_Format; }
  int GetMipCount() const { return m_MipCount; }
  MemLabelIdentifier GetLabel() const { return m_Label; }
  // First byte of level `mip` of image `image`.
  uint8_t* GetLevelData(int image, int mip) const;

  // A view of one level; false for compressed formats or no buffer.
  bool GetImageReference(ImageRef& out, int image, int mip) const;
  // Copies one image into `dest`, scaled to its size from the best level,
  // the rest of `dest` padded with edge pixels. Compressed data is
  // decompressed first (PVRTC only; false otherwise).
  bool ExtractImage(ImageRef& dest, bool bilinear, int image) const;
  // Fills level `mip` of image `image` of `dst` from `src`: raw block copy
  // for compressed targets, else an extracted (scaled or padded) image.
  static void CopyMipInto(const SharedTextureData& src, SharedTextureData& dst, int image, int mip, bool raw,
                          bool bilinear);

protected:
  ~SharedTextureData() override;

private:
  MemLabelIdentifier m_Label;
  uint8_t* m_Data = nullptr;
  size_t m_BufferSize = 0; // image size x count plus the spare pixel
  int m_Width, m_Height, m_Format;
  size_t m_ImageSize;
  int m_ImageCount;
  int m_MipCount;
};
