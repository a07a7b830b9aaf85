/*
 * Holds the one application controller pointer that view code goes through, and answers sensibly
 * while no controller or device exists.
 */
#include "Classes/UI/AppControllerInterface.h"

#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Device/Device.h"

namespace
{
IAppController* gAppController = nullptr;
}

IAppController* GetAppController()
{
    return gAppController;
}

void SetAppController(IAppController* controller)
{
    // The pointer is borrowed, so the controller must stay alive until another one or null is
    // installed.
    gAppController = controller;
}

void PostRootControllerNotification(const char* name)
{
    const void* root = gAppController ? gAppController->rootViewController() : nullptr;
    hostos::NotificationCenter::defaultCenter().post(name, root);
}

bool IsSystemVersionAtLeast(const char* version)
{
    const hostos::Device* device = hostos::Device::currentOrNull();
    return device == nullptr || device->systemVersionAtLeast(version);
}
