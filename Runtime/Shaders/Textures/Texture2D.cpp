/*
 * Creates, edits, loads and saves 2D textures on the CPU side and hands them over for upload.
 * InitTexture validates its arguments and InitTextureInternal then replaces the old image; callers
 * write pixels through GetWritableImageRef and finish with Apply, which rebuilds the mip levels if
 * asked and uploads. Image data is shared and reference counted, so whatever writes to it calls
 * MakeImageDataUnique first. Two sizes are kept: that of the data, and the device size, which
 * block or power-of-two rounding can make larger. Transfer stores the fields and then the bytes,
 * and ReadImageData checks a loaded record before it replaces anything.
 */
#include "Runtime/Shaders/Textures/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Serialize/ByteSwap.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
constexpr UInt32 kNotEditableMetaFlag = 0x10;
constexpr UInt32 kImageDataMetaFlag = 0x1;
constexpr int kMaxImageCount = 6;
// How many bytes a stored image may lack before ReadImageData refuses it. Atomic, so it can be
// changed while another thread reads a texture.
std::atomic<uint64_t> gStoredImageShortfallLimit{kDefaultStoredImageShortfallLimit};

// Stored pixel units that a byte-swapped file keeps in its own order.
int SwapUnitBytes(int format)
{
  // The result is the number of bytes to reverse as one unit; 0 tells the callers to leave the
  // data alone.
  switch (format)
  {
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatRGBA4444: return 2;
    case kTexFormatARGBFloat: return 4;
    default: return 0;
  }
}

// Whether the transfer moves a file of the other byte order: the stream
// transfers say so by their type, the safe reader by its flags.
template<class TransferFunction>
bool SwapsBytes(const TransferFunction& transfer)
{
  return std::is_same_v<TransferFunction, StreamReadTransferSwap> ||
         std::is_same_v<TransferFunction, StreamWriteTransferSwap> || transfer.ConvertEndianess();
}

void ByteSwapImageData(uint8_t* data, size_t size, int format)
{
  // Reverses each whole unit in place, so a second pass restores the data and the same routine
  // serves reading and writing. An incomplete unit at the end is left alone: with RGB565 and 5
  // bytes, pairs 0-1 and 2-3 are reversed and byte 4 stays.
  const int unit = SwapUnitBytes(format);
  for (size_t i = 0; unit != 0 && i + unit <= size; i += unit)
    std::reverse(data + i, data + i + unit);
}
} // namespace

void SetStoredImageShortfallLimit(uint64_t bytes) { gStoredImageShortfallLimit = bytes; }
uint64_t GetStoredImageShortfallLimit() { return gStoredImageShortfallLimit; }

Texture2D::Texture2D(MemLabelIdentifier label, int mode) : Texture(label, mode)
{
  // A second device ID, for the unscaled image. It is reserved up front, but ApplySettings uses it
  // only once m_UnscaledUploaded is set.
  if (IsGfxDevice())
    m_UnscaledTexID = GetThreadableGfxDevice().CreateTextureID();
}

Texture2D::~Texture2D() { DestroyTexture(); }

void Texture2D::RegisterClass() { RegisterClassAfterBase<Texture2D, Texture>("Texture2D", false); }

void Texture2D::ResetToDefaults()
{
  Texture::ResetToDefaults();
  m_TextureSettings.Reset();
}

bool Texture2D::IsNPOTTextureAllowed(bool hasMipMap)
{
  const int support = GetGpuCaps().npotSupport;
  // Support level 1 covers textures without mip levels only; with mips the device needs level 2.
  return hasMipMap ? support == 2 : support > 0;
}

bool Texture2D::IsNPOTSizeSupported() const { return IsNPOTTextureAllowed(HasMipMap()); }

int Texture2D::GetDeviceTextureSize(int size, bool hasMipMap, int format)
{
  // Rounds up to whole blocks first and to a power of two only where the device needs it. With
  // blocks of 4, a size of 33 becomes 36, and then 64 without NPOT support.
  const int block = GetTextureBlockSize(format);
  size = (size + block - 1) / block * block;
  // Stops at 0, because bit_ceil(0) is 1 and would give an empty image a size.
  if (IsNPOTTextureAllowed(hasMipMap) || size <= 0)
    return size;
  return int(std::bit_ceil(unsigned(size)));
}

bool Texture2D::CheckInitArguments(int width, int height, int format)
{
  // The cast turns a negative size into a huge one, so a single comparison covers both ends: -1
  // becomes 4294967295. Zero passes.
  if (unsigned(width) > kMaxTexture2DSize || unsigned(height) > kMaxTexture2DSize)
  {
    ObjectLogError("Texture has out of range width / height", GetInstanceID());
    return false;
  }
  if (!IsValidTextureFormat(format))
  {
    ObjectLogError("TextureFormat is invalid!", GetInstanceID());
    return false;
  }
  return true;
}

bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount, int mipCount,
                            intptr_t nativeTexture)
{
  // All checks run before anything changes, so a refused call leaves the current image in place.
  if (!CheckInitArguments(width, height, format))
    return false;
  const bool mips = (flags & kTextureInitMipMaps) != 0;
  // -1 asks for the full chain, counted from the device size. A 30x30 image on a device without
  // NPOT support is counted as 32x32 and gets six levels.
  if (mipCount == -1)
    mipCount = mips ? CalculateMipMapCount(GetDeviceTextureSize(width, true, format),
                                           GetDeviceTextureSize(height, true, format), 1)
                    : 1;
  const uint64_t imageSize =
      uint64_t(mips ? CalculateImageSizeWithMips(width, height, format) : CalculateImageSize(width, height, format));
  // Computed in 64 bits so that the product cannot wrap before it is compared. A negative count
  // becomes 0 here instead of a huge unsigned number, and the next test refuses it.
  const uint64_t total = imageSize * uint64_t(std::max(imageCount, 0));
  // The images plus the extra bytes of the format must fit in 32 bits: six images of 1 GiB come to
  // 6442450944 bytes and are refused, without a log message.
  if (imageCount < 1 || total > UINT32_MAX || total + uint64_t(GetExtraPixelBytes(format)) > UINT32_MAX)
    return false;
  if (nativeTexture != 0)
  {
    if (GfxDevice* device = GetGfxDeviceNoCheck())
      device->RegisterNativeTexture(m_TexID, nativeTexture);
    // Set before InitTextureInternal, which then allocates no image data, so GetWritableImageRef
    // and ExtractImage return false for such a texture.
    flags |= kTextureInitNoCPUData;
  }
  InitTextureInternal(width, height, format, size_t(imageSize), flags, imageCount, mipCount);
  return true;
}

void Texture2D::InitTextureInternal(int width, int height, int format, size_t imageSize, int flags, int imageCount,
                                    int mipCount)
{
  // With the flag only this texture's hold on the CPU data is dropped and the device texture
  // stays.
  if (flags & kTextureInitKeepDeviceData)
    ReleaseImageData();
  else
    DestroyTexture();
  m_InitFlags = flags;
  m_TextureDimension = kTexDim2D;
  m_Width = width;
  m_Height = height;
  m_Format = format;
  const bool mips = (flags & kTextureInitMipMaps) != 0;
  m_GLWidth = GetDeviceTextureSize(width, mips, format);
  m_GLHeight = GetDeviceTextureSize(height, mips, format);
  // Needs the device sizes set just above. A count outside the possible range falls back to a
  // single level: 7 levels for 32x32, which has six, becomes 1.
  m_MipCount = mipCount >= 1 && mipCount <= CalculateMipMapCount(m_GLWidth, m_GLHeight, 1) ? mipCount : 1;
  if (!(flags & kTextureInitNoCPUData))
  {
    const MemLabelIdentifier label = GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
    m_TexData = new SharedTextureData(label, width, height, format, imageSize, imageCount, m_MipCount,
                                      !(flags & kTextureInitUninitialized));
  }
  SetTexelSize(1.0f / float(m_GLWidth), 1.0f / float(m_GLHeight));
  // Comes last, since it reads the size and, through HasMipMap, the mip count.
  UpdatePOTAndWrapMode();
}

void Texture2D::UpdatePOTAndWrapMode()
{
  // A size of 0 is not a power of two for has_single_bit.
  m_PowerOfTwo = std::has_single_bit(unsigned(m_Width)) && std::has_single_bit(unsigned(m_Height));
  // Overwrites the wrap mode for good; the earlier value is not kept. With mip levels and support
  // 1 the device size was rounded to a power of two, so no change is needed.
  if (!m_PowerOfTwo && GetGpuCaps().npotSupport == 1 && !HasMipMap())
    m_TextureSettings.m_WrapMode = 1;
}

void Texture2D::ReleaseImageData()
{
  // Drops one reference; other holders keep the data alive. The pointer is then cleared, so a
  // second call does nothing.
  if (m_TexData != nullptr)
    m_TexData->Release();
  m_TexData = nullptr;
}

void Texture2D::MakeImageDataUnique()
{
  // A sole owner may write in place. Otherwise this texture moves to its own copy and the other
  // holders keep seeing the old pixels.
  if (m_TexData == nullptr || m_TexData->GetRefCount() <= 1)
    return;
  // Copies before releasing, because once the reference is given up the other holders could free
  // the source.
  SharedTextureData* copy = new SharedTextureData(*m_TexData);
  m_TexData->Release();
  m_TexData = copy;
}

bool Texture2D::GetWritableImageRef(ImageRef& out, int image, int mip)
{
  if (m_TexData == nullptr)
    return false;
  // Must happen before the reference is taken; otherwise writes through it would change the pixels
  // of the other holders.
  MakeImageDataUnique();
  return m_TexData->GetImageReference(out, image, mip);
}

int Texture2D::CountExpectedMipmaps() const { return HasMipMap() ? CalculateMipMapCount(m_Width, m_Height, 1) : 1; }

bool Texture2D::ExtractImage(ImageRef& dest, int image) const
{
  if (m_TexData == nullptr)
  {
    ObjectLogError("Texture is not accessible.", GetInstanceID());
    return false;
  }
  return m_TexData->ExtractImage(dest, true, image);
}

void Texture2D::ApplySettings()
{
  Texture::ApplySettings();
  // Until the unscaled image is uploaded there is nothing behind the second ID to configure.
  if (m_UnscaledUploaded)
    ApplySettingsTo(m_UnscaledTexID, HasMipMap());
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
  if (makeNoLongerReadable)
  {
    // From here on Resize refuses to work on this texture.
    m_IsReadable = false;
    m_IsUnreloadable = true;
  }
  // Without image data an uncompressed format is assumed; RebuildMipMap then returns at once and
  // only the upload step runs.
  const int format = m_TexData != nullptr ? m_TexData->GetFormat() : kTexFormatARGB32;
  // Compressed levels cannot be rebuilt, so they go up as they are even when an update was asked
  // for.
  if (!IsCompressedTextureFormat(format) && updateMipmaps)
    RebuildMipsAndUpload();
  else
    UploadWithoutMipRebuild();
}

void Texture2D::RebuildMipsAndUpload()
{
  // Rebuilding comes first, or the device would receive the old lower levels.
  RebuildMipMap();
  UploadTexture(false);
}

void Texture2D::RebuildMipMap()
{
  if (!HasMipMap() || m_TexData == nullptr)
    return;
  if (IsCompressedTextureFormat(m_TexData->GetFormat()))
  {
    ObjectLogError("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
    return;
  }
  MakeImageDataUnique();
  // Level 0 of each image is the source, and the smaller levels after it are overwritten.
  for (int image = 0; image < m_TexData->GetImageCount(); ++image)
    CreateMipMap(m_TexData->GetLevelData(image, 0), m_TexData->GetWidth(), m_TexData->GetHeight(), 1,
                 m_TexData->GetFormat());
}

bool Texture2D::Resize(int width, int height, int format, bool hasMipMap)
{
  if (!m_IsReadable)
  {
    ObjectLogError("Texture is not readable.", GetInstanceID());
    return false;
  }
  if (IsCompressedTextureFormat(format))
  {
    ObjectLogError("Can't resize to a compressed texture format", GetInstanceID());
    return false;
  }
  // Old pixels are not carried over: InitTexture replaces the image data, and -1 lets it count the
  // mip levels for the new size.
  return InitTexture(width, height, format, hasMipMap ? kTextureInitMipMaps : 0, 1, -1, 0);
}

// Reads the image data after the stored fields. A record whose fields do not
// describe its bytes (an unknown format, an image count outside 1-6, fewer
// bytes per image than its levels need, a total past 32 bits, a byte count
// above the images) is refused: logged, its bytes skipped, the texture left
// as it was.
template<class TransferFunction>
void Texture2D::ReadImageData(TransferFunction& transfer, int width, int height, int format, int completeImageSize,
                              int mipCount, int imageCount)
{
  SInt32 byteCount = 0;
  // Reads only the length. Each path below must then consume exactly byteCount bytes, or whatever
  // is read next would start at the wrong place.
  transfer.TransferTypeless(&byteCount, "image data", kImageDataMetaFlag);
  const char* problem = nullptr;
  int glWidth = 0, glHeight = 0;
  uint64_t total = 0;
  // The format and the size are checked first because the calculations in the last branch depend
  // on them.
  if (!IsValidTextureFormat(format))
    problem = "unknown texture format";
  else if (unsigned(width) > kMaxTexture2DSize || unsigned(height) > kMaxTexture2DSize)
    problem = "size out of range";
  else if (imageCount < 1 || imageCount > kMaxImageCount)
    problem = "image count out of range";
  else
  {
    glWidth = GetDeviceTextureSize(width, mipCount > 1, format);
    glHeight = GetDeviceTextureSize(height, mipCount > 1, format);
    // The stored count refers to the device size, which can have more levels than the data itself,
    // so it is capped. A count below 1 does no harm here, since it is refused before dataLevels is
    // used.
    const int dataLevels = std::min(mipCount, CalculateMipMapCount(width, height, 1));
    total = uint64_t(std::max(completeImageSize, 0)) * uint64_t(imageCount);
    // Negative counts become 0. Because stored > total is refused first, total - stored cannot
    // wrap: with 4096 bytes expected and 4000 stored the shortfall is 96, accepted if the limit is
    // at least 96.
    const uint64_t stored = uint64_t(std::max(byteCount, 0));
    if (mipCount < 1 || mipCount > CalculateMipMapCount(glWidth, glHeight, 1))
      problem = "mip count out of range";
    else if (int64_t(completeImageSize) < CalculateImageMipMapSize(width, height, format, dataLevels))
      problem = "image size below its levels";
    else if (int64_t(completeImageSize) > CalculateImageSizeWithMips(glWidth, glHeight, format))
      problem = "image size above its levels";
    else if (total + uint64_t(GetExtraPixelBytes(format)) > UINT32_MAX)
      problem = "image data too large";
    else if (stored > total)
      problem = "more image bytes than images";
    else if (total - stored > GetStoredImageShortfallLimit())
      problem = "image bytes missing from the file";
  }
  if (problem != nullptr)
  {
    ObjectLogError(ObjectFormat("Texture data is damaged (%s); the texture is not read.", problem), GetInstanceID());
    transfer.TransferTypelessData(byteCount, nullptr);
    return;
  }
  // The old image is given up only now that the record has passed every check.
  DestroyTexture();
  m_Width = width;
  m_Height = height;
  m_Format = format;
  m_GLWidth = glWidth;
  m_GLHeight = glHeight;
  m_MipCount = mipCount;
  const MemLabelIdentifier label = GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
  // The last argument is the opposite of kTextureInitUninitialized: an accepted record may be
  // short, and the bytes it lacks must not be left to chance.
  m_TexData = new SharedTextureData(label, width, height, format, size_t(completeImageSize), imageCount, mipCount,
                                    true);
  SetTexelSize(1.0f / float(glWidth), 1.0f / float(glHeight));
  UpdatePOTAndWrapMode();
  // The old image is already gone at this point, so after a failed allocation the texture ends up
  // without CPU data. The bytes are still skipped to keep the stream in step.
  if (!m_TexData->IsValid())
  {
    ObjectLogError(ObjectFormat("Texture data of %llu bytes could not be allocated; the texture is not read.",
                                static_cast<unsigned long long>(total)),
                   GetInstanceID());
    transfer.TransferTypelessData(byteCount, nullptr);
    ReleaseImageData();
    return;
  }
  transfer.TransferTypelessData(byteCount, m_TexData->GetData());
  // Swaps just the bytes that came from the file.
  if (SwapsBytes(transfer))
    ByteSwapImageData(m_TexData->GetData(), size_t(std::max(byteCount, 0)), format);
}

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
  Texture::Transfer(transfer);
  // A remap pass deals with object references, which the base has handled; there are none among
  // the fields below.
  if (transfer.IsRemapPPtrTransfer())
    return;
  // Runs before `data` is taken, since it may replace m_TexData and leave an earlier pointer
  // stale.
  MakeImageDataUnique();
  transfer.SetVersion(2);
  const SharedTextureData* data = m_TexData;
  // Copies, so that reading fills locals and ReadImageData can judge the values before the texture
  // takes them over. Without data the image count is 0.
  int width = data ? data->GetWidth() : 0;
  int height = data ? data->GetHeight() : 0;
  int completeImageSize = data ? int(data->GetImageSize()) : 0;
  int format = data ? data->GetFormat() : m_Format;
  int mipCount = data ? data->GetMipCount() : 1;
  int imageCount = data ? data->GetImageCount() : 0;
  // The order of these calls is the stored order, so moving one changes the file layout.
  transfer.Transfer(width, "m_Width", kNotEditableMetaFlag);
  transfer.Transfer(height, "m_Height", kNotEditableMetaFlag);
  transfer.Transfer(completeImageSize, "m_CompleteImageSize", kNotEditableMetaFlag);
  transfer.Transfer(format, "m_TextureFormat", kHideInEditorMask);
  if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
  {
    // Version 1 stored a flag instead of a count, so the count is derived from the device size, as
    // in InitTexture. An unknown format skips the size calculation and is refused later by
    // ReadImageData.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
      bool mipMap = false;
      transfer.Transfer(mipMap, "m_MipMap");
      mipCount = mipMap && IsValidTextureFormat(format)
                     ? CalculateMipMapCount(GetDeviceTextureSize(width, true, format),
                                            GetDeviceTextureSize(height, true, format), 1)
                     : 1;
    }
    else
      transfer.Transfer(mipCount, "m_MipCount", kNotEditableMetaFlag);
  }
  else
    transfer.Transfer(mipCount, "m_MipCount", kNotEditableMetaFlag);
  transfer.Transfer(m_IsReadable, "m_IsReadable");
  transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kNotEditableMetaFlag);
  // Pads after the two flags, so that the integer that follows starts aligned.
  transfer.Align();
  transfer.Transfer(imageCount, "m_ImageCount", kNotEditableMetaFlag);
  transfer.Transfer(m_TextureDimension, "m_TextureDimension", kHideInEditorMask);
  transfer.Transfer(m_TextureSettings, "m_TextureSettings");
  transfer.Transfer(m_UsageMode, "m_LightmapFormat");
  transfer.Transfer(m_ColorSpace, "m_ColorSpace");
  if (transfer.IsReading())
  {
    // Has to be the last step when reading: it may release the object `data` points to, so `data`
    // must not be used afterwards.
    ReadImageData(transfer, width, height, format, completeImageSize, mipCount, imageCount);
    return;
  }
  // A texture without image data stores a length of 0 and no bytes.
  SInt32 byteCount = data ? SInt32(data->GetDataSize()) : 0;
  transfer.TransferTypeless(&byteCount, "image data", kImageDataMetaFlag);
  if (byteCount > 0 && SwapsBytes(transfer) && SwapUnitBytes(format) != 0)
  {
    // Swaps a copy, because the texture keeps using its own bytes after being saved. The copy is
    // made only when the format has a unit to swap.
    std::vector<uint8_t> swapped(data->GetData(), data->GetData() + byteCount);
    ByteSwapImageData(swapped.data(), swapped.size(), format);
    transfer.TransferTypelessData(byteCount, swapped.data());
  }
  else
    transfer.TransferTypelessData(byteCount, data ? data->GetData() : nullptr);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Texture2D)
