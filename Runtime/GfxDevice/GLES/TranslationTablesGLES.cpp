/*
 * Turns the engine's small integer enums into OpenGL ES constants. Values that depend on the
 * context, such as texture formats, depth formats, framebuffer targets and label identifiers, are
 * computed from GpuCaps and the graphics level into a TranslationTablesGLES, which
 * BuildTranslationTablesGLES fills once per process and then copies out. The others are constant
 * arrays read by free functions. Array positions are the enum values, so entries cannot be moved
 * or inserted on their own. An index out of range mostly gives kGLInvalidEnum, but texture
 * formats, swizzles and stage names have their own fallbacks.
 */
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"

#include <mutex>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GLES/GLIncludes.h"

namespace {

constexpr uint32_t kGLParameterBuffer = 0x80EE;
constexpr uint32_t kGLQueryBuffer = 0x9192;

// A row as on a context with texture swizzle and texture storage.
struct FormatRow
{
  // Position of the row in the finished table; the list itself may have gaps and need not be
  // sorted.
  int format;
  // The order is that of the TextureFormatDescGLES initialiser in MakeRow. The swizzle is an index
  // into kSwizzles, not a GL constant.
  uint32_t sized, internal, srgb, external, type, flags, swizzle;
};

constexpr uint32_t kC = kTexFormatFlagCompressed;
constexpr uint32_t kE = kTexFormatFlagCompressed | kTexFormatFlagETC;

// Compressed rows have no external format or type, since glCompressedTexImage calls take neither.
// Rows 48 to 53 and 54 to 59 name the same ASTC formats and differ only in swizzle: 3 forces alpha
// to one, 4 passes it through. Row 34 has ETC2 as its internal format because ETC2 decoders also
// read ETC1 data; MakeRow puts ETC1 back on ES2.
constexpr FormatRow kFormatRows[] = {
    {1, GL_R8, GL_R8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0, 7},
    {2, GL_RGBA4, GL_RGBA4, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0, 6},
    {3, GL_RGB8, GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 0, 4},
    {4, GL_RGBA8, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 4},
    {5, GL_RGBA8, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 8},
    {6, GL_RGBA32F, GL_RGBA32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, 4},
    {7, GL_RGB565, GL_RGB565, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0, 3},
    {8, GL_RGB8, GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 0, 5},
    {9, GL_R16_EXT, GL_R16_EXT, GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, 0, 7},
    {10, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 0, kC, 4},
    {11, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, kC, 4},
    {12, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, kC, 4},
    {13, GL_RGBA4, GL_RGBA4, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0, 4},
    {14, GL_BGRA8_EXT, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 6},
    {15, GL_R16F, GL_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, 0, 1},
    {16, GL_RG16F, GL_RG16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, 0, 2},
    {17, GL_RGBA16F, GL_RGBA16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 0, 4},
    {18, GL_R32F, GL_R32F, GL_R32F, GL_RED, GL_FLOAT, 0, 1},
    {19, GL_RG32F, GL_RG32F, GL_RG32F, GL_RG, GL_FLOAT, 0, 2},
    {20, GL_RGBA32F, GL_RGBA32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, 4},
    {23, GL_RGB32F, GL_RGB32F, GL_RGB32F, GL_RGB, GL_FLOAT, 0, 3},
    {30, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, 0, 0, kC, 3},
    {31, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, 0, 0, kC, 4},
    {32, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, 0, 0, kC, 3},
    {33, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, 0, 0, kC, 4},
    {34, GL_ETC1_RGB8_OES, GL_COMPRESSED_RGB8_ETC2, GL_COMPRESSED_RGB8_ETC2, 0, 0, kE, 3},
    {35, GL_ATC_RGB_AMD, GL_ATC_RGB_AMD, GL_ATC_RGB_AMD, 0, 0, kC, 3},
    {36, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, kC, 4},
    {41, GL_COMPRESSED_R11_EAC, GL_COMPRESSED_R11_EAC, GL_COMPRESSED_R11_EAC, 0, 0, kE, 1},
    {42, GL_COMPRESSED_SIGNED_R11_EAC, GL_COMPRESSED_SIGNED_R11_EAC, GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, kE, 1},
    {43, GL_COMPRESSED_RG11_EAC, GL_COMPRESSED_RG11_EAC, GL_COMPRESSED_RG11_EAC, 0, 0, kE, 2},
    {44, GL_COMPRESSED_SIGNED_RG11_EAC, GL_COMPRESSED_SIGNED_RG11_EAC, GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, kE, 2},
    {45, GL_COMPRESSED_RGB8_ETC2, GL_COMPRESSED_RGB8_ETC2, GL_COMPRESSED_RGB8_ETC2, 0, 0, kE, 3},
    {46, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, kE, 4},
    {47, GL_COMPRESSED_RGBA8_ETC2_EAC, GL_COMPRESSED_RGBA8_ETC2_EAC, GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, kE, 4},
    {48, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 0, 0, kC, 3},
    {49, GL_COMPRESSED_RGBA_ASTC_5x5_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 0, 0, kC, 3},
    {50, GL_COMPRESSED_RGBA_ASTC_6x6_KHR, GL_COMPRESSED_RGBA_ASTC_6x6_KHR, GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 0, 0, kC, 3},
    {51, GL_COMPRESSED_RGBA_ASTC_8x8_KHR, GL_COMPRESSED_RGBA_ASTC_8x8_KHR, GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 0, 0, kC, 3},
    {52, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 0, 0, kC, 3},
    {53, GL_COMPRESSED_RGBA_ASTC_12x12_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0, 0, kC, 3},
    {54, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 0, 0, kC, 4},
    {55, GL_COMPRESSED_RGBA_ASTC_5x5_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 0, 0, kC, 4},
    {56, GL_COMPRESSED_RGBA_ASTC_6x6_KHR, GL_COMPRESSED_RGBA_ASTC_6x6_KHR, GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 0, 0, kC, 4},
    {57, GL_COMPRESSED_RGBA_ASTC_8x8_KHR, GL_COMPRESSED_RGBA_ASTC_8x8_KHR, GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 0, 0, kC, 4},
    {58, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 0, 0, kC, 4},
    {59, GL_COMPRESSED_RGBA_ASTC_12x12_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0, 0, kC, 4},
};

// A 0 marks a render texture format that has no colour format in this table.
constexpr uint32_t kRenderTextureFormats[kRTFormatCount] = {
    GL_RGBA8, 0, GL_RGBA16F, 0, GL_RGB565, GL_RGBA4, GL_RGB5_A1, 0, GL_RGB10_A2, 0, 0,
    GL_RGBA32F, GL_RG32F, GL_RG16F, GL_R32F, GL_R16F, GL_R8, GL_RGBA32I, GL_RG32I, GL_R32I, GL_BGRA8_EXT, 0};

// The 8-bit RGB and RGBA rows that get an unsized sRGB format in MakeRow. The BGRA row, 14, is
// absent because its own case there sets the sRGB format.
bool IsSRGBConvertibleRow(int format) { return format == 3 || format == 4 || format == 5 || format == 8; }

// Adapts one row to the context: general corrections first, then those of single formats, and the
// storage flag last. The order matters, because the switch overwrites what the general steps have
// set and the alpha case replaces the whole descriptor, flags included.
TextureFormatDescGLES MakeRow(const FormatRow& row, const GpuCaps& caps, int level)
{
  const GpuCapsGL& gl = caps.gl;
  const bool es2 = level == kGfxLevelES2;
  // ES2 without texture storage wants an internal format equal to the unsized external format, so
  // sized constants such as GL_RGB8 cannot be used for the upload.
  const bool unsized = es2 && !gl.hasTexStorage;
  const bool compressed = row.flags & kTexFormatFlagCompressed;
  TextureFormatDescGLES desc{row.sized, row.internal, row.srgb, row.external, row.type, row.flags, row.swizzle};
  // The ES2 half-float extension uses another constant than ES3 for this type, so the value comes
  // from the caps.
  if (row.type == GL_HALF_FLOAT)
    desc.type = gl.halfFloatType;
  if (unsized && !compressed)
  {
    // Row 3 ends up as GL_RGB with GL_SRGB_EXT, and row 4 as GL_RGBA with GL_SRGB_ALPHA_EXT. The
    // sized format keeps its value from the row.
    desc.internalFormat = row.external;
    desc.srgbInternalFormat = row.external;
    if (IsSRGBConvertibleRow(row.format))
      desc.srgbInternalFormat = row.external == GL_RGB ? GL_SRGB_EXT : GL_SRGB_ALPHA_EXT;
  }
  switch (row.format)
  {
    case kTexFormatAlpha8:
      // The row stores alpha in the red channel and relies on swizzle 7 to move it to alpha. With
      // any support value other than 2, a true alpha format is used instead.
      if (gl.textureSwizzleSupport != 2)
        desc = {GL_ALPHA8_EXT, GL_ALPHA, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0, row.swizzle};
      break;
    case kTexFormatBGRA32:
      // With support value 1 the data is uploaded as BGRA, and with 0 as plain RGBA. Other values
      // keep the row as it is: RGBA upload, with swizzle 6 exchanging red and blue.
      if (gl.textureSwizzleSupport == 1)
      {
        desc.externalFormat = GL_BGRA_EXT;
        desc.internalFormat = gl.hasTexStorage ? (IsGfxLevelCore(level) ? GL_RGBA8 : GL_BGRA8_EXT) : GL_BGRA_EXT;
      }
      else if (gl.textureSwizzleSupport == 0)
      {
        desc.externalFormat = GL_RGBA;
        desc.internalFormat = GL_RGBA;
        desc.sizedInternalFormat = GL_RGBA;
      }
      // Comes after the branches because the fallback is the internal format they have chosen.
      desc.srgbInternalFormat = gl.hasSRGBTextures ? gl.srgbAlphaInternalFormat : desc.internalFormat;
      break;
    case kTexFormatETC1_RGB:
      if (es2)
        desc.internalFormat = desc.srgbInternalFormat = GL_ETC1_RGB8_OES;
      break;
    case 10: case 11: case 12:
      // Without the sRGB variants of these compressed formats, sRGB textures use the linear
      // format; the PVRTC rows below do the same.
      if (!gl.hasSRGBS3TC)
        desc.srgbInternalFormat = desc.internalFormat;
      break;
    case 30: case 31: case 32: case 33:
      if (!gl.hasSRGBPVRTC)
        desc.srgbInternalFormat = desc.internalFormat;
      break;
    default:
      break;
  }
  desc.flags &= ~kTexFormatFlagStorage;
  // Alpha8 on ES2 is left without the flag even when texture storage is available.
  if (gl.hasTexStorage && !(es2 && row.format == kTexFormatAlpha8))
    desc.flags |= kTexFormatFlagStorage;
  return desc;
}

// Gives all formats an empty descriptor first, then overwrites those that have a row. Row numbers
// are used as indices unchecked, so a new row must stay below kTexFormatCount.
void FillTextureFormats(TextureFormatDescGLES (&rows)[kTexFormatCount], const GpuCaps& caps, int level)
{
  for (int format = 0; format < kTexFormatCount; ++format)
  {
    // Formats without a row keep these values; 26, 28 and 60 hold kGLInvalidEnum as internal
    // format where the others hold 0.
    const uint32_t none = (format == 26 || format == 28 || format == 60) ? kGLInvalidEnum : 0;
    rows[format] = {none, none, none, 0, kGLInvalidEnum, 0, 0};
  }
  for (const FormatRow& row : kFormatRows)
    rows[row.format] = MakeRow(row, caps, level);
}

}  // namespace

void ComputeTranslationTablesGLES(TranslationTablesGLES& t, const GpuCaps& caps, int level)
{
  const GpuCapsGL& gl = caps.gl;
  // Without separate read and draw targets both entries are GL_FRAMEBUFFER, so binding one also
  // replaces the other.
  t.framebufferTargets[0] = gl.hasReadDrawFramebuffers ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
  t.framebufferTargets[1] = gl.hasReadDrawFramebuffers ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
  t.textureTargets[0] = GL_TEXTURE_2D;
  t.textureTargets[1] = caps.has3DTexture ? GL_TEXTURE_3D : kGLInvalidEnum;
  t.textureTargets[2] = GL_TEXTURE_CUBE_MAP;
  FillTextureFormats(t.textureFormats, caps, level);
  for (int i = 0; i < kRTFormatCount; ++i)
    t.renderTextureFormats[i] = kRenderTextureFormats[i];
  const uint32_t depth16 = gl.hasDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
  t.depthFormats[0] = 0;
  t.depthFormats[1] = depth16;
  // Prefers 24 bits with stencil, then 24 bits alone, then whichever 16-bit format was chosen
  // above.
  t.depthFormats[2] = caps.hasStencil ? GL_DEPTH24_STENCIL8 : gl.hasDepth24 ? GL_DEPTH_COMPONENT24 : depth16;
  // Positions are the component type values used with vertex attributes; the skinning code passes
  // 0 for float and 4 for unsigned int.
  const uint32_t componentTypes[5] = {GL_FLOAT, gl.halfFloatType, GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_INT};
  for (int i = 0; i < 5; ++i)
    t.vertexComponentTypes[i] = componentTypes[i];
  const uint32_t bufferTargets[14] = {
      GL_ELEMENT_ARRAY_BUFFER, GL_ARRAY_BUFFER, GL_COPY_WRITE_BUFFER, GL_COPY_READ_BUFFER,
      GL_PIXEL_PACK_BUFFER, GL_PIXEL_UNPACK_BUFFER, GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER,
      kGLParameterBuffer, kGLQueryBuffer, GL_UNIFORM_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER,
      GL_SHADER_STORAGE_BUFFER, GL_ATOMIC_COUNTER_BUFFER};
  for (int i = 0; i < 14; ++i)
    t.bufferTargets[i] = bufferTargets[i];
  // The two debug extensions name the first six object kinds differently and share the constants
  // of the last five, so both lists must keep the same order.
  const uint32_t khrLabels[kGLObjectLabelKindCount] = {
      GL_BUFFER, GL_SHADER, GL_PROGRAM, GL_VERTEX_ARRAY, GL_QUERY, GL_PROGRAM_PIPELINE,
      GL_TRANSFORM_FEEDBACK, GL_SAMPLER, GL_TEXTURE, GL_RENDERBUFFER, GL_FRAMEBUFFER};
  const uint32_t extLabels[kGLObjectLabelKindCount] = {
      GL_BUFFER_OBJECT_EXT, GL_SHADER_OBJECT_EXT, GL_PROGRAM_OBJECT_EXT, GL_VERTEX_ARRAY_OBJECT_EXT,
      GL_QUERY_OBJECT_EXT, GL_PROGRAM_PIPELINE_OBJECT_EXT, GL_TRANSFORM_FEEDBACK, GL_SAMPLER, GL_TEXTURE,
      GL_RENDERBUFFER, GL_FRAMEBUFFER};
  for (int i = 0; i < kGLObjectLabelKindCount; ++i)
    t.objectLabelIdentifiers[i] = gl.hasKHRDebug ? khrLabels[i] : extLabels[i];
}

// Only the first call computes. Later calls receive a copy of the same tables whatever caps or
// level they pass, so the caps must be complete before the first one. Callers that need tables for
// other caps use ComputeTranslationTablesGLES. The once flag also makes concurrent first calls
// wait for the result.
void BuildTranslationTablesGLES(TranslationTablesGLES& tables, const GpuCaps& caps, int level)
{
  static std::once_flag once;
  static TranslationTablesGLES first;
  std::call_once(once, [&] { ComputeTranslationTablesGLES(first, caps, level); });
  tables = first;
}

uint32_t TranslationTablesGLES::GetTextureTarget(int dimension) const
{
  // A dimension below the first gives a negative index, which the range test turns into
  // kGLInvalidEnum. A 3D texture gives the same value when the context has none.
  const int index = dimension - kGLTextureDimensionFirst;
  return index >= 0 && index < kGLTextureDimensionCount ? textureTargets[index] : kGLInvalidEnum;
}

const TextureFormatDescGLES& TranslationTablesGLES::GetTextureFormatDesc(int format) const
{
  if (format < 0 || format >= kTexFormatCount)
  {
    ErrorString(FormatString("Texture format %d is not a known texture format", format));
    // Row 0 has no entry in kFormatRows, so the caller gets an empty descriptor with zero formats
    // and an invalid type, and the returned reference is still valid.
    return textureFormats[0];
  }
  return textureFormats[format];
}

uint32_t TranslationTablesGLES::GetRenderTextureInternalFormat(int renderTextureFormat) const
{
  if (renderTextureFormat < 0 || renderTextureFormat >= kRTFormatCount)
  {
    ErrorString(FormatString("Render texture format %d is not a known render texture format", renderTextureFormat));
    return kGLInvalidEnum;
  }
  // The result can also be 0, for a known format without a colour format, so checking for
  // kGLInvalidEnum alone does not cover it.
  return renderTextureFormats[renderTextureFormat];
}

// Reverse search that returns the first match: GL_RGBA16F gives 2, while 0 gives 1, the first
// empty entry.
uint32_t TranslationTablesGLES::FindRenderTextureFormat(uint32_t internalFormat) const
{
  for (int i = 0; i < kRTFormatCount; ++i)
    if (renderTextureFormats[i] == internalFormat)
      return i;
  return kGLInvalidEnum;
}

namespace {

// The array length is deduced, so the bound follows the table when entries are added. The sign is
// tested before the cast because a negative index would become a huge size_t.
template <size_t N>
uint32_t Lookup(const uint32_t (&table)[N], int index)
{
  return index >= 0 && static_cast<size_t>(index) < N ? table[index] : kGLInvalidEnum;
}

// Both 0 and 8 mean GL_ALWAYS, so the first entry also works as a disabled comparison.
constexpr uint32_t kCompare[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
constexpr uint32_t kStencilOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP,
                                    GL_DECR_WRAP};
constexpr uint32_t kBlendFactors[] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR,
                                      GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                      GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
// Fills positions that have an enum value but no GL counterpart, so they read the same as an index
// out of range.
constexpr uint32_t B = kGLInvalidEnum;
// Values 0 to 4 are the core equations, 5 to 20 are invalid, and the advanced blend equations run
// from 21, multiply, to 35, HSL luminosity.
constexpr uint32_t kBlendEquations[] = {
    GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX,
    B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B,
    GL_MULTIPLY_KHR, GL_SCREEN_KHR, GL_OVERLAY_KHR, GL_DARKEN_KHR, GL_LIGHTEN_KHR, GL_COLORDODGE_KHR,
    GL_COLORBURN_KHR, GL_HARDLIGHT_KHR, GL_SOFTLIGHT_KHR, GL_DIFFERENCE_KHR, GL_EXCLUSION_KHR, GL_HSL_HUE_KHR,
    GL_HSL_SATURATION_KHR, GL_HSL_COLOR_KHR, GL_HSL_LUMINOSITY_KHR};
// FindShaderStageGLES searches this table in reverse, and kShaderStageNames follows the same stage
// order.
constexpr uint32_t kShaderTypes[] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                     GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER, GL_COMPUTE_SHADER};
constexpr const char* kShaderStageNames[] = {"vertex shader", "tessellation control shader",
                                             "tessellation evaluation shader", "geometry evaluation shader",
                                             "fragment evaluation shader", "compute evaluation shader"};
constexpr uint32_t kTopologies[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, B, GL_LINES, GL_LINE_STRIP, GL_POINTS};
// Colour attachment n is at position 3 + n, so attachment 7 is at 10, the last one.
constexpr uint32_t kDrawBuffers[] = {GL_NONE, B, GL_BACK, GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                     GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3, GL_COLOR_ATTACHMENT4,
                                     GL_COLOR_ATTACHMENT5, GL_COLOR_ATTACHMENT6, GL_COLOR_ATTACHMENT7};
// The third filter blends between mip levels, so it has no equivalent without mipmaps and is
// invalid here.
constexpr uint32_t kMinFilters[] = {GL_NEAREST, GL_LINEAR, B};
constexpr uint32_t kMinFiltersMip[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
// Magnification does not use mip levels, so the third filter falls back to linear.
constexpr uint32_t kMagFilters[] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
constexpr uint32_t kWrapModes[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
// Indexed by a number from 0 to 3, not by a bit mask: 3 selects colour and depth together.
constexpr uint32_t kBlitMasks[] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
// The explicit size fixes the length but does not catch a missing entry, which would shift the
// later ones and leave 0 at the end. The gldesktop constants are for capabilities that core ES
// does not define.
constexpr uint32_t kCapabilities[kGLCapabilityCount] = {
    GL_BLEND, gldesktop::kColorLogicOp, GL_CULL_FACE, GL_DEBUG_OUTPUT, GL_DEBUG_OUTPUT_SYNCHRONOUS,
    gldesktop::kDepthClamp, GL_DEPTH_TEST, GL_DITHER, gldesktop::kFramebufferSRGB, gldesktop::kLineSmooth,
    gldesktop::kMultisample, GL_POLYGON_OFFSET_FILL, gldesktop::kPolygonOffsetLine,
    gldesktop::kPolygonOffsetPoint, gldesktop::kPolygonSmooth, gldesktop::kPrimitiveRestart,
    GL_PRIMITIVE_RESTART_FIXED_INDEX, GL_RASTERIZER_DISCARD, GL_SAMPLE_ALPHA_TO_COVERAGE,
    gldesktop::kSampleAlphaToOne, GL_SAMPLE_COVERAGE, GL_SAMPLE_SHADING, GL_SAMPLE_MASK, GL_SCISSOR_TEST,
    GL_STENCIL_TEST, gldesktop::kTextureCubeMapSeamless, gldesktop::kProgramPointSize};
// Each row lists the sources of red, green, blue and alpha in turn. Row 3 forces alpha to one, row
// 4 changes nothing, row 6 exchanges red and blue, and row 7 reads alpha from the red channel with
// black colour.
constexpr uint32_t kSwizzles[9][4] = {
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE}, {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},  {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},
    {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
    {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}, {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE}};
// A barrier value selects one bit; to wait for several, a caller combines the results of several
// lookups.
constexpr uint32_t kBarriers[] = {GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,
                                  GL_UNIFORM_BARRIER_BIT, GL_TEXTURE_FETCH_BARRIER_BIT,
                                  GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
                                  GL_PIXEL_BUFFER_BARRIER_BIT, GL_TEXTURE_UPDATE_BARRIER_BIT,
                                  GL_BUFFER_UPDATE_BARRIER_BIT, GL_FRAMEBUFFER_BARRIER_BIT,
                                  GL_TRANSFORM_FEEDBACK_BARRIER_BIT, GL_ATOMIC_COUNTER_BARRIER_BIT,
                                  GL_SHADER_STORAGE_BARRIER_BIT};

}  // namespace

uint32_t GetCompareFunctionGLES(int function) { return Lookup(kCompare, function); }
uint32_t GetStencilOperationGLES(int operation) { return Lookup(kStencilOps, operation); }
uint32_t GetBlendFactorGLES(int factor) { return Lookup(kBlendFactors, factor); }
uint32_t GetBlendEquationGLES(int operation) { return Lookup(kBlendEquations, operation); }
uint32_t GetShaderTypeGLES(int stage) { return Lookup(kShaderTypes, stage); }
// Inverse of GetShaderTypeGLES: GL_FRAGMENT_SHADER gives 4. An unknown type gives kGLInvalidEnum,
// which is not a usable stage index.
uint32_t FindShaderStageGLES(uint32_t shaderType)
{
  for (uint32_t i = 0; i < std::size(kShaderTypes); ++i)
    if (kShaderTypes[i] == shaderType)
      return i;
  return kGLInvalidEnum;
}
const char* GetShaderStageNameGLES(int stage)
{
  // An unknown stage gives an empty string rather than null, so the result can go straight into a
  // message.
  return stage >= 0 && stage < static_cast<int>(std::size(kShaderStageNames)) ? kShaderStageNames[stage] : "";
}
uint32_t GetTopologyGLES(int topology) { return Lookup(kTopologies, topology); }
uint32_t GetDrawBufferGLES(int buffer) { return Lookup(kDrawBuffers, buffer); }
uint32_t GetMinFilterGLES(int filter, bool hasMipmaps)
{
  // The mipmap flag selects the table because a mipmap filter on a texture without a full chain
  // makes it incomplete.
  return hasMipmaps ? Lookup(kMinFiltersMip, filter) : Lookup(kMinFilters, filter);
}
uint32_t GetMagFilterGLES(int filter) { return Lookup(kMagFilters, filter); }
uint32_t GetWrapModeGLES(int wrap) { return Lookup(kWrapModes, wrap); }
uint32_t GetBlitMaskGLES(int mask) { return Lookup(kBlitMasks, mask); }
uint32_t GetCapabilityGLES(int capability) { return Lookup(kCapabilities, capability); }
// Returns four constants, not one. An index out of range gets row 4, the identity, so the pointer
// is never null.
const uint32_t* GetSwizzleGLES(int swizzle) { return kSwizzles[swizzle >= 0 && swizzle < 9 ? swizzle : 4]; }
uint32_t GetMemoryBarrierBitsGLES(int barrier) { return Lookup(kBarriers, barrier); }
