#pragma once
// The rendering surface of one display: the record that joins the display's
// drawable (its view's layer) with the engine render surfaces drawn into,
// in a shared part and one variant per rendering API, and the parameters of
// a rebuild. Owned by the display's connection, which creates it zero-filled
// with `layer`, `context` (or `device`) and `api` set; the API's operations
// own every GL object, Metal texture and engine surface named in it.
//
// Threading: main thread only.
#include <cstdint>

#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Kits/HostOS/Views/Layer.h"
#include "Kits/Metal/Metal.h"
#include "Runtime/GfxDevice/HostDisplaySurfaces.h"

class TextureCache;
class CacheTexture;
class PixelBuffer;

struct RenderingSurfaceParams
{
    int32_t msaaSampleCount = 0;
    int32_t renderWidth = -1;   // 0 or less: the display's pixel size
    int32_t renderHeight = -1;
    int32_t srgb = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t useTextureCache = 0;
};

struct KyvexDisplaySurfaceBase
{
    virtual ~KyvexDisplaySurfaceBase() = default;
    RenderSurfaceBase* renderColorBuffer = nullptr;
    RenderSurfaceBase* renderDepthBuffer = nullptr;
    RenderSurfaceBase* systemColorBuffer = nullptr;  // only with an off-screen target or multisampling
    RenderSurfaceBase* systemDepthBuffer = nullptr;  // without storage
    TextureCache* textureCache = nullptr;
    CacheTexture* textureCacheEntry = nullptr;
    PixelBuffer* pixelBuffer = nullptr;
    uint32_t targetWidth = 0, targetHeight = 0;  // pixels the engine renders at
    uint32_t systemWidth = 0, systemHeight = 0;  // pixels of the drawable
    int32_t msaaSampleCount = 0;                 // 0 or 1: none
    int32_t useTextureCache = 0;
    int32_t srgb = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t allowScreenshot = 0;
    int32_t api = 0;
};

struct KyvexDisplaySurfaceGLES : KyvexDisplaySurfaceBase
{
    hostos::Layer* layer = nullptr;  // the view's layer; the view owns it
    std::shared_ptr<hostos::EaglContext> context;
    uint32_t systemFramebuffer = 0, systemColorRenderbuffer = 0;
    uint32_t targetFramebuffer = 0, targetColorTexture = 0;
    uint32_t msaaFramebuffer = 0, msaaColorRenderbuffer = 0;
    RenderSurfaceBase* resolvedColorBuffer = nullptr;  // over targetColorTexture with multisampling
    uint32_t depthRenderbuffer = 0;
    uint32_t colorFormat = 0, depthFormat = 0;
};

struct KyvexDisplaySurfaceMTL : KyvexDisplaySurfaceBase
{
    mtl::MetalLayer* layer = nullptr;  // the view's Metal layer; the view owns it
    mtl::DeviceRef device;
    mtl::CommandQueueRef commandQueue;
    mtl::DrawableRef drawable;
    mtl::TextureRef systemColorTexture;
    mtl::TextureRef targetColorTexture, targetMsaaColorTexture;
    mtl::TextureRef depthTexture, stencilTexture;
    uint32_t colorFormat = 0, depthFormat = 0;
};

// The two descriptions every wrap uses.
inline SurfaceBufferDesc TargetDesc(const KyvexDisplaySurfaceBase& s)
{
    return {s.targetWidth, s.targetHeight, 1, uint32_t(s.msaaSampleCount), 1};
}
inline SurfaceBufferDesc SystemDesc(const KyvexDisplaySurfaceBase& s) { return {s.systemWidth, s.systemHeight, 1, 1, 1}; }

// Process-wide: whether multisampled surfaces are supported (set when graphics come up).
bool IsMultisamplingSupported();
void SetMultisamplingSupported(bool supported);
