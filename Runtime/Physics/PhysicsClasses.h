#pragma once
// Registration of the physics classes with the object model, in the
// module's fixed order: the rigid body, the physics manager (whose class
// initialisation starts the kit and whose clean-up shuts it down), the
// collider base and its kinds, the joint base, the constant force and the
// physic material (classes with message handlers register them in their
// class initialisation); and of the physics module, whose initialisation
// makes the engine's IPhysics.
// Threading: main thread, at start-up.
#include <vector>

#include "Runtime/Objects/ClassRegistry.h"

// One class as the module registers it.
struct PhysicsClassEntry
{
    int classID;
    ClassCallback registerClass;
    ClassCallback initialize;
    ClassCallback cleanup;
};
// The module's classes in registration order.
const std::vector<PhysicsClassEntry>& GetPhysicsModuleClasses();

// Enters the classes' registration callbacks, in order.
void RegisterPhysicsModuleClasses();
// The same without the physics manager's, whose initialisation starts the kit.
void RegisterPhysicsComponentClasses();
// Makes the engine's class registration enter them and declares the
// module. Called once by the host before engine start-up.
void RegisterPhysicsModule();
