#pragma once
// The scripting module's start-up and shutdown: the host starts the runtime
// before the engine (with every binding registered right after it, as the
// runtime requires); the scripting classes enter through the module
// lifecycle; the player's shutdown stops the runtime after the engine's
// clean-up, and a level load ends with a full managed collection, through
// the player's start-up services.
//
// Threading: main thread, once per process.
#include <string>

// Starts the managed runtime over `dataDirectory` (the data folder's
// "Managed", a complete runtime root) with its configuration under
// `configDirectory`, then registers every binding. False, before anything
// starts, when the folder holds no class library (mono/4.5/mscorlib.dll),
// and when the runtime does not start; `whyNot` (when given) then says
// which, and the host prints it on the line before "QORNIX intialization
// failed" and exits 1.
bool InitializeScriptingRuntime(const std::string& dataDirectory, const std::string& configDirectory, int argc,
                                char** argv, std::string* whyNot = nullptr);
// Removes the log hook and shuts the runtime down (after the engine's clean-up).
void ScriptingCleanup();

// Enters the scripting classes (TextAsset, MonoScript, MonoManager) into
// the module lifecycle, the shutdown and collection steps into the player's
// start-up services, and the frame's mouse-event step (when the build uses
// mouse events) and the scripts' network update into its loop services.
// Called by the host before the engine initialises.
void RegisterScriptingModule();
