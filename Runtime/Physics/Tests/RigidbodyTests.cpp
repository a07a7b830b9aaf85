/*
 * Checks a rigid body component against the kit actor it drives: mass and inertia, forces,
 * constraints, sleeping, interpolation, root motion, and entering and leaving the scene. Most
 * tests make a ball with NewBall, change it through the component or its Transform, run Step where
 * the simulation has to act, and read the result from the component, the actor or the physics
 * manager's depth lists. Some changes show at once and others only after a step, so where Step
 * stands in a test is part of what it checks. The remaining tests cover refused values, running
 * without a kit, and stored data of both versions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/RigidbodyInterpolationRecord.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
using RigidbodyTest = PhysicsSceneTest;

// A body with a sphere collider of radius 0.5 at the position.
Rigidbody& NewBall(PhysicsTest& test, Kyvex::GameObject& gameObject, const Vector3f& position)
{
    // The Transform is placed before the body is added, so the body starts there and is not moved
    // afterwards.
    TransformOf(gameObject).SetPosition(position);
    Rigidbody& body = *static_cast<Rigidbody*>(AddComponentUnchecked(gameObject, Rigidbody::kClassID, nullptr, nullptr));
    AddComponentUnchecked(gameObject, SphereCollider::kClassID, nullptr, nullptr);
    return body;
}

// The stored form of a body with only a mass.
struct StoredMass
{
    // Below the allowed range on purpose, so that a loaded mass has something to be corrected.
    float mass = -1.0f;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The current version of the body, so none of the handling for version 1 data comes into
        // play.
        transfer.SetVersion(2);
        transfer.Transfer(mass, "m_Mass");
    }
};

TEST_F(RigidbodyTest, MassIsKeptWithinItsRange)
{
    Rigidbody& body = NewBall(*this, NewGameObject(), Vector3f::zero);
    struct Case
    {
        float given;
        // The range is 1e-7 to 1e9. Zero and negative masses rise to the lower end, 2e9 falls to
        // the upper end, and 3 passes unchanged.
        float kept;
    } const cases[] = {{0.0f, 1e-7f}, {-3.0f, 1e-7f}, {2e9f, 1e9f}, {3.0f, 3.0f}};
    for (const Case& c : cases)
    {
        body.SetMass(c.given);
        EXPECT_FLOAT_EQ(c.kept, body.GetMass()) << c.given;
    }
    // Loaded data below the range is raised.
    Rigidbody& loaded = New<Rigidbody>();
    StoredMass stored;
    SafeReadStored(stored, loaded);
    // The stored -1 ends at 1e-7, the same lower end that SetMass keeps to.
    loaded.CheckConsistency();
    EXPECT_FLOAT_EQ(1e-7f, loaded.GetMass());
}

TEST_F(RigidbodyTest, BodyOfTriggersAloneHasItsCentreAtItsOriginAndUnitInertia)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody& body = Add<Rigidbody>(gameObject);
    SphereCollider& sphere = Add<SphereCollider>(gameObject);
    sphere.SetCenter(Vector3f(1, 0, 0));
    // As a solid shape the sphere decides the mass properties: the centre of mass follows its
    // centre, and with mass 1 and radius 0.5 the inertia is 0.4 x 1 x 0.25 = 0.1.
    EXPECT_NEAR(1.0f, body.GetCenterOfMass().x, 1e-5f);
    EXPECT_NEAR(0.1f, body.GetInertiaTensor().x, 1e-5f);  // 2/5 m r^2
    // A trigger adds no mass, so the body is left without a shape to compute from. The change
    // takes effect at once, without a step, and falls back to a centre at the origin and an
    // inertia of one; the mass itself stays.
    sphere.SetIsTrigger(true);
    EXPECT_EQ(Vector3f::zero, body.GetCenterOfMass());
    EXPECT_EQ(Vector3f::one, body.GetInertiaTensor());
    EXPECT_EQ(1.0f, body.GetMass());
}

TEST_F(RigidbodyTest, ForceModes)
{
    struct Case
    {
        int mode;
        // Mode 0 uses time and mass: 10 / 2 x 0.02 = 0.1. Mode 1 uses the mass alone, 10 / 2 = 5,
        // mode 2 neither, and mode 5 the time alone, 10 x 0.02 = 0.2. Modes 3 and 4 and values
        // outside the range, such as -1 and 9, act like mode 0.
        float velocity;  // after one step of 0.02 s, force 10 on mass 2
    } const cases[] = {{0, 0.1f}, {1, 5.0f}, {2, 10.0f}, {3, 0.1f}, {4, 0.1f}, {5, 0.2f}, {-1, 0.1f}, {9, 0.1f}};
    for (const Case& c : cases)
    {
        Kyvex::GameObject& gameObject = NewGameObject();
        Rigidbody& body = NewBall(*this, gameObject, Vector3f::zero);
        body.SetUseGravity(false);
        body.SetMass(2.0f);
        body.AddForce(Vector3f(10, 0, 0), c.mode);
        Step();
        EXPECT_NEAR(c.velocity, body.GetVelocity().x, 1e-4f) << c.mode;
        // The next ball is made at the same place, so this one must be gone or the two would
        // overlap and push each other.
        DestroyGameObjectHierarchy(gameObject);
    }
}

TEST_F(RigidbodyTest, TorqueAccelerationReachesTheKitUnchanged)
{
    Rigidbody& body = NewBall(*this, NewGameObject(), Vector3f::zero);
    body.SetUseGravity(false);
    body.SetMass(2.0f);
    // Drag would take a part of the spin in each step and blur the expected numbers.
    body.SetAngularDrag(0.0f);
    body.AddTorque(Vector3f(0, 0, 10), Rigidbody::kAcceleration);
    Step();
    // An acceleration ignores mass and inertia: 10 x 0.02 = 0.2.
    EXPECT_NEAR(0.2f, body.GetAngularVelocity().z, 1e-4f);
    // A force: 10 / (2/5 x 2 x 0.25) x 0.02 more.
    body.AddTorque(Vector3f(0, 0, 10), Rigidbody::kForce);
    Step();
    // The inertia is 0.4 x 2 x 0.25 = 0.2, so the torque adds 10 / 0.2 x 0.02 = 1 to the 0.2 from
    // before.
    EXPECT_NEAR(1.2f, body.GetAngularVelocity().z, 1e-3f);
}

TEST_F(RigidbodyTest, RelativeForceAndTorqueTurnWithTheBody)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    // After a quarter turn about Z the body's own X axis points along world Y, so both relative
    // calls below must show up on Y.
    TransformOf(gameObject).SetRotationSafe(AxisAngleToQuaternion(Vector3f::zAxis, 1.5707964f));
    Rigidbody& body = NewBall(*this, gameObject, Vector3f::zero);
    body.SetUseGravity(false);
    body.AddRelativeForce(Vector3f(1, 0, 0), Rigidbody::kImpulse);
    // An impulse changes the velocity at once, so no step is needed; the size is 1 because the
    // mass is 1.
    EXPECT_NEAR(1.0f, body.GetVelocity().y, 1e-5f);
    EXPECT_NEAR(0.0f, body.GetVelocity().x, 1e-5f);
    // A velocity change leaves the inertia out, so the result is 1 and not 1 / 0.1.
    body.AddRelativeTorque(Vector3f(1, 0, 0), Rigidbody::kVelocityChange);
    EXPECT_NEAR(1.0f, body.GetAngularVelocity().y, 1e-5f);
}

TEST_F(RigidbodyTest, ForcesOnAZeroVectorAKinematicBodyOrOneOutsideTheSceneDoNothing)
{
    Rigidbody& resting = NewBall(*this, NewGameObject(), Vector3f::zero);
    resting.GetActor()->putToSleep();
    // A zero force must not even wake the body, as waking would cost simulation time for no
    // motion.
    resting.AddForce(Vector3f::zero, Rigidbody::kImpulse);
    EXPECT_TRUE(resting.IsSleeping());

    Rigidbody& kinematic = NewBall(*this, NewGameObject(), Vector3f::zero);
    kinematic.SetIsKinematic(true);
    kinematic.AddForce(Vector3f(1, 0, 0), Rigidbody::kImpulse);
    EXPECT_EQ(Vector3f::zero, kinematic.GetVelocity());

    Kyvex::GameObject& hidden = NewGameObject();
    Rigidbody& outside = NewBall(*this, hidden, Vector3f::zero);
    // An inactive object keeps its actor but the actor leaves the scene. Forces given in that
    // state are dropped and not saved up for later.
    hidden.SetActive(false);
    ASSERT_NE(nullptr, outside.GetActor());
    EXPECT_FALSE(outside.IsInScene());
    outside.AddForce(Vector3f(1, 0, 0), Rigidbody::kImpulse);
    outside.AddTorque(Vector3f(1, 0, 0), Rigidbody::kImpulse);
    EXPECT_EQ(Vector3f::zero, outside.GetVelocity());
    EXPECT_EQ(Vector3f::zero, outside.GetAngularVelocity());
}

TEST_F(RigidbodyTest, InertiaAndRotationErrors)
{
    Rigidbody& body = NewBall(*this, NewGameObject(), Vector3f::zero);
    // A valid tensor given by hand also switches the automatic mass properties off, which the end
    // of the test checks. The log opens after this call.
    body.SetInertiaTensor(Vector3f(2, 3, 4));
    LogCapture log;
    body.SetInertiaTensor(Vector3f(1, 0, 1));
    // A component as small as 1e-7 is refused like a zero, although the same number is an allowed
    // mass.
    body.SetInertiaTensor(Vector3f(1, 1e-7f, 1));
    // The lengths here are 2 and about 0.71. Both are refused and not normalised, so the rotation
    // keeps its old w of 1.
    body.SetRotation(Quaternionf(0, 0, 0, 2));
    body.MoveRotation(Quaternionf(0, 0, 0.5f, 0.5f));
    EXPECT_EQ((std::vector<std::string>{"Inertia tensor must be larger then zero in all coordinates.",
                                        "Inertia tensor must be larger then zero in all coordinates.",
                                        "Rotation quaternions must be unit length.",
                                        "Rotation quaternions must be unit length."}),
              log.messages);
    // Each message must name this body, so that a reader of the log can find the object.
    for (int id : log.instanceIDs)
        EXPECT_EQ(body.GetInstanceID(), id);
    // The refused calls leave the earlier tensor whole; no single component is taken over.
    EXPECT_EQ(Vector3f(2, 3, 4), body.GetInertiaTensor());
    EXPECT_EQ(1.0f, body.GetRotation().w);
    EXPECT_FALSE(body.GetAutomaticMassProperties());
}

TEST_F(RigidbodyTest, FrozenHeightStaysWhileTheBodyFalls)
{
    Rigidbody& body = NewBall(*this, NewGameObject(), Vector3f(0, 5, 0));
    // Gravity stays on. The sideways speed shows that only the frozen axis is held while the body
    // goes on moving.
    body.SetVelocity(Vector3f(1, 0, 0));
    body.SetConstraints(Rigidbody::kFreezePositionY);
    for (int i = 0; i < 10; ++i)
    {
        Step();
        ASSERT_FLOAT_EQ(5.0f, body.GetPosition().y) << i;
        // The body and its Transform are both checked, because the simulated pose is written back
        // to the Transform in its own stage.
        ASSERT_FLOAT_EQ(5.0f, body.GetTransform().GetPosition().y) << i;
        ASSERT_EQ(0.0f, body.GetVelocity().y) << i;
    }
    // Ten steps of 0.02 s at speed 1.
    EXPECT_NEAR(0.2f, body.GetPosition().x, 1e-4f);
    // A frozen axis drops from velocities given to the body.
    body.SetVelocity(Vector3f(0, 3, 2));
    EXPECT_EQ(Vector3f(0, 0, 2), body.GetVelocity());
}

// The stored form of a body that freezes its height.
struct StoredFrozenHeight
{
    int constraints = Rigidbody::kFreezePositionY;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 2 stores the constraints as one field of bits; version 1 had a single flag for
        // the rotation, as StoredVersion1Body shows.
        transfer.SetVersion(2);
        transfer.Transfer(constraints, "m_Constraints");
    }
};

// The body is already in the scene when the data is read, and SetConstraints is not called, so the
// freeze can come only from the read and the awakening.
TEST_F(RigidbodyTest, AFreezeReadFromAStoredFormHoldsInTheStep)
{
    // Loading writes the constraints without their setter, and the load's
    // awakening finds them already set: the step must still pin the axis.
    Rigidbody& body = NewBall(*this, NewGameObject(), Vector3f(0, 5, 0));
    StoredFrozenHeight stored;
    SafeReadStored(stored, body);
    // The read is not followed by an awakening by itself here, so the test calls it.
    body.AwakeAfterLoad(0);
    ASSERT_EQ(Rigidbody::kFreezePositionY, body.GetConstraints());
    for (int i = 0; i < 10; ++i)
    {
        Step();
        ASSERT_FLOAT_EQ(5.0f, body.GetTransform().GetPosition().y) << i;
    }
    // Defaults read back unfreeze it.
    stored.constraints = 0;
    // The same path must also release the axis. After one step under gravity the ball has to be
    // lower than 5.
    SafeReadStored(stored, body);
    body.AwakeAfterLoad(0);
    Step();
    EXPECT_LT(body.GetTransform().GetPosition().y, 5.0f);
}

// The write-back reads a listed body's state from the body's depth entry:
// every change of that state, by a setter, a move of its Transform, a
// change of its game object's messages or a read of its stored form,
// reaches the entry's copy at once.
TEST_F(RigidbodyTest, TheDepthEntryCopiesEveryChangeOfTheWriteBackState)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody& body = NewBall(*this, gameObject, Vector3f(0, 5, 0));
    // Compares the copy in the manager's list with the body's own state, field by field. The entry
    // is found anew through the depth place on each call, so the check follows the body if its
    // slot changes. List 0 is the right one because the game object has no parent.
    auto copied = [&body] {
        const RigidbodyWriteBackState& copy = GetPhysicsManager().GetRigidbodyDepthList(0).at(body.GetDepthPlace().slot).writeBack;
        const RigidbodyWriteBackState state = body.GetWriteBackState();
        return copy.transform == state.transform && copy.lookupVersion == state.lookupVersion &&
               copy.listeners.transformChanged == state.listeners.transformChanged &&
               copy.listeners.velocityChanged == state.listeners.velocityChanged && copy.kinematic == state.kinematic &&
               copy.poseFollowsTransform == state.poseFollowsTransform && copy.hasConstraints == state.hasConstraints;
    };
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, as none of the lambdas below captures anything.
        void (*change)(Rigidbody& body);
    };
    // The order matters: the cases run on one body, and each starts from what the one before it
    // left. The kinematic cases, for example, rely on the body having been made kinematic.
    const Case cases[] = {
        {"worked out", [](Rigidbody& body) { body.CurrentWriteBackState(); }},
        {"made kinematic", [](Rigidbody& body) { body.SetIsKinematic(true); }},
        {"kinematic, posed from its Transform", [](Rigidbody& body) { body.SetPoseFromTransform(); }},
        {"kinematic, placed", [](Rigidbody& body) { body.SetPosition(Vector3f(0, 4, 0)); }},
        {"kinematic, its Transform moved", [](Rigidbody& body) { body.GetTransform().SetPosition(Vector3f(0, 3, 0)); }},
        {"kinematic, turned", [](Rigidbody& body) { body.MoveRotation(Quaternionf::identity()); }},
        {"dynamic again", [](Rigidbody& body) { body.SetIsKinematic(false); }},
        {"frozen", [](Rigidbody& body) { body.SetConstraints(Rigidbody::kFreezePositionY); }},
        {"unfrozen", [](Rigidbody& body) { body.SetConstraints(0); }},
        {"asked for the velocity message",
         [](Rigidbody& body) {
             // Changing the recorder's bits does nothing by itself; the game object has to work
             // out its supported messages again before the body can learn of a listener.
             RecorderOn(*body.GetGameObject()).bits = Kyvex::kHasNavMeshObstacle;
             body.GetGameObject()->UpdateSupportedMessages();
             body.CurrentWriteBackState();
         }},
        {"no longer asked",
         [](Rigidbody& body) {
             RecorderOn(*body.GetGameObject()).bits = 0;
             // This time the body is not asked to work out its state, so the change of messages
             // alone has to reach the copy.
             body.GetGameObject()->UpdateSupportedMessages();
         }},
        {"frozen by a stored form",
         [](Rigidbody& body) {
             StoredFrozenHeight stored;
             // No awakening follows, so the read itself must update the entry.
             SafeReadStored(stored, body);
         }},
    };
    for (const Case& test : cases)
    {
        test.change(body);
        EXPECT_TRUE(copied()) << test.name;
    }
    // The last case freezes the height, so the state must say so. Without this the copy and the
    // state could agree while both were out of date.
    EXPECT_TRUE(body.GetWriteBackState().hasConstraints);
}

TEST_F(RigidbodyTest, UnfreezingARotationGivesTheInertiaBack)
{
    // A tensor set by hand has to be remembered across the freeze, while an automatic one can be
    // computed from the shapes. Both ways must end at the starting value.
    for (bool manual : {true, false})
    {
        Kyvex::GameObject& gameObject = NewGameObject();
        Rigidbody& body = NewBall(*this, gameObject, Vector3f::zero);
        body.SetUseGravity(false);
        if (manual)
            body.SetInertiaTensor(Vector3f(2, 3, 4));
        const Vector3f inertia = body.GetInertiaTensor();
        body.SetConstraints(Rigidbody::kFreezeRotationX);
        // Called directly so that the zeroed inertia can be read without a step. Only the frozen
        // axis becomes 0; Y keeps its value.
        body.ApplyConstraints();
        EXPECT_EQ(0.0f, body.GetInertiaTensor().x) << manual;
        EXPECT_EQ(inertia.y, body.GetInertiaTensor().y) << manual;
        // Spin about the frozen axis is removed from a velocity set from outside.
        body.SetAngularVelocity(Vector3f(5, 0, 0));
        EXPECT_EQ(0.0f, body.GetAngularVelocity().x) << manual;

        body.SetConstraints(0);
        // Compared exactly, so a value that is only close to the old one fails.
        EXPECT_EQ(inertia, body.GetInertiaTensor()) << manual;
        body.AddTorque(Vector3f(1, 0, 0), Rigidbody::kImpulse);
        Step();
        // With an inertia still at 0 the kit would not turn the body. Given back, the impulse of 1
        // yields about 1 / 2 = 0.5 for the tensor set by hand and more for the smaller automatic
        // one.
        EXPECT_GT(body.GetAngularVelocity().x, 0.1f) << manual;
        DestroyGameObjectHierarchy(gameObject);
    }
}

// A body asleep may have been held up by its freeze alone. Once a bit is cleared it has to be
// simulated again, or it would hang in place; a new freeze gives it no reason to move.
TEST_F(RigidbodyTest, ClearingAFreezeBitWakesTheBodySettingOneDoesNot)
{
    Rigidbody& body = NewBall(*this, NewGameObject(), Vector3f::zero);
    body.GetActor()->putToSleep();
    body.SetConstraints(Rigidbody::kFreezePositionX);
    EXPECT_TRUE(body.IsSleeping());
    // Setting the same bits again clears none of them, so the body sleeps on.
    body.SetConstraints(Rigidbody::kFreezePositionX);
    EXPECT_TRUE(body.IsSleeping());
    body.SetConstraints(0);
    EXPECT_FALSE(body.IsSleeping());
}

TEST_F(RigidbodyTest, MovingTheTransformOfAnAwakeBodyTeleportsItAndSkipsInterpolation)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody& body = NewBall(*this, gameObject, Vector3f::zero);
    body.SetInterpolation(1);
    RigidbodyInterpolationRecord* record = body.GetInterpolationRecord();
    ASSERT_NE(nullptr, record);
    // A record exists while interpolation is on, and its node links it into the manager's list;
    // this body is the first entry.
    EXPECT_EQ(&record->node, GetPhysicsManager().GetInterpolatedBodies().front());
    // Cleared by hand before each move, so that a 1 afterwards can only come from that move.
    record->skip = 0;
    TransformOf(gameObject).SetPosition(Vector3f(3, 0, 0));
    // The body jumps at once, without a step. Skipping interpolation keeps it from being drawn
    // sliding from the old place to the new one.
    EXPECT_EQ(3.0f, body.GetPosition().x);
    EXPECT_EQ(1, record->skip);
    record->skip = 0;
    TransformOf(gameObject).SetRotationSafe(AxisAngleToQuaternion(Vector3f::yAxis, 1.0f));
    // A turn of 1 radian about Y has sin(1 / 2) as the y of its quaternion. The position set
    // before must survive the turn.
    EXPECT_NEAR(std::sin(0.5f), body.GetRotation().y, 1e-5f);
    EXPECT_EQ(3.0f, body.GetPosition().x);
    EXPECT_EQ(1, record->skip);
    // Switching interpolation off drops the record and its place in the list, so the pointer taken
    // above must not be used from here on.
    body.SetInterpolation(0);
    EXPECT_EQ(nullptr, body.GetInterpolationRecord());
    EXPECT_TRUE(GetPhysicsManager().GetInterpolatedBodies().empty());
}

TEST_F(RigidbodyTest, KinematicBodyMovedByAnimationGetsOnlyATargetAndPushes)
{
    Kyvex::GameObject& pusherObject = NewGameObject("Pusher");
    // Both balls have radius 0.5, so the gap between them is 1.5 - 1 = 0.5. At 0.04 a step the
    // pusher reaches the other ball in its thirteenth step.
    Rigidbody& pusher = NewBall(*this, pusherObject, Vector3f(-1.5f, 0, 0));
    pusher.SetIsKinematic(true);
    Rigidbody& pushed = NewBall(*this, NewGameObject("Pushed"), Vector3f::zero);
    pushed.SetUseGravity(false);
    Transform& transform = TransformOf(pusherObject);
    for (int i = 1; i <= 25; ++i)
    {
        // Animation in the physics step writes the Transform with bit 4.
        transform.SetLocalPositionDeferred(Vector3f(-1.5f + 0.04f * i, 0, 0));
        // The deferred write does not reach the body until the flush, so the flag has to be added
        // in between for the body to learn what kind of move it was.
        transform.AddPendingChanges(kAnimatePhysics);
        transform.FlushPendingChanges();
        // Before the step the body still stands at the previous target: with i = 1 the Transform
        // is already at -1.46 and the body at -1.5.
        EXPECT_NEAR(-1.5f + 0.04f * (i - 1), pusher.GetPosition().x, 1e-4f) << i;
        EXPECT_TRUE(pusher.GetPoseFollowsTransform());
        Step();
    }
    // The 25 moves of 0.04 add up to 1. The pushed ball must have been moved by contact, since it
    // has no gravity and no velocity of its own.
    EXPECT_NEAR(-0.5f, pusher.GetPosition().x, 1e-4f);
    EXPECT_GT(pushed.GetPosition().x, 0.05f);

    // Moved otherwise, it jumps.
    transform.SetPosition(Vector3f(-5, 0, 0));
    // Without the animation flag the body is placed at once, and no step is needed.
    EXPECT_EQ(-5.0f, pusher.GetPosition().x);
}

TEST_F(RigidbodyTest, RootMotionKeepsOrTakesTheVerticalVelocityByTheGravityWeight)
{
    // The weight's share of gravity acts whatever the mass: a heavy body
    // led by the animation alone does not sink.
    struct Case
    {
        float gravityWeight;
        float mass;
        // The weight mixes the body's own vertical speed with that of the animation: at 0.5 it is
        // 0.5 x -3 + 0.5 x 0.5 = -1.25. At 1 the fall of -3 is kept, at 0 the animation's 0.5
        // replaces it.
        float verticalVelocity;  // right after the root motion
        // In the step gravity acts with the same weight: at 0.5 the speed drops by 0.5 x 9.81 x
        // 0.02 = 0.0981, with mass 50 as well.
        float afterStep;         // one step later
    } const cases[] = {{1.0f, 1.0f, -3.0f, -3.0f - 9.81f * 0.02f},
                       {0.0f, 1.0f, 0.5f, 0.5f},
                       {0.0f, 50.0f, 0.5f, 0.5f},
                       {0.5f, 50.0f, -1.25f, -1.25f - 0.5f * 9.81f * 0.02f}};
    for (const Case& c : cases)
    {
        Kyvex::GameObject& gameObject = NewGameObject();
        Rigidbody& body = NewBall(*this, gameObject, Vector3f::zero);
        body.SetMass(c.mass);
        body.SetVelocity(Vector3f(0, -3, 0));
        AnimatorMoveData record;
        record.deltaPosition = Vector3f(0.1f, 0.5f, 0);
        record.rotation = AxisAngleToQuaternion(Vector3f::yAxis, 0.5f);
        record.gravityWeight = c.gravityWeight;
        MessageData data;
        data.type = kMessageParameterAnimatorMove;
        // The message carries a pointer to the record, so the handled mark set by the body is
        // visible here.
        data.data.record = &record;
        gameObject.SendMessage(kOnAnimatorMoveBuiltin, data);
        EXPECT_TRUE(record.handled);
        EXPECT_NEAR(0.1f, body.GetVelocity().x, 1e-5f) << c.gravityWeight;
        EXPECT_NEAR(c.verticalVelocity, body.GetVelocity().y, 1e-5f) << c.gravityWeight;
        // The turn of 0.5 radians is applied right away, so y is the sine of half of it.
        EXPECT_NEAR(std::sin(0.25f), body.GetRotation().y, 1e-5f) << c.gravityWeight;
        Step();
        EXPECT_NEAR(c.afterStep, body.GetVelocity().y, 1e-4f) << c.gravityWeight << " mass " << c.mass;
        // A consumed record does nothing more.
        body.SetVelocity(Vector3f::zero);
        // The record is already marked as handled. The velocity was zeroed just before, so a
        // second use of it would show.
        body.ApplyRootMotion(record);
        EXPECT_EQ(Vector3f::zero, body.GetVelocity());
        // Clears the place for the ball of the next case, which starts at the same point.
        DestroyGameObjectHierarchy(gameObject);
    }
}

// A kinematic body is not led by its velocity. The motion is added to its position to form a
// target, here (1, 2, 0), which the body reaches in the next step.
TEST_F(RigidbodyTest, KinematicRootMotionMovesTheTarget)
{
    Rigidbody& body = NewBall(*this, NewGameObject(), Vector3f(1, 0, 0));
    body.SetIsKinematic(true);
    AnimatorMoveData record;
    record.deltaPosition = Vector3f(0, 2, 0);
    body.ApplyRootMotion(record);
    Step();
    EXPECT_NEAR(2.0f, body.GetPosition().y, 1e-5f);
    EXPECT_NEAR(1.0f, body.GetPosition().x, 1e-5f);
}

TEST_F(RigidbodyTest, NonFiniteValuesAreRefusedBeforeTheKit)
{
    Rigidbody& body = NewBall(*this, NewGameObject(), Vector3f(0, 1, 0));
    const float nan = std::nanf("");
    // One component is fine and two are not; the vector is refused as a whole.
    const Vector3f bad(nan, 0, INFINITY);
    LogCapture log;
    ConsoleCapture console;
    body.SetVelocity(bad);
    body.SetAngularVelocity(bad);
    body.SetPosition(bad);
    body.AddForce(bad, Rigidbody::kForce);
    body.AddRelativeForce(bad, Rigidbody::kForce);
    body.AddTorque(bad, Rigidbody::kForce);
    body.AddRelativeTorque(bad, Rigidbody::kForce);
    body.SetMass(nan);
    body.SetDrag(INFINITY);
    body.SetCenterOfMass(bad);
    // An infinite component is larger than zero, so the check for finite values has to catch it.
    body.SetInertiaTensor(Vector3f(INFINITY, 1, 1));
    body.SetRotation(Quaternionf(nan, 0, 0, 1));
    // Twelve calls give one message each, in the order of the calls. SetMass is the eighth, hence
    // index 7 below.
    EXPECT_EQ(12u, log.messages.size());
    EXPECT_EQ("Rigidbody.SetVelocity: the value is not finite and is ignored.", log.messages[0]);
    EXPECT_EQ("Rigidbody.SetMass: the value is not finite and is ignored.", log.messages[7]);
    // The kit itself must stay silent, which shows that the values were stopped before they got to
    // it.
    EXPECT_EQ("", console.Text());
    EXPECT_EQ(1.0f, body.GetPosition().y);
    EXPECT_EQ(1.0f, body.GetMass());
    EXPECT_EQ(0.0f, body.GetDrag());
    Step();
    // A single NaN in the actor would spread through the step into the position.
    EXPECT_TRUE(std::isfinite(body.GetPosition().y));
}

// The plain fixture runs without a kit, so the body has no actor and the collider no shape. The
// calls must still be accepted, including a move of the Transform and a change of activity.
TEST_F(PhysicsTest, WithoutAKitEveryBodyOperationDoesNothing)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody& body = NewBall(*this, gameObject, Vector3f(0, 1, 0));
    ASSERT_EQ(nullptr, body.GetActor());
    EXPECT_FALSE(body.IsInScene());
    EXPECT_EQ(nullptr, static_cast<SphereCollider*>(gameObject.QueryComponentExact(SphereCollider::kClassID))->GetShape());
    body.SetIsKinematic(true);
    body.SetMass(4.0f);
    body.SetVelocity(Vector3f(1, 2, 3));
    body.AddForce(Vector3f(1, 0, 0), Rigidbody::kImpulse);
    body.SetPosition(Vector3f(1, 1, 1));
    body.MoveRotation(Quaternionf::identity());
    body.SetConstraints(Rigidbody::kFreezeRotation);
    body.SetCenterOfMass(Vector3f(1, 0, 0));
    body.SetInertiaTensor(Vector3f(1, 1, 1));
    body.ApplyConstraints();
    body.WakeUp();
    TransformOf(gameObject).SetPosition(Vector3f(5, 5, 5));
    gameObject.SetActive(false);
    gameObject.SetActive(true);
    // Values held by the component, such as the mass and the kinematic flag, are kept. Those that
    // live in the actor, such as the velocity, read as zero, and the body does not count as
    // sleeping.
    EXPECT_EQ(Vector3f::zero, body.GetVelocity());
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_EQ(4.0f, body.GetMass());
    EXPECT_TRUE(body.GetIsKinematic());
}

TEST_F(RigidbodyTest, ReleasingTheActorClearsInScene)
{
    Rigidbody& body = NewBall(*this, NewGameObject(), Vector3f::zero);
    EXPECT_TRUE(body.IsInScene());
    body.DestroyActor(false);
    EXPECT_EQ(nullptr, body.GetActor());
    EXPECT_FALSE(body.IsInScene());
    EXPECT_EQ(0u, GetPhysicsScene()->getNbActors(physics3d::kActorTypeDynamic));
    // After the release these calls find no actor and must return without effect.
    body.SetVelocity(Vector3f(1, 0, 0));
    body.AddForce(Vector3f(1, 0, 0), Rigidbody::kImpulse);
    EXPECT_EQ(Vector3f::zero, body.GetVelocity());
}

// A body removed from its game object leaves its colliders in the world:
// they join a body above them, or stand static; with the game object
// destroyed nothing is made again.
TEST_F(RigidbodyTest, DestroyingABodyHandsItsCollidersOn)
{
    for (bool bodyAbove : {false, true})
    {
        SCOPED_TRACE(bodyAbove ? "a body above" : "no body above");
        Kyvex::GameObject& top = NewGameObject("Top");
        Kyvex::GameObject& gameObject = NewGameObject();
        SetParent(gameObject, top);
        // Null without a body above. The comparisons below use this one pointer for both rounds:
        // the colliders must end up attached to the upper body or to none.
        Rigidbody* above = bodyAbove ? &Add<Rigidbody>(top) : nullptr;
        Rigidbody& body = Add<Rigidbody>(gameObject);
        Kyvex::GameObject& child = NewGameObject("Child");
        SetParent(child, gameObject);
        BoxCollider& own = Add<BoxCollider>(gameObject);
        BoxCollider& below = Add<BoxCollider>(child);
        // The body's own collider and the one on the child share its actor.
        ASSERT_EQ(2u, body.GetActor()->getNbShapes());
        // Only the component goes; the game object and its colliders live on and need new shapes.
        DestroyObjectWithChecks(&body);
        ASSERT_NE(nullptr, own.GetShape());
        ASSERT_NE(nullptr, below.GetShape());
        EXPECT_EQ(above, own.GetAttachedRigidbody());
        EXPECT_EQ(above, below.GetAttachedRigidbody());
        // Without a body each of the two colliders gets a static actor of its own.
        EXPECT_EQ(bodyAbove ? 0u : 2u, GetPhysicsScene()->getNbActors(physics3d::kActorTypeStatic));
        DestroyGameObjectHierarchy(top);
        // The scene must be empty again, or the count of static actors in the next round would be
        // off.
        EXPECT_EQ(0u, GetPhysicsScene()->getNbActors(physics3d::kActorTypeDynamic | physics3d::kActorTypeStatic));
    }
    // A body destroyed with its game object makes nothing again.
    Kyvex::GameObject& gameObject = NewGameObject();
    Add<Rigidbody>(gameObject);
    Add<BoxCollider>(gameObject);
    DestroyGameObjectHierarchy(gameObject);
    EXPECT_EQ(0u, GetPhysicsScene()->getNbActors(physics3d::kActorTypeDynamic | physics3d::kActorTypeStatic));
}

TEST_F(RigidbodyTest, DeactivationTakesTheBodyOutOfTheSceneActivationBringsItsCollidersBack)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody& body = NewBall(*this, gameObject, Vector3f::zero);
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, gameObject);
    // A collider on a child, to show that the body gathers shapes from below as well as from its
    // own object.
    Add<BoxCollider>(child);
    body.SetVelocity(Vector3f(0, 0, 2));
    gameObject.SetActive(false);
    ASSERT_NE(nullptr, body.GetActor());
    EXPECT_FALSE(body.IsInScene());
    // The actor survives the deactivation, but the shapes are taken off it.
    EXPECT_EQ(0u, body.GetActor()->getNbShapes());
    EXPECT_EQ(0u, GetPhysicsScene()->getNbActors(physics3d::kActorTypeDynamic | physics3d::kActorTypeStatic));
    gameObject.SetActive(true);
    EXPECT_TRUE(body.IsInScene());
    EXPECT_EQ(2u, body.GetActor()->getNbShapes());
    // One actor for both shapes: had the child's box come back before it found the body, a static
    // actor would be left over and counted here.
    EXPECT_EQ(1u, GetPhysicsScene()->getNbActors(physics3d::kActorTypeDynamic | physics3d::kActorTypeStatic));
    // The state moved over with each new actor.
    EXPECT_NEAR(2.0f, body.GetVelocity().z, 1e-5f);
}

TEST_F(RigidbodyTest, KinematicSwitchAndDetectionModeRebuildTheShapes)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody& body = NewBall(*this, gameObject, Vector3f::zero);
    auto& sphere = *static_cast<SphereCollider*>(gameObject.QueryComponentExact(SphereCollider::kClassID));
    body.SetIsKinematic(true);
    EXPECT_TRUE(body.GetActor()->getRigidBodyFlags() & physics3d::kRigidBodyKinematic);
    // The actor is asked for again and not remembered from before the switch, and the sphere's
    // shape must be attached to the one now in use.
    EXPECT_EQ(body.GetActor(), sphere.GetShape()->getActor());
    body.SetCollisionDetectionMode(2);
    EXPECT_EQ(2u | 12u, sphere.GetShape()->getSimulationFilterData().word2);
    EXPECT_TRUE(body.GetActor()->getRigidBodyFlags() & physics3d::kRigidBodyEnableCcd);
    body.SetDetectCollisions(false);
    // Switching collisions off adds 16 to the word and leaves the bits from the detection mode: 14
    // becomes 30.
    EXPECT_EQ(2u | 12u | 16u, sphere.GetShape()->getSimulationFilterData().word2);
    body.SetIsKinematic(false);
    EXPECT_FALSE(body.GetActor()->getRigidBodyFlags() & physics3d::kRigidBodyKinematic);
    EXPECT_FALSE(body.GetIsKinematic());
}

// The depth is the number of parents above the body's object: 0 for the root and 2 for the leaf.
TEST_F(RigidbodyTest, BodiesAreListedByTheirDepth)
{
    Kyvex::GameObject& root = NewGameObject("Root");
    Kyvex::GameObject& middle = NewGameObject("Middle");
    Kyvex::GameObject& leaf = NewGameObject("Leaf");
    SetParent(middle, root);
    SetParent(leaf, middle);
    // The deeper body is added first, so the lists cannot owe their contents to the order of
    // creation.
    Rigidbody& leafBody = Add<Rigidbody>(leaf);
    Rigidbody& rootBody = Add<Rigidbody>(root);
    EXPECT_EQ(&rootBody, GetPhysicsManager().GetRigidbodyDepthList(0).front().body);
    EXPECT_EQ(&leafBody, GetPhysicsManager().GetRigidbodyDepthList(2).front().body);
    EXPECT_EQ(&rootBody.GetActor()->bulletObject(), GetPhysicsManager().GetRigidbodyDepthList(0).front().object);
    // Deactivating the root also deactivates the leaf below it, so both lists lose their body.
    root.SetActive(false);
    EXPECT_TRUE(GetPhysicsManager().GetRigidbodyDepthList(0).empty());
    EXPECT_TRUE(GetPhysicsManager().GetRigidbodyDepthList(2).empty());

    root.SetActive(true);
    LogCapture log;
    // Depths past the last list are moved into it: 70 lands in list 63, with one message. The body
    // also leaves list 0, so it is never listed twice.
    GetPhysicsManager().SetRigidbodyDepth(rootBody, 70);
    EXPECT_TRUE(GetPhysicsManager().GetRigidbodyDepthList(0).empty());
    EXPECT_EQ(&rootBody, GetPhysicsManager().GetRigidbodyDepthList(63).front().body);
    EXPECT_EQ(std::vector<std::string>{"Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look "
                                       "strange"},
              log.messages);
}

// A body knows which manager lists it: another manager taking it takes it
// out of the first one's list, and a manager that goes leaves its bodies
// listed nowhere, so that they never reach back into it.
TEST_F(RigidbodyTest, ABodyListedByAManagerThatWentIsListedNowhere)
{
    Rigidbody& body = Add<Rigidbody>(NewGameObject("Body"));
    PhysicsManager& other = New<PhysicsManager>();
    // Taking the body into this manager's list at depth 1 has to remove it from the first
    // manager's list 0.
    other.SetRigidbodyDepth(body, 1);
    EXPECT_TRUE(GetPhysicsManager().GetRigidbodyDepthList(0).empty());
    EXPECT_EQ(&body, other.GetRigidbodyDepthList(1).front().body);
    DeleteSingleObject(&other);
    // The manager clears the back pointer of the bodies it still lists as it goes.
    EXPECT_EQ(nullptr, body.GetDepthPlace().manager);
    // Destroying the body takes it off its list. With the pointer cleared there is no list left to
    // touch, so the deleted manager is not reached.
    DestroyObjectWithChecks(&body);
    EXPECT_TRUE(GetPhysicsManager().GetRigidbodyDepthList(1).empty());
}

// The stored form of a body of transfer version 1.
struct StoredVersion1Body
{
    float mass = 2.0f;
    bool freezeRotation = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 1 is what makes the reader turn the single flag into constraint bits.
        transfer.SetVersion(1);
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
    }
};

TEST_F(RigidbodyTest, StoredForms)
{
    Rigidbody& old = New<Rigidbody>();
    StoredVersion1Body stored;
    SafeReadStored(stored, old);
    // The flag freezes the rotation about all three axes.
    EXPECT_EQ(Rigidbody::kFreezeRotation, old.GetConstraints());
    // The number itself is pinned, since stored data holds it: 16 + 32 + 64.
    EXPECT_EQ(112, Rigidbody::kFreezeRotation);
    stored.freezeRotation = false;
    SafeReadStored(stored, old);
    // A false flag clears the bits left by the read before it.
    EXPECT_EQ(0, old.GetConstraints());

    Rigidbody& body = New<Rigidbody>();
    body.SetMass(3.0f);
    body.SetDrag(0.5f);
    body.SetAngularDrag(0.25f);
    body.SetUseGravity(false);
    body.SetIsKinematic(true);
    body.SetInterpolation(2);
    // A position bit together with a rotation bit, so losing either group would show.
    body.SetConstraints(Rigidbody::kFreezePositionY | Rigidbody::kFreezeRotationZ);
    body.SetCollisionDetectionMode(1);
    const std::vector<UInt8> bytes = WriteStream(body);
    // Three floats, three bytes and their padding, two ints.
    EXPECT_EQ(4u + 8u + 12u + 4u + 8u, bytes.size());
    TypeTree tree;
    body.BuildTypeTree(tree, 0);
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
    // The masks leave out bit 0x4000 and the bits from 0x800000 upwards, so only the remaining
    // flags are compared.
    EXPECT_EQ(0x400001u, FindRunningField(body, "m_Constraints").metaFlags & 0x7FFFFF & ~0x4000u);
    EXPECT_EQ("UInt8", FindRunningField(body, "m_Interpolate").type);
    // Joins the eight stored settings into one text, so a failed comparison shows at a glance
    // which of them differ.
    auto describe = [](const Rigidbody& b) {
        return std::to_string(b.GetMass()) + " " + std::to_string(b.GetDrag()) + " " + std::to_string(b.GetAngularDrag()) +
               " " + std::to_string(b.GetUseGravity()) + std::to_string(b.GetIsKinematic()) + " " +
               std::to_string(b.GetInterpolation()) + " " + std::to_string(b.GetConstraints()) + " " +
               std::to_string(b.GetCollisionDetectionMode());
    };
    Rigidbody& native = New<Rigidbody>();
    ReadStream(bytes, native);
    Rigidbody& swapped = New<Rigidbody>();
    // Written and read with the same flag; the plain bytes from above would not suit this reader.
    ReadStream<true>(WriteStream<Rigidbody, true>(body), swapped);
    Rigidbody& safe = New<Rigidbody>();
    // Uses the body's own tree as the description of the bytes, so each field is looked up through
    // it.
    SafeReadObject(tree, bytes, safe);
    for (Rigidbody* read : {&native, &swapped, &safe})
        EXPECT_EQ(describe(body), describe(*read));
}
} // namespace
