#pragma once
// LowerResBlitTexture: the texture object through which the host presents a
// render target of lower resolution than the display. It has no image of its
// own: the host gives it the target's size and binds its texture ID to the
// target's native texture, then draws it over the display with "_MainTex".
// The screen manager creates it on first use and owns it; it is never saved
// and never enters the object map.
//
// Threading: main thread only.
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Textures/Texture.h"

class LowerResBlitTexture : public Texture
{
public:
  LowerResBlitTexture(MemLabelIdentifier label, int mode);
  // Unbinds the host's native texture from the texture ID first.
  void CleanupBeforeDestroy() override;

  int GetDimension() const override { return kTexDim2D; }
  bool ExtractImage(ImageRef&, int = 0) const override { return false; }
  int GetDataWidth() const override { return m_Width; }
  int GetDataHeight() const override { return m_Height; }
  void ApplySettings() override {}
  void UnloadFromGfxDevice(bool) override {}
  void UploadToGfxDevice() override {}

  // The host's lower-resolution target: its size (pixels) and native texture.
  // Its texel size is (1/width, 1/height), the height's negated when the
  // target's rows run the other way (Metal's).
  void SetSize(int width, int height, bool rowsFlipped = false);
  void BindNativeTexture(intptr_t nativeTexture);

  // The shader property the host's blit samples this texture under.
  static const FastPropertyName& GetMainTexPropertyName();

private:
  int m_Width = 0;   // pixels
  int m_Height = 0;  // pixels
};
