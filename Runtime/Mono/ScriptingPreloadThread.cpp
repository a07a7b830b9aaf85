/*
 * Gives the preload manager plain functions to capture a domain on one thread and attach another
 * thread to it.
 */
#include "Runtime/Mono/ScriptingPreloadThread.h"

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Mono/ScriptingThreads.h"

namespace
{
void* CaptureDomain()
{
    // Null on an unattached thread, so the capture must run on an attached one.
    return ScriptingGetDomain();
}

void AttachThread(void* domain)
{
    ScriptingThreadAttach(static_cast<ScriptingDomainPtr>(domain));
}

void DetachThread()
{
    // Null when the attach was refused; nothing is detached then.
    if (ScriptingThreadPtr thread = ScriptingThreadCurrent())
        ScriptingThreadDetach(thread);
}
}

void InstallPreloadScriptingHooks()
{
    PreloadScriptingHooks hooks;
    hooks.captureDomain = CaptureDomain;
    hooks.attachThread = AttachThread;
    hooks.detachThread = DetachThread;
    SetPreloadScriptingHooks(hooks);
}

void RemovePreloadScriptingHooks()
{
    SetPreloadScriptingHooks(PreloadScriptingHooks());
}
