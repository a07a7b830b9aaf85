/*
 * Keeps the size and texel size of a texture whose pixels belong to the host, and ties its texture
 * ID to the host's native texture through the graphics device. Without a device, neither binding
 * nor unbinding has any effect.
 */
#include "Runtime/Shaders/Textures/Screen/LowerResBlitTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
// Interned at start-up, before the host's first blit.
const FastPropertyName gMainTex("_MainTex");
} // namespace

LowerResBlitTexture::LowerResBlitTexture(MemLabelIdentifier label, int mode) : Texture(label, mode) {}

void LowerResBlitTexture::CleanupBeforeDestroy()
{
  if (GfxDevice* device = GetGfxDeviceNoCheck())
    device->UnregisterNativeTexture(m_TexID);
  Texture::CleanupBeforeDestroy();
}

void LowerResBlitTexture::SetSize(int width, int height, bool rowsFlipped)
{
  m_Width = width;
  m_Height = height;
  // A zero or negative size is still stored but keeps the previous texel size, which avoids a
  // division by zero. A 200 x 100 target with flipped rows gives (0.005, -0.01).
  if (width > 0 && height > 0)
    SetTexelSize(1.0f / float(width), (rowsFlipped ? -1.0f : 1.0f) / float(height));
}

void LowerResBlitTexture::BindNativeTexture(intptr_t nativeTexture)
{
  if (GfxDevice* device = GetGfxDeviceNoCheck())
    device->RegisterNativeTexture(m_TexID, nativeTexture);
}

const FastPropertyName& LowerResBlitTexture::GetMainTexPropertyName() { return gMainTex; }
