#pragma once
// A recorded list of rendering commands that cameras and lights run at their
// events. While it runs, its get-temporary commands take render textures
// from the temporary pool and its release-temporary commands give them back;
// what is still taken after a camera render goes back in
// ReleaseTemporaries.
//
// Ownership: reference counted; every holder (a camera's or light's event
// list, a managed wrapper) owns one reference and drops it with Release,
// which deletes the buffer at 0. Threading: recorded, run and emptied on the
// main thread; Release from any thread (exactly one caller sees 0).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Foundation/Containers/dynamic_array.h"

class RenderTexture;

// What a get-temporary command asks of the temporary pool. A side below 1 is
// a part of the current camera's pixel size (-1 full, -2 half).
struct TemporaryTextureRequest
{
    int width = -1;         // pixels
    int height = -1;        // pixels
    int depthFormat = 0;    // 0 none, 1 16-bit, 2 24-bit
    int colorFormat = 7;    // render-texture format; 7 the device default
    int filterMode = 1;     // 0 point, 1 bilinear, 2 trilinear
    int readWrite = 0;      // 0 default, 1 linear, 2 sRGB
    int antiAliasing = 1;   // 1, 2, 4 or 8
};

class RenderingCommandBuffer
{
public:
    struct TakenTemporaryTexture
    {
        int32_t nameID;           // shader property name ID the command used
        RenderTexture* texture;
    };

    explicit RenderingCommandBuffer(std::string name) : m_Name(std::move(name)) {}
    RenderingCommandBuffer(const RenderingCommandBuffer&) = delete;
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one deletes the buffer.
    void Release();

    // Appends encoded command bytes to the stream (memory under "Utility").
    void AppendCommandBytes(const void* bytes, size_t length);
    size_t GetCommandStreamSize() const { return m_CommandStreamSize; }

    // The effects of the get- and release-temporary commands while running:
    // take a pool texture of the request's properties with its filter mode
    // under a name ID (null and nothing recorded when the pool has none);
    // give the one under the ID back (the last entry moves into its place).
    RenderTexture* GetTemporaryTexture(int32_t nameID, const TemporaryTextureRequest& request);
    void ReleaseTemporaryTexture(int32_t nameID);

    // After a camera render: gives every texture still taken back to the
    // pool and frees the list's storage. An empty list leaves the pool alone.
    void ReleaseTemporaries();

    const std::string& GetName() const { return m_Name; }
    const dynamic_array<TakenTemporaryTexture>& GetTakenTemporaryTextures() const { return m_TakenTextures; }

private:
    // Frees the name, the list (without giving its textures back) and the stream.
    ~RenderingCommandBuffer();

    uint8_t* m_CommandStream = nullptr;  // kMemUtility
    size_t m_CommandStreamSize = 0;      // bytes
    dynamic_array<TakenTemporaryTexture> m_TakenTextures;
    std::string m_Name;
    std::atomic<int32_t> m_RefCount{1};
};
