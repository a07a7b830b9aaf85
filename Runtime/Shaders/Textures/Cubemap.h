#pragma once
// Cubemap: a cube texture, six square faces of one size stored as the six
// images of one SharedTextureData (faces in the device's cube-face order,
// each with its mip chain) and uploaded together. Everything else is
// Texture2D's. A read cubemap always ends with wrap mode clamp.
// Threading: main thread (reads as Texture2D's).
#include <vector>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

class Cubemap : public Texture2D
{
public:
  static constexpr int kClassID = 89;
  static constexpr int kFaceCount = 6;

  Cubemap(MemLabelIdentifier label, int mode);
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS

  int GetDimension() const override { return kTexDimCube; }
  void UploadTexture(bool force) override;
  // Faces must be square powers of two; the image count is always 6.
  bool InitTexture(int width, int height, int format, int flags = kTextureInitMipMaps, int imageCount = 6,
                   int mipCount = -1, intptr_t nativeTexture = 0) override;
  void RebuildMipMap() override;

  const std::vector<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }

  static void RegisterClass();

private:
  std::vector<PPtr<Texture2D>> m_SourceTextures; // six entries, only stored
};
