// GL object operations of ApiLayerGLES: textures, buffers, renderbuffers and
// framebuffer copies, choosing entry points by the capabilities and keeping
// the state cache consistent.
#include <algorithm>

#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GLES/GLFormatDerivations.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"

namespace {
constexpr int kBufferTargetElementArray = 0;
constexpr int kFramebufferDraw = 0;
constexpr int kFramebufferRead = 1;
constexpr int kFilterPoint = 0;
constexpr int kWrapClamp = 1;
constexpr int kDrawBufferBack = 2;
constexpr int kReadBufferUnchanged = 1;
constexpr GLenum kScaledResolveFastest = 0x90BA;
}  // namespace

GLuint ApiLayerGLES::CreateTextureName(int dimension)
{
  GLuint name = 0;
  if (GetGpuCaps().gl.directStateAccess == 2)
    GLES_CALL_AS(*this, glCreateTextures, void (*)(GLenum, GLsizei, GLuint*))(tables->GetTextureTarget(dimension), 1,
                                                                           &name);
  else
    GLES_CALL(*this, glGenTextures)(1, &name);
  return name;
}

GLuint ApiLayerGLES::CreateTexture(int dimension, int mipCount, int format, bool sRGB, int samples, int width,
                                   int height, int depth, bool generateMips)
{
  const GLuint name = CreateTextureName(dimension);
  AllocateTextureStorage(name, dimension, mipCount, format, sRGB, samples, width, height, depth, generateMips);
  return name;
}

// Gives a texture its levels and starting sampling state. The GL calls work on the bound texture,
// so the method borrows the active unit and puts its former texture back at the end. mipCount must
// be at least 1, as the last level is mipCount - 1.
void ApiLayerGLES::AllocateTextureStorage(GLuint texture, int dimension, int mipCount, int format, bool sRGB,
                                          int samples, int width, int height, int depth, bool generateMips)
{
  const GpuCaps& caps = GetGpuCaps();
  const TextureFormatDescGLES& row = tables->GetTextureFormatDesc(format);
  const GLenum internal = sRGB ? row.srgbInternalFormat : row.internalFormat;
  const GLenum target = tables->GetTextureTarget(dimension);
  // A copy, not a reference: the cache entry is about to describe the new texture.
  const GLStateCacheGLES::TextureUnit previous = state.textureUnits[state.activeTextureUnit];
  BindTexture(texture, dimension);
  // Texture storage fixes size, format and level count in one call, and image calls can no longer
  // redefine them; UploadTextureLevel tests the same capability before it chooses its calls.
  if (caps.gl.hasTexStorage)
  {
    if (dimension == 3)
      GLES_CALL(*this, glTexStorage3D)(target, mipCount, internal, width, height, depth);
    else if (samples >= 2 && caps.gl.hasMultisampleTextures)
      GLES_CALL(*this, glTexStorage2DMultisample)(target, samples, internal, width, height, GL_TRUE);
    else
      GLES_CALL(*this, glTexStorage2D)(target, mipCount, internal, width, height);
  }
  else
  {
    for (int level = 0; level < mipCount; ++level)
    {
      // Each level halves the one before and stops at 1: an 8x2 texture has levels 8x2, 4x1, 2x1
      // and 1x1, where 2 >> 2 alone would give 0.
      const int w = std::max(1, width >> level), h = std::max(1, height >> level), d = std::max(1, depth >> level);
      if (row.flags & kTexFormatFlagCompressed)
        GLES_CALL(*this, glCompressedTexImage2D)(target, level, internal, w, h, 0, 0, nullptr);
      else if (dimension == 3)
        GLES_CALL(*this, glTexImage3D)(target, level, internal, w, h, d, 0, row.externalFormat, row.type, nullptr);
      else
        GLES_CALL(*this, glTexImage2D)(target, level, internal, w, h, 0, row.externalFormat, row.type, nullptr);
    }
  }
  if (m_Level != kGfxLevelES2)
    GLES_CALL(*this, glTexParameteri)(target, GL_TEXTURE_BASE_LEVEL, 0);
  // GL's default last level is far above what was allocated; without this limit a chain that stops
  // short counts as incomplete under a mipmapping filter.
  if (caps.hasMipMaxLevel)
    GLES_CALL(*this, glTexParameteri)(target, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
  if (generateMips)
    GLES_CALL(*this, glGenerateMipmap)(target);
  SetTextureSampling(dimension, kFilterPoint, kWrapClamp, 0, false, 0.0f);
  BindTexture(previous.texture, previous.dimension);
}

// Applies to the texture bound to the active unit under `dimension`; the caller binds it first.
// The values belong to that texture, so they persist after it is unbound.
void ApiLayerGLES::SetTextureSampling(int dimension, int filter, int wrap, int anisotropy, bool hasMipmaps,
                                      float lodBias)
{
  const GpuCaps& caps = GetGpuCaps();
  const GLenum target = tables->GetTextureTarget(dimension);
  const GLenum wrapMode = GetWrapModeGLES(wrap);
  GLES_CALL(*this, glTexParameteri)(target, GL_TEXTURE_WRAP_S, wrapMode);
  GLES_CALL(*this, glTexParameteri)(target, GL_TEXTURE_WRAP_T, wrapMode);
  if (caps.has3DTexture)
    GLES_CALL(*this, glTexParameteri)(target, GL_TEXTURE_WRAP_R, wrapMode);
  if (target != GL_TEXTURE_2D_MULTISAMPLE)
  {
    GLES_CALL(*this, glTexParameteri)(target, GL_TEXTURE_MAG_FILTER, GetMagFilterGLES(filter));
    GLES_CALL(*this, glTexParameteri)(target, GL_TEXTURE_MIN_FILTER, GetMinFilterGLES(filter, hasMipmaps));
  }
  // A request above the device limit is lowered to it: 16 with a limit of 8 sets 8. Zero leaves
  // the texture's value as it is.
  if (anisotropy > 0 && caps.hasAnisoFilter)
    GLES_CALL(*this, glTexParameterf)(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                      float(std::min(caps.maxAnisoLevel, anisotropy)));
  if (caps.hasMipLevelBias)
    GLES_CALL(*this, glTexParameterf)(target, gldesktop::kTextureLodBias, lodBias);
}

// Takes the texture off the units that hold it, deletes it and overwrites the caller's name with
// kGLNameNone, so a second call returns early. GL may hand the same name out again; a unit still
// cached with it could make a later bind look redundant.
void ApiLayerGLES::DeleteTexture(GLuint& texture)
{
  if (texture == 0 || texture == kGLNameNone)
    return;
  const GLuint activeUnit = state.activeTextureUnit;
  const int units = std::min(GetGpuCaps().maxTextureCoords, kGLMaxTextureUnits);
  for (int unit = 0; unit < units; ++unit)
    if (state.textureUnits[unit].texture == texture)
      BindTextureOnUnit(unit, 0, state.textureUnits[unit].dimension);
  // BindTextureOnUnit may have moved the active unit. The check skips a cached value outside the
  // table, which names no usable unit.
  if (activeUnit < GLuint(kGLMaxTextureUnits))
    SetActiveTextureUnit(activeUnit);
  GLES_CALL(*this, glDeleteTextures)(1, &texture);
  texture = kGLNameNone;
}

// Binds a buffer for editing and returns the target to pass to the edit call. Unless buffers go to
// their own targets, the requested index is replaced by bufferEditTarget, so callers must use the
// returned target.
GLenum ApiLayerGLES::BindBuffer(GLuint buffer, int targetIndex)
{
  const GpuCapsGL& gl = GetGpuCaps().gl;
  const int index = gl.bindBuffersToOwnTarget ? targetIndex : gl.bufferEditTarget;
  const GLenum target = tables->GetBufferTarget(index);
  if (!cacheValid || state.buffers[index] != buffer)
  {
    state.buffers[index] = buffer;
    GLES_CALL(*this, glBindBuffer)(target, buffer);
  }
  return target;
}

void ApiLayerGLES::BindElementArrayBuffer(GLuint buffer)
{
  if (cacheValid && state.buffers[kBufferTargetElementArray] == buffer)
    return;
  state.buffers[kBufferTargetElementArray] = buffer;
  GLES_CALL(*this, glBindBuffer)(GL_ELEMENT_ARRAY_BUFFER, buffer);
  // The index buffer binding is part of the vertex array state, so a change makes the vertex
  // layout due for another look.
  vertexLayoutDirty = true;
}

GLuint ApiLayerGLES::CreateBuffer(int targetIndex, size_t size, const void* data, GLenum usage)
{
  GLuint name = 0;
  GLES_CALL(*this, glGenBuffers)(1, &name);
  const GLenum target = BindBuffer(name, targetIndex);
  GLES_CALL(*this, glBufferData)(target, static_cast<GLsizeiptr>(size), data, usage);
  return name;
}

// Removes the buffer from the cached binding points before deleting it: the cache compares names,
// and a new buffer given the same name would otherwise seem bound already. The caller's name
// becomes kGLNameNone, which the first test turns away on a repeated call.
void ApiLayerGLES::DeleteBuffer(GLuint& buffer)
{
  if (buffer == 0 || buffer == kGLNameNone)
    return;
  // Goes through BindElementArrayBuffer and not the loop below, because that also marks the vertex
  // layout dirty.
  if (state.buffers[kBufferTargetElementArray] == buffer)
    BindElementArrayBuffer(0);
  for (int index = 1; index < kGLBufferTargetCount; ++index)
    if (state.buffers[index] == buffer)
    {
      state.buffers[index] = 0;
      GLES_CALL(*this, glBindBuffer)(tables->GetBufferTarget(index), 0);
    }
  // Indexed binding points are cached apart from the plain targets, one array per target, so each
  // array is searched on its own. A buffer bound at indices 1 and 4 is unbound at both.
  auto unbindBases = [&](GLenum target, GLuint* cache, int count) {
    for (int i = 0; i < count; ++i)
      if (cache[i] == buffer)
      {
        cache[i] = 0;
        GLES_CALL(*this, glBindBufferBase)(target, i, 0);
      }
  };
  unbindBases(GL_UNIFORM_BUFFER, state.uniformBufferBindings, kGLMaxUniformBufferBindings);
  unbindBases(GL_TRANSFORM_FEEDBACK_BUFFER, state.transformFeedbackBindings, kGLMaxTransformFeedbackBindings);
  unbindBases(GL_SHADER_STORAGE_BUFFER, state.shaderStorageBindings, kGLMaxShaderStorageBindings);
  unbindBases(GL_ATOMIC_COUNTER_BUFFER, state.atomicCounterBindings, kGLMaxAtomicCounterBindings);
  GLES_CALL(*this, glDeleteBuffers)(1, &buffer);
  buffer = kGLNameNone;
}

// Multisampled storage needs both more than one sample and the capability; otherwise the request
// falls back to single-sampled storage without telling the caller.
GLuint ApiLayerGLES::CreateRenderbuffer(int samples, GLenum internalFormat, int width, int height)
{
  GLuint name = 0;
  GLES_CALL(*this, glGenRenderbuffers)(1, &name);
  GLES_CALL(*this, glBindRenderbuffer)(GL_RENDERBUFFER, name);
  if (samples > 1 && GetGpuCaps().hasMultiSample)
    GLES_CALL(*this, glRenderbufferStorageMultisample)(GL_RENDERBUFFER, samples, internalFormat, width, height);
  else
    GLES_CALL(*this, glRenderbufferStorage)(GL_RENDERBUFFER, internalFormat, width, height);
  GLES_CALL(*this, glBindRenderbuffer)(GL_RENDERBUFFER, 0);
  state.renderbuffer = 0;
  return name;
}

void ApiLayerGLES::DeleteRenderbuffer(GLuint& renderbuffer)
{
  GLES_CALL(*this, glBindRenderbuffer)(GL_RENDERBUFFER, 0);
  state.renderbuffer = 0;
  GLES_CALL(*this, glDeleteRenderbuffers)(1, &renderbuffer);
  renderbuffer = kGLNameNone;
}

void ApiLayerGLES::DeleteFramebuffer(GLuint& framebuffer)
{
  if (framebuffer == 0 || framebuffer == kGLNameNone)
    return;
  // Slots that use it go back to framebuffer 0 through BindFramebuffer; GL's own unbinding on
  // delete would leave the cache unaware.
  for (int slot : {kFramebufferDraw, kFramebufferRead})
    if (state.framebuffers[slot] == framebuffer)
      BindFramebuffer(slot, 0);
  GLES_CALL(*this, glDeleteFramebuffers)(1, &framebuffer);
  framebuffer = kGLNameNone;
}

ApiLayerGLES::FramebufferBits ApiLayerGLES::ReadDefaultFramebufferBits()
{
  const GpuCaps& caps = GetGpuCaps();
  // Zeroed, so counts whose capability is missing read 0 and their queries are skipped.
  FramebufferBits bits{};
  bits.red = GetInteger(GL_RED_BITS);
  bits.green = GetInteger(GL_GREEN_BITS);
  bits.blue = GetInteger(GL_BLUE_BITS);
  bits.alpha = GetInteger(GL_ALPHA_BITS);
  bits.depth = GetInteger(GL_DEPTH_BITS);
  if (caps.hasStencil)
    bits.stencil = GetInteger(GL_STENCIL_BITS);
  if (caps.hasMultiSample)
  {
    bits.samples = GetInteger(GL_SAMPLES);
    bits.sampleBuffers = GetInteger(GL_SAMPLE_BUFFERS);
  }
  if (caps.gl.hasCoverageSample)
  {
    bits.coverageSamples = GetInteger(GL_COVERAGE_SAMPLES_NV);
    bits.coverageBuffers = GetInteger(GL_COVERAGE_BUFFERS_NV);
  }
  return bits;
}

// Copies a rectangle between framebuffers, resolving and scaling as needed, then restores the
// bindings, the source's read buffer and the sRGB capability. `scratch` is used just for a scaled
// copy from a multisampled source without the scaled-blit capability; it must then be
// single-sampled and large enough for the source rectangle at its own coordinates.
void ApiLayerGLES::BlitFramebuffer(GLuint source, int readBuffer, GLuint destination, GLuint scratch, int srcX,
                                   int srcY, int srcW, int srcH, int dstX, int dstY, int dstW, int dstH,
                                   int maskIndex)
{
  const GpuCaps& caps = GetGpuCaps();
  const GLuint savedDraw = state.framebuffers[kFramebufferDraw];
  const GLuint savedRead = state.framebuffers[kFramebufferRead];
  BindFramebuffer(kFramebufferDraw, source);
  const GLint sourceSamples = GetInteger(GL_SAMPLES);
  // Sizes decide, not positions: 100x50 to 100x50 elsewhere copies with GL_NEAREST, and 100x50 to
  // 50x25 uses GL_LINEAR from a single-sampled source or the scaled resolve filter from a
  // multisampled one.
  const bool same = srcW == dstW && srcH == dstH;
  const bool scaledFromMultisample = !same && sourceSamples > 0;
  const GLenum filter = same ? GL_NEAREST : scaledFromMultisample ? kScaledResolveFastest : GL_LINEAR;
  const GLbitfield mask = GetBlitMaskGLES(maskIndex);
  const bool toggleSRGB = caps.hasSRGBReadWrite && (mask & GL_COLOR_BUFFER_BIT) && caps.srgbBlitToggle &&
                          (state.enabledCapabilities & (uint64_t(1) << kGLCapFramebufferSRGB));
  if (toggleSRGB)
    Disable(kGLCapFramebufferSRGB);

  BindFramebuffer(kFramebufferRead, source);
  // The read buffer is state of the framebuffer object, so it has to be read with the source bound
  // for reading.
  const GLint savedReadBuffer = GetInteger(GL_READ_BUFFER);
  // The default framebuffer has no colour attachments to choose from, so source 0 takes the back
  // buffer whichever other buffer was asked for.
  if (readBuffer != kReadBufferUnchanged)
    GLES_CALL(*this, glReadBuffer)(GetDrawBufferGLES(source == 0 ? kDrawBufferBack : readBuffer));
  // A plain GL blit cannot scale and resolve at once. The first blit resolves at equal size into
  // the scratch framebuffer, the second scales from there: for 200x100 to 100x50, scratch receives
  // 200x100 and the destination 100x50.
  if (scaledFromMultisample && !caps.gl.hasBlitScaled)
  {
    BindFramebuffer(kFramebufferDraw, scratch);
    GLES_CALL(*this, glBlitFramebuffer)(srcX, srcY, srcX + srcW, srcY + srcH, srcX, srcY, srcX + srcW, srcY + srcH,
                                        mask, GL_NEAREST);
    BindFramebuffer(kFramebufferRead, scratch);
    BindFramebuffer(kFramebufferDraw, destination);
    GLES_CALL(*this, glBlitFramebuffer)(srcX, srcY, srcX + srcW, srcY + srcH, dstX, dstY, dstX + dstW, dstY + dstH,
                                        mask, GL_LINEAR);
  }
  else
  {
    BindFramebuffer(kFramebufferDraw, destination);
    GLES_CALL(*this, glBlitFramebuffer)(srcX, srcY, srcX + srcW, srcY + srcH, dstX, dstY, dstX + dstW, dstY + dstH,
                                        mask, filter);
  }
  // The two-step path left the scratch framebuffer in the read slot, so the source is bound again
  // before its read buffer is restored.
  BindFramebuffer(kFramebufferRead, source);
  GLES_CALL(*this, glReadBuffer)(savedReadBuffer);
  BindFramebuffer(kFramebufferRead, savedRead);
  BindFramebuffer(kFramebufferDraw, savedDraw);
  if (toggleSRGB)
    Enable(kGLCapFramebufferSRGB);
}

void ApiLayerGLES::SetTextureSwizzle(int dimension, int swizzle)
{
  const GLenum target = tables->GetTextureTarget(dimension);
  const uint32_t* values = GetSwizzleGLES(swizzle);
  const GLenum names[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
  for (int i = 0; i < 4; ++i)
    GLES_CALL(*this, glTexParameteri)(target, names[i], values[i]);
}

// Fills a whole level of the bound texture. `target` is separate from `dimension` because an image
// target can differ from the binding target, as with the faces of a cube map. `dataSize` is used
// for compressed formats alone.
void ApiLayerGLES::UploadTextureLevel(int dimension, GLenum target, int format, bool sRGB, int level, int width,
                                      int height, int depth, const void* data, size_t dataSize)
{
  const GpuCaps& caps = GetGpuCaps();
  const TextureFormatDescGLES& row = tables->GetTextureFormatDesc(format);
  const bool compressed = row.flags & kTexFormatFlagCompressed;
  const GLsizei size = static_cast<GLsizei>(dataSize);
  // Storage textures refuse image calls that redefine a level, so the data goes in as an update of
  // the full extent.
  if (caps.gl.hasTexStorage && (row.flags & kTexFormatFlagStorage))
  {
    const GLenum internal = sRGB ? row.srgbInternalFormat : row.sizedInternalFormat;
    if (compressed)
      GLES_CALL(*this, glCompressedTexSubImage2D)(target, level, 0, 0, width, height, internal, size, data);
    else if (dimension == 3)
      GLES_CALL(*this, glTexSubImage3D)(target, level, 0, 0, 0, width, height, depth, row.externalFormat, row.type,
                                        data);
    else
      GLES_CALL(*this, glTexSubImage2D)(target, level, 0, 0, width, height, row.externalFormat, row.type, data);
    return;
  }
  // Without storage the image call defines the level's size and format along with its data. A 3D
  // level on a device without 3D textures is passed over, with no upload.
  const GLenum internal = sRGB ? row.srgbInternalFormat : row.internalFormat;
  if (compressed)
    GLES_CALL(*this, glCompressedTexImage2D)(target, level, internal, width, height, 0, size, data);
  else if (dimension == 3 && caps.has3DTexture)
    GLES_CALL(*this, glTexImage3D)(target, level, internal, width, height, depth, 0, row.externalFormat, row.type,
                                   data);
  else if (dimension != 3)
    GLES_CALL(*this, glTexImage2D)(target, level, internal, width, height, 0, row.externalFormat, row.type, data);
}

// Updates part of a level that already exists. Compressed data ignores `z` and `depth`, and GL
// expects the rectangle to follow the format's blocks: with 4x4 blocks, x = 4 is accepted and x =
// 2 is not.
void ApiLayerGLES::UploadTextureRegion(GLuint texture, int dimension, int level, int format, bool sRGB, int x, int y,
                                       int z, int width, int height, int depth, const void* data, size_t dataSize)
{
  const TextureFormatDescGLES& row = tables->GetTextureFormatDesc(format);
  const GLenum target = tables->GetTextureTarget(dimension);
  const GLStateCacheGLES::TextureUnit previous = state.textureUnits[state.activeTextureUnit];
  BindTexture(texture, dimension);
  if (row.flags & kTexFormatFlagCompressed)
    GLES_CALL(*this, glCompressedTexSubImage2D)(target, level, x, y, width, height,
                                                sRGB ? row.srgbInternalFormat : row.internalFormat,
                                                static_cast<GLsizei>(dataSize), data);
  else if (dimension == 3)
  {
    if (GetGpuCaps().has3DTexture)
      GLES_CALL(*this, glTexSubImage3D)(target, level, x, y, z, width, height, depth, row.externalFormat, row.type,
                                        data);
  }
  else
    GLES_CALL(*this, glTexSubImage2D)(target, level, x, y, width, height, row.externalFormat, row.type, data);
  BindTexture(previous.texture, previous.dimension);
}

// Rebuilds the smaller levels from the base level, so it belongs after the upload of level 0.
void ApiLayerGLES::GenerateMipmaps(GLuint texture, int dimension)
{
  const GLStateCacheGLES::TextureUnit previous = state.textureUnits[state.activeTextureUnit];
  BindTexture(texture, dimension);
  GLES_CALL(*this, glGenerateMipmap)(tables->GetTextureTarget(dimension));
  BindTexture(previous.texture, previous.dimension);
}

// A sampler overrides the texture's own sampling state on the unit where both are bound. Its
// minification filter is chosen without mipmaps, so textures are read from their base level.
GLuint ApiLayerGLES::CreateSampler(int filter, int wrap, int anisotropy)
{
  const GpuCaps& caps = GetGpuCaps();
  GLuint sampler = 0;
  GLES_CALL(*this, glGenSamplers)(1, &sampler);
  auto set = GLES_CALL(*this, glSamplerParameteri);
  const GLenum wrapMode = GetWrapModeGLES(wrap);
  set(sampler, GL_TEXTURE_WRAP_S, wrapMode);
  set(sampler, GL_TEXTURE_WRAP_T, wrapMode);
  if (caps.has3DTexture)
    set(sampler, GL_TEXTURE_WRAP_R, wrapMode);
  set(sampler, GL_TEXTURE_MAG_FILTER, GetMagFilterGLES(filter));
  set(sampler, GL_TEXTURE_MIN_FILTER, GetMinFilterGLES(filter, false));
  if (anisotropy > 0 && caps.hasAnisoFilter)
    set(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(caps.maxAnisoLevel, anisotropy));
  return sampler;
}

void ApiLayerGLES::DeleteSampler(GLuint& sampler)
{
  GLES_CALL(*this, glDeleteSamplers)(1, &sampler);
  sampler = kGLNameNone;
}

namespace {
// Shared by the four indexed binding methods below. `cache` must be the array that belongs to
// `target`, and `index` must lie inside it, as neither is checked here.
void BindBase(ApiLayerGLES& layer, GLenum target, GLuint* cache, int index, GLuint buffer)
{
  if (layer.cacheValid && cache[index] == buffer)
    return;
  cache[index] = buffer;
  GLES_CALL(layer, glBindBufferBase)(target, index, buffer);
}
}  // namespace

void ApiLayerGLES::BindUniformBufferBase(int index, GLuint buffer)
{
  BindBase(*this, GL_UNIFORM_BUFFER, state.uniformBufferBindings, index, buffer);
}
void ApiLayerGLES::BindTransformFeedbackBufferBase(int index, GLuint buffer)
{
  BindBase(*this, GL_TRANSFORM_FEEDBACK_BUFFER, state.transformFeedbackBindings, index, buffer);
}
void ApiLayerGLES::BindShaderStorageBufferBase(int index, GLuint buffer)
{
  BindBase(*this, GL_SHADER_STORAGE_BUFFER, state.shaderStorageBindings, index, buffer);
}
void ApiLayerGLES::BindAtomicCounterBufferBase(int index, GLuint buffer)
{
  BindBase(*this, GL_ATOMIC_COUNTER_BUFFER, state.atomicCounterBindings, index, buffer);
}

// Has its own cached slot and goes around BindBuffer, which could redirect it to the edit target;
// an indirect draw reads from GL_DRAW_INDIRECT_BUFFER alone.
void ApiLayerGLES::BindDrawIndirectBuffer(GLuint buffer)
{
  constexpr int kDrawIndirect = 7;
  if (cacheValid && state.buffers[kDrawIndirect] == buffer)
    return;
  state.buffers[kDrawIndirect] = buffer;
  GLES_CALL(*this, glBindBuffer)(GL_DRAW_INDIRECT_BUFFER, buffer);
}

void ApiLayerGLES::BufferData(GLuint buffer, int targetIndex, size_t size, const void* data, GLenum usage)
{
  GLES_CALL(*this, glBufferData)(BindBuffer(buffer, targetIndex), static_cast<GLsizeiptr>(size), data, usage);
}

void ApiLayerGLES::BufferSubData(GLuint buffer, int targetIndex, size_t offset, size_t size, const void* data)
{
  GLES_CALL(*this, glBufferSubData)(BindBuffer(buffer, targetIndex), static_cast<GLintptr>(offset),
                                    static_cast<GLsizeiptr>(size), data);
}

void* ApiLayerGLES::MapBufferRange(GLuint buffer, int targetIndex, size_t offset, size_t length, GLbitfield access)
{
  return GLES_CALL(*this, glMapBufferRange)(BindBuffer(buffer, targetIndex), static_cast<GLintptr>(offset),
                                            static_cast<GLsizeiptr>(length), access);
}

void ApiLayerGLES::UnmapBuffer(GLuint buffer, int targetIndex)
{
  GLES_CALL(*this, glUnmapBuffer)(BindBuffer(buffer, targetIndex));
}

// `offset` counts from the start of the mapped range, not of the buffer: after mapping from byte
// 256, flushing bytes 256 to 271 takes offset 0 and length 16. The mapping must have asked for
// explicit flushing.
void ApiLayerGLES::FlushMappedBufferRange(GLuint buffer, int targetIndex, size_t offset, size_t length)
{
  GLES_CALL(*this, glFlushMappedBufferRange)(BindBuffer(buffer, targetIndex), static_cast<GLintptr>(offset),
                                             static_cast<GLsizeiptr>(length));
}

void ApiLayerGLES::CopyBufferSubData(GLuint source, GLuint destination, size_t sourceOffset,
                                     size_t destinationOffset, size_t size)
{
  // Both targets are bound directly, not through BindBuffer: that may send either bind to the one
  // edit target, where the second buffer would replace the first. The numbers are their slots in
  // state.buffers.
  constexpr int kCopyWrite = 2, kCopyRead = 3;
  if (!cacheValid || state.buffers[kCopyWrite] != destination)
  {
    state.buffers[kCopyWrite] = destination;
    GLES_CALL(*this, glBindBuffer)(GL_COPY_WRITE_BUFFER, destination);
  }
  if (!cacheValid || state.buffers[kCopyRead] != source)
  {
    state.buffers[kCopyRead] = source;
    GLES_CALL(*this, glBindBuffer)(GL_COPY_READ_BUFFER, source);
  }
  GLES_CALL(*this, glCopyBufferSubData)(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER,
                                        static_cast<GLintptr>(sourceOffset), static_cast<GLintptr>(destinationOffset),
                                        static_cast<GLsizeiptr>(size));
}

GLuint ApiLayerGLES::CreateVertexArray()
{
  GLuint name = 0;
  GLES_CALL(*this, glGenVertexArrays)(1, &name);
  return name;
}

void ApiLayerGLES::DeleteVertexArray(GLuint& vertexArray)
{
  // Deleting the bound vertex array makes GL fall back to 0. The cache takes kGLNameNone instead,
  // so the next bind of a real name or of 0 is sent.
  if (state.vertexArray == vertexArray)
    state.vertexArray = kGLNameNone;
  GLES_CALL(*this, glDeleteVertexArrays)(1, &vertexArray);
  vertexArray = 0;
}

void ApiLayerGLES::BindVertexArray(GLuint vertexArray)
{
  if (cacheValid && state.vertexArray == vertexArray)
    return;
  state.vertexArray = vertexArray;
  GLES_CALL(*this, glBindVertexArray)(vertexArray);
}

// Copies a rectangle at the origin, equal in size on both sides, resolving samples on the way.
// With neither multisampling nor framebuffer blits on the device, nothing is copied.
void ApiLayerGLES::ResolveFramebuffer(GLuint source, int readBuffer, GLuint destination, int width, int height,
                                      int maskIndex)
{
  const GpuCaps& caps = GetGpuCaps();
  if (caps.hasMultiSample)
  {
    const GLuint savedDraw = state.framebuffers[kFramebufferDraw];
    const GLuint savedRead = state.framebuffers[kFramebufferRead];
    // GL_SAMPLES describes the draw framebuffer: ask with the source bound there.
    BindFramebuffer(kFramebufferDraw, source);
    const GLint samples = GetInteger(GL_SAMPLES);
    BindFramebuffer(kFramebufferRead, source);
    BindFramebuffer(kFramebufferDraw, destination);
    // The APPLE resolve is the multisample path of contexts without a blit.
    if (samples > 0 && !caps.gl.hasFramebufferBlit)
      GLES_CALL(*this, glResolveMultisampleFramebufferAPPLE)();
    else
      BlitFramebuffer(source, readBuffer, destination, 0, 0, 0, width, height, 0, 0, width, height, maskIndex);
    // BlitFramebuffer puts back the bindings it found, which are the source and destination set
    // here, so the original pair needs its own restore.
    BindFramebuffer(kFramebufferRead, savedRead);
    BindFramebuffer(kFramebufferDraw, savedDraw);
  }
  else if (caps.gl.hasFramebufferBlit)
  {
    // Equal sizes never take the scaled path, so the scratch argument can be 0.
    BlitFramebuffer(source, readBuffer, destination, 0, 0, 0, width, height, 0, 0, width, height, maskIndex);
  }
}
