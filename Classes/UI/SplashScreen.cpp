/*
 * Shows a launch picture or launch storyboard over the window until HideSplashScreen takes it
 * away. ShowSplashScreen makes the controller, whose create reads the supported orientations from
 * the bundle, decides whether the splash rotates and whether it uses a storyboard, then builds the
 * view and makes itself the window's root controller. These decisions sit in one file-wide state
 * that the view, the image naming and the rotation handlers all read, so create has to fill it
 * before any of them runs. During a rotation, a rotating splash gets new content, while a fixed
 * one is turned back.
 */
#include "Classes/UI/SplashScreen.h"

#include <algorithm>

#include "Classes/UI/AppControllerInterface.h"
#include "Classes/UI/MethodReplacement.h"
#include "Classes/UI/OrientationSupport.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Views/Window.h"
#include "Runtime/Platform/Application/ApplicationInfo.h"

namespace
{
// The constructor, the handler installation and the inherited calls must all use this same name,
// or the lookup would start from the wrong class.
const char* const kSplashControllerClass = "SplashScreenController";

SplashState gSplash;
std::shared_ptr<SplashScreen> gSplashView;
std::shared_ptr<SplashScreenController> gSplashController;

bool IsPad()
{
    const hostos::Device* device = hostos::Device::currentOrNull();
    // Without a device the answer is phone; any idiom other than Phone counts as a pad.
    return device != nullptr && device->userInterfaceIdiom() != hostos::Idiom::Phone;
}

hostos::Size MainScreenSize()
{
    hostos::Screen* screen = hostos::Screen::mainScreen();
    return screen ? screen->bounds().size : hostos::Size{};
}

double MainScreenScale()
{
    hostos::Screen* screen = hostos::Screen::mainScreen();
    return screen ? screen->scale() : 1.0;
}

bool ScreenHasSide(double side)
{
    const hostos::Size size = MainScreenSize();
    // Testing both sides makes the answer the same for portrait and landscape bounds.
    return size.width == side || size.height == side;
}

const char* StoryboardName()
{
    return IsPad() ? "LaunchScreen-iPad" : "LaunchScreen-iPhone";
}

bool AnyPortrait()
{
    return gSplash.portrait || gSplash.portraitUpsideDown;
}

bool AnyLandscape()
{
    return gSplash.landscapeRight || gSplash.landscapeLeft;
}

void ReadSupportedOrientations()
{
    // Starts from a clean state, so nothing from an earlier splash remains; a missing key or one
    // that is not an array leaves every orientation flag false.
    gSplash = SplashState();
    const hostos::Bundle* bundle = hostos::Bundle::mainBundle();
    const hostos::PlistValue* value = bundle ? bundle->objectForInfoDictionaryKey("UISupportedInterfaceOrientations") : nullptr;
    const hostos::PlistArray* names = value ? value->asArray() : nullptr;
    if (names == nullptr)
        return;
    for (const hostos::PlistValue& entry : *names)
    {
        const std::string* name = entry.asString();
        if (name == nullptr)
            continue;
        gSplash.portrait |= *name == "UIInterfaceOrientationPortrait";
        gSplash.portraitUpsideDown |= *name == "UIInterfaceOrientationPortraitUpsideDown";
        gSplash.landscapeRight |= *name == "UIInterfaceOrientationLandscapeRight";
        gSplash.landscapeLeft |= *name == "UIInterfaceOrientationLandscapeLeft";
    }
}

// The orientation the splash shows when it does not follow the device.
int FixedSplashOrientation()
{
    return gSplash.landscapeStoryboard ? 3 : 1;
}

void WillRotateSplash(hostos::ViewController& self, hostos::InterfaceOrientation to, double duration)
{
    if (gSplash.rotates && gSplashView)
        gSplashView->updateOrientation(ToScreenOrientation(static_cast<int>(to)));
    CallInheritedMethod<hostos::WillRotateImplementation>(kSplashControllerClass, hostos::kWillRotateSelector, self,
                                                          to, duration);
}

void DidRotateSplash(hostos::ViewController& self, hostos::InterfaceOrientation from)
{
    // OrientViewForOrientation sets the transform outright instead of adding to it, so doing this
    // after every rotation does not accumulate turns.
    if (!gSplash.rotates && gSplashView)
        OrientViewForOrientation(self, *gSplashView, FixedSplashOrientation());
    CallInheritedMethod<hostos::DidRotateImplementation>(kSplashControllerClass, hostos::kDidRotateSelector, self,
                                                         from);
}

void WillTransitionSplash(hostos::ViewController& self, hostos::Size size, hostos::TransitionCoordinator& coordinator)
{
    // The transition reports a transform rather than a target orientation, so the target is worked
    // out here: interface orientation 1 with a turn of 90 degrees gives 3.
    const int target = OrientationAfterTransform(ToScreenOrientation(static_cast<int>(self.interfaceOrientation())),
                                                 coordinator.targetTransform());
    if (gSplash.rotates && gSplashView)
        gSplashView->updateOrientation(target);
    // The completion can run after HideSplashScreen has dropped the controller and the view, so it
    // holds the controller weakly and tests both again.
    std::weak_ptr<hostos::ViewController> weakSelf = self.weak_from_this();
    coordinator.animateAlongsideTransition(nullptr, [weakSelf](hostos::TransitionCoordinator&) {
        auto controller = weakSelf.lock();
        if (controller && !gSplash.rotates && gSplashView)
            OrientViewForOrientation(*controller, *gSplashView, 1);
    });
    CallInheritedMethod<hostos::WillTransitionImplementation>(kSplashControllerClass, hostos::kWillTransitionSelector,
                                                              self, size, coordinator);
}
}

const SplashState& GetSplashState()
{
    return gSplash;
}

std::string LaunchImageName(int orientation)
{
    std::string orientationPart;
    if (gSplash.rotates)
    {
        if ((orientation == 1 || orientation == 2) && AnyPortrait())
            orientationPart = "-Portrait";
        else if ((orientation == 3 || orientation == 4) && AnyLandscape())
            orientationPart = "-Landscape";
        else
            orientationPart = AnyPortrait() ? "-Portrait" : "-Landscape";
    }
    std::string versionPart = IsSystemVersionAtLeast("7.0") ? "-700" : "";
    const double screenScale = MainScreenScale();
    if (IsPad())
    {
        // Pad images stop at "@2x". On system 7 or later, a rotating splash in a supported
        // landscape at scale 2 asks for "LaunchImage-700-Landscape@2x~ipad".
        const std::string scalePart = std::min(screenScale, 2.0) <= 1 ? "" : "@2x";
        return "LaunchImage" + versionPart + orientationPart + scalePart + "~ipad";
    }
    const double scale = std::min(screenScale, 3.0);
    std::string scalePart = scale <= 1 ? "" : scale <= 2 ? "@2x" : "@3x";
    std::string sizePart;
    // Other phone sizes add no size part. A 736-point screen at scale 3 in a supported portrait
    // gives "LaunchImage-800-Portrait-736h@3x".
    if (ScreenHasSide(568))
        sizePart = "-568h";
    else if (ScreenHasSide(667))
    {
        sizePart = "-667h";
        versionPart = "-800";
        // With a side of 667 even a scale of 3 takes the "@2x" picture, overriding the part chosen
        // above.
        if (screenScale > 2)
            scalePart = "@2x";
    }
    else if (ScreenHasSide(736))
    {
        sizePart = "-736h";
        versionPart = "-800";
    }
    return "LaunchImage" + versionPart + orientationPart + sizePart + scalePart;
}

SplashScreen* SplashScreen::Instance()
{
    return gSplashView.get();
}

void SplashScreen::updateOrientation(int orientation)
{
    if (gSplash.usesStoryboard)
    {
        // The storyboard is loaded once and serves every orientation; after a failed load the next
        // call tries again.
        if (m_XibView)
            return;
        if (const hostos::Bundle* bundle = hostos::Bundle::mainBundle())
            m_XibView = bundle->loadNibNamed(StoryboardName());
        if (m_XibView)
            addSubview(m_XibView);
        return;
    }
    hostos::Image image;
    const hostos::Bundle* bundle = hostos::Bundle::mainBundle();
    const std::string path = bundle ? bundle->pathForResource(LaunchImageName(orientation), "png") : std::string();
    std::string error;
    if (!path.empty() && !hostos::readPng(path, image, error))
        hostos::systemLog("SplashScreen: cannot read '%s': %s", path.c_str(), error.c_str());
    if (!m_ImageView)
    {
        m_ImageView = std::make_shared<hostos::ImageView>();
        addSubview(m_ImageView);
    }
    // Assigned even when no file was found, so an empty image replaces the previous picture rather
    // than leaving one for the wrong orientation.
    m_ImageView->image = image;
}

void SplashScreen::layoutSubviews()
{
    if (m_XibView)
        m_XibView->setFrame(bounds());
    else if (m_ImageView)
        m_ImageView->setFrame(bounds());
}

void SplashScreen::FreeSubviews()
{
    m_ImageView.reset();
    m_XibView.reset();
}

SplashScreenController::SplashScreenController() : KyvexViewControllerBase(kSplashControllerClass)
{
    // The handlers belong to the class, not to this object, so they reach the splash through the
    // file-wide state and view.
    InstallRotationHandlers(kSplashControllerClass, &WillRotateSplash, &DidRotateSplash, &WillTransitionSplash);
}

SplashScreenController* SplashScreenController::Instance()
{
    return gSplashController.get();
}

void SplashScreenController::create(hostos::Window& window)
{
    // Has to come first because it resets the whole state, including the flags set below.
    ReadSupportedOrientations();
    const bool pad = IsPad();
    gSplash.rotates = pad || ScreenHasSide(736);
    const char* storyboard = GetLaunchStoryboardName();
    // The null test must precede the string construction. The storyboard counts only if its name
    // is exactly the one for this kind of device.
    gSplash.usesStoryboard = storyboard != nullptr && IsSystemVersionAtLeast("8.0") &&
                             std::string(storyboard) == StoryboardName();
    gSplash.landscapeStoryboard = gSplash.usesStoryboard && !AnyPortrait();

    hostos::Screen* screen = hostos::Screen::mainScreen();
    gSplashView = std::make_shared<SplashScreen>(screen ? screen->bounds() : hostos::Rect{});
    gSplashView->setContentScaleFactor(MainScreenScale());
    if (gSplash.rotates)
        gSplashView->autoresizingMask = hostos::View::FlexibleWidth | hostos::View::FlexibleHeight;
    else if (AnyPortrait())
        gSplash.landscapeRight = gSplash.landscapeLeft = false;
    if (gSplash.landscapeRight && gSplash.usesStoryboard)
        gSplash.landscapeLeft = false;

    setView(gSplashView);
    wantsFullScreenLayout = true;
    window.addSubview(gSplashView);
    // shared_from_this needs a shared pointer that already owns the controller, so this work
    // cannot move into the constructor.
    window.setRootViewController(shared_from_this());
    window.bringSubviewToFront(gSplashView.get());

    int orientation = ToScreenOrientation(static_cast<int>(interfaceOrientation()));
    // The content is picked for the actual interface orientation; the fixed orientation replaces
    // it only for the turn below.
    gSplashView->updateOrientation(orientation);
    if (!gSplash.rotates)
        orientation = FixedSplashOrientation();
    OrientViewForOrientation(*this, *gSplashView, orientation);
}

unsigned SplashScreenController::supportedInterfaceOrientations() const
{
    // Each orientation has its own bit, so the sum acts as a mask: portrait with both landscapes
    // gives 2 + 8 + 16 = 26.
    return (gSplash.portrait ? 2u : 0u) + (gSplash.portraitUpsideDown ? 4u : 0u) + (gSplash.landscapeRight ? 8u : 0u) +
           (gSplash.landscapeLeft ? 16u : 0u);
}

void ShowSplashScreen(hostos::Window& window)
{
    // The global is set before create runs, so Instance already answers during the setup.
    gSplashController = std::make_shared<SplashScreenController>();
    gSplashController->create(window);
}

void HideSplashScreen()
{
    // The view leaves the window before the references go; a second call finds no view and changes
    // nothing. The state is kept, so GetSplashState still answers afterwards.
    if (gSplashView)
    {
        gSplashView->removeFromSuperview();
        gSplashView->FreeSubviews();
    }
    gSplashView.reset();
    gSplashController.reset();
}
