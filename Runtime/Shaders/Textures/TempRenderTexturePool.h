#pragma once
// The pool of temporary render textures: image effects, camera depth and
// shadow maps, grab passes and scripts ask GetTempBuffer for a render texture
// with given properties and give it back with ReleaseTempBuffer. A released
// texture waits in the free list (oldest first) and is handed out again to
// an identical request; one left unused for more than maxAge GarbageCollect
// passes is destroyed. The pool refers to its textures by instance ID, so a
// texture destroyed elsewhere is simply skipped.
//
// Created at engine initialisation and destroyed at engine clean-up.
// Threading: main thread only.
#include <cstddef>
#include <cstdint>
#include <set>

class MemoryPool;
class RenderTexture;

// Request flags of GetTempBuffer.
constexpr int kTempBufferCube = 1;
constexpr int kTempBufferScriptRequest = 2;  // reuse marks it script-made and discards its contents
constexpr int kTempBufferResolvableDepth = 4;

// Frames a free texture waits for reuse before the per-frame collection frees it.
constexpr int kTempBufferMaxFreeFrames = 15;

// Read/write mode of GetTempBuffer.
constexpr int kTempBufferReadWriteDefault = 0;
constexpr int kTempBufferReadWriteLinear = 1;
constexpr int kTempBufferReadWriteSRGB = 2;

class TempRenderTexturePool
{
public:
    TempRenderTexturePool();
    ~TempRenderTexturePool();
    TempRenderTexturePool(const TempRenderTexturePool&) = delete;
    TempRenderTexturePool& operator=(const TempRenderTexturePool&) = delete;

    // A texture of these properties, reused or new; null for invalid sizes or
    // anti-aliasing. A side below 1 is taken from the current camera's
    // viewport: 0 or -1 the full side, -n the side / n (null without a camera).
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, int flags, int readWrite,
                                 int antiAliasing);
    // Back to the free list; a texture that is not in use is reported and left alone.
    void ReleaseTempBuffer(RenderTexture* texture);
    // One frame passes; free textures older than maxAge passes are destroyed.
    void GarbageCollect(int maxAge);
    // Destroys every texture of the pool, in use or free.
    void Cleanup();

    size_t GetFreeCount() const { return m_FreeCount; }
    size_t GetTakenCount() const { return m_InUse.size(); }
    int GetCreatedCount() const { return m_CreatedCount; }

private:
    struct FreeNode
    {
        FreeNode* prev;
        FreeNode* next;
        int32_t releaseFrame;
        int32_t instanceID;
    };
    RenderTexture* TakeMatchingFree(int width, int height, int depthFormat, int colorFormat, int dimension, bool sRGB,
                                    int antiAliasing, bool resolvableDepth);
    void UnlinkAndFree(FreeNode* node);
    MemoryPool& Nodes();

    FreeNode m_Sentinel;                  // circular list: next is the oldest
    size_t m_FreeCount = 0;
    std::set<int32_t> m_InUse;            // instance IDs
    MemoryPool* m_NodePool = nullptr;     // created on first release
    int32_t m_CreatedCount = 0;           // numbers the names of new textures
    int32_t m_Frame = 0;                  // advanced by GarbageCollect
};

void CreateRenderTexturePool();
void DestroyRenderTexturePool();
// The engine's pool; null before CreateRenderTexturePool and after DestroyRenderTexturePool.
TempRenderTexturePool* GetRenderTexturePool();
// Gives the player the pool's life: made at engine start-up, aged every
// frame, its free textures freed after a scene load, all its textures
// deleted with the other objects and the pool destroyed at clean-up.
void InstallRenderTexturePoolServices();
