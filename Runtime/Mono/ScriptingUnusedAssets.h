#pragma once
// Connects the unused-asset collection to the scripting layer: engine
// objects that managed code still reaches (through static fields, or from a
// script component's managed object) are kept.
//
// The collection's liveness pass is answered with the managed liveness walk
// filtered to KyvexEngine.Object; each reached wrapper is handed on as the
// instance ID it holds (0, for a wrapper whose object is gone, marks
// nothing). A script component is walked from its managed object, its
// script instance, and from the enumerators of its running coroutines.
// Script assets and disable callbacks are not answered here.
//
// Threading: install and remove on the main thread; the hooks run on the
// main thread, which the runtime has attached.

// Fills the collection's scripting hooks. Called when the runtime starts.
void InstallUnusedAssetsScriptingHooks();
// Empties them again (before the runtime shuts down).
void RemoveUnusedAssetsScriptingHooks();
