#pragma once
// BlitProgramGLES: the built-in program that copies a texture onto the
// current framebuffer: one triangle covering the viewport samples the
// texture at vertex.uv * scale + offset. Mode 0 writes opaque colour
// (alpha 1), mode 1 the texture's colour with its alpha.
//
// Threading: the device thread. Ownership: the program, its two buffers;
// its state objects are the device's interned ones.
#include "Runtime/GfxDevice/GLES/GLIncludes.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDeviceGLES;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;

class BlitProgramGLES
{
public:
  enum Mode { kOpaque = 0, kWithAlpha = 1 };
  ~BlitProgramGLES() { Destroy(); }

  // Builds the program once; false when it does not link (callers skip the copy).
  bool Create(GfxDeviceGLES& device, Mode mode);
  void Destroy();
  bool IsCreated() const { return m_Program != 0; }
  GLuint GetGLName() const { return m_Program; }
  GLint GetUVLocation() const { return m_UVLocation; }
  // Draws the texture with uv offset (xy) and scale (zw).
  void Draw(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4]);
  void DrawFull(GfxDeviceGLES& device, TextureID texture);
  // Draws the region (x, y, width, height) of a sourceWidth x sourceHeight
  // texture into the viewport; the viewport and scissor are restored after.
  void BlitRegion(GfxDeviceGLES& device, int sourceWidth, int sourceHeight, TextureID texture, int x, int y,
                  int width, int height, const RectInt& viewport);

private:
  GLuint m_Program = 0;
  GLuint m_Vertices = 0;
  GLuint m_Indices = 0;
  GLint m_TexLocation = -1;
  GLint m_UVLocation = -1;
  const DeviceDepthState* m_Depth = nullptr;
  const DeviceBlendState* m_Blend = nullptr;
  const DeviceRasterState* m_Raster = nullptr;
  const DeviceStencilState* m_Stencil = nullptr;
};
