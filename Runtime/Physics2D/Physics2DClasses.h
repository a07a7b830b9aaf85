#pragma once
// Registration of the 2D physics classes with the object model (the 2D
// settings, whose class initialisation creates the one 2D world record, and
// the 2D physics material, the rigidbody, the colliders, the joints, the
// constant force and the effectors) and of the 2D physics module, whose
// initialisation installs the Physics2DManager as IPhysics2D.
// Threading: main thread, at start-up.

// Enters the classes' registration callbacks.
void RegisterPhysics2DClasses();
// Module initialisation and clean-up: the manager as IPhysics2D.
void CreatePhysics2DModule();
void DestroyPhysics2DModule();
// Makes the engine's class registration enter them and declares the
// module. Called once by the host before engine start-up.
void RegisterPhysics2DModule();
