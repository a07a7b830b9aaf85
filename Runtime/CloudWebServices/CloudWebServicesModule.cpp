/*
 * Adds the manager's class registration to the engine's start-up callbacks and declares the module
 * with its initialise and clean-up functions.
 */
#include "Runtime/CloudWebServices/CloudWebServicesModule.h"

#include "Runtime/CloudWebServices/Bindings/CloudServiceBindings.h"
#include "Runtime/CloudWebServices/Service/CloudWebServicesManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

namespace
{
void RegisterCloudWebServicesClasses()
{
    RegisterClassCallbacks(CloudWebServicesManager::kClassID, CloudWebServicesManager::RegisterClass, nullptr, nullptr,
                           nullptr);
}

void InitializeCloudWebServicesModule()
{
    // Internal calls can only be added to a running script runtime; without one the module still
    // initialises, with no bindings entered.
    if (ScriptingIsRuntimeRunning())
        RegisterCloudServiceBindings();
}

void CleanupCloudWebServicesModule() {}
}

void RegisterCloudWebServicesModule()
{
    ModuleLifecycleCallbacks& callbacks = GetModuleLifecycleCallbacks();
    callbacks.registerClasses.Register(RegisterCloudWebServicesClasses);
    DeclareEngineModule(callbacks, kModuleCloudWebServices, InitializeCloudWebServicesModule,
                        CleanupCloudWebServicesModule);
}
