// The view handling of the application controller: the engine view and the
// root view controller, the launch UI while the engine starts, the game UI
// once the first level is loaded, and the root controller kept in step with
// the orientation the engine asks for (a locked controller per orientation,
// or the autorotating one).
#include "Classes/App/HostShell.h"
#include "Classes/App/KyvexAppController.h"
#include "Classes/Kyvex/DisplayManager.h"
#include "Classes/Kyvex/HostRendering.h"
#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/ViewControllers.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"

namespace
{
void Expect(bool condition, const char* description)
{
    if (!condition)
        hostos::assertionFailure(description);
}

// The loading indicator's style from the information list; -1 (none) when absent.
int LoadingIndicatorStyle()
{
    const hostos::Bundle* bundle = hostos::Bundle::mainBundle();
    const hostos::PlistValue* value = bundle ? bundle->objectForInfoDictionaryKey("Kyvex_LoadingActivityIndicatorStyle")
                                             : nullptr;
    const int64_t* style = value ? value->asInteger() : nullptr;
    return style ? int(*style) : -1;
}

void KyvexFlushGraphicsDevice()
{
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->FinishRendering();
}
}  // namespace

std::shared_ptr<KyvexView> KyvexAppController::createKyvexView() { return KyvexView::initFromMainScreen(); }

std::shared_ptr<hostos::ViewController> KyvexAppController::createAutorotatingKyvexViewController()
{
    return std::make_shared<KyvexDefaultViewController>();
}

std::shared_ptr<hostos::ViewController> KyvexAppController::createKyvexViewControllerForOrientation(int orientation)
{
    switch (orientation)
    {
        case 1: return std::make_shared<KyvexPortraitOnlyViewController>();
        case 2: return std::make_shared<KyvexPortraitUpsideDownOnlyViewController>();
        case 3: return std::make_shared<KyvexLandscapeRightOnlyViewController>();
        case 4: return std::make_shared<KyvexLandscapeLeftOnlyViewController>();
        default: return nullptr;
    }
}

std::shared_ptr<hostos::ViewController> KyvexAppController::createRootViewControllerForOrientation(int orientation)
{
    if (orientation < 1 || orientation > 4)
        return nullptr;
    auto& slot = _viewControllerForOrientation[orientation];
    if (!slot)
        slot = createKyvexViewControllerForOrientation(orientation);
    return slot;
}

std::shared_ptr<hostos::ViewController> KyvexAppController::createRootViewController()
{
    std::shared_ptr<hostos::ViewController> controller;
    if (IsAutorotationRequested())
    {
        if (!_viewControllerForOrientation[0])
            _viewControllerForOrientation[0] = createAutorotatingKyvexViewController();
        controller = _viewControllerForOrientation[0];
    }
    else
    {
        // Before any orientation is requested or known (a start orientation
        // the settings do not name requests none) the interface starts upright.
        const int target = ToInterfaceOrientation(GetOrientationToApply());
        controller = createRootViewControllerForOrientation(target >= 1 && target <= 4 ? target : 1);
    }
    if (_curOrientation == 0 && controller)
        updateAppOrientation(controller->interfaceOrientation());
    return controller;
}

void KyvexAppController::willStartWithViewController(const std::shared_ptr<hostos::ViewController>& controller)
{
    _kyvexView->setContentScaleFactor(GetScreenScale(hostos::Screen::mainScreen()));
    _kyvexView->autoresizingMask = hostos::View::FlexibleWidth | hostos::View::FlexibleHeight;
    _rootView = _kyvexView;
    _rootController = controller;
    if (_rootController)
        _rootController->setView(_rootView);
}

void KyvexAppController::willTransitionToViewController(hostos::ViewController& to, hostos::ViewController* from)
{
    if (from)
        from->setView(nullptr);
    to.setView(_rootView);
}

void KyvexAppController::transitionToViewController(const std::shared_ptr<hostos::ViewController>& controller)
{
    willTransitionToViewController(*controller, _rootController.get());
    _rootController = controller;
    _window->setRootViewController(controller);
    _rootView->layoutSubviews();
}

void KyvexAppController::updateAppOrientation(hostos::InterfaceOrientation o)
{
    _curOrientation = int(o);
    _kyvexView->willRotateToOrientation(int(o), 0);
    _kyvexView->didRotate();
}

void KyvexAppController::interfaceWillChangeOrientationTo(hostos::InterfaceOrientation o)
{
    const int old = _curOrientation;
    _curOrientation = int(o);
    _kyvexView->willRotateToOrientation(int(o), old);
}

void KyvexAppController::interfaceDidChangeOrientationFrom(hostos::InterfaceOrientation) { _kyvexView->didRotate(); }

std::shared_ptr<hostos::View> KyvexAppController::createSnapshotView()
{
    if (!GetHostShellFlags().systemVersionAtLeast8 || !_rootView)
        return nullptr;
    return _rootView->snapshotViewAfterScreenUpdates(true);
}

void KyvexAppController::createUI()
{
    Expect(_kyvexView != nullptr, "_kyvexView should be inited at this point");
    Expect(_window != nullptr, "_window should be inited at this point");
    auto controller = createRootViewController();
    willStartWithViewController(controller);
    Expect(_rootView != nullptr, "_rootView  should be inited at this point");
    Expect(_rootController != nullptr, "_rootController should be inited at this point");
    _window->makeKeyAndVisible();
    hostos::View::setAnimationsEnabled(false);
    // From now on a script that allows the orientation the device is held in
    // sees the interface turn to it at once, not at the next turn of the device.
    InstallOrientationSupport();
    ShowSplashScreen(*_window);
    if (SplashScreen* splash = SplashScreen::Instance())
        ShowActivityIndicator(*splash, LoadingIndicatorStyle());
}

void KyvexAppController::showGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    _kyvexView->recreateGLESSurface();
    _window->addSubview(_rootView);
    _window->setRootViewController(_rootController);
    _window->bringSubviewToFront(_rootView.get());
    // A view joining the window is laid out before it draws: that layout
    // reports the content orientation the root controller settled on, so the
    // engine knows it (portrait, say) from the first frame, not only after
    // the first rotation.
    _rootView->layoutIfNeeded();
    HostRenderingState& host = GetHostRenderingState();
    host.engineReady = true;
    host.skipPresent = true;
    RepaintOneFrame();
    host.skipPresent = false;
    repaint();
    hostos::View::setAnimationsEnabled(true);
}

void KyvexAppController::orientInterface(int o)
{
    if (o < 1 || o > 4)
        return;
    const bool autorotating = _rootController && _rootController == _viewControllerForOrientation[0];
    if (o == _curOrientation && !autorotating)
        return;
    if (GetHostRenderingState().engineReady)
        KyvexFlushGraphicsDevice();
    KeyboardDelegate::StartReorientation();
    const int old = _curOrientation;
    interfaceWillChangeOrientationTo(hostos::InterfaceOrientation(o));
    transitionToViewController(createRootViewControllerForOrientation(o));
    interfaceDidChangeOrientationFrom(hostos::InterfaceOrientation(old));
    if (hostos::Application* app = hostos::Application::shared())
        app->setStatusBarOrientation(hostos::InterfaceOrientation(o));
    KeyboardDelegate::FinishReorientation();
}

void KyvexAppController::orientKyvex(int screenOrientation) { orientInterface(ToInterfaceOrientation(screenOrientation)); }

void KyvexAppController::checkOrientationRequest()
{
    if (IsAutorotationRequested())
    {
        if (_rootController && _rootController == _viewControllerForOrientation[0])
            return;
        transitionToViewController(createRootViewController());
        AttemptRotationToDeviceOrientation();
        return;
    }
    orientKyvex(GetOrientationToApply());
}
