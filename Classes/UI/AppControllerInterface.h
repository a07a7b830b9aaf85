#pragma once
// What the host's view code needs of the application controller: its root
// view controller, the engine view and the orientation callbacks. The
// application controller implements it and installs itself at launch; tests
// install a recorder. Also the host facts the view code reads (system
// version) and the notification helper that posts with the root controller.
// Threading: main thread only.
#include "Kits/HostOS/Device/Orientation.h"

namespace hostos
{
class View;
class ViewController;
}

class IAppController
{
public:
    virtual ~IAppController() = default;
    virtual hostos::ViewController* rootViewController() = 0;
    virtual hostos::View* engineView() = 0;
    // The interface now shows orientation o (a locked controller appears).
    virtual void updateAppOrientation(hostos::InterfaceOrientation o) = 0;
    virtual void interfaceWillChangeOrientationTo(hostos::InterfaceOrientation o) = 0;
    virtual void interfaceDidChangeOrientationFrom(hostos::InterfaceOrientation o) = 0;
};

// The installed application controller, or null.
IAppController* GetAppController();
void SetAppController(IAppController* controller);

// Posts `name` on the default notification centre with the root view
// controller (null without an application controller) as object.
void PostRootControllerNotification(const char* name);

// Whether the device's system version is at least `version` ("8.0"); true
// without a device (the newest behaviour).
bool IsSystemVersionAtLeast(const char* version);
