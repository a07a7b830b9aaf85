/*
 * Hooks both settings classes and their modules into the engine's life cycle.
 * RegisterServiceSettingsModules only hands over callbacks; the classes and bindings are
 * registered when those callbacks run.
 */
#include "Runtime/ServiceSettings/ServiceSettingsModules.h"

#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Platform/Device/DeviceInfo.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/ServiceSettings/AnalyticsManagerBindings.h"
#include "Runtime/ServiceSettings/KyvexAdsSettings.h"
#include "Runtime/ServiceSettings/KyvexAnalyticsManager.h"

namespace
{
// The ads module has no start or stop work of its own, but its declaration takes both callbacks.
void InitializeAdsSettingsModule() {}
void CleanupAdsSettingsModule() {}

void InitializeAnalyticsSettingsModule()
{
    // Without a running script runtime there is nothing to bind to, so the step is skipped and the
    // module still initialises.
    if (ScriptingIsRuntimeRunning())
        RegisterAnalyticsManagerBindings();
}

void CleanupAnalyticsSettingsModule() {}
}

void RegisterServiceSettingsClasses()
{
    RegisterClassCallbacks(KyvexAdsSettings::kClassID, KyvexAdsSettings::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(KyvexAnalyticsManager::kClassID, KyvexAnalyticsManager::RegisterClass, nullptr, nullptr,
                           nullptr);
}

void RegisterServiceSettingsModules()
{
    ModuleLifecycleCallbacks& callbacks = GetModuleLifecycleCallbacks();
    callbacks.registerClasses.Register(RegisterServiceSettingsClasses);
    DeclareEngineModule(callbacks, kModuleAdsSettings, InitializeAdsSettingsModule, CleanupAdsSettingsModule);
    DeclareEngineModule(callbacks, kModuleAnalyticsSettings, InitializeAnalyticsSettingsModule,
                        CleanupAnalyticsSettingsModule);
    // Passes the function, not its answer, so settings loaded or switched on later are taken into
    // account.
    SetAdsSettingsEnabledQuery(AreKyvexAdsSettingsEnabled);
}
