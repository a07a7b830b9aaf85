/*
 * Connects the system's rotation and appearance callbacks to the engine. Constructing a controller
 * declares its runtime class and installs three free functions as rotation handlers on the shared
 * base class, so every subclass here turns through the same code. A turn has two halves: the first
 * sets the animation switch, warns the application controller and starts the keyboard's
 * reorientation, and the second lays out the view, reports the old orientation, finishes the
 * keyboard and turns animations back on. The subclasses differ mainly in the orientation mask they
 * return, where bit n stands for interface orientation n.
 */
#include "Classes/UI/ViewControllers.h"

#include "Classes/UI/AppControllerInterface.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/MethodReplacement.h"
#include "Classes/UI/OrientationSupport.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Runtime/PlatformEngine/Input/HostSettingsQueries.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"

namespace
{
// Before system 8.
void WillRotate(hostos::ViewController& self, hostos::InterfaceOrientation to, double duration)
{
    // With the system's autorotation unused, the turn runs with view animations off until
    // DidRotate switches them on again.
    hostos::View::setAnimationsEnabled(GetUseOSAutorotation());
    if (IAppController* app = GetAppController())
        app->interfaceWillChangeOrientationTo(to);
    KeyboardDelegate::StartReorientation();
    PostRootControllerNotification(kKyvexInterfaceWillChangeOrientation);
    // The base class is named explicitly because `self` may be an instance of a subclass; the
    // inherited method is looked up from the same class either way.
    CallInheritedMethod<hostos::WillRotateImplementation>(kKyvexViewControllerBaseClass, hostos::kWillRotateSelector,
                                                          self, to, duration);
}

void DidRotate(hostos::ViewController& self, hostos::InterfaceOrientation from)
{
    // Layout comes first, so the application controller and the notification's observers meet a
    // view already laid out for the new orientation.
    self.view().layoutSubviews();
    if (IAppController* app = GetAppController())
        app->interfaceDidChangeOrientationFrom(from);
    KeyboardDelegate::FinishReorientation();
    hostos::View::setAnimationsEnabled(true);
    PostRootControllerNotification(kKyvexInterfaceDidChangeOrientation);
    CallInheritedMethod<hostos::DidRotateImplementation>(kKyvexViewControllerBaseClass, hostos::kDidRotateSelector,
                                                         self, from);
}

// From system 8: only a turn to a supported orientation does anything.
void WillTransition(hostos::ViewController& self, hostos::Size size, hostos::TransitionCoordinator& coordinator)
{
    // The target is worked out from the current orientation and the coordinator's transform, both
    // in the engine's numbering, and converted back for the mask test and the application
    // controller.
    const int from = ToScreenOrientation(static_cast<int>(self.interfaceOrientation()));
    const int to = OrientationAfterTransform(from, coordinator.targetTransform());
    if ((self.supportedInterfaceOrientations() & (1u << ToInterfaceOrientation(to))) == 0)
        return;
    hostos::View::setAnimationsEnabled(GetUseOSAutorotation());
    KeyboardDelegate::StartReorientation();
    if (IAppController* app = GetAppController())
        app->interfaceWillChangeOrientationTo(ToInterfaceOrientationValue(to));
    // The completion may run after the controller is gone. A weak pointer skips only the layout
    // then, while the keyboard and the animation switch are still restored.
    std::weak_ptr<hostos::ViewController> weakSelf = self.weak_from_this();
    // There is no alongside animation, only a completion. `from` is captured now because the
    // controller's own orientation may have changed by that time.
    coordinator.animateAlongsideTransition(nullptr, [weakSelf, from](hostos::TransitionCoordinator&) {
        if (auto controller = weakSelf.lock())
            controller->view().layoutSubviews();
        if (IAppController* app = GetAppController())
            app->interfaceDidChangeOrientationFrom(ToInterfaceOrientationValue(from));
        KeyboardDelegate::FinishReorientation();
        hostos::View::setAnimationsEnabled(true);
    });
    CallInheritedMethod<hostos::WillTransitionImplementation>(kKyvexViewControllerBaseClass,
                                                              hostos::kWillTransitionSelector, self, size, coordinator);
}

// Accepts a flag stored as a boolean, a number or text. For example, the integer 2 gives true and
// the text "yes" gives false, since the match is case-sensitive; a value of another type counts as
// absent.
bool InfoBool(const hostos::Bundle* bundle, const char* key, bool absent)
{
    const hostos::PlistValue* value = bundle ? bundle->objectForInfoDictionaryKey(key) : nullptr;
    if (value == nullptr)
        return absent;
    if (const bool* flag = value->asBool())
        return *flag;
    if (const int64_t* number = value->asInteger())
        return *number != 0;
    if (const std::string* text = value->asString())
        return *text == "YES" || *text == "true" || *text == "1";
    return absent;
}
}

bool StatusBarHiddenInInfo(const hostos::Bundle* bundle)
{
    return InfoBool(bundle, "UIStatusBarHidden", true);
}

// A missing bundle, a missing key, a value that is not text and any other style name all give 0.
int StatusBarStyleInInfo(const hostos::Bundle* bundle)
{
    const hostos::PlistValue* value = bundle ? bundle->objectForInfoDictionaryKey("UIStatusBarStyle") : nullptr;
    const std::string* style = value ? value->asString() : nullptr;
    return style && (*style == "UIStatusBarStyleBlackOpaque" || *style == "UIStatusBarStyleBlackTranslucent") ? 1 : 0;
}

// A subclass name is declared under the shared base class, and the base's own name under the
// system's controller class. These declarations and the handler installation run again for every
// controller built, so they have to tolerate repetition.
KyvexViewControllerBase::KyvexViewControllerBase(const std::string& className)
    : hostos::ViewController(DeclareRuntimeClass(
          className, className == kKyvexViewControllerBaseClass ? hostos::kViewControllerClassName
                                                                : kKyvexViewControllerBaseClass))
{
    // For a subclass, the initializer above only named the base class as a parent; this call
    // declares the base class itself.
    DeclareRuntimeClass(kKyvexViewControllerBaseClass, hostos::kViewControllerClassName);
    InstallRotationHandlers(kKyvexViewControllerBaseClass, &WillRotate, &DidRotate, &WillTransition);
}

bool KyvexViewControllerBase::prefersStatusBarHidden() const
{
    static const bool hidden = StatusBarHiddenInInfo(hostos::Bundle::mainBundle());
    return hidden;
}

int KyvexViewControllerBase::preferredStatusBarStyle() const
{
    static const int style = StatusBarStyleInInfo(hostos::Bundle::mainBundle());
    return style;
}

void KyvexViewControllerBase::viewWillAppear(bool animated)
{
    hostos::ViewController::viewWillAppear(animated);
    PostRootControllerNotification(kKyvexViewWillAppear);
}

void KyvexViewControllerBase::viewDidAppear(bool animated)
{
    hostos::ViewController::viewDidAppear(animated);
    PostRootControllerNotification(kKyvexViewDidAppear);
}

void KyvexViewControllerBase::viewWillDisappear(bool animated)
{
    hostos::ViewController::viewWillDisappear(animated);
    PostRootControllerNotification(kKyvexViewWillDisappear);
}

void KyvexViewControllerBase::viewDidDisappear(bool animated)
{
    hostos::ViewController::viewDidDisappear(animated);
    PostRootControllerNotification(kKyvexViewDidDisappear);
}

KyvexDefaultViewController::KyvexDefaultViewController() : KyvexViewControllerBase("KyvexDefaultViewController")
{
}

unsigned KyvexDefaultViewController::supportedInterfaceOrientations() const
{
    if (!IsAutorotationRequested())
    {
        // An orientation outside 1 to 4 falls back to 1, so the mask is never empty here: 0 gives
        // 1 << 1 = 2, and 3 gives 8.
        const int current = static_cast<int>(interfaceOrientation());
        return 1u << (current >= 1 && current <= 4 ? current : 1);
    }
    // Each orientation is visited once, so adding works like setting a bit: with 1 and 3 allowed
    // the mask is 2 + 8 = 10. With none allowed it is 0.
    unsigned mask = 0;
    for (int orientation = 1; orientation <= 4; ++orientation)
        if (KyvexIsAutorotationEnabledFor(orientation))
            mask += 1u << orientation;
    return mask;
}

KyvexLockedViewController::KyvexLockedViewController(const char* className, int screenOrientation)
    : KyvexViewControllerBase(className), m_ScreenOrientation(screenOrientation)
{
}

// One bit only: the engine's 4 gives mask 16, the system's landscape left.
unsigned KyvexLockedViewController::supportedInterfaceOrientations() const
{
    return 1u << ToInterfaceOrientation(m_ScreenOrientation);
}

void KyvexLockedViewController::viewWillAppear(bool animated)
{
    // The application controller is updated before the base class posts the will-appear
    // notification, so observers run after the orientation has been set.
    if (IAppController* app = GetAppController())
        app->updateAppOrientation(ToInterfaceOrientationValue(m_ScreenOrientation));
    KyvexViewControllerBase::viewWillAppear(animated);
}
