/*
 * Maps a GL internal format to the values an upload passes to GL along with it. The functions are
 * plain switches without state; GpuCaps alone makes an answer depend on the context, through the
 * half-float type, the level and texture storage support. A format that a switch does not list
 * gives 0, meaning no answer.
 */
#include "Runtime/GfxDevice/GLES/GLFormatDerivations.h"

#include "Runtime/GfxDevice/GLES/GLIncludes.h"

uint32_t GetGLPixelType(uint32_t f, const GpuCaps& caps)
{
  switch (f)
  {
    case GL_ALPHA: case GL_ALPHA8_EXT: case GL_RGB8: case GL_RGBA8: case GL_R8: case GL_SRGB8:
    case GL_SRGB8_ALPHA8: case GL_SRGB_EXT: case GL_SRGB_ALPHA_EXT: case GL_BGRA8_EXT:
      return GL_UNSIGNED_BYTE;
    case GL_RGBA4: return GL_UNSIGNED_SHORT_4_4_4_4;
    case GL_RGB5_A1: return GL_UNSIGNED_SHORT_5_5_5_1;
    // In the _REV layout red sits in the lowest ten bits and alpha in the top two.
    case GL_RGB10_A2: return GL_UNSIGNED_INT_2_10_10_10_REV;
    case GL_RGB565: return GL_UNSIGNED_SHORT_5_6_5;
    case GL_DEPTH_COMPONENT16: case GL_DEPTH_COMPONENT16_NONLINEAR_NV: case GL_R16_EXT: return GL_UNSIGNED_SHORT;
    case GL_DEPTH_COMPONENT24: return GL_UNSIGNED_BYTE;
    case GL_DEPTH24_STENCIL8: case GL_DEPTH_STENCIL: return GL_UNSIGNED_INT_24_8;
    // Taken from the caps because the value differs between contexts: the ES2 half-float extension
    // uses 0x8D61, core ES 3.0 uses 0x140B.
    case GL_R16F: case GL_RG16F: case GL_RGBA16F: return caps.gl.halfFloatType;
    case GL_R32F: case GL_RG32F: case GL_RGBA32F: return GL_FLOAT;
    case GL_R32I: case GL_RG32I: case GL_RGBA32I: return GL_INT;
    case GL_R11F_G11F_B10F: return GL_UNSIGNED_INT_10F_11F_11F_REV;
    default: return 0;
  }
}

uint32_t GetGLBaseFormat(uint32_t f)
{
  switch (f)
  {
    case GL_ALPHA8_EXT: case GL_ALPHA: return GL_ALPHA;
    case GL_RGB: case GL_RGB8: case GL_RGB565: case GL_SRGB8: case GL_SRGB_EXT: case GL_RGB32F: case GL_RGB16F:
    case GL_R11F_G11F_B10F:
      return GL_RGB;
    case GL_RGBA: case GL_RGBA8: case GL_RGBA4: case GL_RGB5_A1: case GL_RGB10_A2: case GL_RGBA16F: case GL_RGBA32F:
    case GL_SRGB8_ALPHA8: case GL_SRGB_ALPHA_EXT:
      return GL_RGBA;
    case GL_DEPTH_COMPONENT16: case GL_DEPTH_COMPONENT16_NONLINEAR_NV: case GL_DEPTH_COMPONENT24:
    case GL_DEPTH_COMPONENT32F:
      return GL_DEPTH_COMPONENT;
    case GL_DEPTH24_STENCIL8: case GL_DEPTH_STENCIL: return GL_DEPTH_STENCIL;
    case GL_R8: case GL_R16_EXT: case GL_R16F: case GL_R32F: return GL_RED;
    case GL_RG8: case GL_RG16F: case GL_RG32F: return GL_RG;
    case GL_R32I: return GL_RED_INTEGER;
    case GL_RG32I: return GL_RG_INTEGER;
    case GL_RGBA32I: return GL_RGBA_INTEGER;
    case GL_BGRA8_EXT: return GL_BGRA_EXT;
    default: return 0;
  }
}

// ES2 image uploads want an unsized internal format equal to the external one, so GL_RGBA8 becomes
// GL_RGBA there. Other levels get the sized format back unchanged.
uint32_t GetGLImageInternalFormat(uint32_t f, const GpuCaps& caps)
{
  if (caps.gl.level != kGfxLevelES2)
    return f;
  // Without texture storage BGRA data is declared as GL_RGBA; with it the format falls through and
  // becomes GL_BGRA_EXT.
  if (f == GL_BGRA8_EXT && !caps.gl.hasTexStorage)
    return GL_RGBA;
  return GetGLBaseFormat(f);
}
