#pragma once
// Texture3D: a volume texture with its own CPU buffer (all mip levels,
// largest first, each level slice after slice, one spare pixel at the end),
// created by scripts or read from files and uploaded whole; the CPU data is
// always kept. Only the uncompressed formats 1-9 are accepted.
//
// SparseTexture: a tiled texture whose device storage is made elsewhere;
// here only its fields, stored layout and deletion.
//
// Threading: main thread (reads may run on the loading thread).
#include <cstdint>

#include "Runtime/Shaders/Textures/Texture.h"

struct ColorRGBAf;

class Texture3D : public Texture
{
public:
  static constexpr int kClassID = 117;
  static constexpr int kMaxSize = 2048;

  Texture3D(MemLabelIdentifier label, int mode);
  ~Texture3D() override;
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS

  void CleanupBeforeDestroy() override;
  void AwakeAfterLoad(int mode) override;
  void ResetToDefaults() override;
  unsigned GetMemoryUsage() const override { return m_DataSize; }
  int GetDimension() const override { return kTexDim3D; }
  bool ExtractImage(ImageRef& dest, int image = 0) const override;
  int GetDataWidth() const override { return m_Width; }
  int GetDataHeight() const override { return m_Height; }
  int GetDepth() const { return m_Depth; }
  int GetFormat() const { return m_Format; }
  void UnloadFromGfxDevice(bool) override { DeleteGfxTexture(); }
  void UploadToGfxDevice() override { UploadTexture(true); }

  bool InitTexture(int width, int height, int depth, int format, bool mipMap);
  void UploadTexture(bool force);
  void Apply(bool updateMipmaps);
  void RebuildMipMap();
  bool SetPixels(int count, const ColorRGBAf* colors, int mip);
  void DeleteGfxTexture();

  // Bytes of the first `mipCount` levels (64-bit sum).
  uint64_t GetDataSizeWithMips(int mipCount) const;
  const uint8_t* GetData() const { return m_Data; }
  // Level 0 first; call Apply after writing.
  uint8_t* GetWritableData() { return m_Data; }
  uint32_t GetDataSize() const { return m_DataSize; }
  bool IsUploaded() const { return m_Uploaded; }

  static void RegisterClass();

private:
  void FreeData();
  // Level m's size.
  void GetLevelSize(int mip, int& width, int& height, int& depth) const;
  template<class TransferFunction> void ReadData(TransferFunction& transfer, int width, int height, int depth,
                                                 int format, int mipCount, uint32_t dataSize);

  int m_Width = 0, m_Height = 0, m_Depth = 0;
  int m_Format;
  uint8_t* m_Data = nullptr; // data size + one pixel, 32-byte aligned
  uint32_t m_DataSize = 0;   // bytes of all levels
  bool m_Uploaded = false;
};

class SparseTexture : public Texture
{
public:
  static constexpr int kClassID = 171;

  SparseTexture(MemLabelIdentifier label, int mode);
  ~SparseTexture() override;
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS

  void CleanupBeforeDestroy() override;
  int GetDimension() const override { return kTexDim2D; }
  bool ExtractImage(ImageRef&, int = 0) const override { return false; }
  int GetDataWidth() const override { return m_Width; }
  int GetDataHeight() const override { return m_Height; }
  void UnloadFromGfxDevice(bool) override { DeleteGfxTexture(); }
  void UploadToGfxDevice() override {}
  void DeleteGfxTexture();
  bool IsCreated() const { return m_IsCreated; }

  static void RegisterClass();

private:
  int m_Width = 0, m_Height = 0;
  int m_TileWidth = 1, m_TileHeight = 1;
  int m_Format;
  bool m_IsCreated = false; // a device texture exists
};
