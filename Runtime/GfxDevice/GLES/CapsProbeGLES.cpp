/*
 * Works out what the current OpenGL ES or desktop GL context can do and records it in the
 * process-wide GpuCaps. InitApiLayerGLES drives it: it loads the entry points, fills the caps from
 * the level, the driver strings, the extensions and the limits, builds the translation tables from
 * them, and then tests render texture formats on real framebuffers. The probe steps share one
 * Probe, which refers to the layer and the caps, and later steps read flags stored by earlier
 * ones, so their order matters. In clamped mode many extensions are ignored and the answer comes
 * from the level instead. A GL context must be current throughout.
 */
#include "Runtime/GfxDevice/GLES/CapsProbeGLES.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GLES/DiagnosticsGLES.h"
#include "Runtime/GfxDevice/GLES/GLFormatDerivations.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"
#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Runtime/Platform/Device/DeviceInfo.h"

namespace {

// Index into supportsRenderTextureFormat as well: entry 4 is among those tested on a real
// framebuffer later.
constexpr int kRTFormatRGB565 = 4;
constexpr GLenum kGLMaxTransformFeedbackBuffers = 0x8E70;  // desktop 4.0 and later

// Level predicates and the extension test in one place.
struct Probe
{
  // References, not copies: ProbeGpuCapsGLES builds its Probe before gl.clamped is set, and
  // clamped() still sees the value stored afterwards.
  ApiLayerGLES& layer;
  GpuCaps& caps;
  GpuCapsGL& gl;
  int level;

  bool es2() const { return level == kGfxLevelES2; }
  bool es() const { return IsGfxLevelES(level); }
  bool desktop() const { return IsGfxLevelCore(level); }
  // Covers the ES levels from ES 3 up and leaves the desktop out, so a feature that both have is
  // written as desktop() || es3Up().
  bool es3Up() const { return IsGfxLevelBetween(level, kGfxLevelES3, kGfxLevelES31Ext); }
  bool es31Up() const { return level == kGfxLevelES31 || level == kGfxLevelES31Ext; }
  // With one argument this reads as "this desktop level or a newer one", up to Core 4.5.
  bool core(int first, int last = kGfxLevelCore45) const { return IsGfxLevelBetween(level, first, last); }
  bool clamped() const { return gl.clamped; }
  bool ext(const char* name) const { return HasGLExtension(layer, name); }
  // ext() unless clamped.
  bool extFree(const char* name) const { return !clamped() && ext(name); }
  // A name the context does not know raises GL_INVALID_ENUM and yields no value, so limits beyond
  // plain ES 2 are queried only behind a check of the level, an extension or a flag derived from
  // them.
  GLint get(GLenum name) const { return layer.GetInteger(name); }
};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Needs rendererString, and has to run before the other probes because they read isAdreno, isMali,
// isTegra, isIntel and isAMD to make exceptions.
void ProbeVendor(Probe& p)
{
  const std::string& renderer = p.caps.rendererString;
  // A plain, case-sensitive substring search, so several flags can be true for one renderer.
  p.gl.isPowerVR = Contains(renderer, "PowerVR");
  p.gl.isMali = Contains(renderer, "Mali");
  p.gl.isAdreno = Contains(renderer, "Adreno");
  p.gl.isTegra = Contains(renderer, "Tegra");
  p.gl.isIntel = Contains(renderer, "Intel");
  p.gl.isAMD = Contains(renderer, "AMD") || Contains(renderer, "ATI");
  p.gl.isVivante = Contains(renderer, "Vivante");
  // This platform's GPUs are all treated as PowerVR.
  p.gl.isPowerVR = true;
  p.caps.usesLoadStoreActions = true;
  p.caps.renderLoopFlag = true;
  p.gl.isAdrenoWorkaround = p.gl.isAdreno;
  // Comes out true whatever the renderer string says, because isPowerVR was just forced on; the
  // same holds for isPowerVROrAdreno in ProbeGpuCapsGLES.
  p.gl.isPowerVROrMali = p.gl.isPowerVR || p.gl.isMali;
  p.gl.hasDefaultFramebufferFlip = true;
}

void ProbeComputeAndDraws(Probe& p)
{
  // Below Core 4.3 and ES 3.1 all three extensions are needed together: a compute shader without
  // image or buffer writes would have nowhere to put its results.
  p.caps.hasComputeShaders = p.core(kGfxLevelCore43) || p.es31Up() ||
                             (!p.clamped() && p.ext("GL_ARB_compute_shader") &&
                              p.ext("GL_ARB_shader_image_load_store") && p.ext("GL_ARB_shader_storage_buffer_object"));
  if (p.caps.hasComputeShaders)
  {
    // The driver's limit is cut to 24 storage and 8 counter bindings: a driver reporting 96
    // storage bindings gives 24, one reporting 8 keeps 8. Without compute support neither field is
    // written.
    p.gl.maxShaderStorageBufferBindings = std::min(p.get(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24);
    p.gl.maxAtomicCounterBufferBindings = std::min(p.get(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8);
  }
  p.gl.hasDrawIndirect = p.core(kGfxLevelCore40) || p.es31Up() || p.extFree("GL_ARB_draw_indirect");
  p.caps.hasIndirectDraw = p.gl.hasDrawIndirect;
  p.gl.hasBaseVertexDraw = p.desktop() || (!p.clamped() && (p.ext("GL_EXT_draw_elements_base_vertex") ||
                                                            p.ext("GL_OES_draw_elements_base_vertex") ||
                                                            p.ext("GL_ARB_draw_elements_base_vertex")));
  p.gl.hasStencilTexturing = p.core(kGfxLevelCore43) || p.es31Up() || p.extFree("GL_ARB_stencil_texturing");
  p.gl.hasMultiDrawIndirect = p.core(kGfxLevelCore43) ||
                              (!p.clamped() && (p.ext("GL_EXT_multi_draw_indirect") ||
                                                p.ext("GL_ARB_multi_draw_indirect")));
  // Instancing is part of ES 3 and of the desktop levels. On ES 2 it exists only as an extension,
  // which clamped mode ignores.
  if (p.desktop() || p.es3Up())
    p.caps.hasInstancing = true;
  else if (p.es2() && p.clamped())
    p.caps.hasInstancing = false;
  else
    p.caps.hasInstancing = p.ext("GL_NV_draw_instanced") || p.ext("GL_EXT_draw_instanced") ||
                           p.ext("GL_ARB_draw_instanced");
}

// Prints what the caps already hold, so the strings and versionFromString must have been filled in
// before.
void PrintContext(Probe& p)
{
  ConsolePrintf("Renderer: %s\n", p.caps.rendererString.c_str());
  ConsolePrintf("Vendor:   %s\n", p.caps.vendorString.c_str());
  ConsolePrintf("Version:  %s\n", p.caps.versionString.c_str());
  ConsolePrintf("GLES:     %d\n", p.gl.versionFromString);
  // One extension a line: the whole list is far longer than a console line.
  const std::string extensions = GetGLExtensionsString(p.layer);
  if (extensions.empty())
  {
    ConsolePrintf("glGetString(GL_EXTENSIONS) - failure\n");
    return;
  }
  // Works on a copy, since the blanks that separate the names are overwritten: "GL_A GL_B" is
  // printed as two lines.
  std::string lines = extensions;
  std::replace(lines.begin(), lines.end(), ' ', '\n');
  PrintLongText(lines.c_str());
}

void ProbeFormatsAndMultisample(Probe& p)
{
  GpuCapsGL& gl = p.gl;
  // The value tells which interface to call: 2 for the Core 4.5 and ARB functions, 1 for the older
  // EXT ones, 0 for none. They are not interchangeable, as the EXT texture functions also take the
  // texture target.
  if (p.core(kGfxLevelCore45) || p.extFree("GL_ARB_direct_state_access"))
    gl.directStateAccess = 2;
  else if (p.extFree("GL_EXT_direct_state_access"))
    gl.directStateAccess = 1;
  else
    gl.directStateAccess = 0;
  // The two constants have different values although they name the same data type: the ES 2
  // extension defined its own, and an ES 2 driver does not accept the later one.
  gl.halfFloatType = p.es2() ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
  // ES 2 takes the unsized format, because there the internal format must match the pixel format;
  // later levels take the sized one.
  gl.srgbAlphaInternalFormat = p.es2() ? GL_SRGB_ALPHA_EXT : GL_SRGB8_ALPHA8;
  // The IMG extension defines its own enum for the sample limit. The choice is kept in the caps
  // and used for the query at the end of this function.
  gl.maxSamplesQuery = p.ext("GL_IMG_multisampled_render_to_texture") ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES;
  const bool copyBuffer = p.desktop() || p.es3Up() || p.ext("GL_ARB_copy_buffer");
  gl.bufferEditTarget = copyBuffer ? 2 : 1;

  const bool renderToTexture = !p.clamped() && (p.ext("GL_EXT_multisampled_render_to_texture") ||
                                                p.ext("GL_IMG_multisampled_render_to_texture"));
  p.caps.hasMultiSampleAutoResolve = renderToTexture;
  // Multisampled renderbuffers are core from ES 3 on. ES 2 needs an extension, and the NV pair
  // counts only when both are there, since samples that cannot be blitted could not be resolved.
  if (!p.es2())
    p.caps.hasMultiSample = true;
  else
    p.caps.hasMultiSample = renderToTexture || p.ext("GL_ARB_framebuffer_object") ||
                            p.ext("GL_APPLE_framebuffer_multisample") ||
                            (p.ext("GL_NV_framebuffer_multisample") && p.ext("GL_NV_framebuffer_blit"));
  // ES 2 without multisampling has no such limit to query; maxSamples then keeps the value it had.
  if (p.caps.hasMultiSample || p.caps.hasMultiSampleAutoResolve)
    gl.maxSamples = p.get(gl.maxSamplesQuery);
}

// Relies on the vendor flags and on hasComputeShaders from the earlier steps, and leaves
// textureSwizzleSupport behind for ProbeTextureFormats. The bits describe the default framebuffer;
// on desktop levels they are a default-constructed value and are not looked at.
void ProbeTexturingAndTargets(Probe& p, const ApiLayerGLES::FramebufferBits& bits)
{
  GpuCaps& caps = p.caps;
  GpuCapsGL& gl = p.gl;
  const bool es3Up = p.es3Up() || p.desktop();
  // sRGB, storage, swizzle, filtering.
  gl.hasSRGBTextures = p.desktop() || p.es3Up() ||
                       (!p.clamped() && (p.ext("GL_EXT_sRGB") || p.ext("GL_EXT_texture_sRGB")));
  gl.hasSRGBDecode = p.extFree("GL_EXT_texture_sRGB_decode");
  caps.hasS3TCCompression = !p.clamped() && (p.ext("GL_EXT_texture_compression_s3tc") ||
                                             p.ext("WEBGL_compressed_texture_s3tc") ||
                                             p.ext("WEBKIT_WEBGL_compressed_texture_s3tc"));
  gl.hasSRGBS3TC = p.desktop() ? caps.hasS3TCCompression : p.ext("GL_NV_sRGB_formats");
  gl.hasSRGBPVRTC = p.es() && p.ext("GL_EXT_pvrtc_sRGB");
  gl.hasTexStorage = p.es3Up() || p.core(kGfxLevelCore42) ||
                     (!p.clamped() && (p.ext("GL_ARB_texture_storage") || p.ext("GL_EXT_texture_storage")));
  gl.hasES2TextureStorage = p.es2() && gl.hasTexStorage;
  // Three grades: 2 means channels can be swizzled freely, 1 means only that BGRA data can be
  // uploaded as it is, 0 means neither. ProbeTextureFormats asks for 2 for format 9 but accepts 1
  // for format 14.
  if (es3Up)
    gl.textureSwizzleSupport = 2;
  else if (p.clamped())
    gl.textureSwizzleSupport = 0;
  else if (p.ext("GL_ARB_texture_swizzle") || p.ext("GL_EXT_texture_swizzle"))
    gl.textureSwizzleSupport = 2;
  else
    gl.textureSwizzleSupport = (p.ext("GL_APPLE_texture_format_BGRA8888") ||
                                p.ext("GL_EXT_texture_format_BGRA8888") ||
                                p.ext("GL_IMG_texture_format_BGRA8888")) ? 1 : 0;
  gl.hasHalfFloatLinearFilter = !p.es2() || p.ext("GL_OES_texture_half_float_linear") || p.ext("GL_ARB_texture_float");
  gl.hasFloatLinearFilter = p.desktop() || p.ext("GL_OES_texture_float_linear") || p.ext("GL_ARB_texture_float");
  gl.hasMultisampleTextures = p.desktop() || p.es31Up() || p.extFree("GL_ARB_texture_multisample");
  caps.hasMipLevelBias = p.desktop();
  caps.hasMipMaxLevel = !p.es2() || p.ext("GL_APPLE_texture_max_level");
  caps.hasStereo = p.desktop() && p.get(gldesktop::kStereo) == 1;
  caps.has3DTexture = !p.es2() || p.ext("GL_OES_texture_3D");
  // 2 is full support for sizes that are not powers of two. 1 is what plain ES 2 grants: such
  // textures work only without mipmaps and with clamped wrapping.
  if (p.desktop() || p.es3Up())
    caps.npotSupport = 2;
  else if (p.clamped())
    caps.npotSupport = 1;
  else
    caps.npotSupport = (p.ext("GL_OES_texture_npot") || p.ext("GL_ARB_texture_non_power_of_two")) ? 2 : 1;

  // Limits.
  caps.maxTextureUnits = std::min(p.get(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
  // All three counts share the value capped at 32, so a driver reporting 96 combined units gives
  // 32 in each.
  caps.maxTextureImageUnits = caps.maxTextureUnits;
  caps.maxTextureCoords = caps.maxTextureUnits;
  gl.hasVertexTextures = p.get(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
  caps.maxTextureSize = p.get(GL_MAX_TEXTURE_SIZE);
  caps.maxCubeMapSize = p.get(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
  // 1 means no anisotropic filtering. The limit may be queried only when an extension defines it,
  // so the default is set first and hasAnisoFilter follows from the result.
  caps.maxAnisoLevel = 1;
  if (p.extFree("GL_EXT_texture_filter_anisotropic") || p.ext("WEBKIT_EXT_texture_filter_anisotropic"))
    caps.maxAnisoLevel = p.get(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
  caps.hasAnisoFilter = caps.maxAnisoLevel > 1;
  gl.defaultRenderTextureFormat = 0;
  // A 5/6/5 back buffer makes format 4 the default for render textures; 8/8/8 leaves it at 0.
  if (p.es() && bits.red == 5 && bits.green == 6 && bits.blue == 5)
    gl.defaultRenderTextureFormat = kRTFormatRGB565;

  caps.hasRenderToTexture = true;
  caps.hasMipMappedRenderTextures = true;
  caps.hasRenderToCubemap = true;
  caps.hasStencil = !p.es2() || p.ext("GL_OES_packed_depth_stencil") || p.ext("GL_EXT_packed_depth_stencil");
  caps.hasTwoSidedStencil = caps.hasStencil;
  // On ES 2, packed depth-stencil alone is enough except on Adreno, where the cube map depth
  // extension must be present too.
  caps.hasRenderTargetStencil = IsGfxLevelBetween(p.level, kGfxLevelES3, kGfxLevelCore45) ||
                                (caps.hasStencil && (!gl.isAdreno || p.ext("GL_OES_depth_texture_cube_map")));
  gl.hasInvalidateFramebuffer = p.core(kGfxLevelCore43) || p.es3Up() ||
                                (!p.clamped() && (p.ext("GL_ARB_invalidate_subdata") ||
                                                  p.ext("GL_EXT_discard_framebuffer")));
  if (p.desktop() || p.es3Up())
    gl.hasFramebufferBlit = true;
  else if (p.clamped())
    gl.hasFramebufferBlit = false;
  else
    gl.hasFramebufferBlit = (p.ext("GL_NV_framebuffer_blit") && p.ext("GL_NV_read_buffer")) ||
                            p.ext("GL_ARB_framebuffer_blit");
  // Tells whether reading and drawing can have separate framebuffer bindings. The APPLE extension
  // brings the two binding points without a general blit, which is why it counts here but not for
  // hasFramebufferBlit.
  gl.hasReadDrawFramebuffers = p.desktop() || gl.hasFramebufferBlit || p.ext("GL_APPLE_framebuffer_multisample");
  gl.hasBlitScaled = p.extFree("GL_EXT_framebuffer_multisample_blit_scaled");
  gl.needsDesktopDepthWorkaround = p.desktop() && (!p.ext("GL_ARB_ES2_compatibility") || gl.isIntel || gl.isAMD);
  gl.hasDrawBuffers = IsGfxLevelBetween(p.level, kGfxLevelES3, kGfxLevelCore45) || p.ext("WEBGL_draw_buffers") ||
                      (p.ext("GL_NV_draw_buffers") && p.ext("GL_NV_fbo_color_attachments"));
  gl.hasDepth24 = !p.es2() || p.ext("GL_OES_depth24");
  caps.isES3OrBetter = !p.es2();
  // The attachment limit exists only where several draw buffers do, so without them the count is 1
  // with no query. Otherwise it is held between 1 and 8: a driver reporting 16 gives 8.
  caps.maxRenderTargets = gl.hasDrawBuffers ? std::clamp(p.get(GL_MAX_COLOR_ATTACHMENTS), 1, 8) : 1;
  caps.npotRenderTextureSupport = caps.npotSupport;
  caps.isES2 = p.es2();
  caps.isDesktopGL = p.desktop();
  caps.isDesktopGL2 = p.desktop();
  // The query for the preferred read format comes from OpenGL ES and reached desktop GL in 4.1 or
  // through the ES2 compatibility extension. Intel desktop drivers are left out even when they
  // offer it.
  gl.hasImplementationColorRead = p.es() || ((p.core(kGfxLevelCore41) || p.extFree("GL_ARB_ES2_compatibility")) &&
                                             !gl.isIntel);
  gl.hasFramebufferSRGBEnable = p.desktop() ||
                                (!p.clamped() && (p.ext("GL_EXT_sRGB_write_control") ||
                                                  p.ext("GL_ARB_framebuffer_sRGB")));
  // OpenGL ES 3 reads sRGB textures and writes sRGB render targets (encoding
  // always on without the write control): enough to render in linear space.
  caps.hasSRGBReadWrite = es3Up && gl.hasSRGBTextures;
  // OpenGL ES has only the float version of glClearDepth; desktop GL gained it in 4.1 or through
  // the ES2 compatibility extension.
  gl.hasClearDepthf = p.core(kGfxLevelCore41) || p.es() || p.extFree("GL_ARB_ES2_compatibility");
  caps.maxRenderTextureSize = p.get(GL_MAX_RENDERBUFFER_SIZE);
  caps.hasNativeDepthTexture = !p.es2() || p.ext("GL_OES_depth_texture") || p.ext("GL_GOOGLE_depth_texture") ||
                               p.ext("WEBGL_depth_texture") || p.ext("GL_WEBGL_depth_texture") ||
                               p.ext("GL_ARB_depth_texture");
  // Combines two flags set above, so it has to stay below both.
  caps.hasStencilInDepthTexture = caps.hasNativeDepthTexture && caps.hasRenderTargetStencil;
  caps.hasNativeShadowMap = !p.es2() || p.ext("GL_EXT_shadow_samplers");
  // What render textures may ask of the surfaces: multisampled colour lives in
  // a renderbuffer and is resolved into the texture, a depth surface can be a
  // depth texture wherever depth textures exist, mip-mapped cube and volume
  // targets are allowed, and render textures keep the back buffer's
  // orientation (nothing is drawn upside down).
  caps.msaaSurfaceIsTexture = false;
  caps.hasSampleableDepthSurface = caps.hasNativeDepthTexture;
  caps.noSampleableDepthSurface = false;
  caps.noCubeMipRenderTextures = false;
  caps.noVolumeMipRenderTextures = false;
  caps.renderTargetsNeedNoFlip = true;
  caps.hasShadowSamplers = caps.hasNativeShadowMap;

  // Buffers and draws.
  gl.hasSamplerObjects = p.core(kGfxLevelCore33) || p.es3Up() || (p.es2() && p.extFree("GL_ARB_sampler_objects"));
  gl.hasMapBuffer = p.desktop() || (!p.clamped() && (p.ext("GL_OES_mapbuffer") ||
                                                     p.ext("GL_ARB_vertex_buffer_object")));
  gl.hasMapBufferRange = p.desktop() || p.es3Up() || p.ext("GL_EXT_map_buffer_range") ||
                         p.ext("GL_ARB_map_buffer_range");
  gl.hasCopyBuffer = p.desktop() || p.es3Up() || p.ext("GL_ARB_copy_buffer");
  // A core profile refuses to draw without a bound vertex array object, so the desktop levels have
  // no choice here. ES 3.0 is not included.
  gl.useVertexArrayObjects = p.desktop() || p.es31Up();
  gl.hasIndirectParameters = p.extFree("GL_ARB_indirect_parameters");
  gl.hasQueryBufferObject = p.core(kGfxLevelCore44) ||
                            (!p.clamped() && (p.ext("GL_ARB_query_buffer_object") ||
                                              p.ext("GL_AMD_query_buffer_object")));
  gl.hasES2Compatibility = p.desktop() && p.ext("GL_ARB_ES2_compatibility");
  gl.hasES3Compatibility = p.desktop() && p.ext("GL_ARB_ES3_compatibility");
  gl.hasES31Compatibility = p.desktop() && p.ext("GL_ARB_ES3_1_compatibility");
  // High precision in fragment shaders is optional on ES 2, so there it is used only on the two
  // GPU families named here.
  gl.useHighpFragmentPrecision = !p.es2() || gl.isTegra || gl.isAdreno;
  caps.isGLES = p.es();
  // The count restarts at zero so that a repeated probe does not append to the old list. At most
  // three prefixes are added, on a desktop level with both compatibility extensions, and
  // shaderPrefixes must have room for them because addPrefix does not check.
  gl.shaderPrefixCount = 0;
  auto addPrefix = [&gl](const char* prefix) { gl.shaderPrefixes[gl.shaderPrefixCount++] = prefix; };
  if (p.desktop())
  {
    // The trailing blank belongs to the prefix: it keeps "gles " from matching text that starts
    // with "gles3 ".
    addPrefix("glcore ");
    if (p.ext("GL_ARB_ES2_compatibility"))
      addPrefix("gles ");
    if (p.ext("GL_ARB_ES3_compatibility"))
      addPrefix("gles3 ");
  }
  else
  {
    addPrefix(p.es2() ? "gles " : "gles3 ");
  }
  gl.hasProgramBinary = false;
  // This level counts as having geometry and tessellation shaders by itself, so they stay
  // available in clamped mode, where the extension names are ignored.
  const bool extPack = p.level == kGfxLevelES31Ext;
  gl.hasGeometryShader = p.desktop() || extPack ||
                         (!p.clamped() && (p.ext("GL_ARB_geometry_shader4") || p.ext("GL_OES_geometry_shader") ||
                                           p.ext("GL_EXT_geometry_shader")));
  gl.hasTessellationShader = p.core(kGfxLevelCore40) || extPack ||
                             (!p.clamped() && (p.ext("GL_ARB_tessellation_shader") ||
                                               p.ext("GL_OES_tessellation_shader") ||
                                               p.ext("GL_EXT_tessellation_shader")));
  // Needs hasComputeShaders, so ProbeComputeAndDraws must have run before.
  caps.hasRenderTo3DTexture = caps.has3DTexture && caps.hasComputeShaders;
  caps.hasHalfFloatVertex = p.desktop() || p.es3Up() || (!p.clamped() && p.ext("GL_OES_vertex_half_float"));
  gl.isESLevel = !p.desktop();
  gl.isNotES2 = !p.es2();
  gl.hasSeamlessCubeMap = p.desktop() || HasCommandLineSwitch("force-desktop-glcontext");
  gl.hasPolygonMode = p.desktop();
}

void ProbeShadersAndBlending(Probe& p)
{
  GpuCaps& caps = p.caps;
  GpuCapsGL& gl = p.gl;
  // Transform feedback.
  if (p.es2())
    gl.maxTransformFeedbackBuffers = 0;
  else if (p.core(kGfxLevelCore40))
    gl.maxTransformFeedbackBuffers = std::min(p.get(kGLMaxTransformFeedbackBuffers), 4);
  else
    gl.maxTransformFeedbackBuffers = 1;
  // Follows from the count: 0 on ES 2, 1 on ES 3 and on desktop levels below 4.0, and up to 4 from
  // Core 4.0 on, the first level where the limit can be queried.
  caps.hasTransformFeedback = gl.maxTransformFeedbackBuffers > 0;

  // ES 2 reports the limit in four-component vectors, the other levels in single components.
  // Multiplying by 4 brings both to components: 128 vectors become 512.
  gl.maxVertexUniformComponents = p.es2() ? p.get(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4
                                          : p.get(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
  if (p.es3Up())
    gl.hasUniformBuffers = true;
  else
    gl.hasUniformBuffers = !p.clamped() && p.ext("GL_ARB_uniform_buffer_object");
  // Without uniform buffers the two limits are neither queried nor written, so read them only
  // after checking hasUniformBuffers.
  if (gl.hasUniformBuffers)
  {
    gl.maxUniformBlockSize = p.get(GL_MAX_UNIFORM_BLOCK_SIZE);
    gl.maxUniformBufferBindings = std::min(p.get(GL_MAX_UNIFORM_BUFFER_BINDINGS), 64);
  }
  // On Adreno skinning does not use uniform buffers even though the other users of
  // hasUniformBuffers still may.
  gl.useUniformBuffersForSkinning = gl.hasUniformBuffers && !gl.isAdreno;
  // At most 11 attributes are used: a driver offering 16 gives 11, one offering 8 keeps 8.
  gl.maxVertexAttribs = std::min(p.get(GL_MAX_VERTEX_ATTRIBS), 11);
  gl.bindBuffersToOwnTarget = gl.isMali;

  caps.hasBlendSourceColorFactors = true;
  caps.hasSeparateAlphaBlend = true;
  caps.hasBlendSubtract = true;
  caps.hasBlendMinMax = !p.es2() || p.ext("GL_EXT_blend_minmax");
  // An advanced equation draws only with a fragment program that declares
  // it (`layout(blend_support_...) out`), which GLSL ES 1.00 cannot: on
  // OpenGL ES 2 every such draw would fail and leave nothing on screen, so
  // the passes that blend so are not supported there (their fallback draws).
  caps.hasBlendAdvanced = !p.es2() && (p.clamped() ? p.level == kGfxLevelES31Ext
                                                   : (p.ext("GL_KHR_blend_equation_advanced") ||
                                                      p.ext("GL_NV_blend_equation_advanced")));
  caps.hasBlendAdvancedCoherent = !p.clamped() && (p.ext("GL_KHR_blend_equation_advanced_coherent") ||
                                                   p.ext("GL_NV_blend_equation_advanced_coherent"));
  caps.hasTimerQuery = p.core(kGfxLevelCore33) ||
                       (!p.clamped() && (p.ext("GL_ARB_timer_query") || p.ext("GL_NV_timer_query") ||
                                         p.ext("GL_EXT_disjoint_timer_query") || p.ext("GL_INTEL_timer_query")));
  gl.hasDisjointTimerQuery = p.extFree("GL_EXT_disjoint_timer_query");
  // In clamped mode the level alone decides; otherwise the extension must be listed, even on Core
  // 4.3 and later.
  gl.hasInternalFormatQuery2 = p.clamped() ? p.core(kGfxLevelCore43) : p.ext("GL_ARB_internalformat_query2");
}

// Tells whether one- and two-channel textures exist. Both the texture and the render texture
// probes ask it, so the two tables rest on the same answer.
bool ProbeTextureRG(const Probe& p)
{
  if (p.es3Up() || p.desktop())
    return true;
  return !p.clamped() && (p.ext("GL_EXT_texture_rg") || p.ext("GL_ARB_texture_rg"));
}

// Fills the support table, indexed by texture format number. Entries not assigned here, such as 3,
// 4 and 13, keep the value they had. Runs after the swizzle grade and the compute flag are known.
void ProbeTextureFormats(Probe& p)
{
  GpuCaps& caps = p.caps;
  bool* support = caps.supportsTextureFormat;
  const bool pvrtc = !p.clamped() && (p.ext("GL_IMG_texture_compression_pvrtc") ||
                                      p.ext("WEBGL_compressed_texture_pvrtc"));
  const bool atc = !p.clamped() && (p.ext("GL_AMD_compressed_ATC_texture") ||
                                    p.ext("GL_ATI_texture_compression_atitc") || p.ext("WEBGL_compressed_texture_atc"));
  // Clamped mode admits ASTC only at the highest ES level, and even there the driver must list the
  // extension.
  const bool astc = (!p.clamped() || p.level == kGfxLevelES31Ext) &&
                    (p.ext("GL_KHR_texture_compression_astc_ldr") || p.ext("WEBGL_compressed_texture_astc_ldr"));
  bool etc2;
  // The AMD test comes first so that it also overrules the levels that otherwise guarantee ETC2.
  if (p.gl.isAMD)
    etc2 = false;
  else if (p.es3Up() || p.core(kGfxLevelCore43))
    etc2 = true;
  else
    etc2 = !p.clamped() && (p.ext("GL_ARB_ES3_compatibility") || p.ext("WEBGL_compressed_texture_es3"));
  const bool rg = ProbeTextureRG(p);
  bool floatTextures, halfTextures;
  if (p.desktop() || p.es3Up())
    floatTextures = halfTextures = true;
  else if (p.clamped())
    floatTextures = halfTextures = false;
  else
  {
    floatTextures = p.ext("GL_OES_texture_float") || p.ext("GL_ARB_texture_float");
    halfTextures = p.ext("GL_OES_texture_half_float") || p.ext("GL_ARB_texture_float");
  }
  // Normalised 16-bit formats are core on the desktop but an extension at each ES level.
  const bool norm16 = p.es() ? p.ext("GL_EXT_texture_norm16") : true;
  const bool dxtAllowed = !p.clamped();

  support[2] = support[5] = support[6] = false;
  support[8] = p.desktop();
  // Needs free swizzling as well as 16-bit formats; being able to upload BGRA, grade 1, is not
  // enough.
  support[9] = p.gl.textureSwizzleSupport == 2 && norm16;
  support[10] = dxtAllowed && (p.ext("GL_EXT_texture_compression_dxt1") || p.ext("GL_ANGLE_texture_compression_dxt1"));
  support[11] = dxtAllowed && (p.ext("GL_CHROMIUM_texture_compression_dxt3") ||
                               p.ext("GL_ANGLE_texture_compression_dxt3"));
  support[12] = dxtAllowed && (p.ext("GL_CHROMIUM_texture_compression_dxt5") ||
                               p.ext("GL_ANGLE_texture_compression_dxt5"));
  support[14] = p.gl.textureSwizzleSupport != 0;
  // The one- and two-channel float formats need both halves: the RG layout and the component type.
  // The four-channel formats 17 and 20 need just the type.
  support[15] = support[16] = rg && halfTextures;
  support[17] = halfTextures;
  support[18] = support[19] = rg && floatTextures;
  support[20] = floatTextures;
  for (int f = 30; f <= 33; ++f)
    support[f] = pvrtc;
  // An ETC2 decoder also reads ETC1 data, so ETC2 support is enough without an ETC1 extension.
  support[34] = etc2 || (!p.clamped() && (p.ext("GL_OES_compressed_ETC1_RGB8_texture") ||
                                          p.ext("WEBGL_compressed_texture_etc1")));
  support[35] = support[36] = atc;
  for (int f = 41; f <= 47; ++f)
    support[f] = etc2;
  for (int f = 48; f <= 59; ++f)
    support[f] = astc;

  // Cleared first because the code below only switches entries on; without compute shaders the
  // whole table stays false.
  std::fill(std::begin(caps.supportsRandomWriteFormat), std::end(caps.supportsRandomWriteFormat), false);
  if (caps.hasComputeShaders)
  {
    for (int f : {0, 2, 11, 14, 17, 19})
      caps.supportsRandomWriteFormat[f] = true;
    // ES 3.1 allows image writes to a much shorter list of formats than desktop GL, hence the
    // additional entries.
    if (p.desktop())
      for (int f : {8, 12, 13, 15, 16, 18})
        caps.supportsRandomWriteFormat[f] = true;
  }
}

}  // namespace

// Splits a version string. "OpenGL ES 3.2 build7 x" gives version 3 and driver version "build7",
// and fixedVersion stays the full text. A desktop string such as "4.5.0 Mesa" sets neither of the
// first two and becomes "OpenGL 4.5.0 Mesa".
VersionStringFacts ParseGLVersionString(const std::string& version)
{
  VersionStringFacts facts;
  std::istringstream stream(version);
  std::vector<std::string> words;
  // The size is tested before the next word is read, so reading stops after four words and the
  // rest of the string is ignored.
  for (std::string word; words.size() < 4 && stream >> word;)
    words.push_back(word);
  if (words.size() >= 3 && words[0] == "OpenGL" && words[1] == "ES")
  {
    // atoi stops at the dot, so only the major version is kept: "3.2" gives 3.
    facts.versionFromString = std::atoi(words[2].c_str());
    if (words.size() == 4)
      facts.driverVersion = words[3];
  }
  // The emptiness test must come first, as words[0] does not exist for an empty string; that case
  // gives "OpenGL " alone.
  facts.fixedVersion = (!words.empty() && words[0] == "OpenGL") ? version : "OpenGL " + version;
  return facts;
}

// Estimates video memory as a quarter of the physical memory after rounding that up to a power of
// two.
float VideoMemoryFromPhysicalMB(int physicalMemoryMB)
{
  // Rounding up makes up for memory the system keeps back: 3000 MB reported becomes 4096 and
  // yields 1024. Zero or a negative amount is raised to 1 and yields 0.25.
  return float(std::bit_ceil(unsigned(std::max(physicalMemoryMB, 1)))) / 4.0f;
}

// Fills the caps for one level. Strings and the clamped flag come first, then the vendor, then the
// feature steps, each of which may read what the ones before it stored. The render texture formats
// are left to ProbeRenderTextureFormatsGLES, which needs the translation tables.
void ProbeGpuCapsGLES(ApiLayerGLES& layer, GpuCaps& caps, int level)
{
  SetGpuCapsGL(&caps.gl);
  Probe p{layer, caps, caps.gl, level};
  GpuCapsGL& gl = caps.gl;

  if (p.es2())
  {
    gl.majorVersion = 2;
    gl.minorVersion = 0;
  }
  else
  {
    // These two queries exist only from ES 3 and desktop 3.0 on, so ES 2 gets its constants above
    // instead.
    gl.majorVersion = p.get(GL_MAJOR_VERSION);
    gl.minorVersion = p.get(GL_MINOR_VERSION);
  }
  // ES 2 gives 30, ES 3.1 and Core 4.3 or later give 50, and what lies between, such as ES 3.0 or
  // Core 4.1, gives 40.
  caps.shaderLevel = p.es2() ? 30 : (p.es31Up() || p.core(kGfxLevelCore43)) ? 50 : 40;
  caps.implicitVertexChannels = 4;
  caps.usesMinusOneToOneDepth = true;

  caps.rendererString = GetGLString(layer, 1);
  caps.vendorString = GetGLString(layer, 0);
  caps.versionString = GetGLString(layer, 2);
  // Must be set before ProbeVendor and the steps after it, because clamped() and extFree() read
  // it.
  gl.clamped = HasCommandLineSwitch("force-clamped");
  const VersionStringFacts version = ParseGLVersionString(caps.versionString);
  gl.versionFromString = version.versionFromString;
  caps.driverVersionString = version.driverVersion;
  caps.fixedVersionString = version.fixedVersion;

  ProbeVendor(p);
  caps.videoMemoryMB = VideoMemoryFromPhysicalMB(GetPhysicalMemoryMB());
  gl.isPowerVROrAdreno = gl.isPowerVR || gl.isAdreno;
  gl.hasKHRDebug = false;
  gl.hasDebugOutput = false;
  gl.hasDebugLabel = p.ext("GL_EXT_debug_label");
  // Clamped mode does not write these two flags, so they keep the value they had.
  if (!p.clamped())
  {
    gl.hasDepthNonlinear = p.ext("GL_NV_depth_nonlinear");
    gl.hasCoverageSample = p.ext("GL_NV_coverage_sample");
  }
  ProbeComputeAndDraws(p);
  PrintContext(p);
  ProbeFormatsAndMultisample(p);
  // The framebuffer's bits, samples included, once the multisample flags are known.
  const ApiLayerGLES::FramebufferBits bits = p.desktop() ? ApiLayerGLES::FramebufferBits{}
                                                         : layer.ReadDefaultFramebufferBits();
  ProbeTexturingAndTargets(p, bits);
  ProbeShadersAndBlending(p);
  ProbeTextureFormats(p);
}

// Asks the driver directly instead of trusting extension names: it attaches a small texture of the
// format to a temporary framebuffer and returns whether that is complete. Both objects are deleted
// again, and framebuffer 0 is left bound whatever was bound before.
bool TestRenderTextureFormat(ApiLayerGLES& layer, int renderTextureFormat)
{
  // Reads the process-wide caps, the same object InitApiLayerGLES hands to the probes, so they
  // must already be filled for the pixel type and image format to be right.
  const GpuCaps& caps = GetGpuCaps();
  GLuint framebuffer = 0;
  GLES_CALL(layer, glGenFramebuffers)(1, &framebuffer);
  layer.BindFramebuffer(0, framebuffer);
  const uint32_t internalFormat = layer.tables->GetRenderTextureInternalFormat(renderTextureFormat);
  const GLenum type = GetGLPixelType(internalFormat, caps);
  const GLenum format = GetGLBaseFormat(internalFormat);
  const GLenum imageFormat = GetGLImageInternalFormat(internalFormat, caps);
  GLuint texture = 0;
  GLES_CALL(layer, glGenTextures)(1, &texture);
  layer.BindTexture(texture, kGLTextureDimensionFirst);
  GLES_CALL(layer, glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  GLES_CALL(layer, glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The default minification filter reads mipmaps, and a texture with only level 0 would be
  // incomplete under it.
  GLES_CALL(layer, glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  GLES_CALL(layer, glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // The null pointer allocates storage without uploading anything; only the format matters, so 16
  // by 16 is enough.
  GLES_CALL(layer, glTexImage2D)(GL_TEXTURE_2D, 0, imageFormat, 16, 16, 0, format, type, nullptr);
  GLES_CALL(layer, glFramebufferTexture2D)(layer.tables->GetFramebufferTarget(0), GL_COLOR_ATTACHMENT0,
                                           GL_TEXTURE_2D, texture, 0);
  const bool complete = CheckFramebufferStatusGLES(layer, framebuffer, false);
  // Unbinding comes after the status check, which needs the attachment in place, and before the
  // deletes, so that neither object is still in use when it goes.
  layer.BindFramebuffer(0, 0);
  layer.DeleteTexture(texture);
  layer.DeleteFramebuffer(framebuffer);
  return complete;
}

// Fills the render texture table, indexed by render texture format number. The cheap flags stand
// before test() in each condition, so a format already ruled out creates no GL objects. Entries 7
// and 9 are not written here.
void ProbeRenderTextureFormatsGLES(ApiLayerGLES& layer, GpuCaps& caps)
{
  // Takes the level from the caps, where InitApiLayerGLES stored it.
  Probe p{layer, caps, caps.gl, caps.gl.level};
  const bool rg = ProbeTextureRG(p);
  bool floatTargets, halfTargets;
  // Desktop and ES 3 levels are taken as capable here and the framebuffer test below has the last
  // word; clamped ES 2 gets neither kind, and unclamped ES 2 goes by its extensions.
  if (p.desktop())
    floatTargets = halfTargets = true;
  else if (p.es3Up() || p.clamped())
    floatTargets = halfTargets = p.es3Up();
  else
  {
    floatTargets = p.ext("GL_EXT_color_buffer_float") || p.ext("GL_ARB_texture_float") ||
                   p.ext("WEBGL_color_buffer_float");
    halfTargets = p.ext("GL_EXT_color_buffer_half_float") || p.ext("GL_ARB_texture_float");
  }
  const bool tenBit = p.es2() ? p.ext("GL_EXT_texture_type_2_10_10_10_REV") : true;
  bool* rt = caps.supportsRenderTextureFormat;
  auto test = [&layer](int format) { return TestRenderTextureFormat(layer, format); };
  // These three are taken from the caps without a framebuffer test. The test attaches its texture
  // as colour, which would say nothing about the depth and shadow map entries.
  rt[0] = true;
  rt[1] = caps.hasNativeDepthTexture;
  rt[3] = caps.hasNativeShadowMap;
  for (int f : {4, 5, 6})
    rt[f] = test(f);
  rt[14] = rg && floatTargets && test(14);
  rt[12] = rg && floatTargets && test(12);
  rt[11] = floatTargets && test(11);
  rt[15] = rg && halfTargets && test(15);
  rt[13] = rg && halfTargets && test(13);
  rt[2] = halfTargets && test(2);
  rt[8] = tenBit && test(8);
  for (int f : {17, 18, 19})
    rt[f] = !p.es2() && test(f);
  rt[16] = rg;
  rt[10] = false;
}

// Prepares a layer for the context that is current on the calling thread, and has to run before
// the caps are relied on. Each step uses results of the ones before it, so the order is fixed.
void InitApiLayerGLES(ApiLayerGLES& layer, int level)
{
  GpuCaps& caps = GetGpuCaps();
  layer.nativeContext = hostos::EaglContext::currentContext();
  SetCurrentApiLayerGLES(&layer);
  layer.SetLevel(level);
  // Stored before probing, because ProbeRenderTextureFormatsGLES builds its Probe from this field.
  caps.gl.level = level;
  // Has to precede the probes, which already call GL through the layer.
  LoadGLEntryPoints(layer, level);
  ProbeGpuCapsGLES(layer, caps, level);
  // Sits between the two probes: the tables are built from the caps just filled, and the format
  // tests that follow look up their internal formats through the layer.
  BuildTranslationTablesGLES(*layer.translation, caps, level);
  ProbeRenderTextureFormatsGLES(layer, caps);
  if (caps.gl.hasDebugOutput)
    EnableDebugOutput(*layer.debugOutput, layer);
}
