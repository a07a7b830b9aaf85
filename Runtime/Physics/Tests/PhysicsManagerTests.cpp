/*
 * Checks how PhysicsManager reads, validates and stores its settings and passes them on to the
 * running scenes. Most tests fill a StoredPhysicsManager, turn it into a manager with
 * InstallManager() and look at the getters or the kit scene. StartPhysics() has to come before the
 * install when kit settings matter, because without a kit those settings are not read at all. The
 * other tests cover round trips through the stream formats and the effect of a gravity change on
 * sleeping bodies and the cloth scene.
 */
#include <gtest/gtest.h>

#include "Kits/Physics3D/ClothScene.h"
#include "Kits/Physics3D/Material.h"
#include "Kits/Physics3D/Physics.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Shape.h"
#include "Kits/Physics3D/Scene.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace
{
using PhysicsManagerTest = PhysicsTest;

TEST_F(PhysicsManagerTest, StoredSettingsAreCheckedWhenRead)
{
    // Without a running kit the iteration count would stay at 6 whatever was stored, and the
    // clamping could not be seen.
    StartPhysics();
    struct Case
    {
        SInt32 storedIterations;
        int iterations;
    } const cases[] = {{0, 1}, {-5, 1}, {250, 100}, {7, 7}};
    for (const Case& c : cases)
    {
        StoredPhysicsManager stored;
        stored.solverIterations = c.storedIterations;
        EXPECT_EQ(c.iterations, InstallManager(stored).GetSolverIterationCount()) << c.storedIterations;
    }
}

TEST_F(PhysicsManagerTest, ContactOffsetMustBeAboveZero)
{
    StartPhysics();
    StoredPhysicsManager stored;
    stored.contactOffset = 0.0f;
    // Created before the install, because the stored 0 is already reported while the manager is
    // being read.
    LogCapture log;
    PhysicsManager& manager = InstallManager(stored);
    // The stored 0 is refused and the offset is 0.01 instead.
    EXPECT_EQ(0.01f, manager.GetDefaultContactOffset());
    manager.SetDefaultContactOffset(-1.0f);
    // The valid 0.03 logs nothing, so the two messages expected below belong to the stored 0 and
    // to the -1 passed to the setter.
    manager.SetDefaultContactOffset(0.03f);
    EXPECT_EQ(0.03f, manager.GetDefaultContactOffset());
    EXPECT_EQ((std::vector<std::string>{"The default contact offset must be greater than zero",
                                        "The default contact offset must be greater than zero"}),
              log.messages);
    EXPECT_EQ(manager.GetInstanceID(), log.instanceIDs[0]);
}

TEST_F(PhysicsManagerTest, VersionOneQueryFlagAndShortMatrix)
{
    StartPhysics();
    StoredPhysicsManager stored;
    stored.version = 1;
    stored.queriesHitTriggers = false;
    // One row with bit 3 cleared: layer 0 ignores layer 3. The other 31 rows are padded in with
    // their bits set, so layer 31 still collides with layer 3.
    stored.matrix = {0xFFFFFFF7u};
    PhysicsManager& manager = InstallManager(stored);
    EXPECT_FALSE(manager.GetQueriesHitTriggers());
    ASSERT_EQ(32u, manager.GetLayerCollisionMatrix().GetRows().size());
    EXPECT_TRUE(manager.GetIgnoreCollision(0, 3));
    EXPECT_FALSE(manager.GetIgnoreCollision(31, 3));
}

// StartPhysics() is left out on purpose. The stored 0.5 and 20 are passed over and the manager
// keeps 0.005 and 6, while gravity, which does not depend on the kit, is read as usual.
TEST_F(PhysicsManagerTest, WithoutAKitKitSettingsAreNotRead)
{
    StoredPhysicsManager stored;
    stored.sleepThreshold = 0.5f;
    stored.solverIterations = 20;
    stored.gravity = Vector3f(0, -1, 0);
    PhysicsManager& manager = InstallManager(stored);
    EXPECT_EQ(0.005f, manager.GetSleepThreshold());
    EXPECT_EQ(6, manager.GetSolverIterationCount());
    EXPECT_EQ(-1.0f, manager.GetGravity().y);
}

TEST_F(PhysicsManagerTest, RoundTripsInEveryTransferKind)
{
    StartPhysics();
    PhysicMaterial& material = New<PhysicMaterial>();
    PhysicsManager& stored = New<PhysicsManager>();
    StoredPhysicsManager values;
    values.gravity = Vector3f(1, -2, 3);
    values.bounceThreshold = 4.0f;
    values.sleepThreshold = 0.25f;
    values.contactOffset = 0.05f;
    values.solverIterations = 12;
    values.queriesHitTriggers = false;
    values.adaptiveForce = true;
    // A single odd row shows that the rows keep their place and value; describe() prints row 5 and
    // the number of rows.
    values.matrix[5] = 0x1234;
    SafeReadStored(values, stored);
    // Set on the manager itself rather than through the stored values; describe() compares it by
    // instance ID.
    stored.SetDefaultMaterialReference(&material);
    auto describe = [](const PhysicsManager& m) {
        return std::to_string(m.GetGravity().x) + std::to_string(m.GetGravity().y) + std::to_string(m.GetGravity().z) +
               " " + std::to_string(m.GetBounceThreshold()) + " " + std::to_string(m.GetSleepThreshold()) + " " +
               std::to_string(m.GetDefaultContactOffset()) + " " + std::to_string(m.GetSolverIterationCount()) + " " +
               std::to_string(m.GetQueriesHitTriggers()) + std::to_string(m.GetEnableAdaptiveForce()) + " " +
               std::to_string(m.GetDefaultMaterialReference().GetInstanceID()) + " " +
               std::to_string(m.GetLayerCollisionMatrix().GetRows()[5]) + " " +
               std::to_string(m.GetLayerCollisionMatrix().GetRows().size());
    };
    const std::string expected = describe(stored);
    // Guards the checks below: if a fresh manager already matched, a read that did nothing would
    // pass each round trip.
    EXPECT_NE(describe(New<PhysicsManager>()), expected);

    PhysicsManager& native = New<PhysicsManager>();
    ReadStream(WriteStream(stored), native);
    EXPECT_EQ(expected, describe(native));
    PhysicsManager& swapped = New<PhysicsManager>();
    // Both the write and the read take the flag; with it on one side alone the bytes would not
    // match what the reader expects.
    ReadStream<true>(WriteStream<PhysicsManager, true>(stored), swapped);
    EXPECT_EQ(expected, describe(swapped));
    PhysicsManager& safe = New<PhysicsManager>();
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);
    // Reads by the fields named in the tree instead of relying on a fixed layout.
    SafeReadObject(tree, WriteStream(stored), safe);
    EXPECT_EQ(expected, describe(safe));
    // Managers are written as version 2, while the test for version 1 above covers reading the
    // earlier one.
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
    EXPECT_EQ("PPtr<PhysicMaterial>", FindRunningField(safe, "m_DefaultMaterial").type);
    EXPECT_EQ("unsigned int", FindRunningField(safe, "m_LayerCollisionMatrix.Array.data").type);
    EXPECT_EQ(0x200800u, FindRunningField(safe, "m_Gravity").metaFlags);
    // Just the lowest flag bit is checked here, unlike the gravity field above, whose flags must
    // match exactly.
    EXPECT_EQ(0x1u, FindRunningField(safe, "m_LayerCollisionMatrix").metaFlags & 0x1u);
}

// A changed gravity wakes the sleeping bodies, and they fall by it as the
// awake ones do, not by the gravity they fell asleep under.
TEST_F(PhysicsManagerTest, ChangedGravityWakesSleepingBodiesAnEqualOneDoesNot)
{
    StartPhysics();
    PhysicsManager& manager = InstallManager();
    // Makes a dynamic sphere of radius 0.5 at the given x and adds it to the scene. The caller has
    // to release the body.
    auto newBall = [](float x) {
        physics3d::Pose pose;
        pose.p.x = x;
        physics3d::RigidDynamic* body = GetPhysicsSDK()->createRigidDynamic(pose);
        body->attachShape(*GetPhysicsSDK()->createShape(physics3d::Geometry::Sphere(0.5f), *GetDefaultKitMaterial(),
                                                        physics3d::kShapeSimulation));
        GetPhysicsScene()->addActor(*body);
        return body;
    };
    physics3d::RigidDynamic* body = newBall(0);
    // Five units away from the first ball, so the two spheres cannot touch and disturb each
    // other's fall. It stays awake as the reference for the speed after one step.
    physics3d::RigidDynamic* awake = newBall(5);
    body->putToSleep();
    // This equals the gravity already in force, so the sleeping body must be left alone; the
    // change to -3 below is what wakes it.
    manager.SetGravity(Vector3f(0, -9.81f, 0));
    EXPECT_TRUE(body->isSleeping());
    manager.SetGravity(Vector3f(0, -3, 0));
    EXPECT_FALSE(body->isSleeping());
    Step();
    // Checked first, because two balls that both stood still would pass the comparison below.
    EXPECT_LT(awake->getLinearVelocity().y, 0.0f);
    // One step under the same gravity must give both balls the same speed; a body woken too late,
    // or still using the former gravity, would differ.
    EXPECT_NEAR(awake->getLinearVelocity().y, body->getLinearVelocity().y, 1e-6f) << "asleep when the gravity changed";
    awake->release();
    body->release();
}

TEST_F(PhysicsManagerTest, SettingsReachTheScene)
{
    StartPhysics();
    StoredPhysicsManager stored;
    stored.bounceThreshold = 3.0f;
    stored.gravity = Vector3f(0, -5, 0);
    PhysicsManager& manager = InstallManager(stored);
    // Installing the manager is enough to pass the stored values to the scene; no setter has been
    // called yet.
    EXPECT_EQ(3.0f, GetPhysicsScene()->getBounceThresholdVelocity());
    EXPECT_EQ(-5.0f, GetPhysicsScene()->getGravity().y);
    manager.SetGravity(Vector3f(0, -1, 0));
    EXPECT_EQ(-1.0f, GetPhysicsScene()->getGravity().y);
    // Begins capturing just before the bad value, so the single message expected below comes from
    // the NaN.
    LogCapture log;
    manager.SetGravity(Vector3f(0, std::nanf(""), 0));
    // The NaN is refused as a whole and the last good gravity, -1, stays in place.
    EXPECT_EQ(-1.0f, manager.GetGravity().y);
    EXPECT_EQ(1u, log.messages.size());
    // Without a default material, kit material 0 gets (0.6, 0.6, 0).
    EXPECT_EQ(0.6f, GetDefaultKitMaterial()->getDynamicFriction());
    EXPECT_EQ(0.0f, GetDefaultKitMaterial()->getRestitution());
    // The cloth scene, made with the gravity of its time, follows later changes.
    physics3d::ClothScene* clothScene = CreateClothScene();
    // Asserted, since the lines below dereference the scene.
    ASSERT_NE(nullptr, clothScene);
    // Created after gravity became -1, so it starts with that value and not with the stored -5.
    EXPECT_EQ(-1.0f, clothScene->getGravity().y);
    manager.SetGravity(Vector3f(0, -2, 0));
    EXPECT_EQ(-2.0f, clothScene->getGravity().y);
    // Releases the cloth scene that this test created, so it does not outlive the test.
    ReleaseClothScene();
}
} // namespace
