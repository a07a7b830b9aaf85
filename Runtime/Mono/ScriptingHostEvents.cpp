#include "Runtime/Mono/ScriptingHostEvents.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/PlatformEngine/HostEvents/HostEventQueue.h"

namespace
{
ScriptingMethodPtr CommonScriptingClasses::* const kHostEventMethods[kHostEventMethodCount] = {
    &CommonScriptingClasses::fireDisplaysUpdated,
    &CommonScriptingClasses::fireBannerWasClicked,
    &CommonScriptingClasses::fireBannerWasLoaded,
    &CommonScriptingClasses::fireBannerFailedToLoad,
    &CommonScriptingClasses::fireInterstitialWasLoaded,
};

void InvokeHostEventMethod(HostEventMethod method)
{
    ScriptingMethodPtr managed = GetCommonScriptingClasses().*kHostEventMethods[method];
    const ScriptingServices& scripting = GetScriptingServices();
    if (managed != nullptr && scripting.invokeStaticMethod != nullptr)
        scripting.invokeStaticMethod(managed);
}
}

void InstallHostEventScriptingHooks()
{
    GetHostEventServices().invokeStaticMethod = InvokeHostEventMethod;
}
