#pragma once
// UnloadUnusedAssets: frees every loaded object that nothing live refers to
// (assets read from serialized files and objects made in code that no scene
// object, manager, kept object or, optionally, script object holds).
//
// A mark phase over all loaded objects (see GarbageCollector.h), then the
// unreached ones are released and handed to the batch deleter. Prints how
// many objects went and how long each phase took.
//
// Threading: main thread only, with the loading thread held off (objects
// loaded meanwhile make the collection skip its deletion).
// Ownership: keeps nothing between calls.

void UnloadUnusedAssets(bool includeScriptReferences);
