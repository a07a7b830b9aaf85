/*
 * Checks that physics starts, steps, rebuilds its scene and shuts down in the right order, and
 * that the module interface answers both with and without a running kit. StartPhysics makes the
 * SDK, scene and default material; InstallManager then supplies the settings. No frame loop runs
 * here: a test calls the fixed-update hook slot itself to pass time, and runs the scene-unloaded
 * callbacks to provoke a rebuild. CreatePhysicsModule and DestroyPhysicsModule form a separate
 * pair that does not need the SDK. This state is reached through global functions, so each test
 * depends on the order of its calls.
 */
#include <gtest/gtest.h>

#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Material.h"
#include "Kits/Physics3D/Physics.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Physics/ErrorStream.h"
#include "Runtime/Physics/NovodexAllocator.h"
#include "Runtime/Physics/CollisionRecord.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
using PhysicsModuleTest = PhysicsTest;

// Makes a bare kit body with no game object or Rigidbody behind it. StartPhysics must have
// succeeded first, because the SDK and scene are used unchecked. Callers release the body
// themselves; while it lives, the scene does not count as empty.
physics3d::RigidDynamic* AddFallingBox(float height)
{
    physics3d::Pose pose;
    pose.p.y = height;
    physics3d::RigidDynamic* body = GetPhysicsSDK()->createRigidDynamic(pose);
    body->attachShape(*GetPhysicsSDK()->createShape(physics3d::Geometry::Box({0.5f, 0.5f, 0.5f}),
                                                    *GetDefaultKitMaterial(), physics3d::kShapeSimulation));
    GetPhysicsScene()->addActor(*body);
    return body;
}

TEST_F(PhysicsModuleTest, StartUpMakesTheSceneAndMaterialZero)
{
    StartPhysics();
    // ASSERT rather than EXPECT, because the lines below dereference these pointers and the test
    // must stop if one is null.
    ASSERT_NE(nullptr, GetPhysicsSDK());
    ASSERT_NE(nullptr, GetPhysicsScene());
    physics3d::Material* material0 = GetDefaultKitMaterial();
    ASSERT_NE(nullptr, material0);
    // These are the values start-up gives before this test installs a manager. The rebuild test
    // further down reads a static friction of 0.6 from the same material.
    EXPECT_EQ(1.0f, material0->getStaticFriction());
    EXPECT_EQ(1.0f, material0->getDynamicFriction());
    EXPECT_EQ(0.01f, material0->getRestitution());
    EXPECT_EQ(-9.81f, GetPhysicsScene()->getGravity().y);
    // The whole flag word is compared, so an extra flag fails as surely as a missing one.
    EXPECT_EQ(uint32_t(physics3d::kSceneEnableCcd), GetPhysicsScene()->getFlags());
    EXPECT_NE(nullptr, GetPlayerLoopHooks().slots[kHookPhysicsFixedUpdate]);
}

TEST_F(PhysicsModuleTest, TheFixedStepHookSimulatesTheSceneThroughJobs)
{
    StartPhysics();
    InstallManager();
    physics3d::RigidDynamic* body = AddFallingBox(10.0f);
    // Ten steps of 0.02 s make 0.2 s. Free fall covers about 0.5 * 9.81 * 0.04 = 0.2 m in that
    // time, so the box ends near 9.8, clearly below the 9.9 checked.
    for (int i = 0; i < 10; ++i)
        GetPlayerLoopHooks().slots[kHookPhysicsFixedUpdate]();
    EXPECT_LT(body->getGlobalPose().p.y, 9.9f);
    EXPECT_NEAR(0.2, GetPhysicsManager().GetSimulationTime(), 1e-6);
    body->release();
}

TEST_F(PhysicsModuleTest, TheModuleAnswersTheSettingsGravity)
{
    CreatePhysicsModule();
    ASSERT_NE(nullptr, GetIPhysics());
    // Asked before this test starts physics or installs a manager, the module must still answer
    // with the default gravity.
    EXPECT_EQ(Vector3f(0.0f, -9.81f, 0.0f), GetIPhysics()->GetGravity());
    StartPhysics();
    // Three different components, so a swapped axis or a lost sign would show.
    InstallManager().SetGravity(Vector3f(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(Vector3f(1.0f, -2.0f, 3.0f), GetIPhysics()->GetGravity());
    DestroyPhysicsModule();
}

TEST_F(PhysicsModuleTest, FailedStartUpLeavesEverythingNullAndFramesStillRun)
{
    // A foundation held elsewhere makes the kit refuse a second one.
    NovodexAllocator allocator;
    // Allocator and error stream are declared before the foundation that uses them and outlive its
    // release at the end of the test.
    ErrorStream errors;
    physics3d::Foundation* other = physics3d::CreateFoundation(physics3d::kKitVersion, allocator, errors);
    ASSERT_NE(nullptr, other);
    ConsoleCapture capture;
    StartPhysics();
    EXPECT_NE(std::string::npos, capture.Text().find("Couldn't load physics"));
    EXPECT_EQ(nullptr, GetPhysicsSDK());
    EXPECT_EQ(nullptr, GetPhysicsScene());
    EXPECT_EQ(nullptr, GetDefaultKitMaterial());
    PhysicsManager& manager = InstallManager();
    // The hook is filled in even though start-up failed, so it has to cope with a null scene.
    // Simulation time staying at 0 shows that the call did no step.
    ASSERT_NE(nullptr, GetPlayerLoopHooks().slots[kHookPhysicsFixedUpdate]);
    GetPlayerLoopHooks().slots[kHookPhysicsFixedUpdate]();
    EXPECT_EQ(0.0, manager.GetSimulationTime());
    // With no SDK the new offset is not taken: 0.5 goes in and 0.01 is still read back.
    manager.SetDefaultContactOffset(0.5f);
    EXPECT_EQ(0.01f, manager.GetDefaultContactOffset());
    // Nothing is expected of these two calls except that they return with no scene or SDK to work
    // on.
    RunGlobalCallbacks(GlobalCallbacks::kSceneUnloaded);
    CleanupPhysics();
    started = false;
    other->release();
}

TEST_F(PhysicsModuleTest, SceneIsRebuiltAfterAnUnloadOnlyWhenEmpty)
{
    StartPhysics();
    StoredPhysicsManager stored;
    stored.adaptiveForce = true;
    PhysicsManager& manager = InstallManager(stored);
    EXPECT_EQ(&manager, GetPhysicsScene()->getSimulationEventCallback());
    physics3d::RigidDynamic* body = AddFallingBox(1.0f);
    physics3d::Scene* before = GetPhysicsScene();
    // The null keys are never followed; the entry only makes the map non-empty, to show that an
    // unload clears it even when the scene is kept.
    manager.GetTriggerQuietPairs()[{nullptr, nullptr}] = TriggerPair();
    RunGlobalCallbacks(GlobalCallbacks::kSceneUnloaded);
    EXPECT_TRUE(manager.GetTriggerQuietPairs().empty());
    EXPECT_EQ(before, GetPhysicsScene());
    EXPECT_EQ(1u, GetPhysicsScene()->getNbActors(physics3d::kActorTypeDynamic));
    // Adaptive force reaches only a rebuilt scene.
    EXPECT_EQ(uint32_t(physics3d::kSceneEnableCcd), GetPhysicsScene()->getFlags());
    body->release();
    // Marks the old scene by going past the manager. If the unload kept that scene, its gravity
    // would read -1 instead of -9.81. Comparing pointers would prove less, since a new scene may
    // get the old address.
    GetPhysicsScene()->setGravity({0, -1, 0});
    RunGlobalCallbacks(GlobalCallbacks::kSceneUnloaded);
    // The rebuilt scene has the manager's gravity again.
    EXPECT_EQ(-9.81f, GetPhysicsScene()->getGravity().y);
    EXPECT_EQ(uint32_t(physics3d::kSceneEnableCcd | physics3d::kSceneAdaptiveForce), GetPhysicsScene()->getFlags());
    EXPECT_EQ(0.6f, GetDefaultKitMaterial()->getStaticFriction());
    // The rebuilt scene reports to the manager; a newer manager takes over,
    // and stops the reports when it goes.
    EXPECT_EQ(&manager, GetPhysicsScene()->getSimulationEventCallback());
    PhysicsManager& newer = New<PhysicsManager>();
    EXPECT_EQ(&newer, GetPhysicsScene()->getSimulationEventCallback());
    // The callback becomes null and does not fall back to the older manager, although that one
    // still exists.
    DeleteSingleObject(&newer);
    EXPECT_EQ(nullptr, GetPhysicsScene()->getSimulationEventCallback());
}
} // namespace

namespace
{
TEST_F(PhysicsModuleTest, ClassesRegisterInTheModulesOrder)
{
    std::vector<int> order;
    for (const PhysicsClassEntry& entry : GetPhysicsModuleClasses())
        order.push_back(entry.classID);
    // Rigidbody, PhysicsManager, Collider, Joint, HingeJoint, MeshCollider,
    // BoxCollider, ConstantForce, PhysicMaterial, SphereCollider,
    // CapsuleCollider, FixedJoint, CharacterController, CharacterJoint,
    // SpringJoint, WheelCollider, ConfigurableJoint, Cloth.
    EXPECT_EQ((std::vector<int>{54, 55, 56, 57, 59, 64, 65, 75, 134, 135, 136, 138, 143, 144, 145, 146, 153, 183}),
              order);
}

TEST_F(PhysicsModuleTest, TheModuleLivesFromInitialisationToCleanUp)
{
    CreatePhysicsModule();
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(nullptr, physics);
    physics->FreeCookedData(nullptr);
    // The array is not deleted here: FreeCookedData takes it over, and so is given memory from
    // new[].
    physics->FreeCookedData(new uint8_t[16]);
    physics->ReleaseKitObject(nullptr);
    // Without a running kit nothing is made.
    EXPECT_EQ(nullptr, physics->CreateHeightField(HeightFieldDescription()));
    EXPECT_EQ(nullptr, physics->CreateKitMeshFromCookedData(false, "KYCM", 4));
    DestroyPhysicsModule();
    EXPECT_EQ(nullptr, GetIPhysics());
}

TEST_F(PhysicsModuleTest, ScriptCollisionsComeFromTheScriptingServices)
{
    CreatePhysicsModule();
    // Static, so the lambda can write to it without a capture; a lambda with no capture converts
    // to a plain function pointer.
    static const CollisionRecord* seen = nullptr;
    // The services are shared state. Without putting this copy back, later tests would call the
    // lambda below.
    PhysicsScriptingServices saved = GetPhysicsScriptingServices();
    GetPhysicsScriptingServices().createScriptCollision = [](const CollisionRecord& record) -> ScriptingObjectPtr {
        seen = &record;
        // A made-up pointer that is compared but never followed. Side 1 gives 0x40 + 1 = 0x41,
        // which proves that the record's contents reached the function.
        return reinterpret_cast<ScriptingObjectPtr>(uintptr_t(0x40 + record.side));
    };
    CollisionRecord record;
    record.side = 1;
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(uintptr_t(0x41)), GetIPhysics()->CreateScriptCollision(&record));
    EXPECT_EQ(&record, seen);
    // Null has to be answered before the service is called, because the lambda binds a reference
    // and reads its side.
    EXPECT_EQ(nullptr, GetIPhysics()->CreateScriptCollision(nullptr));
    GetPhysicsScriptingServices() = saved;
    DestroyPhysicsModule();
}

TEST_F(PhysicsModuleTest, RigidbodyStateRoundTripsThroughTheModule)
{
    StartPhysics();
    InstallManager();
    CreatePhysicsModule();
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody& body = Add<Rigidbody>(gameObject);
    RigidbodyState state;
    state.position = Vector3f(1, 2, 3);
    state.rotation = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f);
    state.velocity = Vector3f(0, 0, 4);
    state.angularVelocity = Vector3f(0, 2, 0);
    GetIPhysics()->SetRigidbodyState(body, state);
    RigidbodyState read;
    GetIPhysics()->GetRigidbodyState(body, read);
    EXPECT_EQ(state.position, read.position);
    EXPECT_NEAR(state.rotation.y, read.rotation.y, 1e-6f);
    EXPECT_EQ(state.velocity, GetIPhysics()->GetRigidbodyVelocity(body));
    EXPECT_EQ(state.angularVelocity, read.angularVelocity);
    // One metre along x from the centre, turning about y at 2 rad/s: 2 m/s along -z more.
    const Vector3f point = GetIPhysics()->GetRigidbodyVelocityAtPoint(body, Vector3f(2, 2, 3));
    // The body moves at 4 along z and the turn adds -2, giving 2. A cross product taken the wrong
    // way round would give 6.
    EXPECT_NEAR(2.0f, point.z, 1e-5f);
    DestroyPhysicsModule();
}
} // namespace
