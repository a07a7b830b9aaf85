/*
 * Connects the player core to OpenGL ES through tables of hooks, and starts the graphics device.
 * InstallGraphicsHost fills the tables; the initialize hook, CreateMasterContext, later makes the
 * one shared context and sizes the drawable, both kept in file-level variables.
 * StartGraphicsDevice passes the drawable's pixel size to the new device, so the hooks have to be
 * installed before it runs.
 */
#include "Classes/GraphicsHost.h"

#include <cstdio>
#include <memory>
#include <string>

#include "Kits/HostOS/Device/Screen.h"
#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/HostGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"

namespace
{
// Without a booted device the drawable takes the first handset's screen.
constexpr double kFallbackScreenWidth = 320, kFallbackScreenHeight = 480;

// Held here so the context outlives CreateMasterContext, since acquireContext makes it current
// again through this pointer.
std::shared_ptr<hostos::EaglContext> g_MasterContext;
hostos::Layer g_Drawable;

// An api of 2 asks for OpenGL ES 2 and other values for OpenGL ES 3. Returns false when the
// context cannot be made or made current, or when the drawable's storage is refused.
bool CreateMasterContext(int api)
{
    std::string error;
    g_MasterContext = hostos::EaglContext::create(api == 2 ? hostos::RenderingApi::GLES2
                                                           : hostos::RenderingApi::GLES3,
                                                  nullptr, &error);
    if (!g_MasterContext || !hostos::EaglContext::setCurrentContext(g_MasterContext.get()))
    {
        ConsolePrintf("No OpenGL ES context: %s\n", error.c_str());
        return false;
    }
    const hostos::Screen* screen = hostos::Screen::mainScreen();
    g_Drawable.bounds.size = screen ? screen->bounds().size : hostos::Size{kFallbackScreenWidth, kFallbackScreenHeight};
    // Without a screen the scale is 1.0, so the fallback drawable is 320 by 480 pixels.
    g_Drawable.contentsScale = screen ? screen->scale() : 1.0;
    // Giving a renderbuffer the drawable's storage sizes the context's
    // pbuffer, framebuffer 0, to the screen.
    GLuint renderbuffer = 0;
    // GL calls need a current context, so this comes after setCurrentContext.
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    const bool sized = g_MasterContext->renderbufferStorageFromDrawable(g_Drawable);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return sized;
}

// Looked up afresh by each hook, so the hooks follow a device created or replaced after
// installation. May be null.
GfxDevice* Device() { return GetGfxDeviceNoCheck(); }
} // namespace

void InstallGraphicsHost()
{
    GLESHostHooks hooks;
    hooks.initialize = CreateMasterContext;
    hooks.acquireContext = [] { return hostos::EaglContext::setCurrentContext(g_MasterContext.get()); };
    hooks.releaseContext = [] { hostos::EaglContext::setCurrentContext(nullptr); };
    hooks.present = [] { glFlush(); };
    hooks.currentContext = []() -> void* { return hostos::EaglContext::currentContext(); };
    SetGLESHostHooks(hooks);

    GetPlayerStartupServices().checkGPUSupport = [] { return GetGpuCaps().CheckGpuSupport(); };

    // The table is changed in place. With no device the valid, handle and ready hooks answer true,
    // the inside-frame and sRGB queries answer false, and the rest do nothing.
    PlayerLoopServices& loop = GetPlayerLoopServices();
    loop.deviceIsValidState = [] { return !Device() || Device()->IsValidState(); };
    loop.deviceHandleInvalidState = [] { return !Device() || Device()->HandleInvalidState(); };
    loop.deviceIsReadyForFrame = [] { return !Device() || Device()->IsReadyForFrame(); };
    loop.deviceIsInsideFrame = [] { return Device() && Device()->IsInsideFrame(); };
    loop.deviceBeginFrame = [] { if (Device()) Device()->BeginFrame(); };
    loop.deviceEndFrame = [] { if (Device()) Device()->EndFrame(); };
    loop.devicePresentFrame = [] { if (Device()) Device()->PresentFrame(nullptr); };
    loop.deviceWaitForAllGeometryJobs = [] { if (Device()) Device()->WaitForAllGeometryJobs(); };
    loop.deviceGetSRGBWrite = [] { return Device() && Device()->GetSRGBWrite(); };
    loop.deviceSetSRGBWrite = [](bool enabled) { if (Device()) Device()->SetSRGBWrite(enabled); };
    loop.deviceResetFrameStats = [] { if (Device()) Device()->ResetFrameStats(); };
    loop.deviceDynamicVBOFrameHook = [] { if (Device()) Device()->DynamicVBOFrameHook(); };
}

bool StartGraphicsDevice(int renderingAPI)
{
    SetGfxHostRenderingAPI(renderingAPI);
    if (!InitializeGfxDevice())
        return false;
    auto& device = static_cast<GfxDeviceGLES&>(GetGfxDevice());
    device.DescribeBackBuffer(g_Drawable.pixelWidth(), g_Drawable.pixelHeight());
    return true;
}
