#pragma once
// Connects the preload manager's loading thread to the scripting runtime:
// the thread attaches to the main thread's current domain when it starts
// (objects it reads may create managed wrappers) and detaches before it ends.
//
// Threading: install and remove on the main thread.

// Fills the preload manager's scripting hooks. Called when the runtime starts.
void InstallPreloadScriptingHooks();
// Empties them again (before the runtime shuts down).
void RemovePreloadScriptingHooks();
