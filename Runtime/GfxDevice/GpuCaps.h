#pragma once
// GpuCaps: the one process-wide record of what the GPU and its driver can do.
// The device fills it once at start-up (the OpenGL ES probe, or the Metal
// device), GpuCaps::UpdateRenderingPathSupport completes it, and every
// renderer, texture, shader and device routine reads it afterwards. It ends
// in GpuCapsGL, the part only the OpenGL ES code reads (reached through
// GetGpuCapsGL once the probe has set it).
//
// Threading: written on the device thread during start-up, before any other
// thread reads it; read-only afterwards, no locking.
#include <cstdint>
#include <string>

constexpr int kTexFormatCount = 62;        // texture-format values 0..61
constexpr int kRTFormatCount = 22;         // render-texture-format values 0..21
constexpr int kDepthFormatCount = 3;
constexpr int kMaxShaderPrefixes = 10;

// The OpenGL context level: ES levels are 1..4, desktop core levels 6..13.
enum GfxDeviceLevelGL : int
{
  kGfxLevelUninitialized = 0,
  kGfxLevelES2 = 1,
  kGfxLevelES3 = 2,
  kGfxLevelES31 = 3,
  kGfxLevelES31Ext = 4,
  kGfxLevelCore32 = 6,
  kGfxLevelCore33 = 7,
  kGfxLevelCore40 = 8,
  kGfxLevelCore41 = 9,
  kGfxLevelCore42 = 10,
  kGfxLevelCore43 = 11,
  kGfxLevelCore44 = 12,
  kGfxLevelCore45 = 13,
};

inline bool IsGfxLevelES(int level) { return level >= kGfxLevelES2 && level <= kGfxLevelES31Ext; }
inline bool IsGfxLevelCore(int level) { return level >= kGfxLevelCore32 && level <= kGfxLevelCore45; }
// Inclusive range test on levels, as the capability rules are written.
inline bool IsGfxLevelBetween(int level, int first, int last) { return level >= first && level <= last; }

// The OpenGL ES tail of GpuCaps. GL enums are stored as plain 32-bit values.
struct GpuCapsGL
{
  int level;
  bool clamped;                        // "-force-clamped": extension strings are not consulted
  int maxVertexAttribs;                // at most 11
  int maxSamples;
  bool hasVertexTextures;
  int maxUniformBufferBindings;        // at most 64
  int maxTransformFeedbackBuffers;     // at most 4
  int maxShaderStorageBufferBindings;  // at most 24
  int maxAtomicCounterBufferBindings;  // at most 8
  int maxUniformBlockSize;             // bytes
  int maxVertexUniformComponents;
  int versionFromString;
  int directStateAccess;               // 0 none, 1 EXT, 2 ARB
  const char* shaderPrefixes[kMaxShaderPrefixes];
  int shaderPrefixCount;
  int defaultRenderTextureFormat;
  uint32_t maxSamplesQuery;
  uint32_t halfFloatType;
  uint32_t srgbAlphaInternalFormat;
  int bufferEditTarget;                // buffer-target index
  bool isPowerVR, isMali, isAdreno, isTegra, isIntel, isAMD, isVivante;
  bool isPowerVROrAdreno;
  bool isAdrenoWorkaround;
  bool isPowerVROrMali;
  bool hasSRGBTextures;
  bool hasSRGBDecode;
  bool hasSRGBS3TC;
  bool hasSRGBPVRTC;
  bool hasES2Compatibility, hasES3Compatibility, hasES31Compatibility;
  bool hasProgramBinary;
  bool hasGeometryShader;
  bool hasTessellationShader;
  bool hasUniformBuffers;
  bool useUniformBuffersForSkinning;
  bool hasKHRDebug;
  bool hasDebugOutput;
  bool hasDebugLabel;
  bool hasFramebufferBlit;
  bool hasReadDrawFramebuffers;
  bool hasFramebufferSRGBEnable;
  bool hasBlitScaled;
  bool hasInvalidateFramebuffer;
  bool hasDrawBuffers;
  bool needsDesktopDepthWorkaround;
  bool hasDepth24;
  int textureSwizzleSupport;           // 0 none, 1 BGRA textures, 2 texture swizzle
  bool hasTexStorage;
  bool isESLevel;
  bool hasHalfFloatLinearFilter;
  bool hasFloatLinearFilter;
  bool hasMultisampleTextures;
  bool isNotES2;
  bool hasSeamlessCubeMap;
  bool hasES2TextureStorage;
  bool hasSamplerObjects;
  bool hasMapBuffer;
  bool hasMapBufferRange;
  bool hasQueryBufferObject;
  bool hasCopyBuffer;
  bool hasIndirectParameters;
  bool useVertexArrayObjects;
  bool hasDrawIndirect;
  bool hasMultiDrawIndirect;
  bool hasBaseVertexDraw;
  bool hasStencilTexturing;
  bool useHighpFragmentPrecision;
  bool bindBuffersToOwnTarget;
  bool hasPolygonMode;
  bool hasClearDepthf;
  bool hasDisjointTimerQuery;
  bool hasImplementationColorRead;
  bool hasInternalFormatQuery2;
  bool hasDepthNonlinear;
  bool hasCoverageSample;
  bool hasDefaultFramebufferFlip;
  int majorVersion, minorVersion;
};

struct GpuCaps
{
  GpuCaps();
  GpuCaps(const GpuCaps&) = delete;
  GpuCaps& operator=(const GpuCaps&) = delete;

  // Fills both rendering-path flags once the device has filled the record.
  // physicalMemoryMB: 0 when the size is not known.
  void UpdateRenderingPathSupport(int physicalMemoryMB);
  // The same, with the host's physical memory size.
  void UpdateRenderingPathSupport();

  // Whether the driver really offers the OpenGL version the device's
  // renderer and context level need: empty when it does, else the message
  // for the user. The second form asks about the current device.
  std::string CheckGpuSupport(int renderer) const;
  std::string CheckGpuSupport() const;

  std::string rendererString;
  std::string vendorString;
  std::string versionString;
  std::string fixedVersionString;
  std::string driverVersionString;
  int shaderLevel;
  int implicitVertexChannels;          // bit per vertex channel
  float videoMemoryMB;
  bool usesMinusOneToOneDepth;
  bool usesHalfTexelOffset;
  int maxAnisoLevel;
  int maxTextureUnits;
  int maxTextureImageUnits;
  int maxTextureCoords;
  int maxTextureSize;
  int maxCubeMapSize;
  int maxRenderTextureSize;
  int maxRenderTargets;
  bool isES3OrBetter;
  bool hasAnisoFilter;
  bool hasMipLevelBias;
  bool hasMipMaxLevel;
  bool hasStereo;
  bool hasMultiSample;
  bool hasMultiSampleAutoResolve;
  bool hasBlendSourceColorFactors;
  bool hasSeparateAlphaBlend;
  bool hasBlendSubtract;
  bool hasBlendMinMax;
  bool hasBlendLogicOps;
  bool hasBlendAdvanced;
  bool hasBlendAdvancedCoherent;
  bool hasS3TCCompression;
  bool hasTimerQuery;
  bool hasMipMappedRenderTextures;
  bool supportsTextureFormat[kTexFormatCount];
  bool supportsRenderTextureFormat[kRTFormatCount];
  bool supportsRandomWriteFormat[kRTFormatCount];
  int32_t sampleCountMasks[kRTFormatCount];
  int32_t sampleCountMasksSRGB[kRTFormatCount];
  int32_t depthSampleCountMasks[kDepthFormatCount];
  bool isGLES;
  bool hasNativeQuads;
  bool has3DTexture;
  int npotSupport;                     // 1 restricted, 2 full
  int npotRenderTextureSupport;
  bool hasSRGBReadWrite;
  bool hasComputeShaders;
  bool hasInstancing;
  bool hasIndirectDraw;                // draws whose arguments come from a buffer
  bool hasPartialTargetClear;
  bool hasRenderToTexture;
  bool hasRenderToCubemap;
  bool hasRenderTo3DTexture;
  bool hasStencil;
  bool hasShadowSamplers;
  bool hasRenderTargetStencil;
  bool hasNativeDepthTexture;
  bool hasStencilInDepthTexture;
  bool hasNativeShadowMap;
  bool isDesktopGL;
  bool usesLoadStoreActions;
  bool renderLoopFlag;
  bool hasTwoSidedStencil;
  bool isDesktopGL2;
  bool hasTransformFeedback;
  bool hasHalfFloatVertex;
  bool supportsGrabPass;
  bool useDynamicVBOForImmediateMode;
  bool usesFixedAttributeSlots;
  bool supportsLegacyDeferred;
  bool supportsDeferredShading;
  bool supportsHDRDeferredShading;    // the deferred shading path can light into an HDR camera target
  bool isES2;
  bool srgbBlitToggle;
  bool srgbWriteFollowsTargets;
  // Render-texture limits beyond the general ones above.
  bool noCubeMipRenderTextures;        // cube render textures cannot have mips
  bool noVolumeMipRenderTextures;      // volume render textures cannot have mips
  bool msaaSurfaceIsTexture;           // a multisampled surface is sampled directly (no resolve surface)
  bool hasSampleableDepthSurface;      // a depth surface can also be a texture
  bool noSampleableDepthSurface;       // driver quirk overriding the flag above
  bool renderTargetsNeedNoFlip;        // render textures share the back buffer's orientation
  GpuCapsGL gl;

private:
  void ResetToInitialValues();
};

// The process-wide record.
GpuCaps& GetGpuCaps();
// The OpenGL ES tail; null until the OpenGL ES probe has run.
GpuCapsGL* GetGpuCapsGL();
void SetGpuCapsGL(GpuCapsGL* caps);
