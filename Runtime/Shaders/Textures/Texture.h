#pragma once
// Texture: the abstract base of every image the renderer samples (2D and
// cube textures, volume and sparse textures, render textures). It owns what
// they share: the device texture ID, the sampler settings and their
// application, usage mode and colour space, texel size and mip count; and
// the process-wide sampler state: the anisotropy mode and limits and the
// master texture limit (top mip levels skipped at upload), with the bulk
// unload and reload of all textures.
//
// Without a current graphics device (GetGfxDevice) every device step is
// skipped, so textures can still be built, read and edited on the CPU.
//
// Threading: construction may run on the loading thread (texture IDs come
// from an atomic counter); everything else runs on the main thread.
// Ownership: a texture owns its device textures; the image data it points
// to is shared (SharedTextureData) and reference counted.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Shaders/Textures/GLTextureSettings.h"

class ImageRef;
class SharedTextureData;
struct QualityServices;

// Texture dimensions (5, any, is the device's kTexDimAny).
constexpr int kTexDimNone = 0;
constexpr int kTexDim1D = 1;
constexpr int kTexDim2D = 2;
constexpr int kTexDim3D = 3;
constexpr int kTexDimCube = 4;

class Texture : public NamedObject
{
public:
  static constexpr int kClassID = 27;

  Texture(MemLabelIdentifier label, int mode);
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS

  void CleanupBeforeDestroy() override;
  void CheckConsistency() override;
  void ResetToDefaults() override;
  bool IsClassFlagSet() const override { return true; }

  virtual int GetDimension() const = 0;
  // Copies one image of the texture into `dest`, scaled to its size.
  virtual bool ExtractImage(ImageRef& dest, int image = 0) const = 0;
  virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
  virtual int GetDataWidth() const = 0;
  virtual int GetDataHeight() const = 0;
  virtual bool IsNPOTSizeSupported() const { return false; }
  virtual int GetGLWidth() const { return GetDataWidth(); }
  virtual int GetGLHeight() const { return GetDataHeight(); }
  virtual bool HasMipMap() const { return m_MipCount > 1; }
  virtual int CountMipmaps() const { return m_MipCount; }
  virtual void ApplySettings();
  virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
  virtual void UploadToGfxDevice() = 0;

  TextureID GetTextureID() const { return m_TexID; }
  const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
  GLTextureSettings& GetSettings() { return m_TextureSettings; }
  int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
  int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
  int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
  float GetMipBias() const { return m_TextureSettings.m_MipBias; }
  int GetUsageMode() const { return m_UsageMode; }
  int GetStoredColorSpace() const { return m_ColorSpace; }
  float GetTexelSizeX() const { return m_TexelSizeX; }
  float GetTexelSizeY() const { return m_TexelSizeY; }

  // Each stores the value and applies the settings when it changed.
  void SetFilterMode(int mode);
  void SetAnisoLevel(int level);
  void SetWrapMode(int mode);
  void SetMipBias(float bias);
  void SetUsageMode(int mode);
  void SetColorSpace(int colorSpace);
  void SetStoredColorSpace(int colorSpace) { m_ColorSpace = colorSpace; }
  intptr_t GetNativeTextureID() const;

  // The colour space sent to the device: the stored one in a linear
  // project, else 0.
  int GetActiveTextureColorSpace() const;

  // Global anisotropy (mode 0 disabled, 1 enabled, 2 forced).
  static void SetAnisoLimits(int minimum, int maximum);
  static void GetAnisoLimits(int& minimum, int& maximum);
  static void SetGlobalAnisoMode(int mode, bool force);
  static int GetGlobalAnisoMode();
  // SetGlobalAnisoMode(mode, false), for the quality level's "anisotropicTextures".
  static void SetAnisotropyLimit(int mode);
  // Top mip levels skipped at upload ("textureQuality").
  static void SetMasterTextureLimit(int level, bool reupload);
  static int GetMasterTextureLimit();
  // Unloads and/or reuploads every loaded texture (after a context loss).
  static void ReloadAll(bool unload, bool reload, bool forceUnload);
  // Runs after ReloadAll (so also after a master-limit change re-uploaded
  // the textures): sprites recompute their texture coordinates. Null: none.
  static void SetTexturesReloadedCallback(void (*callback)());
  // Procedural textures are reloaded by their materials, which ReloadAll
  // asks through this callback (before the one above). Null: none.
  static void SetProceduralReloadCallback(void (*callback)(bool unload, bool reload));
  // Points the quality-level switch at the two setters above.
  static void FillQualityServices(QualityServices& services);

  static void RegisterClass();
  static void InitializeClass();
  static void CleanupClass();

protected:
  void SetTexelSize(float x, float y)
  {
    m_TexelSizeX = x;
    m_TexelSizeY = y;
  }
  // Applies the settings for one of this texture's device IDs.
  void ApplySettingsTo(TextureID id, bool hasMipMap);
  // Uploads a 2D mip chain for `id`, skipping `skip` top levels (the master
  // limit) and the levels above the device maximum (Texture2DUpload.cpp).
  static void UploadTexture2DData(TextureID id, const uint8_t* data, size_t size, int width, int height, int format,
                                  int mips, uint32_t flags, int usage, int colorSpace, int skip);

  GLTextureSettings m_TextureSettings;
  TextureID m_TexID = 0;
  SharedTextureData* m_TexData = nullptr; // 2D and cube image data, shared
  int m_UsageMode = 0;                    // 6: uploaded without scaling
  int m_ColorSpace = 0;                   // 0 linear, 1 sRGB
  float m_TexelSizeX = 1;                 // 1 / device width
  float m_TexelSizeY = 1;                 // 1 / device height
  int m_MipCount = 1;                     // mip levels on the device
};
