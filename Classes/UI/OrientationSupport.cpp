/*
 * Maps orientation numbers to rotation transforms and back, and uses them to turn views.
 * OrientViewForOrientation builds on the transform functions, while OrientationAfterTransform goes
 * the other way, from an angle to an orientation number. The remaining functions connect this to
 * the system: rotation handlers go into the method table, a hook reacts to changed orientation
 * settings, and listeners are tied to notification observers through one process-wide map of
 * observer ids.
 */
#include "Classes/UI/OrientationSupport.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <vector>

#include "Classes/UI/AppControllerInterface.h"
#include "Classes/UI/MethodReplacement.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

int ToScreenOrientation(int interfaceOrientation)
{
    return interfaceOrientation >= 0 && interfaceOrientation <= 4 ? interfaceOrientation : 1;
}

int ToInterfaceOrientation(int screenOrientation)
{
    return screenOrientation >= 0 && screenOrientation <= 4 ? screenOrientation : 1;
}

hostos::InterfaceOrientation ToInterfaceOrientationValue(int screenOrientation)
{
    return static_cast<hostos::InterfaceOrientation>(ToInterfaceOrientation(screenOrientation));
}

hostos::AffineTransform TransformForOrientation(int orientation)
{
    switch (orientation)
    {
        case 2: return hostos::AffineTransform::rotation(std::numbers::pi);
        case 3: return hostos::AffineTransform::rotation(std::numbers::pi / 2);
        case 4: return hostos::AffineTransform::rotation(-std::numbers::pi / 2);
        default: return hostos::AffineTransform::identity();
    }
}

hostos::AffineTransform RelativeTransformBetweenOrientations(int from, int to)
{
    // From 3 to 4, for example, undoes the quarter turn and then turns a quarter back, which is a
    // half turn in all.
    return TransformForOrientation(from).inverted().concat(TransformForOrientation(to));
}

int OrientationAfterTransform(int orientation, const hostos::AffineTransform& transform)
{
    // The angle is read from the matrix's first row; rounding to whole degrees absorbs
    // floating-point error, so a turn by pi/2 compares equal to 90.
    const float radians = std::atan2(static_cast<float>(transform.b), static_cast<float>(transform.a));
    const int degrees = static_cast<int>(std::round(radians * 180.0f / std::numbers::pi_v<float>));
    // No turn returns before the range check, so even an unknown orientation comes back without a
    // message.
    if (degrees == 0)
        return orientation;
    if (degrees != 90 && degrees != -90 && degrees != 180 && degrees != -180)
        hostos::assertionFailure("rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
    // Also guards the table below, whose column index is the orientation minus 1.
    if (orientation < 1 || orientation > 4)
    {
        std::printf("rotation unhandled: %d\n", degrees);
        return orientation;
    }
    // Rows: half turn, quarter turn, quarter turn back; columns: orientations 1 to 4.
    static const int kAfter[3][4] = {{2, 1, 4, 3}, {3, 4, 2, 1}, {4, 3, 1, 2}};
    // A half turn may come out as 180 or -180, and both use row 0. Orientation 3 turned by 90
    // reads kAfter[1][2], which is 2.
    const int row = degrees == 90 ? 1 : degrees == -90 ? 2 : 0;
    return kAfter[row][orientation - 1];
}

void OrientViewForOrientation(hostos::ViewController& controller, hostos::View& view, int orientation)
{
    const int current = ToScreenOrientation(static_cast<int>(controller.interfaceOrientation()));
    const hostos::AffineTransform turn = IsSystemVersionAtLeast("8.0")
                                             ? RelativeTransformBetweenOrientations(current, orientation)
                                             : TransformForOrientation(orientation);
    // Must be computed before setTransform overwrites the old transform. The bounds follow only
    // this difference: 320 x 480 under a change of a quarter turn becomes 480 x 320, and repeating
    // the same orientation leaves the size alone.
    const hostos::AffineTransform change = view.transform().inverted().concat(turn);
    const hostos::Size old = view.bounds().size;
    view.setTransform(turn);
    view.setBounds(hostos::makeRect(0, 0, std::fabs(old.width * change.a + old.height * change.c),
                                    std::fabs(old.width * change.b + old.height * change.d)));
}

void InstallRotationHandlers(const std::string& className, hostos::WillRotateImplementation* willRotate,
                             hostos::DidRotateImplementation* didRotate,
                             hostos::WillTransitionImplementation* willTransition)
{
    if (IsSystemVersionAtLeast("8.0") && willTransition != nullptr)
    {
        ObjCSetKnownInstanceMethod(className, hostos::kWillTransitionSelector, willTransition);
        // Returning here keeps the class from getting both the transition handler and the older
        // pair.
        return;
    }
    ObjCSetKnownInstanceMethod(className, hostos::kWillRotateSelector, willRotate);
    ObjCSetKnownInstanceMethod(className, hostos::kDidRotateSelector, didRotate);
}

void AttemptRotationToDeviceOrientation()
{
    hostos::ViewController::attemptRotationToDeviceOrientation();
}

void InstallOrientationSupport()
{
    SetAllowedOrientationsChangedHook([](unsigned) { AttemptRotationToDeviceOrientation(); });
}

namespace
{
std::map<ViewControllerListener*, std::vector<hostos::ObserverId>>& Registrations()
{
    static std::map<ViewControllerListener*, std::vector<hostos::ObserverId>> registrations;
    return registrations;
}
}

void RegisterViewControllerObserver(ViewControllerListener* listener)
{
    // Removes the earlier observers first, so a listener registered twice is not called twice and
    // its id list starts empty.
    UnregisterViewControllerObserver(listener);
    const std::pair<std::function<void(const hostos::Notification&)> ViewControllerListener::*, const char*> pairs[] = {
        {&ViewControllerListener::viewDidDisappear, kKyvexViewDidDisappear},
        {&ViewControllerListener::viewWillDisappear, kKyvexViewWillDisappear},
        {&ViewControllerListener::viewDidAppear, kKyvexViewDidAppear},
        {&ViewControllerListener::viewWillAppear, kKyvexViewWillAppear},
        {&ViewControllerListener::interfaceWillChangeOrientation, kKyvexInterfaceWillChangeOrientation},
        {&ViewControllerListener::interfaceDidChangeOrientation, kKyvexInterfaceDidChangeOrientation},
    };
    std::vector<hostos::ObserverId>& ids = Registrations()[listener];
    for (const auto& [handler, name] : pairs)
        if (listener->*handler)
            ids.push_back(hostos::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [listener, handler](const hostos::Notification& n) { (listener->*handler)(n); }));
}

void UnregisterViewControllerObserver(ViewControllerListener* listener)
{
    auto found = Registrations().find(listener);
    // An unregistered listener is ignored, which lets registration call this unconditionally.
    if (found == Registrations().end())
        return;
    for (hostos::ObserverId id : found->second)
        hostos::NotificationCenter::defaultCenter().removeObserver(id);
    Registrations().erase(found);
}
