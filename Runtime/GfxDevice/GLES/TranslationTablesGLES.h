#pragma once
// TranslationTablesGLES: how the engine's enumerations (texture and
// render-texture formats, depth formats, buffer targets, label kinds) map to
// GL values on this context, plus the fixed tables that are the same for
// every context. An entry the context cannot serve holds kGLInvalidEnum,
// which GL rejects as an invalid enum.
//
// Formats come from asset files: the format lookups check their range and
// give the empty row (or kGLInvalidEnum) for a value outside the table, with
// a logged error, rather than read past it.
//
// Threading: built once during device start-up, read-only afterwards.
#include <cstdint>

#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Image/TextureFormat.h"

constexpr uint32_t kGLInvalidEnum = 0xBEEFBEEFu;

enum TextureFormatFlagsGLES : uint32_t
{
  kTexFormatFlagCompressed = 1 << 0,
  kTexFormatFlagETC = 1 << 1,
  kTexFormatFlagStorage = 1 << 2,   // usable with immutable texture storage
};

struct TextureFormatDescGLES
{
  uint32_t sizedInternalFormat;   // for texture storage
  uint32_t internalFormat;
  uint32_t srgbInternalFormat;
  uint32_t externalFormat;
  uint32_t type;
  uint32_t flags;
  uint32_t swizzle;               // index into the swizzle table
};

constexpr int kGLTextureDimensionFirst = 2;   // 2D; 3 is 3D, 4 cube
constexpr int kGLTextureDimensionCount = 3;
constexpr int kGLObjectLabelKindCount = 11;
constexpr int kGLCapabilityCount = 27;


// Capability indices of the state cache's enable bits.
enum GLCapabilityIndex : int
{
  kGLCapBlend = 0,
  kGLCapCullFace = 2,
  kGLCapDebugOutput = 3,
  kGLCapDebugOutputSynchronous = 4,
  kGLCapDepthTest = 6,
  kGLCapDither = 7,
  kGLCapFramebufferSRGB = 8,
  kGLCapLineSmooth = 9,
  kGLCapMultisample = 10,
  kGLCapPolygonOffsetFill = 11,
  kGLCapPolygonOffsetLine = 12,
  kGLCapRasterizerDiscard = 17,
  kGLCapScissorTest = 23,
  kGLCapStencilTest = 24,
  kGLCapTextureCubeMapSeamless = 25,
};

class TranslationTablesGLES
{
public:
  uint32_t framebufferTargets[2];
  uint32_t textureTargets[kGLTextureDimensionCount];
  TextureFormatDescGLES textureFormats[kTexFormatCount];
  uint32_t renderTextureFormats[kRTFormatCount];
  uint32_t depthFormats[kDepthFormatCount];
  uint32_t vertexComponentTypes[5];
  uint32_t bufferTargets[14];
  uint32_t objectLabelIdentifiers[kGLObjectLabelKindCount];

  uint32_t GetTextureTarget(int dimension) const;
  uint32_t GetFramebufferTarget(int slot) const { return framebufferTargets[slot]; }
  // The row of a texture format; the empty row (format 0) for a value
  // outside the table, with a logged error.
  const TextureFormatDescGLES& GetTextureFormatDesc(int format) const;
  // kGLInvalidEnum, with a logged error, for a value outside the table.
  uint32_t GetRenderTextureInternalFormat(int renderTextureFormat) const;
  // The first render-texture format of that internal format, else kGLInvalidEnum.
  uint32_t FindRenderTextureFormat(uint32_t internalFormat) const;
  uint32_t GetDepthFormat(int code) const { return depthFormats[code]; }
  uint32_t GetVertexComponentType(int index) const { return vertexComponentTypes[index]; }
  uint32_t GetBufferTarget(int index) const { return bufferTargets[index]; }
  uint32_t GetObjectLabelIdentifier(int kind) const { return objectLabelIdentifiers[kind]; }
};

// Fills the tables for these capabilities and level (no one-time rule).
void ComputeTranslationTablesGLES(TranslationTablesGLES& tables, const GpuCaps& caps, int level);
// What the device calls: computed once per process from the first
// context's capabilities, then copied into `tables`.
void BuildTranslationTablesGLES(TranslationTablesGLES& tables, const GpuCaps& caps, int level);

// The fixed tables.
uint32_t GetCompareFunctionGLES(int function);
uint32_t GetStencilOperationGLES(int operation);
uint32_t GetBlendFactorGLES(int factor);
uint32_t GetBlendEquationGLES(int operation);
uint32_t GetShaderTypeGLES(int stage);
uint32_t FindShaderStageGLES(uint32_t shaderType);
const char* GetShaderStageNameGLES(int stage);
uint32_t GetTopologyGLES(int topology);
uint32_t GetDrawBufferGLES(int buffer);
uint32_t GetMinFilterGLES(int filter, bool hasMipmaps);
uint32_t GetMagFilterGLES(int filter);
uint32_t GetWrapModeGLES(int wrap);
uint32_t GetBlitMaskGLES(int mask);
uint32_t GetCapabilityGLES(int capability);
const uint32_t* GetSwizzleGLES(int swizzle);   // four values
uint32_t GetMemoryBarrierBitsGLES(int barrier);
