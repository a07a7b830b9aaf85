/*
 * Hands the class registrations of the network manager, the network view and the master server
 * interface to the module lifecycle as one callback. Nothing is registered until the lifecycle
 * runs its registerClasses callbacks, so RegisterNetworkModule has to come before that.
 */
#include "Runtime/Network/NetworkModule.h"

#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

namespace
{
void RegisterNetworkClasses()
{
    RegisterClassCallbacks(NetworkManager::kClassID, NetworkManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(NetworkView::kClassID, NetworkView::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(MasterServerInterface::kClassID, MasterServerInterface::RegisterClass, nullptr, nullptr,
                           nullptr);
}
}

void RegisterNetworkModule()
{
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterNetworkClasses);
}
