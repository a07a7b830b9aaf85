// The mesh renderer tests on the OpenGL ES device: a Mesa ES 3 context whose
// 64x64 pbuffer is the back buffer, the device created as the player
// creates it, and the device tests' helpers for programs and pixels.
#include <gtest/gtest.h>

#include <cstdio>

#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GLES/HostGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Renderers/Tests/Pixels/PixelsTestSupport.h"

namespace
{
DeviceTestContext g_Context;
// Borrowed from the unique_ptr in main. Sheet() dereferences it unchecked, so it may be used only
// between the assignment there and sheet.reset().
FakeShaderSheet* g_Sheet = nullptr;
std::shared_ptr<hostos::EaglContext> g_Eagl;
hostos::Layer g_Drawable;

// Runs as the device's initialize hook. It leaves the new context current, which the GL calls
// below depend on, and returns false when the context or the drawable's storage cannot be had.
bool InitializeHost(int)
{
    std::string error;
    g_Eagl = hostos::EaglContext::create(hostos::RenderingApi::GLES3, nullptr, &error);
    if (!g_Eagl || !hostos::EaglContext::setCurrentContext(g_Eagl.get()))
    {
        std::fprintf(stderr, "no OpenGL ES context: %s\n", error.c_str());
        return false;
    }
    // Set before the storage call, which is handed this drawable.
    g_Drawable.bounds.size = {double(kPixelTargetSize), double(kPixelTargetSize)};
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    const bool sized = g_Eagl->renderbufferStorageFromDrawable(g_Drawable);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return sized;
}
} // namespace

const DeviceTestContext& GetDeviceTestContext() { return g_Context; }
FakeShaderSheet& Sheet() { return *g_Sheet; }

int main(int argc, char** argv)
{
    StartTestRuntime();
    ::testing::InitGoogleTest(&argc, argv);
    SetupCommandLine(argc, argv);
    GLESHostHooks hooks;
    hooks.initialize = InitializeHost;
    // The context lives at namespace scope, so these hooks need no captures.
    hooks.acquireContext = [] { return hostos::EaglContext::setCurrentContext(g_Eagl.get()); };
    hooks.releaseContext = [] { hostos::EaglContext::setCurrentContext(nullptr); };
    hooks.currentContext = []() -> void* { return hostos::EaglContext::currentContext(); };
    SetGLESHostHooks(hooks);
    SetGfxHostRenderingAPI(3);
    // Created before the device and reset after DestroyGfxDevice, so the sheet outlives the
    // device.
    auto sheet = std::make_unique<FakeShaderSheet>();
    g_Sheet = sheet.get();
    {
        // The capture lasts only for this block. Its text is stored before the success check so
        // that both the failure message and the tests can use it.
        ConsoleCapture capture;
        const bool created = InitializeGfxDevice();
        g_Context.startupOutput = capture.Text();
        if (!created)
        {
            std::fprintf(stderr, "no device:\n%s", g_Context.startupOutput.c_str());
            return 1;
        }
    }
    g_Context.level = GetGpuCaps().gl.level;
    Device().DescribeBackBuffer(kPixelTargetSize, kPixelTargetSize);
    // The result is kept while teardown runs: device first, then sheet, then the current context
    // is cleared before its last owner here lets go.
    const int result = RUN_ALL_TESTS();
    DestroyGfxDevice();
    sheet.reset();
    hostos::EaglContext::setCurrentContext(nullptr);
    g_Eagl.reset();
    StopTestRuntime();
    return result;
}
