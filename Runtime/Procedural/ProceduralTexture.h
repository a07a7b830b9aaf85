#pragma once
// ProceduralTexture: the texture of one output of a procedural material.
// It carries the output's parameters (SubstanceOutputInfo), optionally
// pixels baked into the asset, and the state of its device texture, whose
// pixels come from one of three places: a 1x1 opaque blue placeholder, the
// baked pixels, or an output the procedural-texture kit generated. It reads
// its pixels back only when its material is readable and the output is
// stored uncompressed ("RAW", Format 1), from the CPU copy kept then.
//
// Baked pixels are checked against their stored parameters before they go
// to the device; pixels that do not fill what the parameters describe show
// the placeholder instead, with a logged error.
//
// Threading: main thread, except AwakeAfterLoadThreaded (loading thread,
// format bookkeeping only).
// Ownership: the texture owns its device texture and its baked bytes; the
// cached material pointer is not owned (the material outlives its textures'
// use of it).
#include <cstdint>
#include <vector>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Procedural/SubstanceOutputInfo.h"
#include "Runtime/Shaders/Textures/Texture.h"

class ProceduralMaterial;

// Size, mip count and format of a block of baked pixels.
struct TextureParameters
{
  int width = 0;
  int height = 0;
  int mipLevels = 0;
  int textureFormat = 62; // 62: no format

  static const char* GetTypeString() { return "TextureParameters"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(width, "width");
    transfer.Transfer(height, "height");
    transfer.Transfer(mipLevels, "mipLevels");
    transfer.Transfer(textureFormat, "textureFormat");
  }
};

// One generated output as the kit hands it over: a full mip chain (or
// mipCount levels) in the output's texture format. mipCount 0 = full chain.
struct SubstanceOutputTexture
{
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int mipCount = 0;
};

class ProceduralTexture : public Texture
{
public:
  static constexpr int kClassID = 186;
  static constexpr int kNoFormat = 62; // outside the texture formats: nothing uploaded

  ProceduralTexture(MemLabelIdentifier label, int mode);
  ~ProceduralTexture() override;
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS
  static void RegisterClass();

  void CleanupBeforeDestroy() override;
  void AwakeAfterLoad(int mode) override;
  void AwakeAfterLoadThreaded() override { UpdateTextureFormat(); }
  bool IsClassFlagSet() const override { return false; }

  int GetDimension() const override { return kTexDim2D; }
  bool ExtractImage(ImageRef& dest, int image = 0) const override;
  int GetDataWidth() const override { return m_UploadedWidth; }
  int GetDataHeight() const override { return m_UploadedHeight; }
  bool HasMipMap() const override { return m_UploadedMipCount != 1; }
  int CountMipmaps() const override { return m_UploadedMipCount; }
  void UnloadFromGfxDevice(bool forceUnloadAll = false) override;
  void UploadToGfxDevice() override;

  // A new texture, reset to defaults and awoken with `awakeMode`.
  static ProceduralTexture* Create(int awakeMode);
  // A new texture for `material` showing the same output as `source`; it
  // replaces `source` in the material's properties after its first
  // generated upload.
  static ProceduralTexture* CloneForMaterial(const ProceduralTexture& source, ProceduralMaterial* material);

  const SubstanceOutputInfo& GetOutputInfo() const { return m_OutputInfo; }
  SubstanceOutputInfo& GetOutputInfo() { return m_OutputInfo; }
  // Takes the material's copy of the output info, keeping its own upload
  // state and flags.
  void SetOutputInfo(const SubstanceOutputInfo& info);
  // Sets the cached material when none is set yet.
  void SetSubstanceMaterial(ProceduralMaterial* material);
  ProceduralMaterial* GetCachedMaterial() const { return m_Material; }
  PPtr<ProceduralMaterial> GetSubstanceMaterial() const { return m_SubstanceMaterial; }
  void SetSubstanceMaterialReference(PPtr<ProceduralMaterial> material) { m_SubstanceMaterial = material; }
  // Forgets what the device holds (before a forced reload).
  void ResetUploadedParameters();
  TextureID GetSourceTextureID() const { return m_SourceTextureID; }

  // Uploads a generated output (main thread); the caller frees the pixels.
  // A mip count of 0 in `output` is replaced by the full chain's.
  void UploadSubstanceOutput(SubstanceOutputTexture& output);
  // Level 0 of the CPU copy into `dest` (RGBA32, the baked size); false,
  // with a warning when the output is not RAW or the material not readable.
  bool ReadBakedPixels32(ImageRef& dest) const;

  const std::vector<uint8_t>& GetBakedData() const { return m_BakedData; }
  const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
  void SetBakedData(std::vector<uint8_t> bytes, const TextureParameters& parameters);
  int GetUploadedFormat() const { return m_UploadedFormat; }

  // TextureFormat of generated pixels from the output's Format and the usage mode.
  void UpdateTextureFormat();

private:
  void UploadPlaceholder();
  void UploadBakedData();
  bool BakedDataMatchesParameters() const;
  void RebindInMaterial();
  void FinishTransfer();
  const char* MaterialNameForMessages() const;

  PPtr<ProceduralMaterial> m_SubstanceMaterial;
  ProceduralMaterial* m_Material = nullptr; // cached, set by the material or a clone
  // What the device texture holds now.
  int m_UploadedWidth = 0;
  int m_UploadedHeight = 0;
  int m_UploadedMipCount = 0;
  int m_UploadedFormat = kNoFormat;
  std::vector<uint8_t> m_BakedData; // baked pixels, or the CPU copy of a readable output
  TextureParameters m_BakedParameters;
  TextureID m_SourceTextureID = 0; // the texture this one was cloned from
  SubstanceOutputInfo m_OutputInfo;
};
