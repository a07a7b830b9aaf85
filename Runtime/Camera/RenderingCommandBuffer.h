#pragma once
// A recorded list of rendering commands that cameras and lights run at their
// events. While it runs, its get-temporary commands take render textures
// from the temporary pool and its release-temporary commands give them back;
// what is still taken after a camera render goes back in
// ReleaseTemporaries.
//
// The stream is written by the scripting layer's recorder: records of a
// 32-bit command code (at a multiple of 4) and an argument block (at the
// next multiple of 4, of 8 for the plug-in event), the draws followed by a
// property payload. Execute checks every block, payload and property offset
// against the stream before reading it: a record that does not fit ends the
// buffer with an error, as an unknown code does. Instance IDs are resolved
// when the command runs; a plug-in event only ever calls a callback that a
// plug-in registered with the plug-in registry.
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
struct GlobalShaderState;

// Command codes of the stream.
enum RenderCommandType : int32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandDrawProcedural = 2,
    kRenderCommandDrawProceduralIndirect = 3,
    kRenderCommandSetRenderTarget = 4,
    kRenderCommandSetRenderTargetMultiple = 5,
    kRenderCommandBlit = 6,
    kRenderCommandClearRenderTarget = 7,
    kRenderCommandGetTemporaryRT = 8,
    kRenderCommandReleaseTemporaryRT = 9,
    kRenderCommandSetGlobalFloat = 10,
    kRenderCommandSetGlobalVector = 11,
    kRenderCommandSetGlobalMatrix = 12,
    kRenderCommandSetGlobalTexture = 13,
    kRenderCommandIssuePluginEvent = 14,
    kRenderCommandCount,
    kRenderCommandNone = 15,  // "previous command" before the first
};

// Bytes of each command's argument block, by code.
constexpr uint32_t kRenderCommandArgumentSizes[kRenderCommandCount] = {12, 84, 92, 92, 20, 120, 32, 28,
                                                                       32, 4,  8,  20, 68, 16, 16};

// A render target as the stream names it (12 bytes).
struct RenderTargetIdentifier
{
    int32_t instanceID = 0;   // a texture object, 0 none
    int32_t builtinType = 0;  // BuiltinRenderTextureType
    int32_t nameID = -1;      // a temporary's property name, -1 none
};
static_assert(sizeof(RenderTargetIdentifier) == 12);

// Built-in targets: 1 the active render target, 2 the camera's current
// target, 3..14 the camera render loop's temporary-texture slots.
constexpr int32_t kBuiltinRenderTextureActive = 1;
constexpr int32_t kBuiltinRenderTextureCameraTarget = 2;
constexpr int32_t kBuiltinRenderTextureLast = 14;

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

    // Runs the stream against the current camera and `state` (global
    // properties); the device's matrices and render targets are back as they
    // were afterwards, global properties and temporaries persist.
    void Execute(GlobalShaderState& state);

    // The texture a built-in type or temporary name stands for; false (with
    // a warning) when it names something this render does not have.
    bool ResolveRenderTarget(int32_t builtinType, int32_t nameID, const char* description, RenderTexture*& texture);

    const std::string& GetName() const { return m_Name; }
    const dynamic_array<TakenTemporaryTexture>& GetTakenTemporaryTextures() const { return m_TakenTextures; }

private:
    class Reader;
    // Runs one record; false ends the buffer.
    bool ExecuteCommand(int32_t code, Reader& reader, GlobalShaderState& state, bool& targetsChanged);

    // Frees the name, the list (without giving its textures back) and the stream.
    ~RenderingCommandBuffer();

    uint8_t* m_CommandStream = nullptr;  // kMemUtility
    size_t m_CommandStreamSize = 0;      // bytes
    dynamic_array<TakenTemporaryTexture> m_TakenTextures;
    std::string m_Name;
    std::atomic<int32_t> m_RefCount{1};
};
