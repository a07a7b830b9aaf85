#pragma once
// The physics module's kit objects: the foundation, the physics object, the
// one simulation scene with its vehicle registry, and kit material 0, with
// their start-up, the scene's rebuild after a level unload, the fixed step
// and shut-down; and the module's interface objects (IPhysics, IRaycast).
//
// Start-up that fails leaves every kit object null ("Couldn't load
// physics"); every physics operation then does nothing and answers its
// neutral value, and the player-loop hooks are stored all the same.
// Threading: main thread; the step's work runs as engine jobs.
#include "Kits/Physics3D/Physics3DTypes.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

namespace physics3d
{
class ClothScene;
class Material;
class Physics;
class Scene;
}
class CharacterController;
struct CollisionRecord;
struct ControllerColliderHitRecord;
class VehicleRegistry;

// Class initialisation of the physics manager: makes the raycast module,
// starts the kit, makes the scene, stores the physics hooks of the player
// loop (restore, step, zero time scale, interpolation, cloth), registers
// the scene rebuild after a level unload.
void InitializePhysics();
// Class clean-up: releases everything in reverse order.
void CleanupPhysics();

physics3d::Physics* GetPhysicsSDK();
physics3d::Scene* GetPhysicsScene();
// The scene cloths simulate in: made on first use with the manager's
// gravity (null without a kit), released when the cloth step finds it empty
// and at clean-up. Its steps run on the job workers, one job a cloth.
physics3d::ClothScene* CreateClothScene();
physics3d::ClothScene* GetClothScene();
void ReleaseClothScene();
// Simulates the cloth scene by dt seconds, running queued jobs on this
// thread until every cloth has stepped; false without a cloth scene or
// when it refuses the step. The results are then ready to fetch.
bool SimulateClothSceneOnWorkers(float dt);
physics3d::Material* GetDefaultKitMaterial();  // null without a kit
VehicleRegistry* GetVehicleRegistry();          // null without a scene

// After a level unload: rebuilds the scene (with the manager's adaptive
// force setting) only when it holds no actor.
void RecreatePhysicsSceneAfterUnload();

// Simulates the scene by dt seconds and waits for the step. False (nothing
// simulated, nothing to fetch) without a kit or when the kit refuses the
// step (a time step that is not finite and above 0, ...).
bool SimulatePhysicsScene(float dt);
// Waits for a step still running, running queued jobs on this thread
// meanwhile and blocking when none is left, and fetches its results.
void FinishPhysicsStep();

// What the scripting layer adds to the physics module: the script-side
// Collision of a collision record, for the side its side byte names, and
// the script-side ControllerColliderHit of a character controller's hit
// (managed objects; null when none can be made).
struct PhysicsScriptingServices
{
    ScriptingObjectPtr (*createScriptCollision)(const CollisionRecord& record) = nullptr;
    ScriptingObjectPtr (*createScriptControllerColliderHit)(CharacterController& controller,
                                                            const ControllerColliderHitRecord& hit) = nullptr;
};
PhysicsScriptingServices& GetPhysicsScriptingServices();

// Module initialisation and clean-up: the engine's IPhysics.
void CreatePhysicsModule();
void DestroyPhysicsModule();
