/*
 * Connects the OpenGL ES device to the host application by filling callback tables that the
 * device, start-up code and frame loop call later. InstallGraphicsHost only stores these
 * callbacks; the device lambdas look the device up on each call, so they can be installed before
 * one exists. The context hooks share two file-level pointers: HostInitialize sets both, and
 * HostAcquireContext makes the engine's context current. CreateGraphicsDeviceForHostAPI then picks
 * the rendering API and creates the device.
 */
#include "Classes/App/GraphicsHost.h"

#include "Classes/App/KyvexAppController.h"
#include "Classes/Kyvex/DisplayManager.h"
#include "Classes/Kyvex/DisplaySurfaceGLES.h"
#include "Classes/Kyvex/HostRendering.h"
#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Runtime/GfxDevice/GLES/HostGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/HostDisplaySurfaces.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"
#include "Runtime/PlatformHost/RenderingPlugins.h"
#include "Runtime/PlatformHost/RenderingSetup.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"

namespace
{
std::shared_ptr<hostos::EaglContext> g_MainContext;
// Borrowed, not owned: it points at g_MainContext's object or at the context held by the main
// display's surface, and does not keep either alive.
hostos::EaglContext* g_EngineContext = nullptr;

// The context of the main display's surface; the main context without a display.
hostos::EaglContext* MainDisplayContext()
{
    // The main context is the answer only when there is no application controller. With a
    // controller, a missing main display or GLES surface gives null instead.
    if (!KyvexAppController::Current())
        return g_MainContext.get();
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    KyvexDisplaySurfaceGLES* surface = main ? main->surfaceGLES() : nullptr;
    return surface ? surface->context.get() : nullptr;
}

bool HostInitialize(int /*api*/)
{
    // Stored first because MainDisplayContext may return it two lines below.
    g_MainContext = GetMainEAGLContext();
    FinishMainDisplaySetup();
    g_EngineContext = MainDisplayContext();
    SetCurrentGLESContext(g_EngineContext);
    KyvexUpdateCameraAspects();
    // Success depends on the main context alone, not on whether a display context was found.
    return g_MainContext != nullptr;
}

bool HostAcquireContext()
{
    // Looks again only while no context is known; one found here is kept until HostInitialize runs
    // again.
    if (!g_EngineContext)
        g_EngineContext = MainDisplayContext();
    SetCurrentGLESContext(g_EngineContext);
    return true;
}

GfxDevice* Device() { return GetGfxDeviceNoCheck(); }
}  // namespace

void InstallGraphicsHost()
{
    GLESHostHooks hooks;
    hooks.initialize = HostInitialize;
    hooks.acquireContext = HostAcquireContext;
    // Leaves g_EngineContext set, so the next acquire makes the same context current again.
    hooks.releaseContext = [] { SetCurrentGLESContext(nullptr); };
    hooks.present = NotifyPresentToHost;
    hooks.currentContext = []() -> void* { return CurrentGLESContext(); };
    SetGLESHostHooks(hooks);
    InstallHostDisplayHooks();
    InstallRenderingPluginEvents();

    HostEntryServices& entries = GetHostEntryServices();
    entries.gfxInited = NotifyGfxInitedToHost;

    // This table is changed in place, so fields InstallEngineModules filled earlier, such as
    // pauseForQuit, keep their values.
    PlayerStartupServices& startup = GetPlayerStartupServices();
    startup.checkGPUSupport = [] { return GetGpuCaps().CheckGpuSupport(); };
    startup.deviceExists = [] { return Device() != nullptr; };
    startup.deviceFinishRendering = [] { if (Device()) Device()->FinishRendering(); };
    // A level load may have touched GL behind the device's back (plug-ins, uploads).
    startup.deviceInvalidateState = [] { if (Device()) Device()->InvalidateState(); };

    PlayerLoopServices& loop = GetPlayerLoopServices();
    // Without a device, the valid, handled and ready queries answer true, the inside-frame, sRGB
    // and statistics queries answer false, and the actions do nothing.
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
    loop.deviceIsCollectingFrameStats = [] { return Device() && Device()->GetFrameStats().IsCollecting(); };
    loop.deviceDynamicVBOFrameHook = [] { if (Device()) Device()->DynamicVBOFrameHook(); };

    HostRenderingState& host = GetHostRenderingState();
    host.desiredSampleCount = [] { return GetSurfaceSampleCount(0); };
    host.srgbWish = IsLinearColorSpaceSurface;
    host.repaint = [] {
        // The controller is looked up at each repaint; with none, the request is dropped.
        if (KyvexAppController* controller = KyvexAppController::Current())
            controller->repaintFrame();
    };
}

bool CreateGraphicsDeviceForHostAPI()
{
    // The API is set before the device is initialized, since the device is created for it.
    SetGfxHostRenderingAPI(KyvexRenderingAPIForDevice());
    return InitializeGfxDevice();
}
