/*
 * Copies BGRA pixels into textures of the selected graphics API. A cache holds just the API chosen
 * at its creation and that API's device or context; both ways of making a texture end in
 * CreateTextureFromPixels, which follows the cache's stored API. The getters and the handle ask
 * for the current selection instead, so the selection must not change while a cache or its
 * textures live.
 */
#include "Classes/Kyvex/TextureCache.h"

#include <cassert>
#include <cstring>

#include "Classes/Kyvex/DisplayManager.h"
#include "Classes/Kyvex/HostRendering.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"

namespace {
constexpr int kInvalidArgument = -6661;  // CoreVideo's status for a missing argument
constexpr int kMaxSide = 16384;          // pixels

bool UsingMetal() { return KyvexSelectedRenderingAPI() == apiMetal; }

// Uploads tightly packed BGRA rows: as BGRA where the context takes it, else converted to RGBA.
unsigned UploadBGRA(const uint8_t* bytes, int width, int height)
{
    ApiLayerGLES& gl = *GetCurrentApiLayerGLES();
    GLuint name = 0;
    GLES_CALL(gl, glGenTextures)(1, &name);
    gl.BindTexture(name, 2);
    // Only level 0 is uploaded, and the default minifying filter of OpenGL ES wants mipmaps, so
    // without this the texture would be incomplete.
    for (GLenum parameter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER})
        GLES_CALL(gl, glTexParameteri)(GL_TEXTURE_2D, parameter, GL_LINEAR);
    for (GLenum parameter : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T})
        GLES_CALL(gl, glTexParameteri)(GL_TEXTURE_2D, parameter, GL_CLAMP_TO_EDGE);
    GLES_CALL(gl, glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);
    if (KyvexHasGLESExtension("GL_EXT_texture_format_BGRA8888"))
    {
        GLES_CALL(gl, glTexImage2D)(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                                    bytes);
        return name;
    }
    // The source is const, so the swap works on a copy: a pixel of 10, 20, 30, 255 becomes 30, 20,
    // 10, 255.
    std::vector<uint8_t> rgba(bytes, bytes + size_t(width) * height * 4);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        std::swap(rgba[i], rgba[i + 2]);
    GLES_CALL(gl, glTexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return name;
}
}  // namespace

// rowBytes is declared before bytes in the class and so is set first; 4 x 2 pixels give 16 bytes a
// row and 32 zeroed bytes.
PixelBuffer::PixelBuffer(int w, int h) : width(w), height(h), rowBytes(size_t(w) * 4), bytes(rowBytes * h) {}

CacheTexture::~CacheTexture()
{
    if (glName)
        if (ApiLayerGLES* gl = GetCurrentApiLayerGLES())
            GLES_CALL(*gl, glDeleteTextures)(1, &glName);
}

TextureCache* CreateTextureCache()
{
    auto* cache = new TextureCache;
    cache->api = KyvexSelectedRenderingAPI();
    if (UsingMetal())
        cache->device = GetHostRenderingState().metalDevice;
    else
        cache->context = GetMainDisplayContextGLES();
    if (cache->context || cache->device)
        return cache;
    delete cache;
    ConsolePrintf("Error at CVOpenGLESTextureCacheCreate: %d", kInvalidArgument);
    return nullptr;
}

void FlushTextureCache(TextureCache*) {}  // copies hold nothing to flush

CacheTexture* CreateTextureFromImageBuffer(TextureCache* cache, PixelBuffer* image, int width, int height)
{
    // The size must match exactly because the upload takes width * height * 4 bytes on trust: a 4
    // x 3 request on a 4 x 2 buffer would read 48 bytes of 32.
    if (!cache || !image || width != image->width || height != image->height)
    {
        ConsolePrintf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", kInvalidArgument);
        return nullptr;
    }
    return CreateTextureFromPixels(cache, image->bytes.data(), width, height);
}

CacheTexture* CreateTextureFromPixels(TextureCache* cache, const uint8_t* bytes, int width, int height)
{
    auto* entry = new CacheTexture;
    if (cache->api == apiMetal)
    {
        mtl::TextureDescriptor descriptor;
        descriptor.pixelFormat = mtl::PixelFormatBGRA8Unorm;
        descriptor.width = width;
        descriptor.height = height;
        entry->metalTexture = cache->device->newTexture(descriptor, bytes);
    }
    else
        entry->glName = UploadBGRA(bytes, width, height);
    return entry;
}

bool TradeCacheTexturePixels(CacheTexture* entry, std::vector<uint8_t>& bytes, int width, int height)
{
    mtl::Texture* texture = entry->metalTexture.get();
    // A use count of 1 means that the entry alone holds the texture, so no other holder sees its
    // pixels change.
    if (!texture || entry->metalTexture.use_count() != 1 || texture->width() != width ||
        texture->height() != height || texture->pixelFormat() != mtl::PixelFormatBGRA8Unorm ||
        bytes.size() != texture->bytes.size())
        return false;
    texture->bytes.swap(bytes);
    return true;
}

unsigned GetGLTextureFromCVTextureCache(CacheTexture* entry)
{
    assert(KyvexSelectedRenderingAPI() != apiMetal && "KyvexSelectedRenderingAPI() != apiMetal");
    return entry->glName;
}

mtl::TextureRef GetMetalTextureFromCVTextureCache(CacheTexture* entry)
{
    assert(KyvexSelectedRenderingAPI() == apiMetal && "KyvexSelectedRenderingAPI() == apiMetal");
    // Returns a further reference; while the caller keeps it, TradeCacheTexturePixels refuses this
    // entry.
    return entry->metalTexture;
}

intptr_t TextureHandleFromCacheEntry(CacheTexture* entry)
{
    // The Metal handle is a bare pointer that keeps nothing alive: it is good only while some
    // reference to the texture remains.
    return UsingMetal() ? intptr_t(entry->metalTexture.get()) : intptr_t(entry->glName);
}

bool IsCacheTextureFlipped(CacheTexture* entry) { return entry->flipped; }

PixelBuffer* CreatePixelBufferForTexture(int width, int height)
{
    // Checked before allocating; a side of 16384 is still accepted, which caps a buffer at 1 GiB.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    return new PixelBuffer(width, height);
}

CacheTexture* CreateCacheTextureWithPixelBuffer(TextureCache* cache, int width, int height, PixelBuffer** pixelBuffer)
{
    *pixelBuffer = CreatePixelBufferForTexture(width, height);
    // A refused size leaves *pixelBuffer null, and this call then logs the error and returns null.
    // With a null cache the buffer is still made, and the caller has to delete it.
    return CreateTextureFromImageBuffer(cache, *pixelBuffer, width, height);
}
