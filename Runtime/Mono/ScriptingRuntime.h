#pragma once
// Start-up of the embedded managed runtime, and its main thread.
//
// The runtime starts once per process, on the thread that becomes the
// engine's main thread, and cannot be restarted after shutdown. Order:
// start the runtime, then register the bindings, then run managed code
// (the runtime's binding table does not exist before it starts).
#include <string>

#include "Runtime/Foundation/Types/ScriptingTypes.h"

// Starts the runtime with the root domain "QORNIX Root Domain", looking for
// the class library under `managedFolder`/mono/4.5, for assemblies in
// `managedFolder` and for its configuration under `configFolder`/mono (the
// managed folder when empty); the command line goes to the runtime. Sets preemptive thread suspension (collections that native
// code starts need it) and the legacy unhandled-exception policy (an
// exception on a worker thread is reported, it does not end the process).
// Returns false when the runtime was already started or its layouts differ.
bool ScriptingStartRuntime(const std::string& managedFolder, const std::string& configFolder = std::string(),
                           int argc = 0, char** argv = nullptr);
// The folder the runtime was started with ("" before).
const std::string& ScriptingGetManagedFolder();
// Whether the runtime runs (started and not yet shut down).
bool ScriptingIsRuntimeRunning();

// Binds the engine assembly: checks the managed engine object's layout,
// finds the stack-trace helpers and lets the assembly install its catcher
// of unhandled exceptions. Returns false when the layout check fails.
bool ScriptingBindEngineImage(ScriptingImagePtr engineImage);

// Shuts the runtime down for good (once, at process end): waits for the
// managed foreground threads, raises the process-exit event, stops the
// background threads and runs every finaliser. The runtime's own threads and
// memory are left to the end of the process.
void ScriptingShutdownRuntime();
