// The rendering part of the application controller: the API chosen before
// any view exists, the rendering layer once the device exists, the display
// link (one tick, one frame) and the present of each finished frame (or of
// the full-screen movie that covers the engine).
#include <dlfcn.h>

#include <string>

#include "Classes/App/HostShell.h"
#include "Classes/App/KyvexAppController.h"
#include "Classes/App/RenderPluginDelegate.h"
#include "Classes/App/EngineModules.h"
#include "Classes/Kyvex/DisplayManager.h"
#include "Classes/Kyvex/DisplaySurfaceGLES.h"
#include "Classes/Kyvex/DisplaySurfaceMTL.h"
#include "Classes/Kyvex/HostRendering.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/Media/MoviePlayer.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"
#include "Runtime/PlatformHost/RenderingSetup.h"

namespace
{
constexpr const char* kMetalFramework = "/System/Library/Frameworks/Metal.framework";
hostos::DisplayLink::Pacing g_Pacing = hostos::DisplayLink::Pacing::Timed;
std::string g_PresentedFrameFolder;
// Numbers the files and rises before each write: if the third write fails, the next file is still
// frame-0004.png.
int g_PresentedFrames = 0;
int g_UnwrittenFrames = 0;  // of those, the ones whose file could not be written
// 0 means no override, so the engine's own preference list applies.
int g_PreferredAPIOverride = 0;

// The Metal device through the system's loader; this platform has no such
// function, so a Metal attempt never yields a device here.
bool CreateSystemDefaultMetalDevice()
{
    // A null path opens the program itself, so the lookup covers the libraries already loaded with
    // it. The symbol is only looked for, not called.
    void* program = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    const bool found = program && dlsym(program, "MTLCreateSystemDefaultDevice");
    if (program)
        dlclose(program);
    return found;
}

void WritePresentedFrame(const hostos::Image& screen)
{
    char name[32];
    // Four digits keep the names in order up to 9999. Larger numbers widen the name, and even ten
    // digits need only 21 of the 32 bytes.
    std::snprintf(name, sizeof name, "frame-%04d.png", ++g_PresentedFrames);
    std::string error;
    if (!hostos::writePng(screen, g_PresentedFrameFolder + "/" + name, error))
    {
        ++g_UnwrittenFrames;
        ErrorString("Cannot write the presented frame " + std::string(name) + ": " + error);
    }
}

// What the screen shows once a frame is due: the engine view's last
// presented frame, or the movie that plays full screen over it (drawn at the
// engine view's pixel size).
void ShowScreen(const hostos::Layer& engineLayer)
{
    // A movie is rendered even when no folder is set; the folder decides only whether the image is
    // written.
    const hostos::Image* screen = &engineLayer.frontBuffer;
    if (media::MoviePlayer* movie = media::MoviePlayer::OnScreen())
        screen = &movie->renderFrame(engineLayer.pixelWidth(), engineLayer.pixelHeight());
    if (!g_PresentedFrameFolder.empty())
        WritePresentedFrame(*screen);
}
}  // namespace

// Read when createDisplayLink adds the link to the run loop, so a later change does not reach an
// existing link.
void SetDisplayLinkPacing(hostos::DisplayLink::Pacing pacing) { g_Pacing = pacing; }
// An empty folder turns the writing off.
void SetPresentedFrameFolder(const std::string& folder) { g_PresentedFrameFolder = folder; }
int WrittenFrameCount() { return g_PresentedFrames; }
int UnwrittenFrameCount() { return g_UnwrittenFrames; }
void SetPreferredRenderingAPIOverride(int api) { g_PreferredAPIOverride = api; }

void KyvexAppController::selectRenderingAPI()
{
    // The override becomes a list of one: if that API cannot be used, no other is tried.
    if (g_PreferredAPIOverride != 0)
        return selectRenderingAPIFrom({g_PreferredAPIOverride});
    int apis[3] = {};
    const int count = KyvexPreferredRenderingAPIs(3, apis);
    selectRenderingAPIFrom(std::vector<int>(apis, apis + count));
}

// Takes the first usable entry, in order of preference. With Metal, ES3, ES2 on a system below
// version 7, both Metal and ES3 fail their version checks and an ES2 context is tried. If nothing
// works, host.api stays 0 and renderingAPI() asserts.
void KyvexAppController::selectRenderingAPIFrom(const std::vector<int>& preferred)
{
    HostRenderingState& host = GetHostRenderingState();
    // A nonzero api marks a choice already made; a run that found nothing does not trip this.
    if (host.api != 0)
        hostos::assertionFailure("[KyvexAppController selectRenderingApi] called twice");
    const HostShellFlags& system = GetHostShellFlags();
    for (int api : preferred)
    {
        if (api == apiOpenGLES2 || (api == apiOpenGLES3 && system.systemVersionAtLeast7))
        {
            // Stored before it is tested, so a failed attempt leaves the shared context null and
            // the loop moves on to the next entry.
            host.engineContext = hostos::EaglContext::create(hostos::RenderingApi(api));
            if (host.engineContext)
            {
                host.api = api;
                return;
            }
        }
        else if (api == apiMetal && system.systemVersionAtLeast8)
        {
            // Counts attempts, whether or not a device is found.
            ++_metalFrameworkLoads;
            // Without the framework, or without a device from it, the bundle is unloaded again.
            if (hostos::isFrameworkAvailable(kMetalFramework) && CreateSystemDefaultMetalDevice())
            {
                host.api = apiMetal;
                return;
            }
        }
    }
}

int KyvexAppController::renderingAPI() const
{
    const int api = GetHostRenderingState().api;
    if (api == 0)
        hostos::assertionFailure(
            "[KyvexAppController renderingAPI] called before [KyvexAppController selectRenderingApi]");
    return api;
}

void KyvexAppController::callbackGfxInited()
{
    HostRenderingState& host = GetHostRenderingState();
    if (host.api == apiMetal)
        InitRenderingMTL();
    else
        InitRenderingGLES();
    // Raised after the set-up for the chosen API and before the delegate is attached and told of
    // the display.
    host.renderingInited = true;
    shouldAttachRenderDelegate();
    if (_renderDelegate)
        _renderDelegate->mainDisplayInited(_mainDisplay->surface());
    _kyvexView->recreateGLESSurface();
    // The surface is fetched again after the recreation instead of reusing the pointer handed to
    // the delegate.
    if (KyvexDisplaySurfaceBase* surface = _mainDisplay->surface())
        surface->allowScreenshot = 1;
}

void KyvexAppController::createDisplayLink()
{
    const int fps = GetDisplayLinkFrameRate();
    // The callback looks the controller up on each tick instead of capturing this, so a tick
    // without a current controller does nothing.
    _displayLink = std::make_unique<hostos::DisplayLink>([](hostos::DisplayLink&) {
        if (KyvexAppController* controller = Current())
            controller->repaintDisplayLink();
    });
    _displayLink->setFrameInterval(int(60.0 / fps));
    _displayLink->addToRunLoop(hostos::RunLoop::main(), g_Pacing);
}

// The link's callback does not draw; it posts the frame to the main run loop. Pausing first keeps
// further ticks from queuing more frames while that one waits.
void KyvexAppController::repaintDisplayLink()
{
    // The link stays paused while the frame is produced.
    _displayLink->setPaused(true);
    hostos::RunLoop::main().post([] {
        KyvexAppController* controller = Current();
        if (!controller)
            return;
        if (!GetAppActivityFlags().didResignActive)
            controller->repaint();
        // Resumed even when the repaint was skipped for an inactive application; otherwise the
        // link would stay paused and no later tick could restart drawing. The link is tested again
        // because the task runs after the callback has returned.
        if (controller->_displayLink)
            controller->_displayLink->setPaused(false);
    });
}

void KyvexAppController::repaint()
{
    // Orientation comes first, as it may change the view, and the surface check follows so that
    // the frame is drawn into an up-to-date surface.
    checkOrientationRequest();
    _kyvexView->recreateGLESSurfaceIfNeeded();
    KyvexProcessPendingKeyboardShow();
    if (!KyvexIsPaused())
        repaintFrame();
    else if (media::MoviePlayer::OnScreen() && _kyvexView)
        ShowScreen(_kyvexView->layer());  // the engine waits behind a full-screen movie
}

void KyvexAppController::repaintFrame()
{
    // Without a main display or surface the frame is dropped: no input update, no player loop, and
    // _repaintedFrames stays as it was.
    KyvexDisplaySurfaceBase* surface = _mainDisplay ? _mainDisplay->surface() : nullptr;
    if (!surface)
        return;
    // Lives to the end of the function, so the player loop and the end of frame rendering both run
    // inside it. Input is updated before the loop, which then works with this frame's state.
    GLESContextScope scope(surface);
    UpdateInputForFrame();
    KyvexBeginMainDisplayFrame(surface->renderColorBuffer, surface->renderDepthBuffer);
    ++_repaintedFrames;
    KyvexPlayerLoop();
    DisplayManager::Instance().endFrameRendering();
}

void KyvexAppController::callbackPresent()
{
    const HostRenderingState& host = GetHostRenderingState();
    // showGameUI sets skipPresent around its first RepaintOneFrame, so that frame is produced
    // without being shown.
    if (host.skipPresent || GetAppActivityFlags().didResignActive)
        return;
    // Must precede ShowScreen, which reads the engine layer's front buffer, the last presented
    // frame.
    DisplayManager::Instance().present();
    if (_kyvexView)
        ShowScreen(_kyvexView->layer());
}

void KyvexAppController::callbackFramerateChange(int fps)
{
    // Turns a rate into display refreshes per frame, taking 60 per second: 30 gives 2, and 25
    // gives 2.4, cut to 2. Rates below 1 skip the division and use 1; 120 gives 0, which is raised
    // to 1 below.
    const int interval = fps < 1 ? 1 : int(60.0 / fps);
    if (_displayLink)
        _displayLink->setFrameInterval(interval < 1 ? 1 : interval);
}

// A plain function through which the engine reaches the current controller; without one the notice
// is dropped.
void NotifyGfxInitedToHost()
{
    if (KyvexAppController* controller = KyvexAppController::Current())
        controller->callbackGfxInited();
}

void NotifyPresentToHost()
{
    if (KyvexAppController* controller = KyvexAppController::Current())
        controller->callbackPresent();
}

void FinishMainDisplaySetup()
{
    int width = 0, height = 0;
    GetTargetResolutionSize(width, height);
    // The resolution is requested even without a controller, and before the main display sets up
    // its rendering.
    KyvexRequestResolution(unsigned(width), unsigned(height));
    if (KyvexAppController* controller = KyvexAppController::Current())
        if (controller->mainDisplay())
            controller->mainDisplay()->initRendering();
}

std::shared_ptr<hostos::EaglContext> GetMainEAGLContext() { return GetHostRenderingState().engineContext; }
