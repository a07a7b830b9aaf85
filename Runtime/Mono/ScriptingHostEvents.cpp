/*
 * Forwards host events to static managed methods and rebuilds the scripts' display list from
 * native screen pointers. An event enters through the installed service hook, selects a method by
 * table index and leaves through the scripting services.
 */
#include "Runtime/Mono/ScriptingHostEvents.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/PlatformEngine/HostEvents/HostEventQueue.h"

namespace
{
// Indexed by the HostEventMethod value, so the order must match that enum. Member pointers keep
// the table constant while the methods themselves are read at the time of each event.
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
    // If either pointer is null, the event is dropped silently.
    if (managed != nullptr && scripting.invokeStaticMethod != nullptr)
        scripting.invokeStaticMethod(managed);
}
}

void InstallHostEventScriptingHooks()
{
    GetHostEventServices().invokeStaticMethod = InvokeHostEventMethod;
}

void RecreateScriptDisplayList(void* const* screens, size_t count)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (common.recreateDisplayList == nullptr || common.intPtr == nullptr)
        return;
    ScriptingArrayPtr handles = ScriptingArrayNew(common.intPtr, sizeof(void*), static_cast<int>(count));
    // The elements are pointer-sized values, not object references, so plain writes need no write
    // barrier. A count of 0 skips the loop, and the managed method still runs.
    for (size_t i = 0; i < count; ++i)
        ScriptingArrayElement<void*>(handles, i) = screens[i];
    ScriptingInvocation invocation(common.recreateDisplayList);
    invocation.arguments.AddArray(handles);
    InvokeDiscardingException(invocation);
}
