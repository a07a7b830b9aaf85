#pragma once
// Registration of the physics classes with the object model: the physics
// manager (whose class initialisation starts the kit and whose clean-up
// shuts it down) and the physic material.
// Threading: main thread, at start-up.

// Enters the classes' registration callbacks.
void RegisterPhysicsClasses();
// Makes the engine's class registration enter them. Called once by the host
// before engine start-up.
void RegisterPhysicsModule();
