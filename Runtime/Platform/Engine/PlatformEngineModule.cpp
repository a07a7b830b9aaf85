/*
 * Ties the screen manager's lifetime to the player's module lifecycle: registering only hands over
 * two callbacks, and the manager is set up and released when those run.
 */
#include "Runtime/Platform/Engine/PlatformEngineModule.h"

#include "Runtime/Platform/Engine/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

namespace
{
void InitializePlatformEngine()
{
    RegisterScreenManagerIPhone();
    ResetScreenState();
    InitScreenManager();
}

void CleanupPlatformEngine()
{
    ReleaseScreenManager();
}
}

void RegisterPlatformEngineModule()
{
    GetModuleLifecycleCallbacks().initialize.Register(InitializePlatformEngine);
    GetModuleLifecycleCallbacks().cleanup.Register(CleanupPlatformEngine);
}
