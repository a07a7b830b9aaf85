/*
 * Manages a generated texture's pixels on the graphics device. What is shown follows
 * m_OutputInfo.uploadState: a placeholder, pixels baked into the asset, or an output of the
 * procedural kit, and each upload path sets the state itself. AwakeAfterLoad picks between the
 * first two, UploadSubstanceOutput brings the third, and UnloadFromGfxDevice returns to nothing.
 * The m_Uploaded values remember the last baked or generated upload, so that the next output can
 * reuse the device texture. Pixel reads use the CPU copy in m_BakedData, not the device.
 */
#include "Runtime/Procedural/ProceduralTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Procedural/ProceduralMaterial.h"

namespace
{
constexpr uint32_t kUploadPlaceholder = 0x1;
constexpr uint32_t kUploadIntoExisting = 0x0;
constexpr uint32_t kUploadRecreate = 0x2;
constexpr int kAwakeKeepReferences = 0x2;
constexpr int kFormatRaw = 1;
constexpr int kHighestFormat = 3;
constexpr int kUsageModeNormalMap = 3;
// Opaque blue: A, R, G, B.
const uint8_t kPlaceholderPixel[4] = {0xFF, 0x00, 0x00, 0xFF};

bool IsThirtyTwoBitColor(int format) { return format == kTexFormatRGBA32 || format == kTexFormatARGB32; }
} // namespace

SubstanceOutputInfo SubstanceOutputInfo::FromTexture(const ProceduralTexture& texture)
{
  SubstanceOutputInfo info = texture.GetOutputInfo();
  info.holdsPixels = texture.GetDataWidth() != 0;
  info.usageMode = texture.GetUsageMode();
  return info;
}

ProceduralTexture::ProceduralTexture(MemLabelIdentifier label, int mode) : Texture(label, mode) {}

ProceduralTexture::~ProceduralTexture() = default;

void ProceduralTexture::RegisterClass()
{
  RegisterClassAfterBase<ProceduralTexture, Texture>("ProceduralTexture", false);
}

ProceduralTexture* ProceduralTexture::Create(int awakeMode)
{
  auto* texture = static_cast<ProceduralTexture*>(Object::CreateByClassID(kClassID, 0, kMemBaseObject));
  if (texture == nullptr)
    return nullptr;
  texture->ResetToDefaults();
  texture->AwakeAfterLoad(awakeMode);
  return texture;
}

ProceduralTexture* ProceduralTexture::CloneForMaterial(const ProceduralTexture& source, ProceduralMaterial* material)
{
  ProceduralTexture* texture = Create(Kyvex::Material::kCreationAwakeMode);
  if (texture == nullptr)
    return nullptr;
  texture->m_SubstanceMaterial = PPtr<ProceduralMaterial>(material);
  texture->m_Material = material;
  texture->m_OutputInfo = SubstanceOutputInfo::FromTexture(source);
  // The source's ID is what RebindInMaterial later looks for. With the rebind flag below, the
  // material goes on showing the source until this texture has its first generated output.
  texture->m_SourceTextureID = source.GetTextureID();
  texture->SetName(source.GetName());
  texture->m_OutputInfo.flags |= kSubstanceOutputRebindAfterUpload;
  texture->SetUsageMode(source.GetUsageMode());
  return texture;
}

// Takes over a record but keeps this texture's own upload state and flags, which tell what is on
// the device; without them UnloadFromGfxDevice could not tell whether there is a texture to
// delete.
void ProceduralTexture::SetOutputInfo(const SubstanceOutputInfo& info)
{
  const int uploadState = m_OutputInfo.uploadState;
  const uint32_t flags = m_OutputInfo.flags;
  m_OutputInfo = info;
  m_OutputInfo.uploadState = uploadState;
  m_OutputInfo.flags = flags;
  m_OutputInfo.holdsPixels = m_UploadedWidth != 0;
}

void ProceduralTexture::SetSubstanceMaterial(ProceduralMaterial* material)
{
  if (m_Material == nullptr)
    m_Material = material;
}

// With zeros here no output matches, so the next one recreates the device texture.
// UnloadFromGfxDevice leaves these values alone, so an unload meant to be followed by a new output
// needs this call too.
void ProceduralTexture::ResetUploadedParameters()
{
  m_UploadedWidth = m_UploadedHeight = m_UploadedMipCount = 0;
  m_UploadedFormat = kNoFormat;
}

void ProceduralTexture::SetBakedData(std::vector<uint8_t> bytes, const TextureParameters& parameters)
{
  m_BakedData = std::move(bytes);
  m_BakedParameters = parameters;
}

// Has to run before a generated upload, which takes its format from the record. A normal map
// overrides the setting: format 0 gives 4-bit PVRTC with alpha, but RGBA32 for a normal map.
void ProceduralTexture::UpdateTextureFormat()
{
  int format = kTexFormatRGBA32;
  if (m_OutputInfo.format == 0)
    format = kTexFormatPVRTC_RGBA_4BPP;
  else if (m_OutputInfo.format == 2)
    format = kTexFormatPVRTC_RGB_4BPP;
  if (m_UsageMode == kUsageModeNormalMap)
    format = kTexFormatRGBA32;
  m_OutputInfo.textureFormat = format;
  m_OutputInfo.usageMode = m_UsageMode;
}

// Baked pixels go up only over nothing or a placeholder, so waking again does not replace a baked
// or generated image. After a baked upload the bytes are gone and the state is no longer nothing,
// so the second branch leaves the texture alone too.
void ProceduralTexture::AwakeAfterLoad(int mode)
{
  Texture::AwakeAfterLoad(mode);
  m_OutputInfo.textureInstanceID = GetInstanceID();
  if ((mode & kAwakeKeepReferences) == 0)
    m_SubstanceMaterial.Resolve();
  const int state = m_OutputInfo.uploadState;
  if (m_BakedParameters.width != 0 && !m_BakedData.empty())
  {
    if (state == kSubstanceUploadNothing || state == kSubstanceUploadPlaceholder)
      UploadBakedData();
  }
  else if (state == kSubstanceUploadNothing)
    UploadPlaceholder();
  UpdateTextureFormat();
}

void ProceduralTexture::CleanupBeforeDestroy()
{
  UnloadFromGfxDevice();
  Texture::CleanupBeforeDestroy();
}

// The flag guards the delete, so a repeated call removes nothing twice. Flag and state are reset
// even without a device.
void ProceduralTexture::UnloadFromGfxDevice(bool)
{
  if ((m_OutputInfo.flags & kSubstanceOutputUploaded) != 0)
  {
    if (GfxDevice* device = GetGfxDeviceNoCheck())
      device->DeleteTexture(m_TexID);
    m_OutputInfo.flags &= ~uint32_t(kSubstanceOutputUploaded);
  }
  m_OutputInfo.uploadState = kSubstanceUploadNothing;
}

void ProceduralTexture::UploadPlaceholder()
{
  UnloadFromGfxDevice();
  if (GfxDevice* device = GetGfxDeviceNoCheck())
    device->UploadTexture2D(m_TexID, kTexDim2D, kPlaceholderPixel, sizeof(kPlaceholderPixel), 1, 1, kTexFormatARGB32,
                            1, kUploadPlaceholder, 0);
  TextureIdMap::Update(m_TexID, this);
  m_OutputInfo.flags |= kSubstanceOutputUploaded;
  m_OutputInfo.uploadState = kSubstanceUploadPlaceholder;
  m_TextureSettings.Apply(m_TexID, kTexDim2D, false, 0);
}

// Format and sizes are checked before the byte count, which is worked out from them. An 8 x 8
// image has levels 8, 4, 2 and 1, so 5 levels are refused; spare bytes at the end are accepted.
bool ProceduralTexture::BakedDataMatchesParameters() const
{
  const TextureParameters& p = m_BakedParameters;
  if (!IsValidTextureFormat(p.textureFormat) || p.width <= 0 || p.height <= 0 || p.mipLevels < 1 ||
      p.mipLevels > CalculateMipMapCount(p.width, p.height, 1))
    return false;
  return int64_t(m_BakedData.size()) >= CalculateImageMipMapSize(p.width, p.height, p.textureFormat, p.mipLevels);
}

void ProceduralTexture::UploadBakedData()
{
  if (!BakedDataMatchesParameters())
  {
    const TextureParameters& p = m_BakedParameters;
    ObjectLogError(ObjectFormat("Baked pixels of ProceduralTexture '%s' do not match their parameters (%d x %d, %d "
                                "mip levels, format %d, %zu bytes); showing the placeholder",
                                GetName(), p.width, p.height, p.mipLevels, p.textureFormat, m_BakedData.size()),
                   GetInstanceID());
    UploadPlaceholder();
    return;
  }
  UnloadFromGfxDevice();
  const TextureParameters& p = m_BakedParameters;
  SetTexelSize(1.0f / float(p.width), 1.0f / float(p.height));
  const int colorSpace = GetActiveTextureColorSpace();
  UploadTexture2DData(m_TexID, m_BakedData.data(), m_BakedData.size(), p.width, p.height, p.textureFormat,
                      p.mipLevels, kUploadRecreate, m_UsageMode, colorSpace, GetMasterTextureLimit());
  TextureIdMap::Update(m_TexID, this);
  m_OutputInfo.flags |= kSubstanceOutputUploaded;
  m_OutputInfo.uploadState = kSubstanceUploadBaked;
  m_TextureSettings.Apply(m_TexID, kTexDim2D, p.mipLevels != 1, colorSpace);
  m_UploadedWidth = p.width;
  m_UploadedHeight = p.height;
  m_UploadedMipCount = p.mipLevels;
  m_UploadedFormat = p.textureFormat;
  // The device now has the pixels. The parameters stay, and their non-zero width tells
  // UploadToGfxDevice that the bytes can be read from disk again.
  m_BakedData.clear();
}

// output.pixels has to hold all the mip levels in m_OutputInfo.textureFormat, since the byte count
// is computed here and not passed along. A mipCount of 0 asks for the full chain and is replaced
// in the caller's record.
void ProceduralTexture::UploadSubstanceOutput(SubstanceOutputTexture& output)
{
  if (output.mipCount == 0)
    output.mipCount = CalculateMipMapCount(output.width, output.height, 1);
  const int format = m_OutputInfo.textureFormat;
  uint32_t flags = kUploadIntoExisting;
  // Only when size, mip count and format all match is the texture written in place; one
  // difference, such as 256 to 512 in width, deletes it and creates another.
  if (output.width != m_UploadedWidth || output.height != m_UploadedHeight || output.mipCount != m_UploadedMipCount ||
      format != m_UploadedFormat)
  {
    UnloadFromGfxDevice();
    flags = kUploadRecreate;
  }
  const size_t size = size_t(CalculateImageMipMapSize(output.width, output.height, format, output.mipCount));
  SetTexelSize(1.0f / float(output.width), 1.0f / float(output.height));
  const int colorSpace = GetActiveTextureColorSpace();
  UploadTexture2DData(m_TexID, output.pixels, size, output.width, output.height, format, output.mipCount, flags,
                      m_UsageMode, colorSpace, GetMasterTextureLimit());
  TextureIdMap::Update(m_TexID, this);
  m_OutputInfo.flags |= kSubstanceOutputUploaded;
  m_UploadedWidth = output.width;
  m_UploadedHeight = output.height;
  m_UploadedMipCount = output.mipCount;
  m_UploadedFormat = format;
  // Readable materials keep a CPU copy for ReadBakedPixels32. It holds the first level alone, 256
  // x 256 x 4 = 262,144 bytes for a 256-pixel square, a sum that works for 32-bit colour only.
  if (m_Material != nullptr && IsThirtyTwoBitColor(format) && (m_Material->GetSubstanceFlags() & kSubstanceReadable))
  {
    m_BakedData.assign(output.pixels, output.pixels + size_t(output.width) * output.height * 4);
    m_BakedParameters = {output.width, output.height, output.mipCount, format};
  }
  if ((m_OutputInfo.flags & kSubstanceOutputRebindAfterUpload) != 0)
    RebindInMaterial();
  m_TextureSettings.Apply(m_TexID, kTexDim2D, output.mipCount != 1, colorSpace);
  m_OutputInfo.uploadState = kSubstanceUploadGenerated;
}

// Puts this texture into each property of the material that still holds the source it was cloned
// from; a property set to something else meanwhile is left alone. The flag is cleared first, so
// this is tried once, even if there is no material or sheet.
void ProceduralTexture::RebindInMaterial()
{
  m_OutputInfo.flags &= ~uint32_t(kSubstanceOutputRebindAfterUpload);
  if (m_Material == nullptr)
    return;
  Quillform::PropertySheet* sheet = m_Material->GetPropertySheet();
  if (sheet == nullptr)
    return;
  m_Material->MarkPropertySheetChanged();
  for (int entry = sheet->KindBegin(Quillform::PropertySheet::kTexture);
       entry < sheet->KindEnd(Quillform::PropertySheet::kTexture); ++entry)
  {
    const Quillform::TexEnv* env = sheet->GetTexEnv(sheet->GetOffset(entry));
    if (env != nullptr && env->assignedTexture == m_SourceTextureID)
      m_Material->SetTexture(sheet->GetName(entry), this);
  }
}

// With a width of 0 there is nothing baked to show. Bytes still in memory are used first; those
// dropped by an earlier upload come from disk.
void ProceduralTexture::UploadToGfxDevice()
{
  if (m_BakedParameters.width == 0)
    return;
  if (!m_BakedData.empty())
    UploadBakedData();
  else if (PersistentManager* manager = GetPersistentManager())
    manager->ReloadFromDisk(*this);
}

const char* ProceduralTexture::MaterialNameForMessages() const
{
  return m_Material != nullptr ? m_Material->GetName() : GetName();
}

// Fails with a warning for the two settings a user can change, format and readability, and without
// one when the bytes are absent or do not fit. ExtractImage adds its own error in either case.
bool ProceduralTexture::ReadBakedPixels32(ImageRef& dest) const
{
  if (m_OutputInfo.format != kFormatRaw)
  {
    ObjectLog(kObjectLogScriptWarning,
              ObjectFormat("Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.",
                           MaterialNameForMessages()));
    return false;
  }
  if (m_Material != nullptr && (m_Material->GetSubstanceFlags() & kSubstanceReadable) == 0)
  {
    ObjectLog(kObjectLogScriptWarning, ObjectFormat("The isReadable property of Substance %s should be set to true "
                                                    "in order to use GetPixels32 on its texture outputs.",
                                                    m_Material->GetName()));
    return false;
  }
  const TextureParameters& p = m_BakedParameters;
  if (m_BakedData.empty() || !IsThirtyTwoBitColor(p.textureFormat) || p.width <= 0 || p.height <= 0 ||
      m_BakedData.size() < size_t(p.width) * p.height * 4)
    return false;
  // The caller's image is exactly the baked size (ExtractImage sees to it).
  if (dest.GetWidth() != p.width || dest.GetHeight() != p.height || dest.GetFormat() != kTexFormatRGBA32)
    return false;
  const ImageRef baked(p.width, p.height, int(GetRowBytesFromWidthAndFormat(p.width, p.textureFormat)),
                       p.textureFormat, const_cast<uint8_t*>(m_BakedData.data()));
  dest.BlitImage(baked, kImageBlitCopy);
  return true;
}

bool ProceduralTexture::ExtractImage(ImageRef& dest, int) const
{
  if (!dest.IsValidImage())
    return false;
  const TextureParameters& p = m_BakedParameters;
  bool read = false;
  // A matching image is filled directly. Any other size or format goes through a temporary of the
  // baked size and then a bilinear blit, which scales 256 baked pixels to a 128-pixel image, for
  // example. With no baked size the read fails, but still logs its warnings.
  if (dest.GetFormat() == kTexFormatRGBA32 && dest.GetWidth() == p.width && dest.GetHeight() == p.height)
    read = ReadBakedPixels32(dest);
  else if (p.width > 0 && p.height > 0)
  {
    Image temporary(p.width, p.height, kTexFormatRGBA32);
    read = ReadBakedPixels32(temporary);
    if (read)
      dest.BlitImage(temporary, kImageBlitBilinear);
  }
  else
    read = ReadBakedPixels32(dest);
  if (!read)
    ObjectLogError("Texture data not accessible.", GetInstanceID());
  return read;
}

void ProceduralTexture::FinishTransfer()
{
  // The unsigned cast sends negative values out of range as well, so -1 and 4 both become 0.
  if (unsigned(m_OutputInfo.format) > unsigned(kHighestFormat))
    m_OutputInfo.format = 0;
}

namespace
{
// A linked and a stored UID as one stored 64-bit value (stored UID high).
template<class TransferFunction>
void TransferUIDPair(TransferFunction& transfer, uint32_t& linked, uint32_t& stored, const char* name)
{
  // Stored 2 and linked 5 travel as 0x0000000200000005. The value starts from the present pair, so
  // a field that is absent leaves both unchanged.
  UInt64 both = (UInt64(stored) << 32) | linked;
  transfer.Transfer(both, name);
  if (!transfer.IsReading())
    return;
  linked = uint32_t(both);
  stored = uint32_t(both >> 32);
}
} // namespace

template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
  Texture::Transfer(transfer);
  transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
  // The material is the only object reference this class adds, so a remap pass ends before the
  // plain data.
  if (transfer.IsRemapPPtrTransfer())
  {
    FinishTransfer();
    return;
  }
  SubstanceOutputInfo& info = m_OutputInfo;
  TransferUIDPair(transfer, info.linkedUID, info.storedUID, "m_SubstanceTextureUID");
  transfer.Transfer(info.type, "Type");
  transfer.Transfer(info.alphaSource, "AlphaSource");
  TransferUIDPair(transfer, info.linkedAlphaSourceUID, info.storedAlphaSourceUID, "m_AlphaSourceUID");
  transfer.Transfer(info.alphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
  transfer.Transfer(info.alphaSourceIsInverted, "m_AlphaSourceIsInverted");
  transfer.Align();
  transfer.Transfer(info.mipmaps, "m_Mipmaps");
  transfer.Transfer(info.format, "Format");
  transfer.Transfer(m_TextureSettings, "m_TextureSettings");
  transfer.Transfer(m_BakedData, "m_BakedData");
  transfer.Align();
  transfer.Transfer(m_BakedParameters, "m_BakedParameters");
  // The stored name differs from the member's and has to stay, as the safe read matches fields by
  // name.
  transfer.Transfer(m_UsageMode, "m_LightmapFormat");
  transfer.Transfer(m_ColorSpace, "m_ColorSpace");
  FinishTransfer();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ProceduralTexture)
