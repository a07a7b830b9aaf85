/*
 * Builds the textures and engine surfaces a display surface renders through, then carries each
 * frame from the layer's drawable to its present. Whether targetColorTexture exists decides the
 * path: with it, the engine renders off-screen and a blit fills the drawable; without it,
 * rendering goes straight to the drawable, or resolves into it from the multisample texture. The
 * engine surfaces are chosen by which textures exist, so render and depth buffers have to be made
 * before them. Within a frame the drawable is taken first, then the blit is prepared and the
 * present scheduled, and only then is the drawable dropped.
 */
#include "Classes/Kyvex/DisplaySurfaceMTL.h"

#include <cassert>

#include "Classes/Kyvex/HostRendering.h"
#include "Classes/Kyvex/TextureCache.h"
#include "Runtime/GfxDevice/Metal/HostSurfacesMetal.h"

namespace {
// The layer, the off-screen target and the multisample texture all take their format from here,
// because Metal resolves only between textures of the same pixel format.
mtl::PixelFormat ColorFormat(const KyvexDisplaySurfaceMTL* s)
{
    return s->srgb ? mtl::PixelFormatBGRA8Unorm_sRGB : mtl::PixelFormatBGRA8Unorm;
}

// Sized by the target, not by the system buffers, so every texture made from it can be attached in
// one pass.
mtl::TextureDescriptor Descriptor(const KyvexDisplaySurfaceMTL* s, mtl::PixelFormat format, bool multisample)
{
    mtl::TextureDescriptor d;
    d.textureType = multisample ? mtl::TextureType2DMultisample : mtl::TextureType2D;
    d.pixelFormat = format;
    d.width = int(s->targetWidth);
    d.height = int(s->targetHeight);
    d.sampleCount = multisample ? s->msaaSampleCount : 1;
    return d;
}

// Takes the pointer by reference so the surface's own field becomes null, and later code cannot
// reuse a released surface.
void Release(RenderSurfaceBase*& surface)
{
    KyvexReleaseSurface(surface);
    surface = nullptr;
}
}  // namespace

void InitRenderingMTL() { SetMultisamplingSupported(true); }

void CreateSystemBuffersMTL(KyvexDisplaySurfaceMTL* s)
{
    // Dropped before the layer check, so a surface without a layer does not keep an old drawable's
    // texture.
    s->systemColorTexture.reset();
    if (!s->layer)
        return;
    mtl::MetalLayer& layer = *s->layer;
    layer.presentsWithTransaction = false;
    layer.drawsAsynchronously = true;
    const float black[4] = {0, 0, 0, 1};
    std::copy(black, black + 4, layer.backgroundColor);
    layer.device = s->device;
    layer.pixelFormat = ColorFormat(s);
    // A framebuffer-only drawable could serve only as a render target; turning that off also lets
    // its texture be copied or sampled.
    layer.framebufferOnly = false;
    s->colorFormat = layer.pixelFormat;
}

void DestroySystemBuffersMTL(KyvexDisplaySurfaceMTL* s) { s->systemColorTexture.reset(); }

void CreateRenderBuffersMTL(KyvexDisplaySurfaceMTL* s)
{
    // The cache, its entry and the pixel buffer are raw owning pointers, so they are freed before
    // being overwritten by a second call.
    DestroyRenderBuffersMTL(s);
    if (!s->device)
        return;
    // A 1280x720 target on a 1920x1080 system buffer needs its own texture. With equal sizes and
    // no texture cache none is made, and the null targetColorTexture selects direct rendering.
    if (s->targetWidth != s->systemWidth || s->targetHeight != s->systemHeight || s->useTextureCache)
    {
        if (s->useTextureCache)
            s->textureCache = CreateTextureCache();
        // When no cache could be created, the plain texture below is used instead.
        if (s->textureCache)
        {
            s->textureCacheEntry = CreateCacheTextureWithPixelBuffer(s->textureCache, int(s->targetWidth),
                                                                     int(s->targetHeight), &s->pixelBuffer);
            if (s->textureCacheEntry)
                s->targetColorTexture = GetMetalTextureFromCVTextureCache(s->textureCacheEntry);
        }
        else
            s->targetColorTexture = s->device->newTexture(Descriptor(s, ColorFormat(s), false));
        if (s->targetColorTexture)
            s->targetColorTexture->label = "targetColorRT";
    }
    // Independent of the off-screen target: the samples resolve into that target if there is one,
    // otherwise into the frame's drawable.
    if (s->msaaSampleCount > 1)
    {
        s->targetMsaaColorTexture = s->device->newTexture(Descriptor(s, ColorFormat(s), true));
        if (s->targetMsaaColorTexture)
            s->targetMsaaColorTexture->label = "targetAAColorRT";
    }
}

void DestroyRenderBuffersMTL(KyvexDisplaySurfaceMTL* s)
{
    // The texture reference obtained through the cache entry goes before the entry, and the cache
    // itself goes last. The nulled pointers make a repeated call harmless.
    s->targetColorTexture.reset();
    s->targetMsaaColorTexture.reset();
    delete s->textureCacheEntry;
    delete s->pixelBuffer;
    delete s->textureCache;
    s->textureCacheEntry = nullptr;
    s->pixelBuffer = nullptr;
    s->textureCache = nullptr;
}

void CreateDepthBufferMTL(KyvexDisplaySurfaceMTL* s)
{
    DestroyDepthBufferMTL(s);
    if (!s->device)
        return;
    // Made whether or not depth and stencil are disabled.
    const bool multisample = s->msaaSampleCount > 1;
    // Attachments of one pass must agree on sample count, so with msaaSampleCount 4 both textures
    // have 4 samples, like the multisample colour texture.
    s->depthTexture = s->device->newTexture(Descriptor(s, mtl::PixelFormatDepth32Float, multisample));
    s->stencilTexture = s->device->newTexture(Descriptor(s, mtl::PixelFormatStencil8, multisample));
}

void DestroyDepthBufferMTL(KyvexDisplaySurfaceMTL* s)
{
    s->depthTexture.reset();
    s->stencilTexture.reset();
}

void CreateEngineSurfacesMTL(KyvexDisplaySurfaceMTL* s)
{
    const SurfaceBufferDesc target = TargetDesc(*s), system = SystemDesc(*s);
    // With multisampling but no off-screen target, the resolve texture passed here is null until
    // the frame start supplies the drawable's. With neither texture, an empty surface of the
    // system size holds the place.
    if (s->targetMsaaColorTexture)
        s->renderColorBuffer = KyvexWrapMetalColorTexture(s->renderColorBuffer, s->targetMsaaColorTexture,
                                                          s->targetColorTexture, target);
    else if (s->targetColorTexture)
        s->renderColorBuffer = KyvexWrapMetalColorTexture(s->renderColorBuffer, s->targetColorTexture, nullptr, target);
    else
        s->renderColorBuffer = KyvexMakeEmptySurface(s->renderColorBuffer, true, system);
    s->renderDepthBuffer = KyvexWrapMetalDepthTexture(s->renderDepthBuffer, s->depthTexture, s->stencilTexture, target);
    // The off-screen path needs system surfaces as blit destinations; the colour one stays empty
    // until a drawable arrives.
    if (s->targetColorTexture)
    {
        s->systemColorBuffer = KyvexMakeEmptySurface(s->systemColorBuffer, true, system);
        s->systemDepthBuffer = KyvexMakeEmptySurface(s->systemDepthBuffer, false, system);
        return;
    }
    // On the direct path the render surface stands for the screen, so separate system surfaces are
    // removed.
    Release(s->systemColorBuffer);
    Release(s->systemDepthBuffer);
}

void DestroyEngineSurfacesMTL(KyvexDisplaySurfaceMTL* s)
{
    for (RenderSurfaceBase** surface : {&s->renderColorBuffer, &s->systemColorBuffer, &s->renderDepthBuffer,
                                        &s->systemDepthBuffer})
        Release(*surface);
}

void StartFrameRenderingMTL(KyvexDisplaySurfaceMTL* s)
{
    // Without a layer or a free drawable, the engine surfaces stay as they were and PresentMTL
    // does nothing for this frame.
    s->drawable = s->layer ? s->layer->nextDrawable() : nullptr;
    if (!s->drawable)
        return;
    s->systemColorTexture = s->drawable->texture();
    if (!s->systemColorTexture)
    {
        KyvexDetachCamerasFromSurfaces(s->renderColorBuffer, s->renderDepthBuffer);
        return;
    }
    // Each drawable brings its own texture, so the wrap is repeated every frame: as blit
    // destination, as resolve target, or as the colour buffer itself.
    const SurfaceBufferDesc target = TargetDesc(*s), system = SystemDesc(*s);
    if (s->targetColorTexture)
        s->systemColorBuffer = KyvexWrapMetalColorTexture(s->systemColorBuffer, s->systemColorTexture, nullptr, system);
    else
        s->renderColorBuffer = KyvexWrapMetalColorTexture(
            s->renderColorBuffer, s->targetMsaaColorTexture ? s->targetMsaaColorTexture : s->systemColorTexture,
            s->targetMsaaColorTexture ? s->systemColorTexture : nullptr, target);
}

void EndFrameRenderingMTL(KyvexDisplaySurfaceMTL* s)
{
    // A layer has only a small pool of drawables, and held references keep them from being reused.
    // PresentMTL reads the drawable, so this has to come after it.
    s->systemColorTexture.reset();
    s->drawable.reset();
}

void PreparePresentMTL(KyvexDisplaySurfaceMTL* s)
{
    // The capture reads the render surfaces, before the blit and at the target's resolution.
    if (s->allowScreenshot && KyvexScreenshotPending())
    {
        KyvexBindSurfacesForCapture(s->renderColorBuffer, s->renderDepthBuffer);
        KyvexCaptureScreenshot();
    }
    if (s->targetColorTexture)
    {
        assert(s->systemColorBuffer != 0 && s->systemDepthBuffer != 0 &&
               "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        KyvexBlitToSystemBuffers(s->renderColorBuffer, s->systemColorBuffer, s->systemDepthBuffer);
    }
    // Told after the blit, and also on frames that needed none.
    const auto& delegate = GetHostRenderingState().renderDelegate;
    if (delegate && delegate->answersFrameResolved)
        delegate->onFrameResolved();
}

void PresentMTL(KyvexDisplaySurfaceMTL* s)
{
    if (!s->drawable)
        return;
    // The present is attached to the current command buffer; when there is none, nothing is
    // scheduled.
    if (mtl::CommandBufferRef buffer = CurrentCommandBufferMetal())
        buffer->presentDrawable(s->drawable);
}
