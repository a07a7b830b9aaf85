#pragma once
// The engine's temporary render-texture pool over a small device, for the
// tests of what takes temporary textures and gives them back. The pool makes
// real render textures (left uncreated: the device has no render textures);
// the test environment registers their class.
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

struct TemporaryPoolScope
{
    TemporaryPoolScope()
    {
        SetGfxDevice(&device);
        CreateRenderTexturePool();
    }
    ~TemporaryPoolScope()
    {
        GetRenderTexturePool()->Cleanup();
        DestroyRenderTexturePool();
        SetGfxDevice(nullptr);
    }
    TempRenderTexturePool& Pool() { return *GetRenderTexturePool(); }

    TestGfxDevice device;
};

// A small temporary texture, as a get-temporary command asks for it.
inline const TemporaryTextureRequest kSmallTemporary{16, 16};
