#pragma once
// Texture2D: a two-dimensional texture whose pixels the engine keeps, or can
// keep, on the CPU (SharedTextureData, copy-on-write), with its device size
// rules, Apply and Resize, its stored layout, and its upload to the device:
// a scaled copy and an unscaled padded copy when the device cannot take the
// data's size, mip levels skipped for the master texture limit and the
// device's maximum size, and the queue of uploads filled by the loading
// thread (Texture2DUpload.cpp), and the pixel access of scripts and engine
// code with the read-back from the current render target
// (Texture2DPixels.cpp).
//
// Threading: main thread, except AwakeAfterLoadThreaded (loading thread),
// which only appends to the pending-upload list under its mutex.
// Ownership: the texture holds one reference of its image data.
#include <mutex>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Shaders/Textures/Texture.h"

class SharedTextureData;

enum Texture2DInitFlags
{
  kTextureInitMipMaps = 0x01,
  kTextureInitDeviceFlag = 0x08,      // passed to the device as upload flag 0x04
  kTextureInitUninitialized = 0x10,   // new pixel memory is not filled
  kTextureInitKeepDeviceData = 0x20,  // release the old data, keep the device textures
  kTextureInitNoCPUData = 0x40,       // a native texture: no CPU image data
};

// Usage mode: image data uploaded without scaling.
constexpr int kTextureUsageUnscaled = 6;
// Largest edge a Texture2D accepts.
constexpr unsigned kMaxTexture2DSize = 16384;

// Most bytes of its images a stored texture may leave out (its declared
// images minus the image bytes it stores): a short record is read with the
// rest of its images filled, but a record of a few bytes cannot make the
// reader allocate and fill gigabytes. Process-wide setting.
constexpr uint64_t kDefaultStoredImageShortfallLimit = 1 << 20;
void SetStoredImageShortfallLimit(uint64_t bytes);
uint64_t GetStoredImageShortfallLimit();

class Texture2D : public Texture
{
public:
  static constexpr int kClassID = 28;

  Texture2D(MemLabelIdentifier label, int mode);
  ~Texture2D() override;
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS

  void CleanupBeforeDestroy() override;
  void AwakeAfterLoad(int mode) override;
  void AwakeAfterLoadThreaded() override;
  void ResetToDefaults() override;
  unsigned GetMemoryUsage() const override { return sizeof(Texture2D); }

  int GetDimension() const override { return m_TextureDimension; }
  bool ExtractImage(ImageRef& dest, int image = 0) const override;
  TextureID GetUnscaledTextureID() const override { return m_UnscaledUploaded ? m_UnscaledTexID : m_TexID; }
  int GetDataWidth() const override { return m_Width; }
  int GetDataHeight() const override { return m_Height; }
  bool IsNPOTSizeSupported() const override;
  int GetGLWidth() const override { return m_GLWidth; }
  int GetGLHeight() const override { return m_GLHeight; }
  void ApplySettings() override;
  void UnloadFromGfxDevice(bool forceUnloadAll) override;
  void UploadToGfxDevice() override;

  virtual void UploadTexture(bool force);
  int GetTextureFormat() const { return m_Format; }
  virtual bool InitTexture(int width, int height, int format, int flags = kTextureInitMipMaps, int imageCount = 1,
                           int mipCount = -1, intptr_t nativeTexture = 0);
  void RebuildMipsAndUpload();
  void UploadWithoutMipRebuild() { UploadTexture(false); }
  virtual void RebuildMipMap();

  void Apply(bool updateMipmaps, bool makeNoLongerReadable);
  bool Resize(int width, int height, int format, bool hasMipMap);
  // Replaces shared image data by a private copy before a write.
  void MakeImageDataUnique();
  // A writable view of one level (made unique first); false without data.
  bool GetWritableImageRef(ImageRef& out, int image, int mip);
  int CountExpectedMipmaps() const;
  // Drops the image data, then deletes the device textures.
  void DestroyTexture();
  void DeleteGfxTextures();

  // Pixel access: messages are logged as errors with the instance ID and
  // the texture changes only through its own (unique) copy of the data.
  // True with pixels of non-zero size; otherwise logs once why not.
  bool CheckHasPixelData() const;
  void SetPixel(int image, int x, int y, const ColorRGBAf& color);
  // Nothing at all (no check, no message) when the block is empty.
  void SetPixels(int x, int y, int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors, int mip,
                 int image);
  // Opaque white on any failure.
  ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
  bool GetPixels(int x, int y, int blockWidth, int blockHeight, int mip, ColorRGBAf* dest, int image) const;
  bool GetPixels32Rect(int x, int y, int blockWidth, int blockHeight, int mip, ColorRGBA32* dest, int image) const;
  // Writes only when count is exactly the level's width x height.
  void SetPixels32(int mip, const ColorRGBA32* colors, int count);
  // Level `mip` of image 0 into dest (at least max(w >> mip, g) x max(h >>
  // mip, g) colours, g the format's size granularity). Compressed formats
  // without a decoder leave dest zeroed and answer false.
  bool GetPixels32(int mip, ColorRGBA32* dest, int count) const;
  // Copies (x, y, width, height) of the current render target to (destX,
  // destY) of level 0 through the device's read-back; flips the copied
  // rectangle when asked and rebuilds the mips when asked.
  void ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flip,
                  bool recalculateMipMaps);

  const SharedTextureData* GetImageData() const { return m_TexData; }
  bool IsReadable() const { return m_IsReadable; }
  void SetIsReadable(bool readable) { m_IsReadable = readable; }
  bool IsUnreloadable() const { return m_IsUnreloadable; }
  void SetIsUnreloadable(bool value) { m_IsUnreloadable = value; }
  bool GetReadAllowed() const { return m_ReadAllowed; }
  // Cleared for pictures from a source scripts may not read back.
  void SetReadAllowed(bool allowed) { m_ReadAllowed = allowed; }
  bool IsUploaded() const { return m_Uploaded; }
  bool IsUnscaledUploaded() const { return m_UnscaledUploaded; }
  TextureID GetUnscaledID() const { return m_UnscaledTexID; }

  // The size an edge gets on the device: rounded up to the format's block
  // edge, then to a power of two unless the device takes this NPOT size.
  static int GetDeviceTextureSize(int size, bool hasMipMap, int format);
  static bool IsNPOTTextureAllowed(bool hasMipMap);
  // Uploads what the loading thread queued (main thread).
  static void UploadPendingTextures();
  // Above this many bytes, pending uploads run with the queue locked.
  static constexpr size_t kPendingUploadUnlockLimit = 512 * 1024;
  // The pending-upload list's mutex: the loading thread waits on it while a
  // large batch uploads.
  static std::mutex& GetPendingUploadMutex();

  static void RegisterClass();

protected:
  void InitTextureInternal(int width, int height, int format, size_t imageSize, int flags, int imageCount,
                           int mipCount);
  void UpdatePOTAndWrapMode();
  void ReleaseImageData();
  // Builds a new image data of the device size (full mip chain when the
  // texture has mips) in `format`.
  SharedTextureData* CreateDeviceSizeImageData(int format) const;
  bool CheckInitArguments(int width, int height, int format);
  uint32_t UploadFlags(bool force, bool uploaded) const;
  template<class TransferFunction> void ReadImageData(TransferFunction& transfer, int width, int height, int format,
                                                      int completeImageSize, int mipCount, int imageCount);

  int m_TextureDimension = 0;
  int m_Width = 0, m_Height = 0;
  int m_Format = -1;
  int m_GLWidth = 0, m_GLHeight = 0;
  int m_InitFlags = 0;
  bool m_PowerOfTwo = true;
  bool m_Uploaded = false;
  bool m_UnscaledUploaded = false;
  bool m_IsReadable = true;
  bool m_ReadAllowed = true;
  bool m_IsUnreloadable = false;
  TextureID m_UnscaledTexID = 0;

private:
  bool CheckImageIndex(int image, const char* operation) const;
  bool GetLevelImage(int image, int mip, ImageRef& out) const;
  void PrepareUploadData(SharedTextureData*& upload, SharedTextureData*& unscaled);
  void RemoveFromPendingUploads();
};
