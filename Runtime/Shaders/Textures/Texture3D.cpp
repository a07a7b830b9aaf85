/*
 * Keeps volume textures in a CPU buffer and copies them whole to the device, and gives sparse
 * textures their stored layout and deletion. A volume gets its buffer from InitTexture or from
 * ReadData; both check edges, format and size first, and drop the old buffer and device texture
 * only after the new allocation succeeds. SetPixels and RebuildMipMap change CPU bytes alone, so
 * Apply or UploadTexture must follow before the device sees the change. m_Uploaded ties the two
 * sides together: UploadTexture sets it and DeleteGfxTexture clears it.
 */
#include "Runtime/Shaders/Textures/Texture3D.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PixelAccess.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
constexpr UInt32 kNotEditableMetaFlag = 0x10;
constexpr int kMaxVolumeFormat = 9;
constexpr uint64_t kMaxVolumeBytes = uint64_t(1) << 31;
constexpr int kAwakeCreatedByScript = 4;

// The bound alone would let zero and negative numbers through; IsValidTextureFormat has to judge
// those.
bool IsVolumeFormat(int format) { return format <= kMaxVolumeFormat && IsValidTextureFormat(format); }
// The sign test matters because the cast turns the lowest int into 0x80000000, which has a single
// bit set.
bool IsPowerOfTwo(int value) { return value > 0 && std::has_single_bit(unsigned(value)); }

// Each edge halves per level and stops at 1. A 4 x 4 x 2 volume at 4 bytes per pixel with 3 levels
// takes 128 + 16 + 4 = 148 bytes. A count of 0 gives 0.
uint64_t VolumeSizeWithMips(int width, int height, int depth, int format, int mipCount)
{
  uint64_t size = 0;
  // Every factor is widened before multiplying, since 2048 x 2048 x 2048 is 2^33 and would
  // overflow an int.
  for (int mip = 0; mip < mipCount; ++mip)
    size += uint64_t(GetBytesPerPixel(format)) * uint64_t(std::max(width >> mip, 1)) *
            uint64_t(std::max(height >> mip, 1)) * uint64_t(std::max(depth >> mip, 1));
  return size;
}
} // namespace

Texture3D::Texture3D(MemLabelIdentifier label, int mode) : Texture(label, mode), m_Format(kTexFormatARGB32) {}

Texture3D::~Texture3D()
{
  // Both calls are harmless after CleanupBeforeDestroy, because each one tests and clears its own
  // state.
  FreeData();
  DeleteGfxTexture();
}

void Texture3D::RegisterClass() { RegisterClassAfterBase<Texture3D, Texture>("Texture3D", false); }

// Clears pointer and size together, so a second call does nothing. The edges and format keep their
// old values; InitTexture and ReadData set them straight afterwards.
void Texture3D::FreeData()
{
  if (m_Data != nullptr)
    KYVEX_FREE(kMemTexture, m_Data);
  m_Data = nullptr;
  m_DataSize = 0;
}

void Texture3D::CleanupBeforeDestroy()
{
  // The device texture goes before the base class cleans up; the CPU buffer lives on until the
  // destructor.
  DeleteGfxTexture();
  Texture::CleanupBeforeDestroy();
}

void Texture3D::ResetToDefaults()
{
  Texture::ResetToDefaults();
  m_TextureSettings.Reset();
}

void Texture3D::AwakeAfterLoad(int mode)
{
  Texture::AwakeAfterLoad(mode);
  if ((mode == 0 || mode == kAwakeCreatedByScript) && m_Data == nullptr)
    return;
  UploadTexture(false);
}

// Given a level's index instead of a count, this is the number of bytes before that level, which
// SetPixels uses as its offset.
uint64_t Texture3D::GetDataSizeWithMips(int mipCount) const
{
  return VolumeSizeWithMips(m_Width, m_Height, m_Depth, m_Format, mipCount);
}

// Without the clamp a short edge would reach 0: 8 x 2 x 1 at mip 2 gives 2 x 1 x 1.
void Texture3D::GetLevelSize(int mip, int& width, int& height, int& depth) const
{
  width = std::max(m_Width >> mip, 1);
  height = std::max(m_Height >> mip, 1);
  depth = std::max(m_Depth >> mip, 1);
}

// The edges, format and mip count are stored only once the size is known to
// fit, so the edges always describe the buffer.
bool Texture3D::InitTexture(int width, int height, int depth, int format, bool mipMap)
{
  // This also turns away zero and negative edges, so the mip count and the texel size divisions
  // below work on edges of at least 1.
  if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth))
  {
    ObjectLogError("Texture3D has non-power of two size", GetInstanceID());
    return false;
  }
  if (!IsVolumeFormat(format))
  {
    ObjectLogError("Invalid texture format for Texture3D", GetInstanceID());
    return false;
  }
  if (width > kMaxSize || height > kMaxSize || depth > kMaxSize)
  {
    ObjectLogError("Texture3D has out of range width / height / depth", GetInstanceID());
    return false;
  }
  const int mipCount = mipMap ? CalculateMipMapCount(width, height, depth) : 1;
  const uint64_t size = VolumeSizeWithMips(width, height, depth, format, mipCount);
  // Edges within kMaxSize can still add up to too much: 2048 x 2048 x 512 at one byte per pixel is
  // exactly 2^31 and is refused. Staying below that also lets the size fit the signed byte count
  // written by Transfer.
  if (size >= kMaxVolumeBytes)
  {
    ObjectLogError("Texture3D is too large", GetInstanceID());
    return false;
  }
  const size_t bufferSize = size_t(size) + size_t(GetBytesPerPixel(format));
  uint8_t* buffer = static_cast<uint8_t*>(
      AllocateMemory(bufferSize, 32, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
  // Running out of memory returns false without a log entry and leaves the previous texture
  // intact.
  if (buffer == nullptr)
    return false;
  // New pixels start as 0xCD bytes, not zero; a level that nobody writes is uploaded with that
  // pattern.
  std::memset(buffer, 0xCD, bufferSize);
  FreeData();
  // Deleting the device texture clears m_Uploaded, so the next UploadTexture counts as a first
  // upload.
  DeleteGfxTexture();
  m_Width = width;
  m_Height = height;
  m_Depth = depth;
  m_Format = format;
  m_MipCount = mipCount;
  m_Data = buffer;
  m_DataSize = uint32_t(size);
  SetTexelSize(1.0f / float(width), 1.0f / float(height));
  return true;
}

// Returns quietly without a device, 3D texture support or a buffer, and m_Uploaded then keeps its
// value.
void Texture3D::UploadTexture(bool force)
{
  GfxDevice* device = GetGfxDeviceNoCheck();
  if (device == nullptr || !GetGpuCaps().has3DTexture || m_Data == nullptr)
    return;
  // The 0x02 flag goes with a first or forced upload; later uploads of the same texture pass 0.
  const uint32_t flags = (force || !m_Uploaded) ? 0x02 : 0;
  device->UploadTexture3D(m_TexID, m_Data, m_DataSize, m_Width, m_Height, m_Depth, m_Format, CountMipmaps(), flags);
  TextureIdMap::Update(m_TexID, this);
  ApplySettings();
  device->SetTextureName(m_TexID, GetName());
  m_Uploaded = true;
}

// Mips are rebuilt before the upload so that one upload carries all levels. With false, the
// smaller levels go up as they stand in the buffer.
void Texture3D::Apply(bool updateMipmaps)
{
  if (updateMipmaps)
    RebuildMipMap();
  UploadTexture(false);
}

void Texture3D::RebuildMipMap()
{
  if (CountMipmaps() <= 1 || m_Data == nullptr)
    return;
  if (IsCompressedTextureFormat(m_Format))
  {
    ObjectLogError("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
    return;
  }
  CreateMipMap(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

bool Texture3D::SetPixels(int count, const ColorRGBAf* colors, int mip)
{
  if (count == 0 || colors == nullptr)
    return false;
  if (m_Data == nullptr)
  {
    ObjectLogError("Texture has no data", GetInstanceID());
    return false;
  }
  // The level must be checked before it is used as a shift count and as a buffer offset.
  if (mip < 0 || mip >= CountMipmaps())
  {
    ObjectLogError("Invalid mip level", GetInstanceID());
    return false;
  }
  int width, height, depth;
  GetLevelSize(mip, width, height, depth);
  uint8_t* level = m_Data + GetDataSizeWithMips(mip);
  // Slices follow one another, so the level is written as one flat image of height times depth
  // rows. For a 4 x 4 x 4 volume at 4 bytes per pixel, mip 1 starts at byte 256 and is treated as
  // 2 x 4 pixels.
  return SetImagePixelBlock(level, width, height * depth, m_Format, 0, 0, width, height * depth, count, colors);
}

bool Texture3D::ExtractImage(ImageRef& dest, int) const
{
  if (m_Data == nullptr)
    return false;
  // The image covers one slice's width and height from the start of the buffer, so only the first
  // slice of level 0 is extracted, whatever index is asked for.
  ImageRef slice(m_Width, m_Height, m_Width * GetBytesPerPixel(m_Format), m_Format, m_Data);
  dest.BlitImage(slice, kImageBlitBilinear);
  return true;
}

void Texture3D::DeleteGfxTexture()
{
  if (!m_Uploaded)
    return;
  if (GfxDevice* device = GetGfxDeviceNoCheck())
    device->DeleteTexture(m_TexID);
  // Cleared even when there is no device, so the object stops counting as uploaded either way.
  m_Uploaded = false;
}

// A record is read only when its edges, format and mip count describe its
// bytes; otherwise it is logged, its bytes skipped and the texture kept.
template<class TransferFunction>
void Texture3D::ReadData(TransferFunction& transfer, int width, int height, int depth, int format, int mipCount,
                         uint32_t)
{
  // The count stored with the bytes decides what is allocated and read; the separate data size
  // argument is ignored.
  SInt32 byteCount = 0;
  transfer.TransferTypeless(&byteCount, "image data", 1);
  const bool edgesValid = IsPowerOfTwo(width) && IsPowerOfTwo(height) && IsPowerOfTwo(depth) &&
                          width <= kMaxSize && height <= kMaxSize && depth <= kMaxSize;
  // The edge test runs first and short-circuits, so the mip and size sums never see bad edges.
  // Surplus bytes are accepted but missing ones are not: a single 4 x 4 x 4 level at 4 bytes per
  // pixel needs 256. A negative count is taken as 0 and fails.
  const bool valid = edgesValid && IsVolumeFormat(format) && mipCount >= 1 &&
                     mipCount <= CalculateMipMapCount(width, height, depth) &&
                     uint64_t(std::max(byteCount, 0)) >= VolumeSizeWithMips(width, height, depth, format, mipCount) &&
                     uint64_t(std::max(byteCount, 0)) < kMaxVolumeBytes;
  uint8_t* buffer = nullptr;
  if (valid)
    buffer = static_cast<uint8_t*>(AllocateMemory(size_t(byteCount) + size_t(GetBytesPerPixel(format)), 32,
                                                  kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                                                  __LINE__));
  // A failed allocation takes this path too, but without the message about damage.
  if (buffer == nullptr)
  {
    if (!valid)
      ObjectLogError("Texture3D data is damaged (its size does not match its bytes); the texture is not read.",
                     GetInstanceID());
    transfer.TransferTypelessData(byteCount, nullptr);
    return;
  }
  FreeData();
  DeleteGfxTexture();
  m_Width = width;
  m_Height = height;
  m_Depth = depth;
  m_Format = format;
  m_MipCount = mipCount;
  m_Data = buffer;
  m_DataSize = uint32_t(byteCount);
  SetTexelSize(1.0f / float(width), 1.0f / float(height));
  transfer.TransferTypelessData(byteCount, m_Data);
}

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
  Texture::Transfer(transfer);
  if (transfer.IsRemapPPtrTransfer())
    return;
  transfer.SetVersion(2);
  // Locals keep a read from touching the members before ReadData has checked the values together;
  // on a write they carry the current values out.
  int width = m_Width, height = m_Height, depth = m_Depth, format = m_Format, mipCount = m_MipCount;
  uint32_t dataSize = m_DataSize;
  transfer.Transfer(width, "m_Width", kNotEditableMetaFlag);
  transfer.Transfer(height, "m_Height", kNotEditableMetaFlag);
  transfer.Transfer(depth, "m_Depth", kNotEditableMetaFlag);
  transfer.Transfer(format, "m_Format");
  // Version 1 records hold a yes/no mip flag instead of a count. Only SafeReadTransfer compiles
  // this branch; other transfers use the current layout.
  if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
  {
    if (transfer.IsVersionSmallerOrEqual(1))
    {
      bool mipMap = false;
      transfer.Transfer(mipMap, "m_MipMap");
      // The edges are still unchecked at this point, so the count is computed only when all three
      // are positive.
      mipCount = mipMap && width > 0 && height > 0 && depth > 0 ? CalculateMipMapCount(width, height, depth) : 1;
    }
    else
      transfer.Transfer(mipCount, "m_MipCount", kNotEditableMetaFlag);
  }
  else
    transfer.Transfer(mipCount, "m_MipCount", kNotEditableMetaFlag);
  transfer.Align();
  transfer.Transfer(dataSize, "m_DataSize", kNotEditableMetaFlag);
  transfer.Transfer(m_TextureSettings, "m_TextureSettings");
  if (transfer.IsReading())
  {
    ReadData(transfer, width, height, depth, format, mipCount, dataSize);
    return;
  }
  // The cast cannot overflow, because InitTexture and ReadData both keep the size below 2^31.
  SInt32 byteCount = SInt32(m_DataSize);
  transfer.TransferTypeless(&byteCount, "image data", 1);
  transfer.TransferTypelessData(byteCount, m_Data);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Texture3D)

SparseTexture::SparseTexture(MemLabelIdentifier label, int mode) : Texture(label, mode), m_Format(kTexFormatARGB32)
{
}

SparseTexture::~SparseTexture() { DeleteGfxTexture(); }

void SparseTexture::RegisterClass() { RegisterClassAfterBase<SparseTexture, Texture>("SparseTexture", false); }

void SparseTexture::CleanupBeforeDestroy()
{
  DeleteGfxTexture();
  Texture::CleanupBeforeDestroy();
}

// The m_IsCreated test makes repeated calls harmless, as unloading, clean-up and the destructor
// all end up here.
void SparseTexture::DeleteGfxTexture()
{
  if (!m_IsCreated)
    return;
  if (GfxDevice* device = GetGfxDeviceNoCheck())
    device->DeleteTexture(m_TexID);
  m_IsCreated = false;
}

// The tile size and m_IsCreated are not stored, so a read leaves them unchanged.
template<class TransferFunction>
void SparseTexture::Transfer(TransferFunction& transfer)
{
  Texture::Transfer(transfer);
  if (transfer.IsRemapPPtrTransfer())
    return;
  transfer.Transfer(m_Width, "m_Width");
  transfer.Transfer(m_Height, "m_Height");
  transfer.Transfer(m_MipCount, "m_MipCount");
  transfer.Transfer(m_Format, "m_Format");
  transfer.Transfer(m_ColorSpace, "m_ColorSpace");
  transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(SparseTexture)
