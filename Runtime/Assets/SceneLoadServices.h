#pragma once
// Connects the scene manager (object model) to the machinery that loads
// scenes here: scene loads become LoadSceneOperations on the preload
// manager, a replacing load queues the unused-asset collection after it,
// synchronous loads wait for the preload manager, and the objects that must
// survive a load are followed through their owning references and their
// hierarchies.
//
// Also enters the assets module's classes (PreloadData) into the class
// registration, so call it at start-up before the engine initialises its
// classes. Threading: main thread.

void InstallSceneLoadServices();
