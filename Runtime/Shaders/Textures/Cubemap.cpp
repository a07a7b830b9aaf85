/*
 * Adds to Texture2D what six square faces need: size checks at creation, one upload of all faces
 * together, and mip chains built face by face. InitTexture sets up the six images that
 * UploadTexture and RebuildMipMap later insist on; both log an error and change nothing when the
 * faces are not there.
 */
#include "Runtime/Shaders/Textures/Cubemap.h"

#include <bit>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

Cubemap::Cubemap(MemLabelIdentifier label, int mode) : Texture2D(label, mode), m_SourceTextures(kFaceCount) {}

void Cubemap::RegisterClass() { RegisterClassAfterBase<Cubemap, Texture2D>("Cubemap", false); }

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
  // The base class goes first, so a cubemap's stored fields begin with those of a Texture2D.
  // Changing the order changes the stored layout.
  Texture2D::Transfer(transfer);
  transfer.Transfer(m_SourceTextures, "m_SourceTextures");
  transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Cubemap)

bool Cubemap::InitTexture(int width, int height, int format, int flags, int, int mipCount, intptr_t nativeTexture)
{
  // Exactly one bit may be set, so 64 passes while 6 and 0 are refused. A refusal leaves the
  // texture as it was.
  if (!std::has_single_bit(unsigned(width)) || !std::has_single_bit(unsigned(height)))
  {
    ObjectLogError("Texture has non-power of two size", GetInstanceID());
    return false;
  }
  if (width != height)
  {
    ObjectLogError("Cubemap faces must be square", GetInstanceID());
    return false;
  }
  return Texture2D::InitTexture(width, width, format, flags, kFaceCount, mipCount, nativeTexture);
}

// A cube whose faces are missing or not square is not uploaded: the device
// would read six faces' worth of bytes from fewer.
void Cubemap::UploadTexture(bool force)
{
  if (GetGLWidth() != GetGLHeight() || m_TexData == nullptr || m_TexData->GetImageCount() != kFaceCount)
  {
    ObjectLogError("GetGLWidth() != GetGLHeight() || GetImageCount() != 6", GetInstanceID());
    if (m_TexData == nullptr)
      ObjectLogError("No texture data available to upload", GetInstanceID());
    return;
  }
  GfxDevice* device = GetGfxDeviceNoCheck();
  if (device == nullptr)
    return;
  MakeImageDataUnique();
  SharedTextureData* data = m_TexData;
  // The extra reference keeps the pixels alive during the upload. It is given back only after the
  // device has been told to release the data.
  data->AddRef();
  // m_Uploaded turns true only further down, so a first upload passes the same flags as a forced
  // one.
  const uint32_t flags = (force || !m_Uploaded) ? 0x03 : 0x01;
  device->UploadTextureCube(m_TexID, data->GetData(), data->GetDataSize(), data->GetImageSize(), GetGLWidth(),
                            data->GetFormat(), m_MipCount, flags, GetActiveTextureColorSpace());
  device->ReleaseSharedTextureData(data);
  data->Release();
  TextureIdMap::Update(m_TexID, this);
  m_TextureSettings.m_WrapMode = 1;
  ApplySettings();
  m_Uploaded = true;
  device->SetTextureName(m_TexID, GetName());
  // Comes last because the upload reads this CPU copy.
  if (!m_IsReadable)
    ReleaseImageData();
}

void Cubemap::RebuildMipMap()
{
  if (!HasMipMap())
    return;
  if (m_TexData == nullptr || m_TexData->GetImageCount() != kFaceCount)
  {
    ObjectLogError("Cubemap must have 6 faces", GetInstanceID());
    return;
  }
  if (IsCompressedTextureFormat(m_TexData->GetFormat()))
  {
    ObjectLogError("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
    return;
  }
  // Must precede the level pointers, so that the new mips are not written into data shared with
  // another texture. Nothing is uploaded here.
  MakeImageDataUnique();
  for (int face = 0; face < kFaceCount; ++face)
    CreateMipMap(m_TexData->GetLevelData(face, 0), m_TexData->GetWidth(), m_TexData->GetWidth(), 1,
                 m_TexData->GetFormat());
}
