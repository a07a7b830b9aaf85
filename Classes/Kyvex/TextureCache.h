#pragma once
// Texture caches in the manner of CoreVideo's: a BGRA pixel buffer is made a
// texture of the selected API (an OpenGL ES texture of the main display's
// share group, or a Metal texture). Here a cache texture is a copy of the
// buffer's pixels made when it is created (uploaded as GL_BGRA_EXT, or into
// a CPU Metal texture), not the zero-copy mapping of the phone: a buffer
// changed later is seen through a new cache texture. The one exception is
// TradeCacheTexturePixels, which hands a CPU texture no one else holds new
// pixels without copying them (video frames decoded in place).
//
// Threading: no state of its own; the caller's thread, with the main
// display's context current for OpenGL ES. Ownership: the caller owns every
// cache, cache texture and pixel buffer returned and deletes it when done.
#include <cstdint>
#include <vector>

#include "Kits/Metal/Metal.h"

namespace hostos { class EaglContext; }

// A BGRA buffer (4 bytes a pixel, rows top to bottom).
class PixelBuffer
{
public:
    PixelBuffer(int width, int height);
    int width, height;  // pixels
    size_t rowBytes;
    std::vector<uint8_t> bytes;
};

class TextureCache
{
public:
    int api = 0;
    hostos::EaglContext* context = nullptr;  // OpenGL ES
    mtl::DeviceRef device;                    // Metal
};

class CacheTexture
{
public:
    ~CacheTexture();
    unsigned glName = 0;          // OpenGL ES; deleted with the cache texture
    mtl::TextureRef metalTexture;  // Metal
    bool flipped = false;
};

TextureCache* CreateTextureCache();
void FlushTextureCache(TextureCache* cache);
CacheTexture* CreateTextureFromImageBuffer(TextureCache* cache, PixelBuffer* image, int width, int height);
// The same from tightly packed BGRA rows (width * 4 bytes each) the caller
// keeps; the cache must exist and the size be the pixels'.
CacheTexture* CreateTextureFromPixels(TextureCache* cache, const uint8_t* bytes, int width, int height);
// Makes tightly packed BGRA rows of width x height the pixels of a CPU
// (Metal) cache texture of that size by trading storage with `bytes`, which
// receives the texture's old pixels: nothing is copied. False, nothing
// changed, for an OpenGL ES texture, another size, or a texture held beyond
// the entry (its pixels do not change under its other holders).
bool TradeCacheTexturePixels(CacheTexture* entry, std::vector<uint8_t>& bytes, int width, int height);
unsigned GetGLTextureFromCVTextureCache(CacheTexture* entry);
mtl::TextureRef GetMetalTextureFromCVTextureCache(CacheTexture* entry);
intptr_t TextureHandleFromCacheEntry(CacheTexture* entry);
bool IsCacheTextureFlipped(CacheTexture* entry);
PixelBuffer* CreatePixelBufferForTexture(int width, int height);
CacheTexture* CreateCacheTextureWithPixelBuffer(TextureCache* cache, int width, int height, PixelBuffer** pixelBuffer);
