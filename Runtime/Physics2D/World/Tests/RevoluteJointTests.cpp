/*
 * Exercises a revolute joint's limits, motor and position correction, largely by calling its
 * solver phases by hand. A test builds a pivot and a disc, wraps both in a harness, runs the
 * prepare phase, then velocity or position iterations, and reads the outcome from the joint or the
 * harness. Prepare has to come first, since it settles the limit state and the stored impulses
 * that the later phases start from. The equal-limit and pendulum tests step a whole world instead,
 * so they cover the joint together with normal integration.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Physics2D/World/RevoluteJoint.h"
#include "Runtime/Physics2D/World/Tests/JointTestSupport.h"

namespace revolute_joint_test
{
using namespace physics2d_test;

class RevoluteJointTest : public SimulationTest
{
};

// A static pivot at the origin and a dynamic disc pinned to it at its own
// centre (so the point row never turns it).
struct Hinge
{
    // Takes the definition by value so the two bodies can be filled in without touching the
    // caller's copy. The pivot stays at angle 0, so the disc's own angle is the joint angle the
    // limits are compared with.
    explicit Hinge(b2RevoluteJointDef def, float angleB = 0.0f)
    {
        world = MakeWorld(b2Vec2(0.0f, 0.0f));
        pivot = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
        disc = AddCircle(*world, owners, b2Vec2(0.0f, 0.0f), 0.5f);
        disc->SetTransform(b2Vec2(0.0f, 0.0f), angleB);
        def.bodyA = pivot;
        def.bodyB = disc;
        joint = static_cast<b2RevoluteJoint*>(world->CreateJoint(&def));
    }
    std::unique_ptr<b2World> world;
    Owners owners;
    // The world owns these three; they dangle once the Hinge is gone.
    b2Body* pivot;
    b2Body* disc;
    b2RevoluteJoint* joint;
};

// Angles are in radians. The bodies are left unset for Hinge to fill in.
b2RevoluteJointDef Limited(float lower, float upper)
{
    b2RevoluteJointDef def;
    def.enableLimit = true;
    def.lowerAngle = lower;
    def.upperAngle = upper;
    return def;
}

TEST_F(RevoluteJointTest, LimitStateFollowsTheAngle)
{
    struct Case
    {
        float lower, upper, angle;
        int state;
    };
    // Twice the angular slop is about 0.06981, so widths of 0.0698 and 0.0697 count as equal and
    // 0.0699 does not. The first row also shows that equality wins over position: 0.5 lies far
    // above the upper limit, yet the state is not at-upper.
    const Case cases[] = {
        {0.0f, 0.0698f, 0.5f, e_equalLimits},  // closer than twice the angular slop
        {-0.03f, 0.0397f, 0.0f, e_equalLimits},
        {0.0f, 0.0699f, 0.03f, e_inactiveLimit}, // just far enough apart
        {-0.5f, 0.5f, -0.5f, e_atLowerLimit},
        {-0.5f, 0.5f, -0.7f, e_atLowerLimit},
        {-0.5f, 0.5f, 0.6f, e_atUpperLimit},
        {-0.5f, 0.5f, 0.1f, e_inactiveLimit},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.lower << " " << c.upper << " " << c.angle);
        Hinge hinge(Limited(c.lower, c.upper), c.angle);
        // The order of the list sets the indices: 0 is the pivot and 1 the disc, which is why
        // results are read from index 1.
        SolverHarness harness({hinge.pivot, hinge.disc});
        hinge.joint->PrepareVelocitySolve(harness.Data());
        EXPECT_EQ(c.state, hinge.joint->GetLimitState());
    }
}

TEST_F(RevoluteJointTest, EqualLimitsHoldOneAngle)
{
    // The limits are 0.03 apart, under the equality threshold, so the joint locks at the lower
    // one. The tolerance of 0.01 would reject the midpoint, 0.315.
    Hinge hinge(Limited(0.3f, 0.33f), 0.0f);
    hinge.disc->SetAngularVelocity(5.0f);
    StepMany(*hinge.world, 60);
    EXPECT_NEAR(0.3f, hinge.disc->GetAngle(), 0.01f);
}

TEST_F(RevoluteJointTest, FixedRotationOnBothSidesLeavesMotorAndLimitIdle)
{
    b2RevoluteJointDef def = Limited(-0.1f, 0.1f);
    def.enableMotor = true;
    def.motorSpeed = 3.0f;
    def.maxMotorTorque = 1000.0f;
    Hinge hinge(def, 1.0f); // far past the upper limit
    // With the pivot static and the disc's rotation fixed, neither side has inverse inertia, so
    // there is no angular mass to divide by. Motor and limit must both drop out, although the disc
    // is 0.9 past its limit.
    hinge.disc->SetFixedRotation(true);
    hinge.disc->SetAngularVelocity(0.0f);
    SolverHarness harness({hinge.pivot, hinge.disc});
    hinge.joint->PrepareVelocitySolve(harness.Data());
    for (int i = 0; i < 8; ++i)
        hinge.joint->SolveVelocity(harness.Data());
    // True means no error is left to correct: the excess angle must not count, or the position
    // solver would keep iterating on something it cannot move.
    EXPECT_TRUE(hinge.joint->SolvePosition(harness.Data()));
    EXPECT_EQ(e_inactiveLimit, hinge.joint->GetLimitState());
    EXPECT_EQ(0.0f, hinge.joint->GetMotorImpulse());
    EXPECT_EQ(0.0f, hinge.joint->GetImpulse().z);
    EXPECT_EQ(0.0f, harness.Velocity(1).w);
    EXPECT_EQ(1.0f, harness.Position(1).a);
}

TEST_F(RevoluteJointTest, MotorTorqueBoundsTheSpeedChange)
{
    struct Case
    {
        float maxTorque;
        float expectedSpeed; // after one velocity iteration, from rest
    };
    // The motor impulse is capped at dt x torque. Zero torque leaves no room at all, while 1e6
    // allows about 16667, far more than needed, so one iteration reaches the full 4 rad/s.
    const Case cases[] = {{0.0f, 0.0f}, {1.0e6f, 4.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxTorque);
        b2RevoluteJointDef def;
        def.enableMotor = true;
        def.motorSpeed = 4.0f;
        def.maxMotorTorque = c.maxTorque;
        Hinge hinge(def);
        SolverHarness harness({hinge.pivot, hinge.disc});
        hinge.joint->PrepareVelocitySolve(harness.Data());
        hinge.joint->SolveVelocity(harness.Data());
        EXPECT_NEAR(c.expectedSpeed, harness.Velocity(1).w, 1e-4f);
        if (c.maxTorque == 0.0f)
        {
            EXPECT_EQ(0.0f, hinge.joint->GetMotorImpulse());
        }
    }

    // A modest torque: exactly dt x torque of angular impulse per step.
    b2RevoluteJointDef def;
    def.enableMotor = true;
    def.motorSpeed = 100.0f;
    def.maxMotorTorque = 0.6f;
    Hinge hinge(def);
    SolverHarness harness({hinge.pivot, hinge.disc});
    hinge.joint->PrepareVelocitySolve(harness.Data());
    // The cap applies to the accumulated impulse, not to a single iteration: eight passes still
    // total 0.6 / 60 = 0.01, not 0.08.
    for (int i = 0; i < 8; ++i)
        hinge.joint->SolveVelocity(harness.Data());
    EXPECT_FLOAT_EQ(0.6f / 60.0f, hinge.joint->GetMotorImpulse());
    EXPECT_FLOAT_EQ(0.01f / hinge.disc->GetInertia(), harness.Velocity(1).w);
}

TEST_F(RevoluteJointTest, LeavingALimitResetsItsImpulse)
{
    // Starts 0.1 below the lower limit and still turning away, so the limit must push back with a
    // positive impulse that cancels the whole 2 rad/s.
    Hinge hinge(Limited(-0.5f, 0.5f), -0.6f);
    hinge.disc->SetAngularVelocity(-2.0f); // pressing into the lower limit
    {
        SolverHarness harness({hinge.pivot, hinge.disc});
        hinge.joint->PrepareVelocitySolve(harness.Data());
        hinge.joint->SolveVelocity(harness.Data());
        EXPECT_EQ(e_atLowerLimit, hinge.joint->GetLimitState());
        EXPECT_GT(hinge.joint->GetImpulse().z, 0.0f);
        EXPECT_NEAR(0.0f, harness.Velocity(1).w, 1e-5f);
    }
    hinge.disc->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    SolverHarness harness({hinge.pivot, hinge.disc});
    // Prepare alone has to clear the stored impulse; otherwise warm starting would replay the old
    // push although the disc is now mid-range.
    hinge.joint->PrepareVelocitySolve(harness.Data());
    EXPECT_EQ(e_inactiveLimit, hinge.joint->GetLimitState());
    EXPECT_EQ(0.0f, hinge.joint->GetImpulse().z);
}

TEST_F(RevoluteJointTest, AngularCorrectionIsBoundedAndSlopIsLeft)
{
    struct Case
    {
        float angle;    // limits -0.5 .. 0.5
        float expected; // after one position iteration
    };
    const float maxCorrection = b2MaxAngularCorrection;
    // The third row is 1.0 past its limit and moves by the cap, about 0.1396. The last is 0.1 past
    // and moves 0.1 - 0.0349 = 0.0651, which is under the cap, ending near -0.5349.
    const Case cases[] = {
        {-0.52f, -0.52f},                       // within the slop: left alone
        {0.52f, 0.52f},
        {-1.5f, -1.5f + maxCorrection},         // far past: at most the limit
        {-0.6f, -0.5f - b2AngularSlop},         // past by more than the slop: back to lower - slop
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        Hinge hinge(Limited(-0.5f, 0.5f), c.angle);
        SolverHarness harness({hinge.pivot, hinge.disc});
        hinge.joint->PrepareVelocitySolve(harness.Data());
        hinge.joint->SolvePosition(harness.Data());
        EXPECT_NEAR(c.expected, harness.Position(1).a, 1e-5f);
    }
}

TEST_F(RevoluteJointTest, ASmallAnglePendulumKeepsItsPeriod)
{
    auto world = MakeWorld();
    Owners owners;
    const float L = 2.0f;
    const float theta0 = 0.1f;
    b2Body* pivot = AddBareBody(*world, b2Vec2(0.0f, 10.0f));
    b2Body* bob = AddCircle(*world, owners, b2Vec2(L * std::sin(theta0), 10.0f - L * std::cos(theta0)), 0.05f);
    // Keeps the world from putting the bob to sleep while it is slow near the ends of its swing.
    bob->SetSleepingAllowed(false);
    b2RevoluteJointDef def;
    def.bodyA = pivot;
    def.bodyB = bob;
    def.localAnchorA.Set(0.0f, 0.0f);
    // Expresses the pivot in the bob's frame, so both anchors coincide from the start and the bob
    // hangs on a rigid arm of length L.
    def.localAnchorB = b2MulT(bob->GetTransform(), pivot->GetPosition());
    world->CreateJoint(&def);

    // Times at which the bob crosses x = 0 going the same way.
    const float dt = 1.0f / 60.0f;
    std::vector<float> crossings;
    float previousX = bob->GetPosition().x;
    // The period is about 2.81 s and the first crossing comes after a quarter of it, so the fifth
    // falls near 11.94 s, just inside the 12 s allowed here. A longer arm needs a longer loop.
    for (int i = 1; i <= 60 * 12 && crossings.size() < 5; ++i)
    {
        world->Step(dt, 8, 3);
        const float x = bob->GetPosition().x;
        // Counts right-to-left crossings, one per period, and interpolates the moment within the
        // step. From 0.01 to -0.03 the step is cut by 0.75 dt. The condition also keeps the
        // divisor from being zero.
        if (previousX > 0.0f && x <= 0.0f)
            crossings.push_back(i * dt - dt * x / (x - previousX));
        previousX = x;
    }
    ASSERT_EQ(5u, crossings.size());
    const float measured = (crossings.back() - crossings.front()) / 4.0f;
    const float expected = 2.0f * b2_pi * std::sqrt(L / 10.0f);
    EXPECT_NEAR(expected, measured, 0.02f * expected);
    EXPECT_NEAR(L, b2Distance(pivot->GetPosition(), bob->GetPosition()), 0.01f);
}
} // namespace revolute_joint_test
