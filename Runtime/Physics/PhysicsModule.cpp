/*
 * Owns the kit's long-lived objects in file-level globals and moves them through start-up,
 * stepping, rebuild and shut-down. InitializePhysics builds them in dependency order, and
 * CleanupPhysics takes them down so that nothing is released while something built on it remains.
 * RecreatePhysicsSceneAfterUnload replaces only the simulation scene and what hangs on it, keeping
 * the foundation, the physics object and material 0. SimulatePhysicsScene starts a step and
 * FinishPhysicsStep drains its jobs and fetches it; rebuild and release call the latter first,
 * because a scene must not be torn down mid-step. PhysicsModule is a thin adapter that casts the
 * components and handles of other modules to physics types.
 */
#include "Runtime/Physics/PhysicsModule.h"

#include <memory>

#include "Kits/Physics3D/ClothScene.h"
#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Material.h"
#include "Kits/Physics3D/Physics.h"
#include "Kits/Physics3D/Scene.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/CompletionTask.h"
#include "Runtime/Physics/ErrorStream.h"
#include "Runtime/Physics/NovodexAllocator.h"
#include "Runtime/Physics/PhysXRaycast.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsFilterShader.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysxJobDispatcher.h"
#include "Runtime/Physics/VehicleRegistry.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
// Both are handed to CreateFoundation by reference, so they have static storage and outlast the
// foundation.
NovodexAllocator gAllocator;
ErrorStream gErrorStream;
PhysxJobDispatcher gDispatcher;
// Cloth has a dispatcher of its own whose main-thread tasks also go to the workers, so the cloth
// wait watches gClothCompletion and never this dispatcher.
PhysxJobDispatcher gClothDispatcher(PhysxJobDispatcher::MainThreadTasks::kToWorkers);
// Each completion task serves one scene and is used again for every step: it is reset before
// simulate and then polled until done.
CompletionTask gSceneCompletion;
CompletionTask gClothCompletion;

physics3d::Foundation* gFoundation = nullptr;
physics3d::Physics* gPhysics = nullptr;
physics3d::Scene* gScene = nullptr;
physics3d::ClothScene* gClothScene = nullptr;
// Built on gScene, so it is reset before that scene is released and made again with the next one.
std::unique_ptr<VehicleRegistry> gVehicles;
// Remembers whether InitExtensions succeeded, so that clean-up closes the extensions only when
// they were opened.
bool gExtensionsOpen = false;
PhysicsScriptingServices gScriptingServices;

// What a new scene starts with; the manager's own gravity replaces it when its AwakeAfterLoad
// runs.
constexpr physics3d::Vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

void LogPhysicsError(const char* message)
{
    LogMessage(message, 0, __FILE__, __LINE__, kLogModeError, 0);
}

// The scene's filter reads the manager's layer matrix when there is one,
// and the colliders' ignore lists.
uint16_t SceneFilterShader(uint32_t attributes0, const physics3d::FilterData& data0, uint32_t attributes1,
                           const physics3d::FilterData& data1, uint16_t& pairFlags, const void*, uint32_t)
{
    // The context is made afresh on the stack for each pair and passed in place of the kit's
    // constant block, which is ignored. Looking the manager up here means no matrix pointer is
    // kept that could outlive the manager.
    PhysicsFilterContext context;
    context.isPairIgnored = &PhysicsManager::IsPairIgnored;
    if (PhysicsManager::Exists())
        context.matrix = &GetPhysicsManager().GetLayerCollisionMatrix();
    return PhysicsFilterShader(attributes0, data0, attributes1, data1, pairFlags, &context, sizeof(context));
}

// Needs gPhysics and no current scene: gScene is overwritten without a release.
void CreatePhysicsScene(bool adaptiveForce)
{
    physics3d::SceneDesc desc;
    desc.gravity = kDefaultGravity;
    desc.filterShader = &SceneFilterShader;
    desc.cpuDispatcher = &gDispatcher;
    desc.flags = physics3d::kSceneEnableCcd | (adaptiveForce ? uint32_t(physics3d::kSceneAdaptiveForce) : 0u);
    gScene = gPhysics->createScene(desc);
    // Material 0 outlives a scene rebuild, so it is created only when the kit has no material at
    // all. The values are set again below in either case, because a surviving material still
    // carries what the last default material gave it.
    if (gPhysics->getNbMaterials() == 0)
        gPhysics->createMaterial(1.0f, 1.0f, 0.01f);
    physics3d::Material* material0 = GetDefaultKitMaterial();
    material0->setStaticFriction(1.0f);
    material0->setDynamicFriction(1.0f);
    material0->setRestitution(0.01f);
    gVehicles = std::make_unique<VehicleRegistry>(*gScene);
    CreateControllerManager();
}

void ReleasePhysicsScene()
{
    if (!gScene)
        return;
    // Fetches a step still running before anything it may use is taken away.
    FinishPhysicsStep();
    // Wheels give their slots back first: a vehicle goes with its last
    // wheel, and no body keeps a vehicle freed here.
    for (size_t i = 0; i < gVehicles->vehicles.size();)
    {
        // The index moves on only past a vehicle without wheels. Cleaning up the wheels takes the
        // vehicle out of the list and puts the last one in its place: with A, B, C and wheels on
        // A, the list becomes C, B and index 0 is looked at again, now for C. The wheels are held
        // in a local vector because Cleanup changes what is registered while this loop runs.
        const std::vector<WheelCollider*> wheels = WheelCollider::WheelsOf(*gVehicles->vehicles[i]);
        if (wheels.empty())
            ++i;
        for (WheelCollider* wheel : wheels)
            wheel->Cleanup();
    }
    // What is left had no wheel to give it back, so it is freed directly.
    for (physics3d::VehicleNoDrive* vehicle : gVehicles->vehicles)
        vehicle->free();
    gVehicles.reset();
    ReleaseControllerManager();
    gScene->release();
    gScene = nullptr;
}

void ReleaseAllPhysicMaterials(std::vector<Object*>& materials)
{
    // The list found goes back to the caller, so that a rebuild can awaken the same materials
    // afterwards.
    Object::FindObjectsOfType(PhysicMaterial::kClassID, materials, false);
    for (Object* material : materials)
        static_cast<PhysicMaterial*>(material)->ReleaseKitMaterial();
}

void SetSimulationEventCallbackToManager()
{
    // Cleared first, so that without a manager the scene is left with no callback instead of an
    // old one.
    gScene->setSimulationEventCallback(nullptr);
    if (PhysicsManager::Exists())
        gScene->setSimulationEventCallback(&GetPhysicsManager());
}

// Each hook finds the manager when it is called.
template<void (PhysicsManager::*Step)()>
void ManagerHook()
{
    // The step is a template argument, so each instantiation is a plain function without state
    // that fits a hook slot. The hooks can therefore be stored before a manager exists and stay
    // valid when it is replaced.
    if (PhysicsManager::Exists())
        (GetPhysicsManager().*Step)();
}

void ClothHook()
{
    if (!PhysicsManager::Exists())
        return;
    GetPhysicsManager().BeginClothSimulation();
    GetPhysicsManager().EndClothSimulation();
}

// With the time scale at 0 nothing steps; the hook only looks for the manager.
void ZeroTimeScaleHook()
{
    PhysicsManager::Exists();
}

// Clean-up empties these slots. The list must match the slots InitializePhysics fills, or a slot
// left out would still be called after shut-down.
constexpr PlayerLoopHook kPhysicsHooks[] = {kHookPhysicsRestorePoses, kHookPhysicsFixedUpdate, kHookPhysicsZeroTimeScale,
                                            kHookPhysicsInterpolate, kHookClothUpdate};

// The engine's IPhysics: what other modules ask of physics, in the table's order.
class PhysicsModule : public IPhysics
{
public:
    void SetRigidbodyState(Kyvex::Component& rigidbody, const RigidbodyState& state) override
    {
        // The cast is unchecked: the caller must pass a component that really is a Rigidbody. The
        // same holds for the collider, mesh collider and cloth casts below.
        Rigidbody& body = static_cast<Rigidbody&>(rigidbody);
        body.SetPosition(state.position);
        body.SetRotation(state.rotation);
        body.SetVelocity(state.velocity);
        body.SetAngularVelocity(state.angularVelocity);
    }
    void GetRigidbodyState(Kyvex::Component& rigidbody, RigidbodyState& state) override
    {
        const Rigidbody& body = static_cast<Rigidbody&>(rigidbody);
        state.position = body.GetPosition();
        state.rotation = body.GetRotation();
        state.velocity = body.GetVelocity();
        state.angularVelocity = body.GetAngularVelocity();
    }
    Vector3f GetRigidbodyVelocity(Kyvex::Component& rigidbody) override
    {
        return static_cast<Rigidbody&>(rigidbody).GetVelocity();
    }
    Vector3f GetGravity() override
    {
        return PhysicsManager::Exists() ? GetPhysicsManager().GetGravity() : IPhysics::GetGravity();
    }
    void SetCapsuleHeight(Kyvex::Component& collider, float height) override
    {
        static_cast<CapsuleCollider&>(collider).SetHeight(height);
    }
    ScriptingObjectPtr CreateScriptCollision(void* collisionRecord) override
    {
        // The pointer must be to a CollisionRecord. The result is null without a record or while
        // the scripting layer has not supplied its function.
        if (!collisionRecord || !gScriptingServices.createScriptCollision)
            return nullptr;
        return gScriptingServices.createScriptCollision(*static_cast<const CollisionRecord*>(collisionRecord));
    }
    int GetColliderMaterialID(Kyvex::Component& collider) override
    {
        return static_cast<Collider&>(collider).GetMaterial().GetInstanceID();
    }
    int GetMeshColliderMeshID(Kyvex::Component& meshCollider) override
    {
        return static_cast<MeshCollider&>(meshCollider).GetSharedMeshID();
    }
    void* CreateKitMeshFromMesh(Mesh& mesh, bool convex, const Matrix4x4f* transform, int transformType) override
    {
        // Without a transform the type is forced to 0 whatever the caller passed, so a type never
        // goes along with a default matrix.
        return CreateCollisionMesh(mesh, convex, transform ? *transform : Matrix4x4f(), transform ? transformType : 0);
    }
    bool CookMesh(Mesh& mesh, bool convex, int targetPlatform, std::vector<uint8_t>& bytes) override
    {
        return CookCollisionMeshToBytes(mesh, convex, targetPlatform, bytes);
    }
    // From the cloth step (run: the step simulates and writes back) or from
    // a mesh change outside it (written back at once).
    void UpdateClothFromSkinning(Kyvex::Component& cloth, const void* positions, const void* normals,
                                 const void* tangents, int stride, bool run) override
    {
        auto& component = static_cast<Kyvex::Cloth&>(cloth);
        component.ApplySkinnedVertices(positions, normals, tangents, size_t(stride));
        if (!run)
            component.WriteSimulatedVertices();
    }
    void ReleaseKitObject(void* kitObject) override { ReleaseHandle(kitObject); }
    void* CreateHeightField(const HeightFieldDescription& description) override
    {
        // Without a kit the answer is null, which ReleaseKitObject accepts.
        if (!gPhysics)
            return nullptr;
        physics3d::HeightFieldDesc desc;
        desc.nbRows = description.rows;
        desc.nbColumns = description.columns;
        desc.samples = description.samples;
        desc.sampleStride = description.sampleStride;
        desc.thickness = description.thickness;
        desc.convexEdgeThreshold = description.convexEdgeThreshold;
        desc.flags = description.flags;
        return ToKitHandle(physics3d::CreateHeightField(desc));
    }
    void ReleaseConvexMesh(void* mesh) override { ReleaseHandle(mesh); }
    void ReleaseTriangleMesh(void* mesh) override { ReleaseHandle(mesh); }
    void* CreateKitMeshFromCookedData(bool convex, const void* bytes, size_t length) override
    {
        return CreateKitMeshFromCookedBytes(convex, bytes, length);
    }
    // The data must come from new uint8_t[], since it is freed with the matching array delete.
    void FreeCookedData(void* data) override { delete[] static_cast<uint8_t*>(data); }
    bool GetClothBounds(Kyvex::Component& cloth, float minimum[3], float maximum[3]) override
    {
        // Read into locals first, so the caller's arrays stay untouched when the cloth has no
        // bounds.
        Vector3f low, high;
        if (!static_cast<Kyvex::Cloth&>(cloth).GetWorldBounds(low, high))
            return false;
        for (int axis = 0; axis < 3; ++axis)
            minimum[axis] = low[axis], maximum[axis] = high[axis];
        return true;
    }
    Vector3f GetRigidbodyVelocityAtPoint(Kyvex::Component& rigidbody, const Vector3f& point) override
    {
        return static_cast<Rigidbody&>(rigidbody).GetPointVelocity(point);
    }

private:
    static void ReleaseHandle(void* handle)
    {
        // All three release entries end here, so null is ignored for each. Handles must be in the
        // form ToKitHandle gives, since FromKitHandle reverses it.
        if (handle)
            FromKitHandle(handle)->release();
    }
};
std::unique_ptr<PhysicsModule> gModule;
} // namespace

physics3d::Physics* GetPhysicsSDK()
{
    return gPhysics;
}

physics3d::Scene* GetPhysicsScene()
{
    return gScene;
}

physics3d::ClothScene* CreateClothScene()
{
    // Gravity is read only when the scene is made; a later call returns the existing scene as it
    // is.
    if (!gClothScene && gPhysics)
    {
        const Vector3f gravity = PhysicsManager::Exists() ? GetPhysicsManager().GetGravity() : FromKit(kDefaultGravity);
        gClothScene = physics3d::CreateClothScene(*gPhysics, ToKit(gravity), &gClothDispatcher);
    }
    return gClothScene;
}

physics3d::ClothScene* GetClothScene()
{
    return gClothScene;
}

void ReleaseClothScene()
{
    if (gClothScene)
        gClothScene->release();
    // Cleared so that the next CreateClothScene makes a new scene.
    gClothScene = nullptr;
}

VehicleRegistry* GetVehicleRegistry()
{
    return gVehicles.get();
}

physics3d::Material* GetDefaultKitMaterial()
{
    physics3d::Material* material = nullptr;
    // Asks for one material from index 0, so material 0 means the first in the kit's list. It
    // stays null without a kit or when the list is empty.
    if (gPhysics)
        gPhysics->getMaterials(&material, 1, 0);
    return material;
}

PhysicsScriptingServices& GetPhysicsScriptingServices()
{
    return gScriptingServices;
}

void CreatePhysicsModule()
{
    gModule = std::make_unique<PhysicsModule>();
    SetIPhysics(gModule.get());
}

void DestroyPhysicsModule()
{
    // The interface pointer is withdrawn before the object goes, so no caller can fetch a
    // destroyed module.
    SetIPhysics(nullptr);
    gModule.reset();
}

void InitializePhysics()
{
    CreatePhysXRaycast();
    gFoundation = physics3d::CreateFoundation(physics3d::kKitVersion, gAllocator, gErrorStream);
    if (gFoundation)
        gPhysics = physics3d::CreatePhysics(physics3d::kKitVersion, *gFoundation, physics3d::ToleranceScale());
    // This catches a failure of either creation, because gPhysics is also still null when there
    // was no foundation.
    if (!gPhysics)
    {
        // Nothing of the kit stays behind a failed start-up.
        LogPhysicsError("Couldn't load physics");
        if (gFoundation)
            gFoundation->release();
        gFoundation = nullptr;
    }
    else
    {
        // A failure here is logged but not fatal: the scene is made all the same.
        gExtensionsOpen = physics3d::InitExtensions(*gPhysics);
        if (!gExtensionsOpen)
            LogPhysicsError("PxInitExtensions failed!");
        // Adaptive force starts off; the manager's setting comes in when the scene is rebuilt
        // after an unload.
        CreatePhysicsScene(false);
    }
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.slots[kHookPhysicsRestorePoses] = &ManagerHook<&PhysicsManager::RestoreInterpolatedPoses>;
    hooks.slots[kHookPhysicsFixedUpdate] = &ManagerHook<&PhysicsManager::FixedUpdate>;
    hooks.slots[kHookPhysicsZeroTimeScale] = &ZeroTimeScaleHook;
    hooks.slots[kHookPhysicsInterpolate] = &ManagerHook<&PhysicsManager::InterpolateRigidbodies>;
    hooks.slots[kHookClothUpdate] = &ClothHook;
    GlobalCallbacks::Get().lists[GlobalCallbacks::kSceneUnloaded].Register(&RecreatePhysicsSceneAfterUnload);
}

void CleanupPhysics()
{
    // The callback and the hooks go first, so nothing can step or rebuild a scene while it is
    // being released.
    GlobalCallbacks::Get().lists[GlobalCallbacks::kSceneUnloaded].Unregister(&RecreatePhysicsSceneAfterUnload);
    for (PlayerLoopHook hook : kPhysicsHooks)
        GetPlayerLoopHooks().slots[hook] = nullptr;
    if (gPhysics)
    {
        std::vector<Object*> materials;
        ReleaseAllPhysicMaterials(materials);
        // Detached before the release, because ReleasePhysicsScene may fetch a running step, and
        // that fetch would call the manager.
        if (gScene)
            gScene->setSimulationEventCallback(nullptr);
        ReleasePhysicsScene();
        ReleaseClothScene();
        // Comes after the scene and the other materials, but before the physics object, through
        // which it is found.
        if (physics3d::Material* material0 = GetDefaultKitMaterial())
            material0->release();
        if (gExtensionsOpen)
            physics3d::CloseExtensions();
        gExtensionsOpen = false;
        gPhysics->release();
        gPhysics = nullptr;
    }
    // Outside the block above because it depends on its own pointer; after a failed start-up both
    // are already null.
    if (gFoundation)
        gFoundation->release();
    gFoundation = nullptr;
    DestroyPhysXRaycast();
}

void RecreatePhysicsSceneAfterUnload()
{
    if (!gScene)
        return;
    // Done ahead of the actor check, so the pairs are dropped even when the scene is kept.
    if (PhysicsManager::Exists())
        GetPhysicsManager().ClearTriggerPairs();
    FinishPhysicsStep();
    // A single remaining actor, static or dynamic, keeps the old scene, since releasing the scene
    // would take it away from its owner.
    if (gScene->getNbActors(physics3d::kActorTypeStatic | physics3d::kActorTypeDynamic) != 0)
        return;
    std::vector<Object*> materials;
    ReleaseAllPhysicMaterials(materials);
    gScene->setSimulationEventCallback(nullptr);
    ReleasePhysicsScene();
    CreatePhysicsScene(PhysicsManager::Exists() && GetPhysicsManager().GetEnableAdaptiveForce());
    SetSimulationEventCallbackToManager();
    // The materials released above are awakened before the manager, which resolves its default
    // material among them. The manager comes last and puts its gravity, bounce threshold and
    // default material over the start values of CreatePhysicsScene.
    for (Object* material : materials)
        material->AwakeAfterLoad(0);
    if (PhysicsManager::Exists())
        GetPhysicsManager().AwakeAfterLoad(0);
}

bool SimulatePhysicsScene(float dt)
{
    if (!gScene)
        return false;
    // Reset before simulate, as a task still marked done from the last step would end the wait at
    // once. When the kit refuses the step, nothing is running and the fetch is skipped.
    gSceneCompletion.Reset();
    if (!gScene->simulate(dt, &gSceneCompletion))
        return false;
    FinishPhysicsStep();
    return true;
}

bool SimulateClothSceneOnWorkers(float dt)
{
    if (!gClothScene)
        return false;
    // The same order as in SimulatePhysicsScene: reset, then start, and no wait after a refusal.
    gClothCompletion.Reset();
    if (!gClothScene->simulate(dt, &gClothCompletion))
        return false;
    // The cloths step on the workers: help with queued jobs (all of them
    // without workers) and block when nothing is left but work a worker took.
    while (!gClothCompletion.IsDone())
        if (!ExecuteOneJobOnMainThread())
            gClothCompletion.WaitUntilDone();
    return true;
}

void FinishPhysicsStep()
{
    // Makes the call harmless at any time: without a scene or a running step it returns, so
    // rebuild and release can both call it.
    if (!gScene || !gScene->isSimulating())
        return;
    // The step and then the completion task run as jobs: run those
    // submitted from here, help with other queued jobs, and block when
    // nothing is left but work a worker has taken.
    while (!gSceneCompletion.IsDone())
    {
        // The tasks submitted here come first; another queued job is run only when there were
        // none. After either, the completion is checked again, since finished work may have ended
        // the step or queued more.
        if (gDispatcher.WaitForTasksSubmittedHere() || ExecuteOneJobOnMainThread())
            continue;
        gSceneCompletion.WaitUntilDone();
    }
    // No fence of this step is kept past it.
    gDispatcher.WaitForTasksSubmittedHere();
    // Inside this fetch the kit calls the manager's contact, trigger and joint-break callbacks,
    // which only buffer.
    gScene->fetchResults(true);
}
