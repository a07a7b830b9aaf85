#pragma once
// The navigation module's start-up: the navigation classes in the class
// registry, the module's life-cycle callbacks and the scene-loaded handler
// that merges the navigation mesh of a scene loaded additively into the
// current NavMeshSettings before the scene's objects wake.
// Threading: main thread, during the host's module set-up and scene loads.
class ObjectAwakeQueue;

// Registers the classes when the player registers its classes and declares
// the module (its initialise callback registers the scene-loaded handler).
void RegisterNavigationModule();
// The class registrations alone (for tests and tools with their own start-up).
void RegisterNavigationClasses();
// Puts OnNavigationSceneLoaded in the list scene loading runs before the
// loaded objects wake (once, however often it is called).
void RegisterNavigationSceneCallback();

// Only additive loads (mode 1) are merged: the first NavMeshSettings among
// the scene's managers gives its mesh to the current settings object under
// the scene's handle and is destroyed before it wakes. Without a current
// settings object nothing happens.
void OnNavigationSceneLoaded(int sceneHandle, ObjectAwakeQueue* awakeQueue, int loadMode);
