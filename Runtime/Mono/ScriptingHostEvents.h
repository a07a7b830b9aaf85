#pragma once
// Connects the host event drain to the scripting layer: each of the drain's
// managed calls (the display list changed, the banner and interstitial ad
// notifications) runs the static method the scripting manager looked up when
// it woke. A method the loaded assemblies do not declare is skipped; an
// exception it throws is logged by the call and the drain goes on.
//
// Threading: install on the main thread; the drain calls on the main thread,
// which the runtime has attached.

#include <cstddef>

// Fills the drain's script-call hook. Called when the runtime starts.
void InstallHostEventScriptingHooks();

// Replaces the scripts' display list (Display.RecreateDisplayList) with these
// host screen handles, the main screen first. Nothing happens before the
// scripting manager found the method; an exception it throws is logged.
void RecreateScriptDisplayList(void* const* screens, size_t count);
