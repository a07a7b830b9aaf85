#pragma once
// Registration of the physics classes with the object model: the physics
// manager (whose class initialisation starts the kit and whose clean-up
// shuts it down), the physic material, the colliders and the rigid body
// (whose class initialisation registers their message handlers), the
// constant force and the joint base; and of the physics module, whose
// initialisation makes the engine's IPhysics.
// Threading: main thread, at start-up.

// Enters the classes' registration callbacks.
void RegisterPhysicsClasses();
// The same without the physics manager's, whose initialisation starts the kit.
void RegisterPhysicsComponentClasses();
// Makes the engine's class registration enter them and declares the
// module. Called once by the host before engine start-up.
void RegisterPhysicsModule();
