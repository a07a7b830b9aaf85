#pragma once
// KyvexAppController: the application delegate the device drives. It turns
// the application's lifecycle into the engine's start-up steps (launch: the
// engine without graphics, the rendering API, the window, the engine view,
// the main display and the launch UI; first activation: the engine's
// graphics, first level, game UI and display link), pauses and resumes the
// player when the application leaves and re-enters the foreground, and
// republishes notification and URL callbacks as named notifications.
//
// Its rendering part (API choice, rendering-layer set-up, display link,
// repaint, present) is in AppControllerRendering.cpp; its view handling
// (engine view, root controller, splash, orientation, snapshot) in
// AppControllerViewHandling.cpp.
//
// Threading: main thread only. Ownership: the controller owns its window,
// views, view controllers and display link; the display manager owns the
// main display.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Kyvex/KyvexView.h"
#include "Classes/UI/AppControllerInterface.h"
#include "Kits/HostOS/Device/Application.h"
#include "Kits/HostOS/Graphics/DisplayLink.h"
#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Kits/HostOS/Views/ViewController.h"
#include "Kits/HostOS/Views/Window.h"

class DisplayConnection;
class RenderPluginDelegate;

// Notification names posted with the application's delegate as object.
inline constexpr const char* kKyvexDidReceiveLocalNotification = "kKyvexDidReceiveLocalNotification";
inline constexpr const char* kKyvexDidReceiveRemoteNotification = "kKyvexDidReceiveRemoteNotification";
inline constexpr const char* kKyvexDidRegisterForRemoteNotificationsWithDeviceToken =
    "kKyvexDidRegisterForRemoteNotificationsWithDeviceToken";
inline constexpr const char* kKyvexDidFailToRegisterForRemoteNotificationsWithError =
    "kKyvexDidFailToRegisterForRemoteNotificationsWithError";
inline constexpr const char* kKyvexOnOpenURL = "kKyvexOnOpenURL";

// The application's activity flags besides the rendering ones
// (HostRenderingState): inactive, and the engine start scheduled once.
struct AppActivityFlags
{
    bool didResignActive = false;
    bool startScheduled = false;
};
AppActivityFlags& GetAppActivityFlags();

// How the display link is driven: stepped by the session, or in real time.
void SetDisplayLinkPacing(hostos::DisplayLink::Pacing pacing);
// Replaces the build settings' preferred rendering APIs with one (0: none).
void SetPreferredRenderingAPIOverride(int api);
// Each presented frame of the main display is written there as
// "frame-NNNN.png" (numbered from 1); empty: none is written.
void SetPresentedFrameFolder(const std::string& folder);
// The frames presented to the folder so far, and of those the ones whose
// file could not be written (named on the console as they failed).
int WrittenFrameCount();
int UnwrittenFrameCount();

class KyvexAppController : public hostos::ApplicationDelegate, public IAppController
{
public:
    KyvexAppController();
    ~KyvexAppController() override;
    // The application's delegate when it is a KyvexAppController, else null.
    static KyvexAppController* Current();

    // Application delegate.
    bool willFinishLaunching(hostos::Application& app, const hostos::LaunchOptions& options) override { return true; }
    bool didFinishLaunching(hostos::Application& app, const hostos::LaunchOptions& options) override;
    void didBecomeActive(hostos::Application& app) override;
    void willResignActive(hostos::Application& app) override;
    void didEnterBackground(hostos::Application& app) override;
    void willEnterForeground(hostos::Application& app) override;
    void willTerminate(hostos::Application& app) override;
    void didReceiveMemoryWarning(hostos::Application& app) override;
    unsigned supportedInterfaceOrientationsForWindow(hostos::Application& app, hostos::Window* window) override;
    bool openURL(hostos::Application& app, const hostos::Url& url, const std::optional<std::string>& sourceApplication,
                 const std::any& annotation) override;
    void didReceiveLocalNotification(hostos::Application& app, const std::any& notification) override;
    void didReceiveRemoteNotification(hostos::Application& app, const hostos::Dictionary& payload) override;
    void didRegisterForRemoteNotifications(hostos::Application& app, const std::vector<uint8_t>& deviceToken) override;
    void didFailToRegisterForRemoteNotifications(hostos::Application& app, const std::string& error) override;

    // The window on the main screen, the engine view and the main display (launch).
    void createWindowAndMainDisplay();
    // The deferred engine start (first activation, one run-loop turn later).
    void startKyvex();

    // Player pause by the host.
    bool paused() const;
    void setPaused(bool paused);

    // Overridable hooks: before the first activation; once graphics are up
    // (a subclass may install its render delegate there).
    virtual void preStartKyvex() {}
    virtual void shouldAttachRenderDelegate() {}

    // The render plug-in delegate; the display code sees it as the host's
    // render delegate. Null: none.
    RenderPluginDelegate* renderDelegate() const { return _renderDelegate.get(); }
    void setRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate);

    // Rendering (AppControllerRendering.cpp).
    // Tries the preferred APIs in order; a second call is a programming error.
    void selectRenderingAPI();
    void selectRenderingAPIFrom(const std::vector<int>& preferred);
    int renderingAPI() const;
    void callbackGfxInited();
    void createDisplayLink();
    void repaintDisplayLink();
    void repaint();
    void callbackPresent();
    void callbackFramerateChange(int fps);
    hostos::DisplayLink* displayLink() const { return _displayLink.get(); }
    long long repaintedFrames() const { return _repaintedFrames; }
    // Metal framework loads attempted while choosing the API.
    int metalFrameworkLoads() const { return _metalFrameworkLoads; }

    // View handling (AppControllerViewHandling.cpp).
    virtual std::shared_ptr<KyvexView> createKyvexView();
    virtual std::shared_ptr<hostos::ViewController> createAutorotatingKyvexViewController();
    virtual std::shared_ptr<hostos::ViewController> createKyvexViewControllerForOrientation(int orientation);
    std::shared_ptr<hostos::ViewController> createRootViewControllerForOrientation(int orientation);
    std::shared_ptr<hostos::ViewController> createRootViewController();
    virtual void willStartWithViewController(const std::shared_ptr<hostos::ViewController>& controller);
    void willTransitionToViewController(hostos::ViewController& to, hostos::ViewController* from);
    void transitionToViewController(const std::shared_ptr<hostos::ViewController>& controller);
    std::shared_ptr<hostos::View> createSnapshotView();
    void createUI();
    void showGameUI();
    void orientInterface(int orientation);
    void orientKyvex(int screenOrientation);
    void checkOrientationRequest();

    // IAppController.
    hostos::ViewController* rootViewController() override { return _rootController.get(); }
    hostos::View* engineView() override { return _kyvexView.get(); }
    void updateAppOrientation(hostos::InterfaceOrientation o) override;
    void interfaceWillChangeOrientationTo(hostos::InterfaceOrientation o) override;
    void interfaceDidChangeOrientationFrom(hostos::InterfaceOrientation o) override;

    KyvexView* kyvexView() const { return _kyvexView.get(); }
    hostos::View* rootView() const { return _rootView.get(); }
    hostos::Window* window() const { return _window.get(); }
    hostos::View* snapshotView() const { return _snapshotView.get(); }
    DisplayConnection* mainDisplay() const { return _mainDisplay; }
    int interfaceOrientation() const { return _curOrientation; }

    // One frame on the main display: input, player loop, end of the displays' frame.
    void repaintFrame();

private:

    std::shared_ptr<KyvexView> _kyvexView;
    std::unique_ptr<hostos::DisplayLink> _displayLink;
    std::shared_ptr<hostos::Window> _window;
    std::shared_ptr<hostos::View> _rootView;
    std::shared_ptr<hostos::ViewController> _rootController;
    std::shared_ptr<hostos::View> _snapshotView;
    DisplayConnection* _mainDisplay = nullptr;
    std::array<std::shared_ptr<hostos::ViewController>, 5> _viewControllerForOrientation;
    int _curOrientation = 0;
    std::shared_ptr<RenderPluginDelegate> _renderDelegate;
    long long _repaintedFrames = 0;
    int _metalFrameworkLoads = 0;
};

// Posts `name` with the application's delegate as object.
void PostAppNotification(const char* name, std::any userInfo);
// The application delegate's root view controller, engine view and its content orientation.
hostos::ViewController* GetAppRootViewController();
KyvexView* GetAppKyvexView();
int GetAppContentOrientation();

// The C functions the engine's rendering reaches the host through.
void NotifyGfxInitedToHost();
void NotifyPresentToHost();
// Requests the target resolution, then initialises rendering of the main display.
void FinishMainDisplaySetup();
std::shared_ptr<hostos::EaglContext> GetMainEAGLContext();
