// Texture2D's way to the device: uploads (scaled and unscaled copies, mip
// skipping), the pending-upload list filled by the loading thread, unloading
// and reloading.
#include <algorithm>
#include <mutex>
#include <vector>

#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
// Upload flag bits handed to the device. UploadFlags builds the first three; the readable bit is
// added by UploadTexture for the main texture only.
constexpr uint32_t kUploadAlways = 0x01;
constexpr uint32_t kUploadCreate = 0x02;
constexpr uint32_t kUploadDeviceFlag = 0x04;
constexpr uint32_t kUploadReadable = 0x10;
// Bits of the mode given to AwakeAfterLoad: the first suppresses the upload, the second suppresses
// it only when the texture is already on the device.
constexpr int kAwakeSkipUpload = 0x20;
constexpr int kAwakeOnlyIfNotUploaded = 0x02;

// One ARGB32 pixel uploaded when no level fits the device.
const uint8_t kPlaceholderPixel[4] = {0xFF, 0x80, 0x80, 0xFF};

// Textures queued by the loading thread for the main thread. The pointers are not owned, so a
// texture has to take itself out before it is destroyed.
struct PendingUploads
{
  std::mutex mutex;
  std::vector<Texture2D*> textures; // null: destroyed before its upload
};

PendingUploads& GetPendingUploads()
{
  // A function-local static is built on first use, and the language makes that initialisation
  // thread-safe, so either thread may get here first.
  static PendingUploads pending;
  return pending;
}
} // namespace

std::mutex& Texture2D::GetPendingUploadMutex() { return GetPendingUploads().mutex; }

// The uploaded state is a parameter because the main and the unscaled device texture each keep
// their own. Without force, a texture already uploaded gets 0x01, or 0x05 when it was initialised
// with the device flag; a first upload adds 0x02.
uint32_t Texture2D::UploadFlags(bool force, bool uploaded) const
{
  uint32_t flags = kUploadAlways;
  if (force || !uploaded)
    flags |= kUploadCreate;
  if (m_InitFlags & kTextureInitDeviceFlag)
    flags |= kUploadDeviceFlag;
  return flags;
}

// The caller gets a new object and must release it. For 100 x 60 pixels in an uncompressed format
// on a device that needs powers of two, the result is 128 x 64, with 8 levels if the texture has
// mips.
SharedTextureData* Texture2D::CreateDeviceSizeImageData(int format) const
{
  const bool mips = HasMipMap();
  const int width = GetDeviceTextureSize(m_TexData->GetWidth(), mips, format);
  const int height = GetDeviceTextureSize(m_TexData->GetHeight(), mips, format);
  const int mipCount = mips ? CalculateMipMapCount(width, height, 1) : 1;
  const size_t imageSize = size_t(CalculateImageMipMapSize(width, height, format, mipCount));
  return new SharedTextureData(m_TexData->GetLabel(), width, height, format, imageSize, m_TexData->GetImageCount(),
                               mipCount, true);
}

// Hands back two references that the caller must release, in one of three ways: the texture's own
// data twice when it fits the device, a scaled and a padded copy when it does not, or, in the
// unscaled usage mode, the padded copy as upload with the original data as unscaled.
void Texture2D::PrepareUploadData(SharedTextureData*& upload, SharedTextureData*& unscaled)
{
  // The uploads pass the 2D dimension, and UploadTexture applies the settings with GetDimension
  // afterwards, so the stored dimension has to agree.
  if (m_TextureDimension == kTexDim1D)
    m_TextureDimension = kTexDim2D;
  const int width = m_TexData->GetWidth();
  const int height = m_TexData->GetHeight();
  const int format = m_TexData->GetFormat();
  const int block = GetTextureBlockSize(format);
  if (width % block == 0 && height % block == 0 && (m_PowerOfTwo || IsNPOTSizeSupported()))
  {
    upload = unscaled = m_TexData;
    // One reference for each output, since UploadTexture releases both even when they are the same
    // object.
    m_TexData->AddRef();
    m_TexData->AddRef();
    SetTexelSize(1.0f / float(width), 1.0f / float(height));
    return;
  }
  unscaled = CreateDeviceSizeImageData(format);
  // The scaled copy of a compressed texture is made in RGBA32, whereas the padded copy keeps the
  // compressed format. The unscaled usage mode needs no scaled copy.
  upload = m_UsageMode == kTextureUsageUnscaled
               ? nullptr
               : CreateDeviceSizeImageData(IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format);
  // The new chain follows the device size and may differ in length from the texture's, so only
  // levels present in both are copied.
  for (int image = 0; image < m_TexData->GetImageCount(); ++image)
    for (int mip = 0; mip < std::min(m_MipCount, unscaled->GetMipCount()); ++mip)
    {
      if (upload != nullptr)
        SharedTextureData::CopyMipInto(*m_TexData, *upload, image, mip, false, true);
      SharedTextureData::CopyMipInto(*m_TexData, *unscaled, image, mip, true, false);
    }
  // Swaps the roles so the padded copy goes to the main texture ID. The original data takes the
  // other slot with an extra reference, to balance the caller's release.
  if (upload == nullptr)
  {
    upload = unscaled;
    unscaled = m_TexData;
    m_TexData->AddRef();
  }
}

void Texture::UploadTexture2DData(TextureID id, const uint8_t* data, size_t size, int width, int height, int format,
                                  int mips, uint32_t flags, int usage, int colorSpace, int skip)
{
  GfxDevice* device = GetGfxDeviceNoCheck();
  if (device == nullptr)
    return;
  const int maxSize = GetGpuCaps().maxTextureSize;
  const uint8_t* end = data + size;
  // The last level is never skipped, so a texture without mips ignores the limit.
  int skipped = std::min(skip, mips - 1);
  // Lowers the requested skip until both edges keep at least 8 pixels: 64 x 16 with skip 2 would
  // become 16 x 4, so only one level is skipped and 32 x 8 is uploaded.
  while (skipped > 0 && ((width >> skipped) < 8 || (height >> skipped) < 8))
    --skipped;
  // The byte size must be added before the edges are halved, because it belongs to the level being
  // left. The end pointer stays fixed, so the remaining size shrinks along with it.
  auto skipLevel = [&] {
    data += CalculateImageSize(width, height, format);
    width = std::max(width / 2, 1);
    height = std::max(height / 2, 1);
  };
  for (int i = 0; i < skipped; ++i)
    skipLevel();
  // Skips further for the device's maximum size, here without the 8 pixel floor: 8192 x 8192 on a
  // device limited to 4096 drops one level.
  while (skipped < mips - 1 && (width > maxSize || height > maxSize))
  {
    skipLevel();
    ++skipped;
  }
  // Reached when even the last level is too large, for instance a big texture without mips. The ID
  // still gets a valid 1 x 1 texture.
  if (width > maxSize || height > maxSize)
  {
    device->UploadTexture2D(id, kTexDim2D, kPlaceholderPixel, sizeof(kPlaceholderPixel), 1, 1, kTexFormatARGB32, 1,
                            flags, colorSpace);
    return;
  }
  (void)usage; // the device interface takes no usage mode yet
  device->UploadTexture2D(id, kTexDim2D, data, size_t(end - data), width, height, format, mips - skipped, flags,
                          colorSpace);
}

void Texture2D::UploadTexture(bool force)
{
  if (m_TexData == nullptr)
  {
    ObjectLogError("No texture data available to upload", GetInstanceID());
    return;
  }
  // A zero edge has nothing to upload and would divide by zero in the texel size.
  if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0)
    return;
  GfxDevice* device = GetGfxDeviceNoCheck();
  if (device == nullptr)
    return;
  SharedTextureData* upload = nullptr;
  SharedTextureData* unscaled = nullptr;
  PrepareUploadData(upload, unscaled);
  // In this mode the device size is that of the data actually uploaded, so the size and texel size
  // are set here, before the level count below is derived from them.
  if (m_UsageMode == kTextureUsageUnscaled)
  {
    m_GLWidth = upload->GetWidth();
    m_GLHeight = upload->GetHeight();
    SetTexelSize(1.0f / float(m_GLWidth), 1.0f / float(m_GLHeight));
  }
  const bool mips = HasMipMap();
  const int deviceMips = mips ? CalculateMipMapCount(m_GLWidth, m_GLHeight, 1) : 1;
  const int colorSpace = GetActiveTextureColorSpace();
  // Reads m_Uploaded before it is set further down; the first upload therefore carries the create
  // flag.
  uint32_t flags = UploadFlags(force, m_Uploaded) | (m_IsReadable ? kUploadReadable : 0);
  UploadTexture2DData(m_TexID, upload->GetData(), upload->GetDataSize(), upload->GetWidth(), upload->GetHeight(),
                      upload->GetFormat(), std::min(deviceMips, upload->GetMipCount()), flags, m_UsageMode, colorSpace,
                      GetMasterTextureLimit());
  TextureIdMap::Update(m_TexID, this);
  m_TextureSettings.Apply(m_TexID, GetDimension(), upload->GetMipCount() > 1, colorSpace);
  m_Uploaded = true;
  // The device has to let go of the data while the object still exists, since Release may drop the
  // last reference.
  device->ReleaseSharedTextureData(upload);
  upload->Release();

  // A second, unscaled device texture is needed only when the data's size is not the device size,
  // such as 100 x 60 data in a 128 x 64 texture. From then on GetUnscaledTextureID answers with
  // its ID.
  const bool sizeDiffers = m_TexData->GetWidth() != m_GLWidth || m_TexData->GetHeight() != m_GLHeight;
  if (sizeDiffers && m_UsageMode != kTextureUsageUnscaled)
  {
    flags = UploadFlags(force, m_UnscaledUploaded);
    m_UnscaledUploaded = true;
    UploadTexture2DData(m_UnscaledTexID, unscaled->GetData(), unscaled->GetDataSize(), unscaled->GetWidth(),
                        unscaled->GetHeight(), unscaled->GetFormat(), std::min(deviceMips, unscaled->GetMipCount()),
                        flags, m_UsageMode, colorSpace, GetMasterTextureLimit());
    TextureIdMap::Update(m_UnscaledTexID, this);
    m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), unscaled->GetMipCount() > 1, colorSpace);
    device->ReleaseSharedTextureData(unscaled);
  }
  // Releases the second reference from PrepareUploadData whether or not the unscaled texture was
  // uploaded.
  unscaled->Release();
  device->SetTextureName(m_TexID, GetName());
  // Comes last, as both uploads and the size comparison read the image data. Later device reloads
  // must then go through the disk path of UploadToGfxDevice.
  if (!m_IsReadable)
    ReleaseImageData();
}

void Texture2D::AwakeAfterLoad(int mode)
{
  Texture::AwakeAfterLoad(mode);
  if ((mode & kAwakeSkipUpload) || m_TexData == nullptr || ((mode & kAwakeOnlyIfNotUploaded) && m_Uploaded))
    return;
  UploadTexture(false);
}

void Texture2D::AwakeAfterLoadThreaded()
{
  PendingUploads& pending = GetPendingUploads();
  {
    // The inner scope frees the mutex before the sleep, so the main thread can take the list in
    // the meantime.
    std::lock_guard<std::mutex> hold(pending.mutex);
    pending.textures.push_back(this);
  }
  Thread::Sleep(0.001);
}

void Texture2D::RemoveFromPendingUploads()
{
  PendingUploads& pending = GetPendingUploads();
  std::lock_guard<std::mutex> hold(pending.mutex);
  // Entries are set to null instead of erased, which also covers a texture queued twice;
  // UploadPendingTextures skips nulls.
  std::replace(pending.textures.begin(), pending.textures.end(), this, static_cast<Texture2D*>(nullptr));
}

void Texture2D::UploadPendingTextures()
{
  PendingUploads& pending = GetPendingUploads();
  std::unique_lock<std::mutex> hold(pending.mutex);
  std::vector<Texture2D*> textures;
  // Takes the whole batch at once, so textures queued during the upload wait for the next call.
  textures.swap(pending.textures);
  size_t bytes = 0;
  for (Texture2D* texture : textures)
    if (texture != nullptr && texture->m_TexData != nullptr)
      bytes += texture->m_TexData->GetDataSize();
  // A batch of up to 512 KB uploads with the queue open. A larger one, say 600 KB, keeps the lock,
  // which makes the loading thread wait in AwakeAfterLoadThreaded. The mutex is not recursive, so
  // nothing reached from UploadTexture may lock it.
  if (textures.empty() || bytes <= kPendingUploadUnlockLimit)
    hold.unlock();
  for (Texture2D* texture : textures)
    if (texture != nullptr && texture->m_TexData != nullptr)
      texture->UploadTexture(false);
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
  if (m_IsUnreloadable && !forceUnloadAll)
    return;
  DeleteGfxTextures();
}

void Texture2D::UploadToGfxDevice()
{
  if (m_IsUnreloadable)
    return;
  // With data in memory a forced upload recreates the texture. A readable texture without data
  // also comes here and gets the error from UploadTexture; only an unreadable one is reloaded from
  // disk.
  if (m_TexData != nullptr || m_IsReadable)
  {
    UploadTexture(true);
    return;
  }
  // Kept aside and put back after the reload, so the settings in use at run time survive it and
  // are then applied again.
  const GLTextureSettings saved = m_TextureSettings;
  if (PersistentManager* manager = GetPersistentManager())
    manager->ReloadFromDisk(*this);
  m_TextureSettings = saved;
  ApplySettings();
}

// Deletes the device textures but keeps both IDs for a later upload. The flags are cleared even
// without a device, so that upload asks for creation again.
void Texture2D::DeleteGfxTextures()
{
  GfxDevice* device = GetGfxDeviceNoCheck();
  if (m_Uploaded && device != nullptr)
    device->DeleteTexture(m_TexID);
  m_Uploaded = false;
  if (m_UnscaledUploaded && device != nullptr)
    device->DeleteTexture(m_UnscaledTexID);
  m_UnscaledUploaded = false;
}

void Texture2D::DestroyTexture()
{
  ReleaseImageData();
  DeleteGfxTextures();
}

void Texture2D::CleanupBeforeDestroy()
{
  // Runs first because it still needs the unscaled ID, which is then unmapped, freed and zeroed in
  // that order.
  DeleteGfxTextures();
  TextureIdMap::Remove(m_UnscaledTexID);
  if (GfxDevice* device = GetGfxDeviceNoCheck())
    device->FreeTextureID(m_UnscaledTexID);
  m_UnscaledTexID = 0;
  // Without this the pending list would hold a dangling pointer, and the next
  // UploadPendingTextures would follow it.
  RemoveFromPendingUploads();
  Texture::CleanupBeforeDestroy();
}
