/*
 * Exercises how animation root motion and driven rotations move a 2D rigidbody. On a dynamic body
 * a drive sets a temporary spin with the damping off and saves the former spin; the next fixed
 * step, or an earlier ApplyDeferredSettings, gives both back. On a kinematic body root motion
 * changes the pose at once. Delta time is the fixed step of 0.02 s throughout, so a move of 0.1
 * becomes a velocity of 5.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

namespace rigidbody2d_root_motion_test
{
constexpr float kStep = 0.02f;   // the fixed step, seconds
constexpr float kDegrees = 0.017453292f;

// The quaternion holds the half angle: 90 degrees gives z = w = 0.7071. For 350 degrees the half
// is 175, so w is negative, and the result is the same rotation as -10 degrees with all signs
// flipped.
Quaternionf TurnedAboutZ(float degrees)
{
    const float half = degrees * kDegrees * 0.5f;
    return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
}

class Rigidbody2DRootMotionTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        time->SetFixedDeltaTime(kStep);
        time->SetFrameTime(1.0);
        time->StepFixedTime();  // the fixed clock is the active one: delta time = the step
    }
    Rigidbody2D& Body(float degrees = 0.0f)
    {
        Kyvex::GameObject& gameObject = NewGameObject();
        // Turned before the rigidbody is added, so its body starts at this angle and needs no
        // later Transform change.
        TransformOf(gameObject).SetRotation(TurnedAboutZ(degrees));
        return Add<Rigidbody2D>(gameObject);
    }
    void Step() { manager->FixedUpdate(); }
    static AnimatorMoveData Motion(Vector3f delta, float degrees, float gravityWeight)
    {
        AnimatorMoveData motion;
        motion.deltaPosition = delta;
        motion.rotation = TurnedAboutZ(degrees);
        motion.gravityWeight = gravityWeight;
        return motion;
    }
};

// The override turns the body by the shortest way within one step, then
// gives back its former spin and angular drag.
TEST_F(Rigidbody2DRootMotionTest, DrivenRotationTurnsTheShortWayInOneStepThenRestoresTheSpin)
{
    Rigidbody2D& rigidbody = Body();
    rigidbody.SetGravityScale(0.0f);
    rigidbody.GetBody()->SetAngularVelocity(1.5f);
    rigidbody.DriveRotation(350.0f * kDegrees);
    // From 0, 350 degrees is reached by turning -10: -0.17453 rad in 0.02 s is -8.727 rad/s.
    EXPECT_NEAR(-10.0f * kDegrees / kStep, rigidbody.GetBody()->GetAngularVelocity(), 1e-4f);
    // Damping would slow the spin within the step and leave the turn short.
    EXPECT_EQ(0.0f, rigidbody.GetBody()->GetAngularDamping());
    EXPECT_NEAR(1.5f * 57.29578f, rigidbody.GetAngularVelocity(), 1e-3f) << "scripts see the saved spin";
    rigidbody.DriveRotation(350.0f * kDegrees);  // a second drive keeps the first saved spin
    Step();
    EXPECT_NEAR(-10.0f * kDegrees, rigidbody.GetBody()->GetAngle(), 1e-4f);
    EXPECT_FALSE(rigidbody.rotationOverridePending);
    // Had the second drive saved its own spin, -8.727 would come back here.
    EXPECT_NEAR(1.5f, rigidbody.GetBody()->GetAngularVelocity(), 1e-6f);
    EXPECT_EQ(rigidbody.m_AngularDrag, rigidbody.GetBody()->GetAngularDamping());
}

TEST_F(Rigidbody2DRootMotionTest, RotatingTheTransformEndsThePendingOverride)
{
    Rigidbody2D& rigidbody = Body();
    rigidbody.GetBody()->SetAngularVelocity(2.0f);
    rigidbody.DriveRotation(1.0f);
    // Setting the rotation from outside replaces the driven target, so the saved spin returns at
    // once, with no step.
    TransformOf(*rigidbody.GetGameObject()).SetRotation(TurnedAboutZ(30.0f));
    EXPECT_FALSE(rigidbody.rotationOverridePending);
    EXPECT_NEAR(2.0f, rigidbody.GetBody()->GetAngularVelocity(), 1e-6f);
}

TEST_F(Rigidbody2DRootMotionTest, MakingTheBodyKinematicDuringTheOverrideZeroesTheSavedSpin)
{
    Rigidbody2D& rigidbody = Body();
    rigidbody.GetBody()->SetAngularVelocity(2.0f);
    rigidbody.DriveRotation(1.0f);
    rigidbody.SetIsKinematic(true);
    // A kinematic body must stand still, so the 2 rad/s saved by the drive must not return when
    // the override ends.
    EXPECT_EQ(0.0f, rigidbody.savedAngularVelocity);
    rigidbody.ApplyDeferredSettings();
    EXPECT_EQ(0.0f, rigidbody.GetBody()->GetAngularVelocity());
}

// Applying the fields again while a turn is driven leaves that step
// undamped; the drag comes back when the override ends.
TEST_F(Rigidbody2DRootMotionTest, ApplyingTheFieldsDuringTheOverrideKeepsItUndamped)
{
    Rigidbody2D& rigidbody = Body();
    // Written to the field only; the body has not seen it when the drive begins.
    rigidbody.m_AngularDrag = 3.0f;
    rigidbody.DriveRotation(1.0f);
    rigidbody.AwakeAfterLoad(0);
    EXPECT_EQ(0.0f, rigidbody.GetBody()->GetAngularDamping());
    rigidbody.ApplyDeferredSettings();
    EXPECT_EQ(3.0f, rigidbody.GetBody()->GetAngularDamping());
}

// A dynamic body takes the animation's velocity except along its local up
// axis, where gravity weight 1 keeps its own; weight 0 cancels gravity for
// the step.
TEST_F(Rigidbody2DRootMotionTest, RootMotionSetsTheVelocityAndTheGravityWeightKeepsTheLocalUpPart)
{
    struct Case
    {
        float weight;
        float expectedX, expectedY;  // velocity after the handler
        bool gravityCancelled;
    };
    // The up part is weight * own + (1 - weight) * animation: at 0.5, 0.5 * -3 + 0.5 * 2 = -0.5.
    // The sideways part is 5 at each weight.
    const Case cases[] = {{1.0f, 5.0f, -3.0f, false}, {0.0f, 5.0f, 2.0f, true}, {0.5f, 5.0f, -0.5f, false}};
    for (const Case& c : cases)
    {
        Rigidbody2D& rigidbody = Body();
        rigidbody.GetBody()->SetLinearVelocity(b2Vec2(1.0f, -3.0f));
        AnimatorMoveData motion = Motion(Vector3f(0.1f, 0.04f, 0.0f), 0.0f, c.weight);  // (5, 2) per second
        MessageData data;
        data.type = kMessageParameterAnimatorMove;
        // The record travels by pointer, so the handler's mark shows up in this local.
        data.data.record = &motion;
        rigidbody.GetGameObject()->SendMessage(kOnAnimatorMoveBuiltin, data);
        EXPECT_TRUE(motion.handled);
        EXPECT_NEAR(c.expectedX, rigidbody.GetVelocity().x, 1e-4f) << "weight " << c.weight;
        EXPECT_NEAR(c.expectedY, rigidbody.GetVelocity().y, 1e-4f) << "weight " << c.weight;
        const b2Vec2 force = rigidbody.GetBody()->GetForce();
        // The force offsets the share of gravity not wanted in the coming step: at 0.5 and mass 1,
        // 0.5 * 9.81 = 4.905 upwards.
        const float cancelled = -(1.0f - c.weight) * settings->m_Gravity.y * rigidbody.m_Mass;
        EXPECT_NEAR(cancelled, force.y, 1e-4f) << "weight " << c.weight;
        if (c.gravityCancelled)
        {
            EXPECT_NEAR(-settings->m_Gravity.y, force.y, 1e-4f);
        }
    }
}

TEST_F(Rigidbody2DRootMotionTest, RootMotionWorksInTheBodysOwnFrame)
{
    Rigidbody2D& rigidbody = Body(90.0f);  // local up is world -x
    rigidbody.SetGravityScale(0.0f);
    rigidbody.GetBody()->SetLinearVelocity(b2Vec2(-4.0f, 0.0f));  // along local up
    AnimatorMoveData motion = Motion(Vector3f(0.0f, 0.1f, 0.0f), 90.0f, 1.0f);  // world +y is local -x
    rigidbody.ApplyRootMotion(motion);
    EXPECT_NEAR(-4.0f, rigidbody.GetVelocity().x, 1e-4f) << "its own velocity along local up is kept";
    EXPECT_NEAR(5.0f, rigidbody.GetVelocity().y, 1e-4f);
}

TEST_F(Rigidbody2DRootMotionTest, RootMotionAskingForATurnOf350DegreesTurnsByMinus10)
{
    Rigidbody2D& rigidbody = Body();
    rigidbody.SetGravityScale(0.0f);
    AnimatorMoveData motion = Motion(Vector3f(0.0f, 0.0f, 0.0f), 350.0f, 1.0f);
    rigidbody.ApplyRootMotion(motion);
    Step();
    // The body's angle is not wrapped to a full turn, so going the long way would read 350 degrees
    // here and fail.
    EXPECT_NEAR(-10.0f * kDegrees, rigidbody.GetBody()->GetAngle(), 1e-4f);
}

TEST_F(Rigidbody2DRootMotionTest, AKinematicBodyMovesToThePoseAndAHandledRecordIsLeftAlone)
{
    Rigidbody2D& rigidbody = Body();
    rigidbody.SetIsKinematic(true);
    rigidbody.GetBody()->SetTransform(b2Vec2(1.0f, 2.0f), 0.0f);
    // The pose becomes (1 + 0.5, 2 - 1) = (1.5, 1); the z of 3 has no place in a 2D body.
    AnimatorMoveData motion = Motion(Vector3f(0.5f, -1.0f, 3.0f), 90.0f, 1.0f);
    rigidbody.ApplyRootMotion(motion);
    EXPECT_NEAR(1.5f, rigidbody.GetBody()->GetPosition().x, 1e-6f);
    EXPECT_NEAR(1.0f, rigidbody.GetBody()->GetPosition().y, 1e-6f);
    EXPECT_NEAR(90.0f * kDegrees, rigidbody.GetBody()->GetAngle(), 1e-5f);
    EXPECT_TRUE(motion.handled);
    rigidbody.ApplyRootMotion(motion);  // handled: nothing more
    // A second application would have moved x to 2.0.
    EXPECT_NEAR(1.5f, rigidbody.GetBody()->GetPosition().x, 1e-6f);
}
} // namespace rigidbody2d_root_motion_test
