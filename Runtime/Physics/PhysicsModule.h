#pragma once
// The physics module's kit objects: the foundation, the physics object, the
// one simulation scene and kit material 0, with their start-up, the scene's
// rebuild after a level unload, the fixed step and shut-down.
//
// Start-up that fails leaves every kit object null ("Couldn't load
// physics"); every physics operation then does nothing and answers its
// neutral value, and the player-loop hooks are stored all the same.
// Threading: main thread; the step's work runs as one engine job.
#include "Kits/Physics3D/Physics3DTypes.h"

namespace physics3d
{
class Material;
class Physics;
class Scene;
}

// Class initialisation of the physics manager: starts the kit, makes the
// scene, stores the fixed-step hook, registers the scene rebuild after a
// level unload.
void InitializePhysics();
// Class clean-up: releases everything in reverse order.
void CleanupPhysics();

physics3d::Physics* GetPhysicsSDK();
physics3d::Scene* GetPhysicsScene();
physics3d::Material* GetDefaultKitMaterial();  // null without a kit

// After a level unload: rebuilds the scene (with the manager's adaptive
// force setting) only when it holds no actor.
void RecreatePhysicsSceneAfterUnload();

// Simulates the scene by dt seconds and waits for the step. False (nothing
// simulated) without a kit or when the kit refuses the step.
bool SimulatePhysicsScene(float dt);
// Waits for a step still running, running queued jobs on this thread
// meanwhile, and fetches its results.
void FinishPhysicsStep();
