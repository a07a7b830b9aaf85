#pragma once
// Conversions between the engine's screen orientation (0 unknown,
// 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right)
// and the system's interface orientation (the same numbers for 1 to 4), the
// rotation transform of each orientation, the orientation a rotation leads
// to, turning a view to an orientation, installing rotation handlers on a
// view-controller class, and observers of the view controllers'
// notifications. Threading: main thread only.
#include <functional>

#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Views/Geometry.h"
#include "Kits/HostOS/Views/ViewController.h"

// Notification names, posted with the root view controller as object.
inline constexpr const char* kKyvexViewWillAppear = "kKyvexViewWillAppear";
inline constexpr const char* kKyvexViewDidAppear = "kKyvexViewDidAppear";
inline constexpr const char* kKyvexViewWillDisappear = "kKyvexViewWillDisappear";
inline constexpr const char* kKyvexViewDidDisappear = "kKyvexViewDidDisappear";
inline constexpr const char* kKyvexInterfaceWillChangeOrientation = "kKyvexInterfaceWillChangeOrientation";
inline constexpr const char* kKyvexInterfaceDidChangeOrientation = "kKyvexInterfaceDidChangeOrientation";

// Identity for 0 to 4; any other value gives 1 (portrait).
int ToScreenOrientation(int interfaceOrientation);
int ToInterfaceOrientation(int screenOrientation);
hostos::InterfaceOrientation ToInterfaceOrientationValue(int screenOrientation);

// 1 identity, 2 a half turn, 3 a quarter turn (pi/2), 4 a quarter turn back; else identity.
hostos::AffineTransform TransformForOrientation(int orientation);
// The inverse of `from`'s transform followed by `to`'s.
hostos::AffineTransform RelativeTransformBetweenOrientations(int from, int to);
// The orientation that a rotation by `transform` turns `orientation` into.
// Only quarter turns are valid (any other angle stops the process); an
// unknown orientation is printed ("rotation unhandled: %d") and kept.
int OrientationAfterTransform(int orientation, const hostos::AffineTransform& transform);
// Gives `view` the transform of orientation o (relative to the controller's
// interface orientation from system 8) and the bounds that fit it.
void OrientViewForOrientation(hostos::ViewController& controller, hostos::View& view, int orientation);

// From system 8, when `willTransition` is given, it becomes the class's
// transition handler; otherwise the other two become its will-rotate and
// did-rotate handlers.
void InstallRotationHandlers(const std::string& className, hostos::WillRotateImplementation* willRotate,
                             hostos::DidRotateImplementation* didRotate,
                             hostos::WillTransitionImplementation* willTransition);
// Asks the system to turn the interface to the device's orientation when the
// controllers now allow it (the screen manager's orientation settings changed).
void AttemptRotationToDeviceOrientation();
// Makes every change of the screen manager's autorotation set call
// AttemptRotationToDeviceOrientation (the application controller does it at launch).
void InstallOrientationSupport();

// A listener of the view controllers' notifications: each handler that is
// set receives its notification (from any object).
struct ViewControllerListener
{
    std::function<void(const hostos::Notification&)> viewDidDisappear, viewWillDisappear, viewDidAppear,
        viewWillAppear, interfaceWillChangeOrientation, interfaceDidChangeOrientation;
};
// The listener must stay alive until it is unregistered; registering it
// again replaces the earlier registration.
void RegisterViewControllerObserver(ViewControllerListener* listener);
void UnregisterViewControllerObserver(ViewControllerListener* listener);
