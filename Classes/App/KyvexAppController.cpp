/*
 * Splits the engine's start between didFinishLaunching and startKyvex, which the first activation
 * posts to the main run loop. The engineReady flag picks the path of the later callbacks: before
 * it is set, activation schedules the start and resigning leaves the engine alone; afterwards the
 * same two callbacks resume or pause the player and remove or add a snapshot view. Notification
 * callbacks both post and store what they receive. The free functions at the end find the
 * controller through the shared application's delegate, so they work without a pointer to it.
 */
#include "Classes/App/KyvexAppController.h"

#include <cstdio>

#include "Classes/App/RenderPluginDelegate.h"
#include "Classes/Input/MotionSensors.h"
#include "Classes/Kyvex/DisplayManager.h"
#include "Classes/Kyvex/HostRendering.h"
#include "Classes/UI/Keyboard.h"
#include "Kits/HostOS/Core/ClassRegistry.h"
#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Device/Screen.h"
#include "Kits/HostOS/Network/Url.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Storage/SearchPaths.h"
#include "Runtime/Files/Host/HostFolders.h"
#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"
#include "Runtime/PlatformHost/NotificationStore.h"
#include "Runtime/PlatformHost/RenderingSetup.h"

namespace
{
// Registration happens during static initialisation. The string has to match
// AppControllerClassName, the name KyvexMain passes to RunApplicationMain, or the default launch
// finds no delegate class.
hostos::RegisterClass<KyvexAppController, hostos::ApplicationDelegate> g_Registered("KyvexAppController");

void Say(const char* line) { std::puts(line); std::fflush(stdout); }
}  // namespace

AppActivityFlags& GetAppActivityFlags()
{
    static AppActivityFlags flags;
    return flags;
}

KyvexAppController::KyvexAppController() = default;

KyvexAppController::~KyvexAppController()
{
    // Cleared only if this controller is still the registered one, so destroying an old controller
    // does not unregister its successor. The render delegate below is compared for the same
    // reason.
    if (GetAppController() == this)
        SetAppController(nullptr);
    // The link is stopped before the displays are shut down, so no further tick is due while they
    // go.
    if (_displayLink)
        _displayLink->invalidate();
    if (_renderDelegate && GetHostRenderingState().renderDelegate == _renderDelegate)
        GetHostRenderingState().renderDelegate.reset();
    // The displays go with the controller that made them, while the
    // notification centre they observe still exists.
    if (_mainDisplay)
        DisplayManager::Shutdown();
}

KyvexAppController* KyvexAppController::Current()
{
    hostos::Application* app = hostos::Application::shared();
    // The cast gives null both for a missing delegate and for a delegate of another class, so
    // callers have to check the result.
    return app ? dynamic_cast<KyvexAppController*>(app->delegate()) : nullptr;
}

bool KyvexAppController::didFinishLaunching(hostos::Application& app, const hostos::LaunchOptions& options)
{
    Say("-> applicationDidFinishLaunching()");
    // Notifications that came with the launch go straight into the store; they are not posted,
    // unlike those received while running.
    if (options.localNotification.has_value())
        AddLocalNotification(options.localNotification);
    if (options.remoteNotification)
        AddRemoteNotification(*options.remoteNotification);
    hostos::Device& device = hostos::Device::current();
    if (!device.isGeneratingDeviceOrientationNotifications())
        device.beginGeneratingDeviceOrientationNotifications();

    // May be null; the bundle folder is then set to an empty string and the engine is given "." as
    // its path.
    const hostos::Bundle* bundle = hostos::Bundle::mainBundle();
    // The engine's folders are the device's: the bundle, and the home whose
    // Documents and Library/Caches hold the app's data and caches.
    SetHostFolders(bundle ? bundle->bundlePath() : "", hostos::homeFolder());
    KyvexInitEngineNoGraphics(bundle ? bundle->bundlePath().c_str() : ".");

    // The order matters: the view class is initialised with the API chosen here, and
    // createWindowAndMainDisplay creates the engine view after that.
    selectRenderingAPI();
    // Without a usable API the device creation stops the start-up, with its message.
    KyvexRenderingView::InitializeForAPI(KyvexSelectedRenderingAPI());

    createWindowAndMainDisplay();
    createUI();
    preStartKyvex();
    KeyboardDelegate::Initialize();
    return true;
}

void KyvexAppController::createWindowAndMainDisplay()
{
    SetAppController(this);
    hostos::Screen* screen = hostos::Screen::mainScreen();
    _window = std::make_shared<hostos::Window>(screen->bounds());
    _window->setScreen(screen);
    _kyvexView = createKyvexView();
    // Touches on views that sit over the engine (the ad banner) are measured
    // in this view's space.
    SetEngineViewAccessor([]() -> hostos::View* { return GetAppKyvexView(); });
    // Initialize has to come before the first use of Instance. The main display is kept as a plain
    // pointer, which stays valid until the destructor calls Shutdown.
    DisplayManager::Initialize();
    _mainDisplay = DisplayManager::Instance().mainDisplay();
    _mainDisplay->createWithWindow(_window, _kyvexView);
}

void KyvexAppController::didBecomeActive(hostos::Application& app)
{
    Say("-> applicationDidBecomeActive()");
    // Takes away the picture that willResignActive laid over the root view, before the player
    // resumes underneath.
    if (_snapshotView)
    {
        _snapshotView->removeFromSuperview();
        _snapshotView.reset();
    }
    AppActivityFlags& flags = GetAppActivityFlags();
    if (GetHostRenderingState().engineReady)
    {
        // Lifts whatever pause is in force, including one set through setPaused while the
        // application was active.
        if (KyvexIsPaused())
        {
            KyvexPause(false);
            KyvexWillResume();
        }
        KyvexSetPlayerFocus(true);
    }
    else if (!flags.startScheduled)
    {
        // Set before the task is posted, so resigning and activating again before it runs does not
        // queue a second start, which would reach the assertion in startKyvex.
        flags.startScheduled = true;
        // The task looks the controller up when it runs instead of capturing this, so if the
        // controller has gone by then the start is skipped.
        hostos::RunLoop::main().post([] {
            if (KyvexAppController* controller = Current())
                controller->startKyvex();
        });
    }
    flags.didResignActive = false;
}

void KyvexAppController::startKyvex()
{
    if (GetHostRenderingState().engineReady)
        hostos::assertionFailure("[KyvexAppController startKyvex:] called after Kyvex has been initialized");
    // Graphics come first, since the display list and the application's first load follow from
    // them. The display link is created after the load and the game UI, so no tick asks for a
    // frame of an application that is not loaded yet.
    KyvexInitEngineGraphics();
    DisplayManager::Instance().updateDisplayListInKyvex();
    KyvexLoadApplication();
    showGameUI();
    createDisplayLink();
    KyvexSetPlayerFocus(true);
}

void KyvexAppController::willResignActive(hostos::Application& app)
{
    Say("-> applicationWillResignActive()");
    if (GetHostRenderingState().engineReady)
    {
        KyvexOnApplicationWillResignActive();
        KyvexSetPlayerFocus(false);
        const int behavior = GetAppInBackgroundBehavior();
        // With any other value the player is not paused here and no snapshot is taken; it has lost
        // focus all the same.
        if (behavior == 0 || behavior == 1)
        {
            // The repaint sits between the notice and the actual pause, so one more frame runs
            // after the engine has been told. The snapshot is made after that frame and covers the
            // root view until the next activation.
            KyvexWillPause();
            repaint();
            KyvexPause(true);
            _snapshotView = createSnapshotView();
            if (_snapshotView && _rootView)
                _rootView->addSubview(_snapshotView);
        }
    }
    GetAppActivityFlags().didResignActive = true;
}

void KyvexAppController::didEnterBackground(hostos::Application& app) { Say("-> applicationDidEnterBackground()"); }

void KyvexAppController::willEnterForeground(hostos::Application& app)
{
    Say("-> applicationWillEnterForeground()");
    // Before the engine has started there is no surface to restore, so the call is skipped.
    if (GetHostRenderingState().engineReady && _kyvexView)
        _kyvexView->recreateGLESSurfaceIfNeeded();
}

void KyvexAppController::willTerminate(hostos::Application& app)
{
    Say("-> applicationWillTerminate()");
    // Stopped before the engine is cleaned up, so that no tick runs a frame on an engine already
    // torn down. The object itself stays until the controller is destroyed.
    if (_displayLink)
        _displayLink->invalidate();
    KyvexCleanupEngine();
    ShutdownMotionSensors();
}

void KyvexAppController::didReceiveMemoryWarning(hostos::Application& app)
{
    Say("WARNING -> applicationDidReceiveMemoryWarning()");
}

unsigned KyvexAppController::supportedInterfaceOrientationsForWindow(hostos::Application& app, hostos::Window* window)
{
    // A mask with one bit for each orientation from 1 to 4: 2 + 4 + 8 + 16 = 30.
    return 30;  // all four interface orientations
}

bool KyvexAppController::openURL(hostos::Application& app, const hostos::Url& url,
                                 const std::optional<std::string>& sourceApplication, const std::any& annotation)
{
    // Handed on as received: observers of the notification validate the URL.
    hostos::Dictionary info{{"url", url}};
    // An absent source or annotation leaves its key out of the dictionary, so observers have to
    // test for the key before reading it.
    if (sourceApplication)
        info["sourceApplication"] = *sourceApplication;
    if (annotation.has_value())
        info["annotation"] = annotation;
    PostAppNotification(kKyvexOnOpenURL, info);
    // Reports the URL as handled whether or not an observer took it.
    return true;
}

void KyvexAppController::didReceiveLocalNotification(hostos::Application& app, const std::any& notification)
{
    PostAppNotification(kKyvexDidReceiveLocalNotification, notification);
    AddLocalNotification(notification);
}

void KyvexAppController::didReceiveRemoteNotification(hostos::Application& app, const hostos::Dictionary& payload)
{
    PostAppNotification(kKyvexDidReceiveRemoteNotification, payload);
    AddRemoteNotification(payload);
}

void KyvexAppController::didRegisterForRemoteNotifications(hostos::Application& app,
                                                           const std::vector<uint8_t>& deviceToken)
{
    PostAppNotification(kKyvexDidRegisterForRemoteNotificationsWithDeviceToken, deviceToken);
    SetDeviceToken(deviceToken);
}

void KyvexAppController::didFailToRegisterForRemoteNotifications(hostos::Application& app, const std::string& error)
{
    PostAppNotification(kKyvexDidFailToRegisterForRemoteNotificationsWithError, error);
    SetRegistrationError(error);
}

void KyvexAppController::setRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate)
{
    // The controller and the rendering state share ownership of the delegate. Passing null clears
    // both.
    _renderDelegate = std::move(delegate);
    GetHostRenderingState().renderDelegate = _renderDelegate;
}

bool KyvexAppController::paused() const { return KyvexIsPaused(); }
void KyvexAppController::setPaused(bool paused) { KyvexPause(paused); }

// Observers must any_cast to the exact type the caller passed: a Dictionary for URLs and remote
// notifications, a byte vector for the device token, a std::string for a registration error. A
// local notification arrives as the received any itself, not wrapped in a second one. With no
// application the object is null.
void PostAppNotification(const char* name, std::any userInfo)
{
    hostos::Application* app = hostos::Application::shared();
    hostos::NotificationCenter::defaultCenter().post(name, app ? app->delegate() : nullptr, std::move(userInfo));
}

hostos::ViewController* GetAppRootViewController()
{
    KyvexAppController* controller = KyvexAppController::Current();
    return controller ? controller->rootViewController() : nullptr;
}

KyvexView* GetAppKyvexView()
{
    KyvexAppController* controller = KyvexAppController::Current();
    return controller ? controller->kyvexView() : nullptr;
}

// Answers 0 when there is no controller or it has no engine view yet.
int GetAppContentOrientation()
{
    KyvexView* view = GetAppKyvexView();
    return view ? view->contentOrientation() : 0;
}
