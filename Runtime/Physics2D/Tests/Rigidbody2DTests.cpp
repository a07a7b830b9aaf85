/*
 * Tests the 2D rigidbody from its stored fields to its body in the world. The first tests load,
 * clamp or set fields and read the result from the body, its joints or its fields. The
 * Physics2DStepTest cases go through the manager's FixedUpdate, which moves the bodies and writes
 * their poses back to the Transforms, and through InterpolateRigidbodies, which shows poses
 * between steps. The remaining ones go the other way, from a moved Transform to the body. Bodies
 * work in radians, while the component's angular velocity is in degrees.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Physics2D/World/Joint.h"
#include "Runtime/Physics2D/World/WheelJoint.h"
#include "Runtime/Physics2D/World/World.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace
{
using Rigidbody2DTest = Physics2DTest;

// A rigidbody stored by version 1, which froze the rotation with one flag.
struct StoredVersion1
{
    bool fixedAngle = true;
    float mass = 3.0f;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Marks the data as version 1, so that the reader takes its path for the old m_FixedAngle
        // flag.
        transfer.SetVersion(1);
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(fixedAngle, "m_FixedAngle");
    }
};

// Numbers are pulled to the nearest limit, while a mode out of range goes to its default: sleeping
// mode 7 becomes 1, not 2, and interpolation 3 becomes 0, not 2. The mass keeps a minimum above
// zero because impulses are divided by it.
TEST_F(Rigidbody2DTest, ConsistencyCheckClampsEveryField)
{
    Rigidbody2D& rigidbody = New<Rigidbody2D>();
    rigidbody.m_Mass = 0.0f;
    rigidbody.m_SleepingMode = 7;
    rigidbody.m_Interpolate = 3;
    rigidbody.m_CollisionDetection = 2;
    rigidbody.m_LinearDrag = -1.0f;
    rigidbody.m_AngularDrag = 2e6f;
    rigidbody.m_GravityScale = -2e6f;
    rigidbody.CheckConsistency();
    EXPECT_EQ(0.0001f, rigidbody.m_Mass);
    EXPECT_EQ(1, rigidbody.m_SleepingMode);
    EXPECT_EQ(0, rigidbody.m_Interpolate);
    EXPECT_EQ(0, rigidbody.m_CollisionDetection);
    EXPECT_EQ(0.0f, rigidbody.m_LinearDrag);
    EXPECT_EQ(1e6f, rigidbody.m_AngularDrag);
    EXPECT_EQ(-1e6f, rigidbody.m_GravityScale);
    rigidbody.m_Mass = 5e6f;
    rigidbody.m_Interpolate = 2;
    rigidbody.CheckConsistency();
    EXPECT_EQ(1e6f, rigidbody.m_Mass);
    EXPECT_EQ(2, rigidbody.m_Interpolate);
}

// A loaded rigidbody its game object does not list is listed again, as for
// every component, before its own fields are clamped.
TEST_F(Rigidbody2DTest, ConsistencyCheckRelistsARigidbodyItsGameObjectLost)
{
    Kyvex::GameObject& gameObject = NewGameObject("Owner");
    Rigidbody2D& rigidbody = New<Rigidbody2D>();
    // Sets only the link from component to object, so the object's own list does not have the
    // rigidbody yet.
    rigidbody.SetGameObjectInternal(&gameObject);
    LogCapture log;
    rigidbody.CheckConsistency();
    EXPECT_EQ(log.messages,
              std::vector<std::string>{"CheckConsistency: GameObject does not reference component Rigidbody2D. Fixing."});
    EXPECT_GE(gameObject.GetComponentIndex(&rigidbody), 0);
}

TEST_F(Rigidbody2DTest, Version1FixedAngleSetsFreezeRotation)
{
    for (bool fixedAngle : {true, false})
    {
        Rigidbody2D& rigidbody = New<Rigidbody2D>();
        StoredVersion1 stored;
        stored.fixedAngle = fixedAngle;
        // Both bits are set beforehand, X as 1 and rotation as 4. The old flag may change only the
        // rotation bit: true gives 5, and false must clear it and leave 1.
        rigidbody.m_Constraints = Rigidbody2D::kFreezePositionX | Rigidbody2D::kFreezeRotation;
        const TypeTree tree = StoredTypeTree(stored, "Rigidbody2D");
        SafeReadObject(tree, WriteStream(stored), rigidbody);
        EXPECT_EQ(3.0f, rigidbody.m_Mass);
        EXPECT_EQ(fixedAngle ? 5 : 1, rigidbody.m_Constraints);
    }
}

TEST_F(Rigidbody2DTest, InactiveObjectHasNoBodyUntilActivated)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    gameObject.SetActive(false);
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
    EXPECT_EQ(nullptr, rigidbody.GetBody());
    // Moved while there is no body, so the pose must be picked up when activation makes one. The z
    // of 4 does not reach it.
    TransformOf(gameObject).SetPositionAndRotation(Vector3f(2.0f, 3.0f, 4.0f), AboutZ(90.0f));
    gameObject.SetActive(true);
    ASSERT_NE(nullptr, rigidbody.GetBody());
    EXPECT_EQ(&rigidbody, rigidbody.GetBody()->GetUserData());
    EXPECT_EQ(2.0f, rigidbody.GetBody()->GetPosition().x);
    EXPECT_EQ(3.0f, rigidbody.GetBody()->GetPosition().y);
    EXPECT_NEAR(1.5707963f, rigidbody.GetBody()->GetAngle(), 1e-6f);
    EXPECT_EQ(b2_dynamicBody, rigidbody.GetBody()->GetType());
    gameObject.SetActive(false);
    EXPECT_EQ(nullptr, rigidbody.GetBody());
    EXPECT_EQ(1, World().GetBodyCount());
}

// The body a loaded rigidbody makes: mode 2 starts it asleep, mode 0 keeps
// it awake through a second at rest, mode 1 lets it fall asleep.
TEST_F(Rigidbody2DTest, TheSleepingModeShapesTheLoadedBody)
{
    struct Case
    {
        UInt8 mode;
        bool awake, asleepAfterRest;
    } const cases[] = {{Rigidbody2D::kNeverSleep, true, false},
                       {Rigidbody2D::kStartAwake, true, true},
                       {Rigidbody2D::kStartAsleep, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        Kyvex::GameObject& gameObject = NewGameObject();
        Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
        rigidbody.ReleaseBody(0);  // as the loader finds it: fields only
        rigidbody.m_SleepingMode = c.mode;
        // Without gravity nothing moves the body, so it is at rest without a floor.
        rigidbody.m_GravityScale = 0.0f;
        rigidbody.AwakeAfterLoad(kDidLoadFromFile);
        ASSERT_NE(nullptr, rigidbody.GetBody());
        EXPECT_EQ(c.awake, rigidbody.GetBody()->IsAwake());
        // Woken by hand so that the mode that starts asleep also begins its second of rest awake.
        rigidbody.GetBody()->SetAwake(true);
        // 50 * 0.02 s is one second; 8 and 3 are the velocity and position iterations.
        for (int step = 0; step < 50; ++step)
            World().Step(0.02f, 8, 3);
        EXPECT_EQ(c.asleepAfterRest, !rigidbody.GetBody()->IsAwake());
        DestroyGameObjectHierarchy(gameObject);
    }
}

TEST_F(Rigidbody2DTest, FreezeConstraintsAreWheelJointsFromTheGround)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
    // Freezing the rotation uses the body's own flag and needs no joint.
    rigidbody.SetConstraints(Rigidbody2D::kFreezeRotation);
    EXPECT_EQ(0, World().GetJointCount());
    EXPECT_TRUE(rigidbody.GetBody()->IsFixedRotation());

    rigidbody.SetConstraints(Rigidbody2D::kFreezePositionX);
    ASSERT_EQ(1, World().GetJointCount());
    b2Joint* joint = rigidbody.GetFreezeJointX();
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(e_wheelJoint, joint->GetType());
    EXPECT_EQ(nullptr, joint->GetUserData());
    EXPECT_EQ(Physics2DWorld::Get()->GetGroundBody(), joint->GetBodyA());
    EXPECT_EQ(rigidbody.GetBody(), joint->GetBodyB());
    // A wheel joint lets the body move along its axis and holds it across it. The axis (0, 1)
    // therefore freezes x and leaves y free.
    EXPECT_EQ(0.0f, static_cast<b2WheelJoint*>(joint)->GetLocalAxisA().x);
    EXPECT_EQ(1.0f, static_cast<b2WheelJoint*>(joint)->GetLocalAxisA().y);
    // SetConstraints replaces the whole set, so leaving out the rotation bit lifts that freeze.
    EXPECT_FALSE(rigidbody.GetBody()->IsFixedRotation());

    rigidbody.SetConstraints(Rigidbody2D::kFreezePositionX | Rigidbody2D::kFreezePositionY);
    EXPECT_EQ(2, World().GetJointCount());
    // Destroying the rigidbody takes its body and joints along.
    DestroyGameObjectHierarchy(gameObject);
    EXPECT_EQ(0, World().GetJointCount());
    EXPECT_EQ(1, World().GetBodyCount());
}

TEST_F(Rigidbody2DTest, KinematicStopsAndGravityScaleWakes)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
    // This reference is used across the type changes below, which holds only while SetIsKinematic
    // alters the body in place and does not make a new one.
    b2Body& body = *rigidbody.GetBody();
    body.SetLinearVelocity(b2Vec2(3.0f, 1.0f));
    body.SetAngularVelocity(2.0f);
    rigidbody.SetIsKinematic(true);
    EXPECT_EQ(b2_kinematicBody, body.GetType());
    EXPECT_EQ(0.0f, rigidbody.GetVelocity().x);
    EXPECT_EQ(0.0f, rigidbody.GetAngularVelocity());
    rigidbody.SetIsKinematic(false);
    EXPECT_EQ(b2_dynamicBody, body.GetType());

    body.SetAwake(false);
    // A scale of 0 gives a sleeping body nothing to react to, but with a scale of 2 it must wake,
    // or it would hang where it is.
    rigidbody.SetGravityScale(0.0f);
    EXPECT_FALSE(body.IsAwake());
    rigidbody.SetGravityScale(2.0f);
    EXPECT_TRUE(body.IsAwake());
    EXPECT_EQ(2.0f, body.GetGravityScale());
    rigidbody.SetSleepMode(Rigidbody2D::kNeverSleep);
    body.SetAngularVelocity(1.0f);
    EXPECT_FLOAT_EQ(57.29578f, rigidbody.GetAngularVelocity());
}

TEST_F(Rigidbody2DTest, ForcesWakeDynamicBodiesAndImpulsesDivideByMass)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
    rigidbody.m_Mass = 2.0f;
    rigidbody.AwakeAfterLoad(0);
    b2Body& body = *rigidbody.GetBody();
    EXPECT_EQ(2.0f, body.GetMass());
    body.SetAwake(false);
    rigidbody.AddForce(Vector2f(3.0f, 0.0f), Rigidbody2D::kForce);
    EXPECT_TRUE(body.IsAwake());
    EXPECT_EQ(0.0f, rigidbody.GetVelocity().x);  // forces act in the next step
    // An impulse changes the velocity at once, by 1 / 2 = 0.5. It acts at the centre of mass, so
    // the body does not start to spin.
    rigidbody.AddForce(Vector2f(1.0f, 0.0f), Rigidbody2D::kImpulse);
    EXPECT_EQ(0.5f, rigidbody.GetVelocity().x);
    EXPECT_EQ(0.0f, body.GetAngularVelocity());
    // Relative to a body turned a quarter: +x of the body is +y of the world.
    body.SetTransform(body.GetPosition(), 1.5707963f);
    // The local (1, 0) is turned to the world's (0, 1), and the mass of 2 again gives 0.5, this
    // time on y.
    rigidbody.AddRelativeForce(Vector2f(1.0f, 0.0f), Rigidbody2D::kImpulse);
    EXPECT_NEAR(0.5f, rigidbody.GetVelocity().y, 1e-6f);
    rigidbody.SetIsKinematic(true);
    // The change to kinematic zeroes the velocities, so a zero below means that neither impulse
    // had an effect.
    rigidbody.AddForce(Vector2f(1.0f, 0.0f), Rigidbody2D::kImpulse);
    rigidbody.AddTorque(1.0f, Rigidbody2D::kImpulse);
    EXPECT_EQ(0.0f, rigidbody.GetVelocity().x);
    EXPECT_EQ(0.0f, rigidbody.GetAngularVelocity());
}

class Physics2DStepTest : public Physics2DTest
{
protected:
    Rigidbody2D& Body(Kyvex::GameObject& gameObject)
    {
        Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
        rigidbody.SetGravityScale(0.0f);
        return rigidbody;
    }
    void Step()
    {
        time->SetFixedDeltaTime(0.02f);
        manager->FixedUpdate();
    }
};

TEST_F(Physics2DStepTest, PosesAreWrittenBackKeepingZAndTilt)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    // The components are the sine and cosine of the half angle, so this tilts by 0.5 rad.
    const Quaternionf tilt(std::sin(0.25f), 0.0f, 0.0f, std::cos(0.25f));  // about x
    TransformOf(gameObject).SetPositionAndRotation(Vector3f(1.0f, 2.0f, 7.0f), tilt);
    Rigidbody2D& rigidbody = Body(gameObject);
    // Set on the body directly, so the Transform learns of it only from the write-back in Step.
    rigidbody.GetBody()->SetTransform(b2Vec2(5.0f, -1.0f), 0.5f);
    Step();
    const Vector3f position = TransformOf(gameObject).GetPosition();
    EXPECT_FLOAT_EQ(5.0f, position.x);
    EXPECT_FLOAT_EQ(-1.0f, position.y);
    EXPECT_EQ(7.0f, position.z);
    const Quaternionf rotation = TransformOf(gameObject).GetRotation();
    // Reads the turn about z alone. With s = sin(0.25) and c = cos(0.25), z = s * c and w = c * c,
    // so atan2 gives 0.25 and twice that is the body's 0.5.
    EXPECT_NEAR(0.5f, 2.0f * std::atan2(rotation.z, rotation.w), 1e-5f);
    // The tilt about x survives: the rotated y axis still leaves the plane.
    const Quaternionf expected = AboutZ(0.5f * 57.29578f) * tilt;
    // With the tilt kept, x = c * s = 0.2397 and y = s * s = 0.0612; a rotation about z alone
    // would have 0 in both.
    EXPECT_NEAR(expected.x, rotation.x, 1e-5f);
    EXPECT_NEAR(expected.y, rotation.y, 1e-5f);
    EXPECT_EQ(rigidbody.writtenPose.position.x, position.x);

    // A sleeping body's Transform is left alone.
    rigidbody.GetBody()->SetAwake(false);
    TransformOf(gameObject).SetPosition(Vector3f(-3.0f, 0.0f, 7.0f));
    Step();
    EXPECT_EQ(-3.0f, TransformOf(gameObject).GetPosition().x);
}

TEST_F(Physics2DStepTest, ParentsAreWrittenBeforeChildrenEvenBeyondDepth63)
{
    std::vector<Kyvex::GameObject*> chain{&NewGameObject("Root")};
    for (int depth = 1; depth <= 65; ++depth)
    {
        chain.push_back(&NewGameObject("Link"));
        SetParent(*chain.back(), *chain[depth - 1]);
    }
    // Added deepest first: the depth lists, not the order of adding, rule;
    // depths 63 and beyond share the last list.
    Rigidbody2D& deepest = Body(*chain[65]);
    Rigidbody2D& depth62 = Body(*chain[62]);
    Rigidbody2D& root = Body(*chain[0]);
    root.GetBody()->SetTransform(b2Vec2(1.0f, 0.0f), 0.0f);
    // If the root were written after this link's Transform, its move by 1 would carry the link
    // from 2 to 3.
    depth62.GetBody()->SetTransform(b2Vec2(2.0f, 0.0f), 0.0f);
    deepest.GetBody()->SetTransform(b2Vec2(3.0f, 0.0f), 0.0f);
    Step();
    // Had a child been written before its parent, moving the parent would
    // have carried it away from its body's pose.
    EXPECT_FLOAT_EQ(1.0f, TransformOf(*chain[0]).GetPosition().x);
    EXPECT_FLOAT_EQ(2.0f, TransformOf(*chain[62]).GetPosition().x);
    EXPECT_FLOAT_EQ(3.0f, TransformOf(*chain[65]).GetPosition().x);
}

TEST_F(Physics2DStepTest, NonFinitePoseResetsTheBody)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody2D& rigidbody = Body(gameObject);
    rigidbody.GetBody()->SetTransform(b2Vec2(NAN, 1.0f), 0.0f);
    rigidbody.GetBody()->SetLinearVelocity(b2Vec2(4.0f, 0.0f));
    // A NaN would spread through later arithmetic. The reset covers the whole pose and the
    // velocity, so even the valid y of 1 returns to 0.
    Step();
    EXPECT_EQ(0.0f, TransformOf(gameObject).GetPosition().x);
    EXPECT_EQ(0.0f, TransformOf(gameObject).GetPosition().y);
    EXPECT_EQ(0.0f, rigidbody.GetVelocity().x);
}

TEST_F(Physics2DStepTest, InterpolationAndExtrapolationBetweenPoses)
{
    for (UInt8 mode : {Rigidbody2D::kInterpolate, Rigidbody2D::kExtrapolate})
    {
        Kyvex::GameObject& gameObject = NewGameObject();
        Rigidbody2D& rigidbody = Body(gameObject);
        rigidbody.SetInterpolation(mode);
        rigidbody.SetSleepMode(Rigidbody2D::kNeverSleep);
        rigidbody.GetBody()->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
        Step();  // builds the interpolation list
        Step();  // previous = written of step one; written = 0.4
        ASSERT_TRUE(rigidbody.hasPreviousPose);
        const float previous = rigidbody.previousPose.position.x;
        const float written = rigidbody.writtenPose.position.x;
        // Two steps at 10 units per second: 2 * 0.02 * 10 = 0.4, with the previous pose at 0.2.
        EXPECT_NEAR(0.4f, written, 1e-5f);
        // e = 0: interpolation shows the previous pose, extrapolation the written one.
        time->SetFixedTime(1.0);
        time->SetFrameTime(1.0);
        manager->InterpolateRigidbodies();
        EXPECT_FLOAT_EQ(mode == Rigidbody2D::kInterpolate ? previous : written,
                        TransformOf(gameObject).GetPosition().x);
        // After 36 hours of play a frame 13 ms past the fixed step still
        // lands between the poses (clocks rounded to float first would say
        // 0 or 15.6 ms).
        time->SetFixedTime(129600.0);
        time->SetFrameTime(129600.013);
        manager->InterpolateRigidbodies();
        // The frame lies 0.013 / 0.02 = 0.65 of a step past the fixed time. Interpolation gives
        // 0.2 + 0.2 * 0.65 = 0.33, and extrapolation 0.4 + 10 * 0.013 = 0.53.
        const float expected = mode == Rigidbody2D::kInterpolate ? previous + (written - previous) * 0.65f
                                                                 : written + 10.0f * 0.013f;
        EXPECT_NEAR(expected, TransformOf(gameObject).GetPosition().x, 1e-4f);
        // A body fallen asleep is left where the last pass put it.
        rigidbody.GetBody()->SetAwake(false);
        // Back at e = 0 an awake body would be shown at 0.2 or 0.4 again, so an unchanged position
        // proves it was skipped.
        time->SetFixedTime(1.0);
        time->SetFrameTime(1.0);
        manager->InterpolateRigidbodies();
        EXPECT_NEAR(expected, TransformOf(gameObject).GetPosition().x, 1e-4f);
        DestroyGameObjectHierarchy(gameObject);
    }
}
} // namespace

namespace
{
TEST_F(Rigidbody2DTest, ScriptMoveTeleportsTheBodyAndKeepsItsVelocity)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
    // The freeze joint is made at x = 0. Unless the move to 5 takes its anchor along, the joint
    // would pull the body back.
    rigidbody.SetConstraints(Rigidbody2D::kFreezePositionX);
    b2Body& body = *rigidbody.GetBody();
    body.SetLinearVelocity(b2Vec2(3.0f, 0.0f));
    TransformOf(gameObject).SetPosition(Vector3f(5.0f, 6.0f, 1.0f));
    EXPECT_EQ(5.0f, body.GetPosition().x);
    EXPECT_EQ(6.0f, body.GetPosition().y);
    EXPECT_EQ(3.0f, body.GetLinearVelocity().x);
    // The freeze joint now holds the body at its new place.
    EXPECT_EQ(5.0f, rigidbody.GetFreezeJointX()->WorldAnchorA().x);
    body.SetAwake(false);
    TransformOf(gameObject).SetRotation(AboutZ(90.0f));
    EXPECT_TRUE(body.IsAwake());
    EXPECT_NEAR(1.5707963f, body.GetAngle(), 1e-6f);
    EXPECT_EQ(5.0f, body.GetPosition().x);
}

TEST_F(Rigidbody2DTest, InterpolatingBodyIgnoresItsOwnSmallMoves)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
    rigidbody.SetInterpolation(Rigidbody2D::kInterpolate);
    // Set by hand, in place of running the steps that would give it a previous pose.
    rigidbody.hasPreviousPose = true;
    // Too small to count as a script's move, so the body stays and the previous pose is kept.
    // Taken as a teleport, it would end the blending between poses.
    TransformOf(gameObject).SetPosition(Vector3f(0.00005f, 0.0f, 0.0f));
    EXPECT_EQ(0.0f, rigidbody.GetBody()->GetPosition().x);
    EXPECT_TRUE(rigidbody.hasPreviousPose);
    TransformOf(gameObject).SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(2.0f, rigidbody.GetBody()->GetPosition().x);
    EXPECT_FALSE(rigidbody.hasPreviousPose);
    // Both poses start at the new place, so the next pass does not blend from the old one.
    EXPECT_EQ(2.0f, rigidbody.previousPose.position.x);
    EXPECT_EQ(2.0f, rigidbody.writtenPose.position.x);
}

TEST_F(Physics2DStepTest, KinematicChildFollowsItsDynamicParentInTheSameStep)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Rigidbody2D& dynamic = Body(parent);
    Kyvex::GameObject& child = NewGameObject("Child");
    TransformOf(child).SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    SetParent(child, parent);
    Rigidbody2D& kinematic = Body(child);
    kinematic.SetIsKinematic(true);
    dynamic.GetBody()->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
    Step();
    // The parent moves 10 * 0.02 = 0.2. Writing its Transform carries the child's along, and the
    // kinematic body must take that pose within the same step, keeping its offset of 1 in y.
    EXPECT_NEAR(0.2f, dynamic.GetBody()->GetPosition().x, 1e-5f);
    EXPECT_NEAR(0.2f, kinematic.GetBody()->GetPosition().x, 1e-5f);
    EXPECT_NEAR(1.0f, kinematic.GetBody()->GetPosition().y, 1e-5f);
}
} // namespace
