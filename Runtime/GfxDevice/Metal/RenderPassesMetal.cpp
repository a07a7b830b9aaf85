// Render passes, render surfaces, textures, samplers and read-back of the
// Metal device.
#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

namespace {

// While this is null, a Clear inside an open pass has no effect.
ClearWithQuadHook g_ClearWithQuad = nullptr;

// Fields up to the first further int32 decide whether targets changed.
constexpr size_t kComparedSetupBytes = offsetof(RenderTargetSetup, reserved) + sizeof(int32_t);

}  // namespace

void SetClearWithQuadHookMetal(ClearWithQuadHook hook) { g_ClearWithQuad = hook; }
ClearWithQuadHook GetClearWithQuadHookMetal() { return g_ClearWithQuad; }

// --- Targets and passes ----------------------------------------------------------

void GfxDeviceMetal::SetRenderTargets(const RenderTargetSetup& setup)
{
  // A raw byte comparison, so the compared part must match exactly. EndRenderPass nulls the first
  // colour and the depth target in m_Setup, so asking for the same non-null targets after a pass
  // has ended counts as a change and gets through.
  if (std::memcmp(&setup, &m_Setup, kComparedSetupBytes) == 0)
    return;
  m_Stats.CountRenderTargetChange();
  InvalidateState();
  SetRenderTargetsMetal(setup);
}

void GfxDeviceMetal::SetRenderTargetsMetal(const RenderTargetSetup& setup)
{
  // Must come before m_Setup is replaced: ending the pass reads the old colour target to build its
  // mipmaps, then nulls the target fields, which would otherwise wipe the new setup.
  EndRenderPass();
  m_Setup = setup;
  // State 0 means targets are set but no pass is open, 1 a pass is open, 2 a pass has ended and
  // its targets are gone. Opening is put off until the first clear or draw, so that a clear can
  // become the pass's load action.
  m_PassState = 0;
  const RenderSurfaceMetal* color = ColorTarget0();
  // Viewport and scissor start out covering the chosen mip level: a 1024x512 target at level 2
  // gives 256x128. Without a colour target both are empty.
  const int width = color ? color->width >> setup.mipLevel : 0, height = color ? color->height >> setup.mipLevel : 0;
  m_AppliedViewport = m_AppliedScissor = RectInt{0, 0, width, height};
}

// Opens an encoder on the current targets. Bit 1 of flags clears colour, bit 2 depth and bit 4
// stencil; an attachment whose bit is not set loads its old contents, or leaves them undefined
// where the setup's load action is 2.
void GfxDeviceMetal::BeginRenderPass(uint32_t flags, const float color[4], int stencil, float depth)
{
  // Keeps the face a valid cube slice: -1 becomes 0 and 7 becomes 5. Attachments that are not
  // cubes use slice 0 whatever the face.
  const int slice = std::clamp(m_Setup.cubemapFace, 0, 5);
  mtl::RenderPassDescriptor pass;
  for (int i = 0; i < m_Setup.colorCount && i < kMaxColorRenderTargets; ++i)
  {
    auto* surface = static_cast<RenderSurfaceMetal*>(m_Setup.color[i]);
    // Surfaces created as never used have no texture; their slot is left empty, and later colours
    // keep their own index.
    if (!surface || !surface->texture)
      continue;
    mtl::RenderPassColorAttachmentDescriptor& a = pass.colorAttachments[i];
    a.texture = surface->texture;
    a.slice = surface->texture->textureType() == mtl::TextureTypeCube ? slice : 0;
    a.level = m_Setup.mipLevel;
    for (int c = 0; c < 4; ++c)
      a.clearColor[c] = color[c];
    a.loadAction = (flags & 1) ? mtl::LoadActionClear
                   : m_Setup.colorLoadAction[i] == 2 ? mtl::LoadActionDontCare : mtl::LoadActionLoad;
    a.storeAction = m_Setup.colorStoreAction[i] == 1 ? mtl::StoreActionDontCare : mtl::StoreActionStore;
    // Overrides the store action chosen above: a multisampled colour is resolved into the
    // surface's resolve texture when the encoder ends, which is where read-backs and grabs then
    // look for it.
    if (surface->samples >= 2)
    {
      a.storeAction = mtl::StoreActionMultisampleResolve;
      a.resolveTexture = surface->resolveTexture;
    }
  }
  RenderSurfaceMetal* depthSurface = DepthTarget();
  const bool multisampled = ColorTarget0() && ColorTarget0()->samples >= 2;
  // Shared by depth and stencil, which follow the same depth load and store settings and differ in
  // their clear bit. The attachment's texture has to be assigned before the call, because its type
  // picks the slice. With a multisampled first colour target the contents are not stored after the
  // pass.
  auto depthActions = [&](mtl::RenderPassAttachmentDescriptor& a, uint32_t clearBit) {
    a.slice = a.texture->textureType() == mtl::TextureTypeCube ? slice : 0;
    a.loadAction = (flags & clearBit) ? mtl::LoadActionClear
                   : m_Setup.depthLoadAction == 2 ? mtl::LoadActionDontCare : mtl::LoadActionLoad;
    a.storeAction = m_Setup.depthStoreAction == 1 || multisampled ? mtl::StoreActionDontCare : mtl::StoreActionStore;
  };
  if (depthSurface && depthSurface->texture)
  {
    pass.depthAttachment.texture = depthSurface->texture;
    pass.depthAttachment.clearDepth = depth;
    depthActions(pass.depthAttachment, 2);
  }
  if (depthSurface && depthSurface->stencilTexture)
  {
    pass.stencilAttachment.texture = depthSurface->stencilTexture;
    pass.stencilAttachment.clearStencil = uint32_t(stencil);
    depthActions(pass.stencilAttachment, 4);
  }
  m_Encoder = EnsureCommandBuffer().renderCommandEncoderWithDescriptor(pass);
  m_PassState = 1;
  // A discard applies to one pass only.
  std::fill(std::begin(m_Setup.colorLoadAction), std::end(m_Setup.colorLoadAction), 0);
  m_Setup.depthLoadAction = 0;
  // A new encoder starts with its own default viewport and scissor, so the values remembered since
  // the targets were set are applied to it now.
  ApplyViewport();
  m_Encoder->setScissorRect(m_AppliedScissor.x, m_AppliedScissor.y, m_AppliedScissor.width, m_AppliedScissor.height);
}

void GfxDeviceMetal::EnsureRenderPass()
{
  // After a pass ended, targets must be set again before drawing.
  if (m_PassState == 1 || !ColorTarget0())
    return;
  const float none[4] = {0, 0, 0, 0};
  // With no clear bits set, the colour, stencil and depth values passed here go unused, and the
  // attachments are loaded or discarded as the setup asks.
  BeginRenderPass(0, none, 0, 1.0f);
}

// Closes the open pass, builds mipmaps where the target asks for them, and forgets the targets.
// Outside state 1 it does nothing, so repeated calls are harmless.
void GfxDeviceMetal::EndRenderPass()
{
  if (m_PassState != 1)
    return;
  m_Encoder->endEncoding();
  m_Encoder.reset();
  RenderSurfaceMetal* color = ColorTarget0();
  // Needs both flags: a mipmapped target without automatic generation keeps whatever its lower
  // levels hold. The blit encoder can only be opened once the render encoder has ended, as a Metal
  // command buffer allows one active encoder at a time.
  if (color && color->texture && (color->flags & kSurfaceCreateMipmap) && (color->flags & kSurfaceCreateAutoGenMips))
  {
    mtl::BlitCommandEncoderRef blit = EnsureCommandBuffer().blitCommandEncoder();
    blit->generateMipmapsForTexture(color->texture);
    blit->endEncoding();
  }
  m_PassState = 2;
  // With the first colour gone, EnsureRenderPass returns early, so draws cannot reopen a finished
  // pass by accident.
  m_Setup.color[0] = nullptr;
  m_Setup.depth = nullptr;
}

void GfxDeviceMetal::Clear(uint32_t flags, const float color[4], float depth, int stencil)
{
  // Before the pass opens, the clear is folded into its load actions, which costs no draw.
  if (m_PassState == 0)
  {
    BeginRenderPass(flags, color, stencil, depth);
    return;
  }
  // Load actions act only at the start of a pass, so a clear in the middle of one has to be drawn
  // through the hook. In state 2 there is no target and the call is ignored.
  if (m_PassState == 1 && g_ClearWithQuad)
    g_ClearWithQuad(flags, color, depth, stencil);
}

void GfxDeviceMetal::ApplyViewport()
{
  if (m_Encoder)
    m_Encoder->setViewport(m_AppliedViewport.x, m_AppliedViewport.y, m_AppliedViewport.width,
                           m_AppliedViewport.height, 0.0, 1.0);
}

void GfxDeviceMetal::ApplyScissor(const RectInt& rect)
{
  // Remembered even without an open pass; BeginRenderPass then applies it to the new encoder.
  m_AppliedScissor = rect;
  if (m_PassState == 1 && m_Encoder)
    m_Encoder->setScissorRect(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
  m_Viewport = rect;
  const RenderSurfaceMetal* color = ColorTarget0();
  // m_Viewport keeps the rectangle as the caller gave it, while the applied one is flipped
  // vertically on the back buffer. The flip depends on the current colour target, so targets
  // should be set before the viewport.
  m_AppliedViewport = color && color->backBuffer ? FlipRectInTarget(rect, color->height) : rect;
  if (m_PassState == 1)
    ApplyViewport();
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
  m_Scissor = rect;
  const RenderSurfaceMetal* color = ColorTarget0();
  // Follows the same back-buffer flip as SetViewport, so that scissor and viewport cut the same
  // area.
  ApplyScissor(color && color->backBuffer ? FlipRectInTarget(rect, color->height) : rect);
}

void GfxDeviceMetal::DisableScissor()
{
  if (const RenderSurfaceMetal* color = ColorTarget0())
    ApplyScissor(RectInt{0, 0, color->width, color->height});
}

// --- Surfaces ------------------------------------------------------------------

void GfxDeviceMetal::CreateSurfaceTexture(RenderSurfaceMetal& surface, int dimension, mtl::PixelFormat format,
                                          bool second, mtl::PixelFormat secondFormat)
{
  mtl::TextureDescriptor descriptor;
  // The cube test comes first, so dimension 4 yields a cube type whatever the sample count.
  descriptor.textureType = dimension == 4 ? mtl::TextureTypeCube
                           : surface.samples > 1 ? mtl::TextureType2DMultisample : mtl::TextureType2D;
  descriptor.width = surface.width;
  descriptor.height = surface.height;
  descriptor.pixelFormat = format;
  descriptor.mipmapLevelCount =
      (surface.flags & kSurfaceCreateMipmap) ? CalculateMipMapCount(surface.width, surface.height, 1) : 1;
  descriptor.sampleCount = std::min(surface.samples, 4);
  surface.texture = m_Device->newTexture(descriptor);
  if (surface.texture && surface.textureID)
    RegisterTextureMetal(surface.textureID, surface.texture);
  if (!second)
    return;
  // A colour surface's resolve texture is single-sampled 2D; a depth
  // surface's stencil texture matches its depth texture (type, samples).
  if (surface.colorSurface)
  {
    descriptor.sampleCount = 1;
    descriptor.textureType = mtl::TextureType2D;
  }
  descriptor.pixelFormat = secondFormat;
  (surface.colorSurface ? surface.resolveTexture : surface.stencilTexture) = m_Device->newTexture(descriptor);
}

RenderSurfaceHandle GfxDeviceMetal::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                             int, int dimension, int format, uint32_t flags)
{
  auto* surface = new RenderSurfaceMetal;
  surface->colorSurface = true;
  surface->width = width;
  surface->height = height;
  surface->flags = int32_t(flags);
  surface->samples = (flags & kSurfaceCreateNeverUsed) ? 1 : std::clamp(samples, 1, 4);
  // A never-used surface is a placeholder that carries size and flags but no texture. Returning
  // before the ID is stored also means that destroying it leaves that ID's texture record alone.
  if (flags & kSurfaceCreateNeverUsed)
    return surface;
  surface->textureID = texture;
  const mtl::PixelFormat pixelFormat = GetRenderTextureFormatMetal(format, (flags & kSurfaceCreateSRGB) != 0);
  // The second texture is the resolve target, in the same pixel format, and is made only for
  // multisampled surfaces.
  CreateSurfaceTexture(*surface, dimension, pixelFormat, surface->samples > 1, pixelFormat);
  return surface;
}

RenderSurfaceHandle GfxDeviceMetal::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                             int dimension, int depthFormat, uint32_t flags)
{
  auto* surface = new RenderSurfaceMetal;
  surface->width = width;
  surface->height = height;
  surface->flags = int32_t(flags);
  surface->samples = (flags & kSurfaceCreateNeverUsed) ? 1 : std::clamp(samples, 1, 4);
  if (flags & kSurfaceCreateNeverUsed)
    return surface;
  surface->textureID = texture;
  // Depth format 0 gives a surface without any texture, 2 gives 32-bit float depth plus a separate
  // stencil texture, and other values give depth alone.
  const mtl::PixelFormat format = depthFormat != 0 ? mtl::PixelFormatDepth32Float : mtl::PixelFormatInvalid;
  if (format != mtl::PixelFormatInvalid)
    CreateSurfaceTexture(*surface, dimension, format, depthFormat == 2, mtl::PixelFormatStencil8);
  return surface;
}

void GfxDeviceMetal::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
  // Back-buffer surfaces are left untouched here, and the caller's handle stays set.
  if (!handle || handle->backBuffer)
    return;
  // The setup holds plain pointers, so each one to this surface is cleared before the delete;
  // otherwise the next pass would read freed memory.
  for (RenderSurfaceHandle& target : m_Setup.color)
    if (target == handle)
      target = nullptr;
  if (m_Setup.depth == handle)
    m_Setup.depth = nullptr;
  if (handle->textureID)
    DeleteTexture(handle->textureID);
  // Deleted as the Metal type, so that its texture references are released with it.
  delete static_cast<RenderSurfaceMetal*>(handle);
  handle = nullptr;
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
  auto* s = static_cast<RenderSurfaceMetal*>(source);
  auto* d = static_cast<RenderSurfaceMetal*>(destination);
  if (!s || !d || !s->resolveTexture)
    return;
  // Nothing is copied: the pass has already resolved into this texture, and the destination simply
  // shares it. Later resolves of the source therefore show through the destination too.
  d->texture = s->resolveTexture;
  // Points the destination's ID at the shared texture, so that binding by ID finds the resolved
  // image.
  if (d->textureID)
    RegisterTextureMetal(d->textureID, d->texture);
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle& surface)
{
  // The same value that BeginRenderPass takes as "don't care" in the setup's load actions;
  // ResetLoadHintsForReadback sets it back to 0 for the current targets.
  if (surface)
    surface->loadAction = 2;
}

RenderSurfaceBase* GfxDeviceMetal::AllocRenderSurface(bool) { return new RenderSurfaceMetal; }

void GfxDeviceMetal::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
  auto* d = static_cast<RenderSurfaceMetal*>(destination);
  const auto* s = static_cast<const RenderSurfaceMetal*>(source);
  // Saved first because the base assignment overwrites it. The flag is sticky: a destination that
  // was a back buffer remains one even when the source is not. The three textures are shared by
  // reference, not duplicated.
  const bool backBuffer = d->backBuffer;
  static_cast<RenderSurfaceBase&>(*d) = static_cast<const RenderSurfaceBase&>(*s);
  d->backBuffer = backBuffer || s->backBuffer;
  d->texture = s->texture;
  d->resolveTexture = s->resolveTexture;
  d->stencilTexture = s->stencilTexture;
}

void GfxDeviceMetal::DeallocRenderSurface(RenderSurfaceBase* surface) { delete static_cast<RenderSurfaceMetal*>(surface); }

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceHandle handle, const char* name)
{
  auto* surface = static_cast<RenderSurfaceMetal*>(handle);
  if (!surface || (surface->flags & kSurfaceCreateNeverUsed) || !name)
    return;
  for (mtl::TextureRef* texture : {&surface->texture, &surface->resolveTexture, &surface->stencilTexture})
    if (*texture)
      (*texture)->label = name;
}

// --- Textures and samplers --------------------------------------------------------

TextureRecordMetal* GfxDeviceMetal::FindTextureRecord(TextureID texture)
{
  auto found = m_Textures.find(texture);
  // Looks up without inserting, so asking for an unknown ID yields null and creates no record.
  return found == m_Textures.end() ? nullptr : &found->second;
}

void GfxDeviceMetal::RegisterTextureMetal(TextureID texture, const mtl::TextureRef& metalTexture)
{
  // Replaces just the texture in an existing record, so filter, wrap and anisotropy survive when
  // an upload has to recreate the texture. The native pointer is updated in the same step to keep
  // both lookups in agreement.
  m_Textures[texture].texture = metalTexture;
  SetNativeTexture(texture, intptr_t(metalTexture.get()));
}

void GfxDeviceMetal::SetDefaultTextureMetal(TextureID texture)
{
  // Created once, on the first call, and then shared by all IDs given the default texture.
  static const mtl::TextureRef defaultTexture =
      m_Device->newTexture(mtl::TextureDescriptor::texture2DDescriptor(mtl::PixelFormatBGRA8Unorm, 4, 4, false));
  RegisterTextureMetal(texture, defaultTexture);
  // Has to follow the registration, since SetTextureParams ignores IDs without a record.
  SetTextureParams(texture, 2, 1, 1, 1, false, 0, 0.0f);
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
  // Native textures come from the host as kit textures it keeps alive.
  m_Textures[texture].texture =
      mtl::TextureRef(reinterpret_cast<mtl::Texture*>(nativeTexture), [](mtl::Texture*) {});
  SetNativeTexture(texture, nativeTexture);
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture) { DeleteTexture(texture); }

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
  // Drops the record's reference only; a render surface that holds the same texture keeps it
  // alive.
  m_Textures.erase(texture);
  SetNativeTexture(texture, 0);
}

intptr_t GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
  const TextureRecordMetal* record = FindTextureRecord(texture);
  return record ? intptr_t(record->texture.get()) : 0;
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
  if (TextureRecordMetal* record = FindTextureRecord(texture); record && record->texture && name)
    record->texture->label = name;
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, int, int filter, int wrap, int anisoLevel, bool hasMipMaps,
                                      int, float)
{
  // The values are only stored here; GetSamplerState turns them into a sampler when the texture is
  // bound. Anisotropy is clamped to fit its byte, so 300 is kept as 255 and does not wrap round to
  // 44.
  if (TextureRecordMetal* record = FindTextureRecord(texture))
  {
    record->filter = uint8_t(filter);
    record->wrap = uint8_t(wrap);
    record->anisotropy = uint8_t(std::clamp(anisoLevel, 0, 255));
    record->flags = hasMipMaps ? 1 : 0;
  }
}

mtl::SamplerStateRef GfxDeviceMetal::GetSamplerState(const TextureRecordMetal& record)
{
  // Held by reference, so that filling the slot below also fills the cache. Records with equal
  // keys share one sampler state.
  mtl::SamplerStateRef& slot = m_Samplers[record.SamplerKey()];
  if (slot)
    return slot;
  mtl::SamplerDescriptor descriptor;
  // Filter 0 gives min/mag 0 and mip 1, filter 1 gives 1 and 1, and filter 2 gives 1 and 2.
  descriptor.minFilter = descriptor.magFilter = record.filter == 0 ? 0 : 1;
  descriptor.mipFilter = record.filter == 2 ? 2 : 1;
  if (record.anisotropy != 0)
    descriptor.maxAnisotropy = std::min<int>(record.anisotropy, 16);
  descriptor.sAddressMode = descriptor.tAddressMode = descriptor.rAddressMode = record.wrap == 0 ? 2 : 0;
  descriptor.label = "Sampler_flt" + std::to_string(record.filter) + "_wrap" + std::to_string(record.wrap);
  slot = m_Device->newSamplerState(descriptor);
  return slot;
}

bool GfxDeviceMetal::BindTexture(int stage, int unit, int sampler, TextureID texture)
{
  const TextureRecordMetal* record = FindTextureRecord(texture);
  // The false return tells SetTextures not to record the binding, so the same ID is tried again on
  // the next call.
  if (!record)
    return false;
  mtl::SamplerStateRef state = GetSamplerState(*record);
  if (m_Encoder && stage == kShaderStageFragment)
  {
    m_Encoder->setFragmentTexture(record->texture, unit);
    m_Encoder->setFragmentSamplerState(state, sampler);
  }
  else if (m_Encoder && stage == kShaderStageVertex)
  {
    m_Encoder->setVertexTexture(record->texture, unit);
    m_Encoder->setVertexSamplerState(state, sampler);
  }
  return true;
}

void GfxDeviceMetal::SetTextures(ShaderStage stage, int count, const TextureBinding* bindings)
{
  for (int i = 0; i < count; ++i)
  {
    const TextureBinding& b = bindings[i];
    // The table is used for units 0 to 31; bindings outside that range are skipped and the rest
    // still go through.
    if (b.textureUnit < 0 || b.textureUnit >= 32)
      continue;
    TextureID& entry = m_TextureTable[stage][b.textureUnit];
    // An ID already recorded for this stage and unit is not bound again.
    if (b.textureID != entry && BindTexture(stage, b.textureUnit, b.samplerIndex, b.textureID))
      entry = b.textureID;
  }
}

// Common path of the 2D, cube and 3D uploads: picks the Metal format, makes or reuses the texture,
// then writes it slice by slice and level by level, converting pixels where Metal needs another
// format. The data is expected to hold a slice's levels back to back, largest first.
void GfxDeviceMetal::UploadTexture(TextureID texture, int dimension, int format, const uint8_t* data, size_t dataSize,
                                   size_t sliceStride, int width, int height, int depth, int mipCount, int colorSpace)
{
  const TextureFormatMetal metal = GetTextureFormatMetal(format, colorSpace == 1);
  const int granularity =
      dimension == 4 && (metal.uploadFormat == 32 || metal.uploadFormat == 33) ? 16 : GetTextureSizeGranularity(metal.uploadFormat);
  // Levels smaller than the format's granularity are dropped. With a granularity of 4, k is 3 (4,
  // 2, 1), so a 64x64 texture with 7 levels keeps 5, down to 4x4. With a granularity of 1, k is 1
  // and all levels stay. At least one level is kept.
  const int k = CalculateMipMapCount(granularity, granularity, 1);
  const int levels = mipCount > k - 1 ? mipCount - (k - 1) : 1;
  const mtl::TextureType type = dimension == 3 ? mtl::TextureType3D
                                : dimension == 4 ? mtl::TextureTypeCube : mtl::TextureType2D;
  TextureRecordMetal* record = FindTextureRecord(texture);
  const mtl::Texture* old = record ? record->texture.get() : nullptr;
  // A texture whose size, format or level count no longer matches is made
  // anew: writing the new levels into the old one would run past it.
  if (!old || old->width() != width || old->height() != height || old->depth() != depth ||
      old->pixelFormat() != metal.pixelFormat || old->mipmapLevelCount() != levels || old->textureType() != type)
  {
    mtl::TextureDescriptor descriptor;
    descriptor.textureType = type;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.depth = depth;
    descriptor.pixelFormat = metal.pixelFormat;
    descriptor.mipmapLevelCount = levels;
    mtl::TextureRef created = m_Device->newTexture(descriptor);
    // On failure the old record goes too, so the ID does not go on showing a texture that no
    // longer matches.
    if (!created)
    {
      DeleteTexture(texture);
      return;
    }
    RegisterTextureMetal(texture, created);
  }
  // Looked up again because registering may have added the record or replaced its texture, which
  // leaves the earlier pointers out of date.
  mtl::Texture& target = *FindTextureRecord(texture)->texture;
  const int slices = dimension == 4 ? 6 : 1;
  const bool pvrtc = metal.uploadFormat >= 30 && metal.uploadFormat <= 33;
  for (int s = 0; s < slices; ++s)
  {
    // Each face starts at its own stride, not where the last one stopped, which also steps over
    // the small levels that were dropped. With a stride of 1000, face 2 starts at byte 2000.
    const uint8_t* source = data + s * sliceStride;
    const uint8_t* end = data + dataSize;
    for (int t = 0; t < levels; ++t)
    {
      const int w = std::max(width >> t, 1), h = std::max(height >> t, 1);
      // Only 3D textures shrink in depth with the level: a depth of 8 gives 8, 4, 2, 1 slices.
      const int d = dimension == 3 ? std::max(depth >> t, 1) : 1;
      // Sizes are kept apart for the two formats: sourceBytes advances through the caller's data,
      // while rowBytes and imageBytes describe what is handed to Metal.
      const size_t sourceBytes = size_t(CalculateImageSize(w, h, format));
      const int rowBytes = int(GetRowBytesFromWidthAndFormat(w, metal.uploadFormat));
      const size_t imageBytes = size_t(CalculateImageSize(w, h, metal.uploadFormat));
      for (int z = 0; z < d; ++z)
      {
        // Checked before each slice is read. Slices written before data runs short stay in the
        // texture.
        if (source + sourceBytes > end)
        {
          ErrorString("Metal: texture data smaller than its levels");
          return;
        }
        // Declared outside the conversion branch because bytes may point into it until
        // replaceRegion has run.
        Image converted;
        const uint8_t* bytes = source;
        if (metal.uploadFormat != format)
        {
          converted.ConvertFrom(ImageRef(w, h, int(GetRowBytesFromWidthAndFormat(w, format)), format,
                                         const_cast<uint8_t*>(source)),
                                w, h, metal.uploadFormat, kImageBlitCopy);
          bytes = converted.GetImageData();
        }
        // Metal requires row and image strides of 0 for PVRTC data, which is not laid out in rows.
        target.replaceRegion({{0, 0, z}, {w, h, 1}}, t, s, bytes, pvrtc ? 0 : size_t(rowBytes),
                             pvrtc ? 0 : imageBytes);
        source += sourceBytes;
      }
    }
  }
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width,
                                     int height, int format, int mipCount, uint32_t, int colorSpace)
{
  // Empty sizes and null data are ignored without an error, and the texture keeps its current
  // contents. The slice stride of 0 serves the single slice.
  if (width > 0 && height > 0 && data)
    UploadTexture(texture, dimension, format, data, dataSize, 0, width, height, 1, mipCount, colorSpace);
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize,
                                       int width, int format, int mipCount, uint32_t, int colorSpace)
{
  // Faces are square, so width is passed for the height as well.
  if (width > 0 && data)
    UploadTexture(texture, 4, format, data, dataSize, faceDataSize, width, width, 1, mipCount, colorSpace);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height,
                                     int depth, int format, int mipCount, uint32_t)
{
  if (width > 0 && height > 0 && depth > 0 && data)
    UploadTexture(texture, 3, format, data, dataSize, 0, width, height, depth, mipCount, 0);
}

// Writes into an existing texture and, unlike UploadTexture, does not create or resize one: an ID
// without a texture is ignored.
void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t, int mip, int x, int y,
                                            int width, int height, int format, int colorSpace)
{
  TextureRecordMetal* record = FindTextureRecord(texture);
  if (!record || !record->texture || !data)
    return;
  const TextureFormatMetal metal = GetTextureFormatMetal(format, colorSpace == 1);
  Image converted;
  const uint8_t* bytes = data;
  int rowBytes = int(GetRowBytesFromWidthAndFormat(width, format));
  if (metal.uploadFormat != format)
  {
    converted.ConvertFrom(ImageRef(width, height, rowBytes, format, const_cast<uint8_t*>(data)), width, height,
                          metal.uploadFormat, kImageBlitCopy);
    bytes = converted.GetImageData();
    // The converted image has its own row length, so the stride worked out for the caller's format
    // no longer applies.
    rowBytes = converted.GetRowBytes();
  }
  if (!record->texture->replaceRegion({{x, y, 0}, {width, height, 1}}, mip, bytes, size_t(rowBytes)))
    ErrorString("Metal: texture sub-upload outside the texture");
}

// --- Read-back ------------------------------------------------------------------

void GfxDeviceMetal::ResetLoadHintsForReadback()
{
  if (RenderSurfaceMetal* depth = DepthTarget())
    depth->loadAction = 0;
  if (RenderSurfaceMetal* color = ColorTarget0())
    color->loadAction = 0;
  m_Setup.depthLoadAction = 0;
  m_Setup.colorLoadAction[0] = 0;
}

bool GfxDeviceMetal::ReadPixels(RenderSurfaceMetal& surface, int x, int y, int width, int height,
                                std::vector<uint8_t>& pixels, int& format, int& rowBytes)
{
  // Callers count y from the bottom, while Metal counts rows from the top. On a target 720 high, y
  // 100 with height 200 gives top 420. A negative top means the region reaches past the upper
  // edge.
  const int top = surface.height - y - height;
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > surface.width || top < 0)
  {
    ErrorString(FormatString("Metal: read-back region (%d, %d, %d, %d) outside the %dx%d target", x, y, width,
                             height, surface.width, surface.height));
    return false;
  }
  // Placed after the range check, so a rejected region leaves the pass and its hints as they were.
  ResetLoadHintsForReadback();
  // Metal needs the encoder ended before its buffer is committed. EndRenderPass is not used here
  // because it would null the targets, which the resumed frame still needs.
  if (m_Encoder)
  {
    m_Encoder->endEncoding();
    m_Encoder.reset();
  }
  mtl::CommandBuffer& buffer = EnsureCommandBuffer();
  buffer.commit();
  // The pixels are there for the CPU only once the GPU has finished, so this blocks. The committed
  // buffer cannot take more work, so after a successful read the callers detach it.
  buffer.waitUntilCompleted();
  const mtl::TextureRef& source = surface.resolveTexture ? surface.resolveTexture : surface.texture;
  format = GetReadbackFormatMetal(source->pixelFormat());
  rowBytes = int(GetRowBytesFromWidthAndFormat(width, format));
  // Rows are packed with no padding beyond rowBytes and arrive top row first; callers that want
  // the bottom row first flip them.
  pixels.assign(size_t(rowBytes) * height, 0);
  return source->getBytes(pixels.data(), size_t(rowBytes), {{x, top, 0}, {width, height, 1}}, 0);
}

void GfxDeviceMetal::ContinueFrameAfterReadback()
{
  // The buffer was already committed by ReadPixels, so it is forgotten and a fresh one takes over
  // the rest of the frame.
  DetachFrameCommandBufferMetal();
  EnsureCommandBuffer();
  // The targets are still in m_Setup, so state 0 lets the next draw reopen a pass on them. The new
  // encoder has no bindings, hence the invalidation.
  m_PassState = 0;
  InvalidateState();
}

bool GfxDeviceMetal::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
  RenderSurfaceMetal* color = ColorTarget0();
  std::vector<uint8_t> pixels;
  int format = 0, rowBytes = 0;
  if (!color || !color->texture || !rgba32 || !ReadPixels(*color, x, y, width, height, pixels, format, rowBytes))
    return false;
  ImageRef read(width, height, rowBytes, format, pixels.data());
  // Turns the top-first rows into bottom-first ones, matching the caller's y direction.
  read.FlipImageY();
  // The output is tightly packed, so rgba32 must have room for width * height * 4 bytes: 640x480
  // needs 1228800.
  ImageRef(width, height, width * 4, kTexFormatRGBA32, rgba32).BlitImage(read);
  ContinueFrameAfterReadback();
  return true;
}

bool GfxDeviceMetal::ReadbackTexture(ImageRef& image, int left, int bottom, int width, int height, int destX, int destY)
{
  RenderSurfaceMetal* color = ColorTarget0();
  if (!color || !color->texture)
    return false;
  // Tested before ReadPixels, so a bad destination does not cost a commit and a wait for the GPU.
  if (destX < 0 || destY < 0 || destX + width > image.GetWidth() || destY + height > image.GetHeight())
  {
    ErrorString("Metal: read-back destination outside the image");
    return false;
  }
  std::vector<uint8_t> pixels;
  int format = 0, rowBytes = 0;
  if (!ReadPixels(*color, left, bottom, width, height, pixels, format, rowBytes))
    return false;
  ImageRef read(width, height, rowBytes, format, pixels.data());
  read.FlipImageY();
  image.GetSubImage(destX, destY, width, height).BlitImage(read);
  ContinueFrameAfterReadback();
  return true;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle, int x, int y,
                                           int width, int height)
{
  auto* destination = static_cast<RenderSurfaceMetal*>(colorHandle);
  RenderSurfaceMetal* target = ColorTarget0();
  // Needs an open encoder: with no pass running, the grab is skipped.
  if (!m_Encoder || !target || !destination || !destination->texture)
    return;
  const mtl::TextureRef& source = target->resolveTexture ? target->resolveTexture : target->texture;
  // A Metal blit copies between equal pixel formats without converting, so differing formats go
  // through the CPU below.
  if (source->pixelFormat() == destination->texture->pixelFormat())
  {
    if (x < 0 || y < 0 || x + width > source->width() || y + height > source->height())
    {
      ErrorString("Metal: grab region outside the target");
      return;
    }
    ResetLoadHintsForReadback();
    // Ending the pass stores or resolves its colour, and the copy follows in the same command
    // buffer, so nothing has to be committed or waited for.
    m_Encoder->endEncoding();
    m_Encoder.reset();
    mtl::BlitCommandEncoderRef blit = EnsureCommandBuffer().blitCommandEncoder();
    // The region is flipped as the viewport is (on the back buffer only), so
    // a grab copies the pixels the camera's viewport drew into.
    const RectInt region = target->backBuffer ? FlipRectInTarget({x, y, width, height}, target->height)
                                              : RectInt{x, y, width, height};
    blit->copyFromTexture(source, 0, 0, {region.x, region.y, 0}, {width, height, 1}, destination->texture, 0, 0,
                          {0, 0, 0});
    blit->endEncoding();
  }
  else
  {
    std::vector<uint8_t> pixels;
    int format = 0, rowBytes = 0;
    if (!ReadPixels(*target, x, y, width, height, pixels, format, rowBytes))
      return;
    Image converted(width, height, GetGrabFormatMetal(destination->texture->pixelFormat()));
    // Converts to the grab format of the destination. The rows are not flipped here, so they keep
    // the top-first order in which the texture stores them.
    converted.BlitImage(ImageRef(width, height, rowBytes, format, pixels.data()));
    destination->texture->replaceRegion({{0, 0, 0}, {width, height, 1}}, 0, 0, converted.GetImageData(),
                                        size_t(converted.GetRowBytes()), size_t(converted.GetRowBytes()) * height);
    // ReadPixels committed the buffer, so the frame goes on in a new one; the blit branch can keep
    // its own.
    DetachFrameCommandBufferMetal();
    EnsureCommandBuffer();
  }
  CountGrab();
  // Both branches ended the encoder, so the next draw has to reopen the pass on the same targets
  // and bind its state again.
  m_PassState = 0;
  InvalidateState();
}
