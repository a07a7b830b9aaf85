// Render surfaces of the OpenGL ES device: creation of colour and depth
// surfaces with their GL storage, multisample resolves, copies of the
// current target into a texture (grab) and reading pixels into an image.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GLES/BlitProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GLFormatDerivations.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/GLES/TextureUploadGLES.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Image/Image.h"

namespace {
// The three dimension values are the ones RenderSurfaceGLES::dimension holds, so they can be
// compared with that field directly.
constexpr int kDimension2D = 2;
constexpr int kDimension3D = 3;
constexpr int kDimensionCube = 4;
constexpr int kFilterBilinear = 1;
constexpr int kWrapClamp = 1;
constexpr int kSlotDraw = 0;
constexpr int kSlotRead = 1;
constexpr int kReadBufferUnchanged = 1;
constexpr int kReadBufferColor0 = 3;
constexpr int kBlitMaskColor = 0;
constexpr int kBlitMaskDepth = 1;
constexpr int kBarrierFramebuffer = 9;  // framebuffer reads see earlier writes

// Decides whether pixels are read back as floats or bytes, and whether a grab may copy directly. A
// format not listed here counts as non-float and is read as bytes.
bool IsFloatFormat(GLenum f)
{
  switch (f)
  {
    case GL_R16F: case GL_R32F: case GL_RG16F: case GL_RG32F: case GL_RGBA32F: case GL_RGB32F: case GL_RGBA16F:
    case GL_RGB16F: case GL_R11F_G11F_B10F:
      return true;
    default:
      return false;
  }
}

// Lists three signed 32-bit formats; every other format is handled as non-integer by the grab
// path.
bool IsIntegerFormat(GLenum f) { return f == GL_R32I || f == GL_RG32I || f == GL_RGBA32I; }

// What a base format can supply in a framebuffer-to-texture copy: the number of colour channels,
// and whether there is alpha.
struct FormatChannels
{
  int colour = -1;  // -1: the base format has no channel entry
  bool alpha = false;
};

// Maps a base format to its channels so that two formats can be compared. GL_RGBA gives {3, true}
// and GL_RG gives {2, false}; depth and alpha-only formats have 0 colour channels, and an unknown
// base format keeps the -1 default.
FormatChannels GetFormatChannels(GLenum base)
{
  switch (base)
  {
    case GL_DEPTH_COMPONENT: case GL_DEPTH_STENCIL: return {0, false};
    case GL_ALPHA: return {0, true};
    case GL_RED: case GL_RED_INTEGER: return {1, false};
    case GL_RG: case GL_RG_INTEGER: return {2, false};
    case GL_RGB: case GL_RGB_INTEGER: return {3, false};
    case GL_RGBA: case GL_RGBA_INTEGER: return {3, true};
    default: return {};
  }
}

// Bytes per pixel of the image formats a read-back fills; 0 for others.
int ReadbackBytesPerPixel(int format)
{
  // A result of 0 makes ReadbackTexture give up before it changes any GL binding, so a new image
  // format has to be added here before it can be read back.
  switch (format)
  {
    case kTexFormatAlpha8: return 1;
    case kTexFormatRGB24: return 3;
    case kTexFormatRGBA32: case kTexFormatARGB32: return 4;
    case kTexFormatARGBFloat: case kTexFormatRGBAFloat: return 16;
    case kTexFormatRGB565: return 2;
    case kTexFormatRGBAHalf: return 8;
    default: return 0;
  }
}
}  // namespace

// Allocates the surface and records its description, and makes sure that a texture ID has a GL
// name. It allocates no pixel storage: the two Create functions do that afterwards through
// CreateSurfaceStorage.
RenderSurfaceGLES* GfxDeviceGLES::InitSurface(bool isColor, TextureID texture, GLenum internalFormat, int dimension,
                                              uint32_t flags, int width, int height, int depth, int samples)
{
  auto* surface = static_cast<RenderSurfaceGLES*>(AllocRenderSurface(isColor));
  surface->width = width;
  surface->height = height;
  if (flags & kSurfaceCreateNeverUsed)
  {
    // A placeholder keeps only its size and this one flag bit; other requested flags are dropped
    // and the texture map is not touched. HasNoBuffer tests this bit.
    surface->flags = kSurfaceCreateNeverUsed;
    return surface;
  }
  surface->textureID = texture;
  surface->depth = depth;
  // The inner max keeps the upper bound at 1 or more, because std::clamp requires low <= high.
  // With maxSamples 4, a request for 8 gives 4 and a request for 0 gives 1; with maxSamples 0
  // every request gives 1.
  surface->samples = std::clamp(samples, 1, std::max(1, GetGpuCaps().gl.maxSamples));
  surface->flags = int32_t(flags);
  surface->internalFormat = internalFormat;
  surface->dimension = dimension;
  if (texture)
  {
    TextureRecordGLES& record = *FindOrCreateTextureRecordGLES(*this, texture);
    // An ID that already has a GL texture keeps its name, so creating a surface for it again
    // reuses that texture object.
    if (record.name == 0)
      record.name = m_Api.CreateTextureName(dimension);
    record.dimension = dimension;
  }
  return surface;
}

// Gives the currently bound texture its storage. The GL calls here act on the binding, not on a
// name, so the caller must bind the surface's texture first, as CreateSurfaceStorage does.
void GfxDeviceGLES::CreateSurfaceTexture(const RenderSurfaceGLES& surface)
{
  const GpuCaps& caps = GetGpuCaps();
  const bool autoMips = surface.flags & kSurfaceCreateMipmap;
  // Storage allocation needs the level count up front; without the mipmap flag there is just level
  // 0.
  const int levels = autoMips ? CalculateMipMapCount(surface.width, surface.height, 1) : 1;
  const GLenum target = m_Api.tables->GetTextureTarget(surface.dimension);
  if (caps.gl.hasTexStorage && CanUseTextureStorageGLES(surface.internalFormat))
  {
    AllocateStorageForUploadGLES(m_Api, surface.dimension, surface.internalFormat, surface.width, surface.height,
                                 surface.depth, levels);
  }
  else
  {
    const GLenum type = GetGLPixelType(surface.internalFormat, caps);
    GLenum format = GetGLBaseFormat(surface.internalFormat);
    GLenum internal = GetGLImageInternalFormat(surface.internalFormat, caps);
    // BGRA needs its own pair of formats: the pixel format becomes GL_BGRA_EXT, while the internal
    // format is GL_RGBA8 on desktop GL, the sized BGRA format on ES with texture storage, and the
    // unsized one on other ES contexts.
    if (surface.internalFormat == GL_BGRA8_EXT && caps.gl.textureSwizzleSupport == 1)
    {
      format = GL_BGRA_EXT;
      internal = caps.isDesktopGL ? GL_RGBA8 : caps.gl.hasTexStorage ? GL_BGRA8_EXT : GL_BGRA_EXT;
    }
    // The cube face targets are consecutive enum values, so adding 0 to 5 reaches all six. The
    // null data pointer reserves memory and leaves the contents undefined.
    if (surface.dimension == kDimensionCube)
      for (int face = 0; face < 6; ++face)
        GLES_CALL(m_Api, glTexImage2D)(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, internal, surface.width,
                                       surface.height, 0, format, type, nullptr);
    else if (surface.dimension == kDimension3D)
      GLES_CALL(m_Api, glTexImage3D)(target, 0, internal, surface.width, surface.height, surface.depth, 0, format,
                                     type, nullptr);
    else
      GLES_CALL(m_Api, glTexImage2D)(target, 0, internal, surface.width, surface.height, 0, format, type, nullptr);
  }
  // The glTexImage path defined level 0 only; this call defines the remaining levels, without
  // which a mipmapped filter would see an incomplete texture.
  if (autoMips)
    GLES_CALL(m_Api, glGenerateMipmap)(target);
}

// Chooses the kind of storage: a surface whose texture ID has a GL name gets texture storage, any
// other gets a renderbuffer. The sample count reaches GL here only for a renderbuffer. An existing
// renderbuffer is kept.
void GfxDeviceGLES::CreateSurfaceStorage(RenderSurfaceGLES& surface)
{
  const TextureRecordGLES* record = surface.textureID ? FindTextureRecordGLES(surface.textureID) : nullptr;
  if (record && record->name)
  {
    BindTextureToUnit(record->name, surface.dimension, 0, 4);
    CreateSurfaceTexture(surface);
    if (surface.dimension == kDimension2D)
      m_Api.SetTextureSampling(kDimension2D, kFilterBilinear, kWrapClamp, 0, false, 0.0f);
  }
  else if (!surface.renderbuffer)
  {
    surface.renderbuffer = m_Api.CreateRenderbuffer(surface.samples, surface.internalFormat, surface.width,
                                                    surface.height);
  }
}

RenderSurfaceHandle GfxDeviceGLES::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                            int depth, int dimension, int format, uint32_t flags)
{
  GLenum internal = m_Api.tables->GetRenderTextureInternalFormat(format);
  // The sRGB format replaces whatever the requested format mapped to; when the context reports
  // none (0), the requested format stays.
  if ((flags & kSurfaceCreateSRGB) && GetGpuCaps().gl.srgbAlphaInternalFormat)
    internal = GetGpuCaps().gl.srgbAlphaInternalFormat;
  RenderSurfaceGLES* surface = InitSurface(true, texture, internal, dimension, flags, width, height, depth, samples);
  if (flags & kSurfaceCreateNeverUsed)
    return surface;
  // A surface flagged for the VR device may get its storage from it.
  const TextureRecordGLES* record = texture ? FindTextureRecordGLES(texture) : nullptr;
  // This test comes after InitSurface because that is where the GL name handed to the VR device is
  // created. When the device supplies the storage, allocating here as well must be skipped.
  if ((flags & kSurfaceCreateVRDevice) && VRDeviceSuppliesStorage(record ? record->name : 0, *surface))
    return surface;
  CreateSurfaceStorage(*surface);
  return surface;
}

RenderSurfaceHandle GfxDeviceGLES::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                            int dimension, int depthFormat, uint32_t flags)
{
  const GLenum internal = m_Api.tables->GetDepthFormat(depthFormat);
  RenderSurfaceGLES* surface = InitSurface(false, texture, internal, dimension, flags, width, height, 1, samples);
  if (flags & kSurfaceCreateNeverUsed)
    return surface;
  CreateSurfaceStorage(*surface);
  const TextureRecordGLES* record = texture ? FindTextureRecordGLES(texture) : nullptr;
  // The sample test uses the clamped count in the surface, not the requested one: a request for 4
  // samples on a context limited to 1 still passes as single-sampled.
  if (record && record->name && (flags & kSurfaceCreateShadowmap) &&
      (surface->samples < 2 || GetGpuCaps().gl.hasMultisampleTextures))
  {
    BindTextureToUnit(record->name, dimension, 0, 4);
    const GLenum target = m_Api.tables->GetTextureTarget(dimension);
    // With compare mode on, a shadow sampler returns the result of the depth comparison instead of
    // the stored depth; GL_LEQUAL passes where the reference is not farther than the stored value.
    GLES_CALL(m_Api, glTexParameteri)(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    GLES_CALL(m_Api, glTexParameteri)(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  }
  return surface;
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
  // Only a multisampled colour renderbuffer resolves, and only into a colour
  // surface that has a GL texture: anything else is a caller's mistake.
  if ((source && !source->colorSurface) || (destination && !destination->colorSurface))
  {
    WarningString("RenderTexture: Resolving non-color surfaces.");
    return;
  }
  // A null source or destination gets past the colour test above and is caught here, so below this
  // check both handles can be dereferenced.
  TextureRecordGLES* record =
      destination && destination->textureID ? FindTextureRecordGLES(destination->textureID) : nullptr;
  if (!record || !record->name || !source || !static_cast<RenderSurfaceGLES*>(source)->renderbuffer)
  {
    WarningString("RenderTexture: Resolving NULL buffers.");
    return;
  }
  // Compute writes to the destination texture must be visible before the framebuffer touches it,
  // so the barrier precedes the resolve.
  IssueMemoryBarrier(record->writeCounter, kBarrierFramebuffer);
  FramebufferCacheGLES& framebuffers = GetFramebufferCache();
  framebuffers.ApplyTargets();
  const GpuCaps& caps = GetGpuCaps();
  // With automatic resolve there is no explicit blit to do; the barrier and the pending targets
  // have been dealt with by then.
  if (!caps.hasMultiSample || caps.hasMultiSampleAutoResolve)
    return;
  const GLuint from = framebuffers.GetFramebufferForColor(source);
  const GLuint to = framebuffers.GetFramebufferForColor(destination);
  m_Api.ResolveFramebuffer(from, kReadBufferUnchanged, to, destination->width, destination->height, kBlitMaskColor);
  // The resolve worked on the framebuffers of the two surfaces, so the device's own targets are
  // applied again for the draws that follow.
  framebuffers.ApplyTargets();
}

// The first handle is ignored: depth is taken from the current framebuffer. ApplyTargets therefore
// has to run before GetCurrentFramebuffer is asked for the source.
void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle depth)
{
  // A depth surface that failed to be created arrives as null.
  if (!depth)
    return;
  if (TextureRecordGLES* record = depth->textureID ? FindTextureRecordGLES(depth->textureID) : nullptr)
    IssueMemoryBarrier(record->writeCounter, kBarrierFramebuffer);
  FramebufferCacheGLES& framebuffers = GetFramebufferCache();
  framebuffers.ApplyTargets();
  if (!GetGpuCaps().gl.hasFramebufferBlit)
    return;
  m_Api.ResolveFramebuffer(framebuffers.GetCurrentFramebuffer(), kReadBufferColor0,
                           framebuffers.GetFramebufferForDepth(depth), depth->width, depth->height, kBlitMaskDepth);
  framebuffers.KeepContents(depth);
}

// A surface without a recorded format is taken to have the default render texture format. Callers
// with no current colour surface pass a default-constructed one to get that same fallback.
GLenum GfxDeviceGLES::SurfaceFormat(const RenderSurfaceGLES& surface) const
{
  if (surface.internalFormat)
    return surface.internalFormat;
  return m_Api.tables->GetRenderTextureInternalFormat(GetGpuCaps().gl.defaultRenderTextureFormat);
}

// Makes a multisampled surface readable by resolving it into a new single-sampled texture. Null
// means that the source can be read as it is. Otherwise the temporary's framebuffer is left on the
// read slot, and the caller must restore that slot and destroy the temporary.
RenderSurfaceGLES* GfxDeviceGLES::ResolveToTemporary(RenderSurfaceGLES& source)
{
  const GpuCaps& caps = GetGpuCaps();
  if (!caps.hasMultiSample || caps.hasMultiSampleAutoResolve || source.samples < 2)
    return nullptr;
  const GLenum format = SurfaceFormat(source);
  const uint32_t rtFormat = m_Api.tables->FindRenderTextureFormat(format);
  // The fresh texture ID gives the temporary a texture as storage instead of a renderbuffer, which
  // lets GrabIntoRenderTexture sample it.
  auto* temporary = static_cast<RenderSurfaceGLES*>(CreateRenderColorSurface(
      CreateTextureID(), source.width, source.height, 1, 1, kDimension2D, int(rtFormat), 0));
  FramebufferCacheGLES& framebuffers = GetFramebufferCache();
  m_Api.ResolveFramebuffer(framebuffers.GetFramebufferForColor(&source), kReadBufferUnchanged,
                           framebuffers.GetFramebufferForColor(temporary), source.width, source.height, kBlitMaskColor);
  // glReadPixels and glCopyTexSubImage2D fail on a multisampled read framebuffer, so later reads
  // are pointed at the resolved copy.
  m_Api.BindFramebuffer(kSlotRead, framebuffers.GetFramebufferForColor(temporary));
  return temporary;
}

// Copies a rectangle of the current colour target, starting at (left, bottom), to (destX, destY)
// in the image. GL returns the bottom row first, so that row lands in image row destY. The checks
// that return false run before any GL state changes.
bool GfxDeviceGLES::ReadbackTexture(ImageRef& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
  // The region must lie inside the image: GL would write past its rows.
  if (width <= 0 || height <= 0 || destX < 0 || destY < 0 || int64_t(destX) + width > image.GetWidth() ||
      int64_t(destY) + height > image.GetHeight() || !image.IsValidImage())
  {
    ErrorString(FormatString("Reading back %d x %d pixels at (%d, %d) does not fit the %d x %d image", width, height,
                             destX, destY, image.GetWidth(), image.GetHeight()));
    return false;
  }
  const int bytesPerPixel = ReadbackBytesPerPixel(image.GetFormat());
  if (!bytesPerPixel)
    return false;
  FramebufferCacheGLES& framebuffers = GetFramebufferCache();
  framebuffers.ApplyTargets();
  const GLuint savedRead = m_Api.GetBoundFramebuffer(kSlotRead);
  // Pixel reads use the read slot, while the current target sits on the draw slot, so the read
  // slot is pointed there for the duration.
  m_Api.BindFramebuffer(kSlotRead, m_Api.GetBoundFramebuffer(kSlotDraw));
  RenderSurfaceGLES* source = static_cast<RenderSurfaceGLES*>(CurrentColor0());
  RenderSurfaceGLES* temporary = source ? ResolveToTemporary(*source) : nullptr;
  GLES_CALL(m_Api, glPixelStorei)(GL_PACK_ALIGNMENT, 1);
  const int format = image.GetFormat();
  // GL reads a floating-point colour buffer only as floats and a normalised
  // one only as bytes, so the buffer (not the image) decides how to read.
  const bool floats = IsFloatFormat(source ? SurfaceFormat(*source) : SurfaceFormat(RenderSurfaceGLES{}));
  uint8_t* destination = image.GetRowPtr(destY) + int64_t(destX) * bytesPerPixel;
  // GL can write straight into the image only when its rows follow one another as the image's do.
  // Full width also forces destX to 0 through the bounds check. A 64-pixel region of a 256-pixel
  // image would be written with rows 256 bytes apart, where the image's rows are at least 1024
  // apart.
  if (format == kTexFormatRGBA32 && !floats && width == image.GetWidth())
  {
    GLES_CALL(m_Api, glReadPixels)(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
  }
  else
  {
    // Read in a format every context returns, then convert into the region.
    const int readFormat = floats ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    const int pitch = int(GetRowBytesFromWidthAndFormat(width, readFormat));
    // The cast makes the product size_t, so a large region does not overflow int. For 64 x 32
    // pixels the buffer is 256 * 32 = 8192 bytes as RGBA bytes, or 1024 * 32 = 32768 as floats.
    std::vector<uint8_t> pixels(size_t(pitch) * height);
    GLES_CALL(m_Api, glReadPixels)(left, bottom, width, height, GL_RGBA, floats ? GL_FLOAT : GL_UNSIGNED_BYTE,
                                   pixels.data());
    ImageRef region = image.GetSubImage(destX, destY, width, height);
    region.BlitImage(ImageRef(width, height, pitch, readFormat, pixels.data()));
  }
  // Restoring the read slot comes before destroying the temporary, whose framebuffer may still be
  // bound there.
  m_Api.BindFramebuffer(kSlotRead, savedRead);
  if (temporary)
  {
    RenderSurfaceHandle handle = temporary;
    DestroyRenderSurface(handle);
  }
  return true;
}

// Copies the rectangle at (x, y) of the current colour target to the origin of the destination
// texture. Depending on the formats and on whether the source is a texture, it uses a direct copy,
// a framebuffer blit, a trip through CPU memory or a shader draw.
void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                          int height)
{
  auto* destination = static_cast<RenderSurfaceGLES*>(color);
  const TextureRecordGLES* record =
      destination && destination->textureID ? FindTextureRecordGLES(destination->textureID) : nullptr;
  if (!record || !record->name)
    return;
  const GpuCaps& caps = GetGpuCaps();
  FramebufferCacheGLES& framebuffers = GetFramebufferCache();
  framebuffers.ApplyTargets();
  const GLuint savedDraw = m_Api.GetBoundFramebuffer(kSlotDraw);
  const GLuint savedRead = m_Api.GetBoundFramebuffer(kSlotRead);
  m_Api.BindFramebuffer(kSlotRead, savedDraw);
  auto* current = static_cast<RenderSurfaceGLES*>(CurrentColor0());
  RenderSurfaceGLES* temporary = current ? ResolveToTemporary(*current) : nullptr;
  RenderSurfaceGLES* source = temporary ? temporary : current;
  const GLenum sourceFormat = source ? SurfaceFormat(*source) : SurfaceFormat(RenderSurfaceGLES{});
  const GLenum destinationFormat = destination->internalFormat;
  // The back buffer is excluded even if it carries a texture ID. A resolved temporary does have a
  // texture, so it normally takes the shader path.
  const TextureRecordGLES* sourceRecord =
      source && source->textureID && !source->backBuffer ? FindTextureRecordGLES(source->textureID) : nullptr;
  // Both the direct copy and the CPU upload below write to whichever texture is bound, so the
  // destination must be bound first.
  BindTextureToUnit(record->name, kDimension2D, 0, 4);
  if (!sourceRecord || IsIntegerFormat(sourceFormat))
  {
    const FormatChannels from = GetFormatChannels(GetGLBaseFormat(sourceFormat));
    const FormatChannels to = GetFormatChannels(GetGLBaseFormat(destinationFormat));
    const bool sameIntegerness = IsIntegerFormat(sourceFormat) == IsIntegerFormat(destinationFormat);
    // Equal formats are always copied directly, even float ones. Otherwise the source must supply
    // every channel the destination has: RGBA to RGB passes ({3, true} to {3, false}), while RGB
    // to RGBA fails for lack of alpha and R to RG fails because 1 < 2.
    const bool incompatible = sourceFormat != destinationFormat &&
                              (IsFloatFormat(sourceFormat) || IsFloatFormat(destinationFormat) || !sameIntegerness ||
                               from.colour < 0 || to.colour < 0 || from.colour == 0 || to.colour == 0 ||
                               from.colour < to.colour || (to.alpha && !from.alpha));
    if (!incompatible)
    {
      GLES_CALL(m_Api, glCopyTexSubImage2D)(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    }
    else if (caps.gl.hasFramebufferBlit && sameIntegerness)
    {
      // GL cannot blit between integer and non-integer colour buffers, hence the sameIntegerness
      // condition. The source is whatever the read slot holds, which is the temporary after a
      // resolve.
      m_Api.BlitFramebuffer(m_Api.GetBoundFramebuffer(kSlotRead), kReadBufferUnchanged,
                            framebuffers.GetFramebufferForColor(destination), 0, x, y, width, height, 0, 0, width,
                            height, kBlitMaskColor);
    }
    else if (destinationFormat == GL_RGBA8)
    {
      // Without a usable blit, the pixels go through memory as RGBA bytes, four per pixel, which
      // matches only an RGBA8 destination.
      std::vector<uint8_t> pixels(size_t(width) * height * 4);
      GLES_CALL(m_Api, glPixelStorei)(GL_PACK_ALIGNMENT, 1);
      GLES_CALL(m_Api, glReadPixels)(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      m_Api.UploadTextureLevel(kDimension2D, GL_TEXTURE_2D, kTexFormatRGBA32, false, 0, width, height, 1,
                               pixels.data(), pixels.size());
    }
    else
    {
      ErrorString(FormatString("Unsupported render texture format :%d", int(destinationFormat)));
    }
  }
  else
  {
    // The blit program is created on the first grab that needs it and kept for later ones. If
    // Create fails, nothing is drawn and the destination keeps its contents.
    if (!m_Blit)
      m_Blit = std::make_unique<BlitProgramGLES>();
    if (m_Blit->Create(*this, BlitProgramGLES::kWithAlpha))
    {
      const GLuint target = framebuffers.GetFramebufferForColor(destination);
      m_Api.BindFramebuffer(kSlotDraw, target);
      m_Api.BindFramebuffer(kSlotRead, target);
      m_Blit->BlitRegion(*this, source->width, source->height, source->textureID, x, y, width, height,
                         RectInt{0, 0, width, height});
    }
    // This branch moved the draw slot to the destination, so it puts the saved framebuffer back;
    // otherwise later draws would land in the grabbed texture.
    m_Api.BindFramebuffer(kSlotDraw, savedDraw);
  }
  m_Api.BindFramebuffer(kSlotRead, savedRead);
  // The temporary has to live until here because source may point to it and the shader draw
  // samples its texture.
  if (temporary)
  {
    RenderSurfaceHandle handle = temporary;
    DestroyRenderSurface(handle);
  }
}
