/*
 * Exercises the prismatic and wheel joints in two ways. Some tests step a whole world and look at
 * where the bodies end up; others put the joint's two bodies in a SolverHarness and call its
 * solver by hand, reading speeds and positions from the harness, since nothing is written back to
 * the bodies. In the harness PrepareVelocitySolve has to come first, because the other solver
 * calls use what it stores in the joint. Slider and Wheel build the usual pair, with the static
 * body at index 0 and the moving one at index 1.
 */
#include <gtest/gtest.h>

#include "Runtime/Physics2D/World/PrismaticJoint.h"
#include "Runtime/Physics2D/World/Tests/JointTestSupport.h"
#include "Runtime/Physics2D/World/WheelJoint.h"

namespace prismatic_wheel_joint_test
{
using namespace physics2d_test;

class PrismaticWheelJointTest : public SimulationTest
{
};

// A static rail at the origin and a dynamic block on it, axis x.
struct Slider
{
    // The definition is taken by value, so the bodies are filled into a copy and callers leave
    // them unset. The anchors are not touched: with the rail at the origin, the block's x is the
    // joint's translation.
    Slider(b2PrismaticJointDef def, b2Vec2 blockAt)
    {
        world = MakeWorld(b2Vec2(0.0f, 0.0f));
        rail = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
        block = AddBox(*world, owners, blockAt, 0.25f, 0.25f);
        def.bodyA = rail;
        def.bodyB = block;
        joint = static_cast<b2PrismaticJoint*>(world->CreateJoint(&def));
    }
    // Declared first and so destroyed last, after owners. The raw pointers below belong to this
    // world and must not outlive the struct.
    std::unique_ptr<b2World> world;
    Owners owners;
    b2Body* rail;
    b2Body* block;
    b2PrismaticJoint* joint;
};

b2PrismaticJointDef LimitedSlide(float lower, float upper)
{
    b2PrismaticJointDef def;
    def.enableLimit = true;
    def.lowerTranslation = lower;
    def.upperTranslation = upper;
    return def;
}

TEST_F(PrismaticWheelJointTest, PrismaticLimitStateFollowsTheTranslation)
{
    struct Case
    {
        float lower, upper, x;
        int state;
    };
    // The range is looked at before the position: 0.0099 is below twice the slop, 0.01, so the
    // state is equal limits even at x = 3, while 0.0101 leaves an ordinary range with 1.005 inside
    // it. A translation exactly on a limit, as at -1, already counts as being at it.
    const Case cases[] = {
        {1.0f, 1.0099f, 3.0f, e_equalLimits}, // closer than twice the linear slop: fixed
        {1.0f, 1.0101f, 1.005f, e_inactiveLimit},
        {-1.0f, 1.0f, -1.0f, e_atLowerLimit},
        {-1.0f, 1.0f, 1.2f, e_atUpperLimit},
        {-1.0f, 1.0f, 0.3f, e_inactiveLimit},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        Slider slider(LimitedSlide(c.lower, c.upper), b2Vec2(c.x, 0.0f));
        SolverHarness harness({slider.rail, slider.block});
        // The limit state is worked out here from the positions the harness loaded; no velocity
        // iteration is needed.
        slider.joint->PrepareVelocitySolve(harness.Data());
        EXPECT_EQ(c.state, slider.joint->GetLimitState());
    }
}

TEST_F(PrismaticWheelJointTest, PrismaticSlidesOnlyAlongItsAxis)
{
    b2PrismaticJointDef def;
    def.localAxisA.Set(3.0f, 0.0f); // normalised by the joint
    Slider slider(def, b2Vec2(0.0f, 0.0f));
    // The upward speed and the spin are what the joint has to remove; the 2 along x must survive.
    slider.block->SetLinearVelocity(b2Vec2(2.0f, 5.0f));
    slider.block->SetAngularVelocity(3.0f);
    StepMany(*slider.world, 30);
    EXPECT_NEAR(1.0f, slider.block->GetPosition().x, 0.01f);
    EXPECT_NEAR(0.0f, slider.block->GetPosition().y, 0.005f);
    EXPECT_NEAR(0.0f, slider.block->GetAngle(), 0.01f);
    // Half a second at speed 2 gives 1. An axis left at length 3 would have reported a translation
    // of 3.
    EXPECT_NEAR(1.0f, slider.joint->GetJointTranslation(), 0.01f);
}

TEST_F(PrismaticWheelJointTest, PrismaticBetweenFixedRotationBodiesStillSolves)
{
    auto world = MakeWorld(b2Vec2(0.0f, -10.0f));
    Owners owners;
    b2Body* a = AddBox(*world, owners, b2Vec2(0.0f, 0.0f), 0.25f, 0.25f);
    b2Body* b = AddBox(*world, owners, b2Vec2(1.0f, 0.0f), 0.25f, 0.25f);
    // With both rotations fixed the inverse inertias are zero, and so is the angular term of the
    // joint's matrix. Dividing by it unguarded would put NaN or infinity into the bodies, which
    // AllFinite would reveal.
    a->SetFixedRotation(true);
    b->SetFixedRotation(true);
    b->SetLinearVelocity(b2Vec2(1.0f, 3.0f));
    b2PrismaticJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAxisA.Set(1.0f, 0.0f);
    // Places A's anchor at B's starting point, so the joint begins with no error and a translation
    // of 0.
    def.localAnchorA.Set(1.0f, 0.0f);
    world->CreateJoint(&def);
    StepMany(*world, 30);
    EXPECT_TRUE(AllFinite(*world));
    // Both fall together; B slides along x only relative to A.
    EXPECT_NEAR(a->GetPosition().y, b->GetPosition().y, 0.005f);
    // The gap starts at 1 and grows at about 1 per second for half a second, so a free axis
    // clearly passes 1.2 and a locked one would stay near 1.
    EXPECT_GT(b->GetPosition().x - a->GetPosition().x, 1.2f);
}

TEST_F(PrismaticWheelJointTest, PrismaticMotorOfForceZeroOrWithEqualLimitsAppliesNothing)
{
    struct Case
    {
        const char* name;
        b2PrismaticJointDef def;
    };
    b2PrismaticJointDef zeroForce;
    zeroForce.enableMotor = true;
    zeroForce.motorSpeed = 5.0f;
    // The motor is on, but its impulse is clamped to plus or minus maxMotorForce times the step,
    // which is 0 here.
    zeroForce.maxMotorForce = 0.0f;
    b2PrismaticJointDef equalLimits = LimitedSlide(0.0f, 0.0f);
    equalLimits.enableMotor = true;
    equalLimits.motorSpeed = 5.0f;
    // Ample force, so if the block stays still it is because equal limits switch the motor off and
    // not because it is weak.
    equalLimits.maxMotorForce = 1000.0f;
    for (const Case& c : {Case{"force 0", zeroForce}, Case{"equal limits", equalLimits}})
    {
        SCOPED_TRACE(c.name);
        Slider slider(c.def, b2Vec2(0.0f, 0.0f));
        SolverHarness harness({slider.rail, slider.block});
        slider.joint->PrepareVelocitySolve(harness.Data());
        for (int i = 0; i < 8; ++i)
            slider.joint->SolveVelocity(harness.Data());
        EXPECT_EQ(0.0f, slider.joint->GetMotorImpulse());
        EXPECT_NEAR(0.0f, harness.Velocity(1).v.x, 1e-6f);
    }

    // With force the motor drives the block.
    b2PrismaticJointDef driven = zeroForce;
    // Differs from the first case in the force alone, which shows that the zero there, and no
    // other setting, kept the block at rest.
    driven.maxMotorForce = 1000.0f;
    Slider slider(driven, b2Vec2(0.0f, 0.0f));
    StepMany(*slider.world, 10);
    EXPECT_NEAR(5.0f, slider.block->GetLinearVelocity().x, 1e-3f);
}

// Limits closer than twice the slop fix the translation where they are:
// the block stays at 2 whichever way it is pushed, and one moved off comes
// back to 2 (not to 0).
TEST_F(PrismaticWheelJointTest, PrismaticEqualLimitsAwayFromZeroHoldTheirTranslation)
{
    struct Case
    {
        const char* name;
        float gravityX, startX;
        // Steps taken before checking starts. The two pulled cases begin in place and are checked
        // from the first step; the third starts 0.3 away and position correction, being capped per
        // iteration, needs a few steps.
        int settlingSteps;
    };
    const Case cases[] = {{"pulled towards 0", -10.0f, 2.0f, 0},
                          {"pulled away from 0", 10.0f, 2.0f, 0},
                          {"started off its place", 0.0f, 2.3f, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The range is 0.005 wide, under twice the slop, so the joint treats it as one fixed
        // translation.
        Slider slider(LimitedSlide(2.0f, 2.005f), b2Vec2(c.startX, 0.0f));
        slider.world->SetGravity(b2Vec2(c.gravityX, 0.0f));
        StepMany(*slider.world, c.settlingSteps);
        for (int step = 0; step < 200; ++step)
        {
            StepMany(*slider.world, 1);
            // Checked after each step and fatal, so a slow drift or a single jump is reported with
            // the step at which it first passes the slop.
            ASSERT_NEAR(2.0f, slider.block->GetPosition().x, b2LinearSlop) << "step " << step;
        }
        EXPECT_NEAR(0.0f, slider.block->GetPosition().y, b2LinearSlop);
    }
}

TEST_F(PrismaticWheelJointTest, PrismaticViolationBelowTheSlopIsNotCorrected)
{
    struct Case
    {
        float x;        // limits -1 .. 1
        float expected; // after one position iteration
    };
    // Overshooting by 0.004 is within the slop of 0.005 and is left alone. An overshoot of 0.1 is
    // corrected down to the slop, ending at -1.005. One of 0.5 exceeds what a single iteration may
    // correct, so the block moves by b2MaxLinearCorrection and no further.
    const Case cases[] = {
        {-1.004f, -1.004f},
        {1.004f, 1.004f},
        {-1.1f, -1.0f - b2LinearSlop},
        {1.5f, 1.5f - b2MaxLinearCorrection},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        Slider slider(LimitedSlide(-1.0f, 1.0f), b2Vec2(c.x, 0.0f));
        SolverHarness harness({slider.rail, slider.block});
        // Needed even though no velocity is solved: it stores the body indices and masses that
        // SolvePosition works with.
        slider.joint->PrepareVelocitySolve(harness.Data());
        slider.joint->SolvePosition(harness.Data());
        // The rail is static, so the block takes the whole correction.
        EXPECT_NEAR(c.expected, harness.Position(1).c.x, 1e-5f);
    }
}

// A static chassis at the origin and a wheel below it on a vertical axis.
struct Wheel
{
    explicit Wheel(b2WheelJointDef def)
    {
        world = MakeWorld(b2Vec2(0.0f, 0.0f));
        chassis = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
        wheel = AddCircle(*world, owners, b2Vec2(0.0f, -1.0f), 0.4f);
        def.bodyA = chassis;
        def.bodyB = wheel;
        // Puts the chassis anchor where the wheel starts, so there is no offset along or across
        // the axis until a test moves the wheel.
        def.localAnchorA.Set(0.0f, -1.0f);
        joint = static_cast<b2WheelJoint*>(world->CreateJoint(&def));
    }
    std::unique_ptr<b2World> world;
    Owners owners;
    b2Body* chassis;
    b2Body* wheel;
    b2WheelJoint* joint;
};

b2WheelJointDef VerticalAxis(float length = 1.0f)
{
    b2WheelJointDef def;
    // The length is kept in the definition on purpose; the axis test passes 2 to see what the
    // joint makes of it.
    def.localAxisA.Set(0.0f, length);
    return def;
}

TEST_F(PrismaticWheelJointTest, WheelWithoutSpringLeavesItsAxisFree)
{
    Wheel wheel(VerticalAxis());
    wheel.wheel->SetLinearVelocity(b2Vec2(2.0f, -3.0f));
    wheel.wheel->SetAngularVelocity(4.0f);
    SolverHarness harness({wheel.chassis, wheel.wheel});
    wheel.joint->PrepareVelocitySolve(harness.Data());
    for (int i = 0; i < 8; ++i)
        wheel.joint->SolveVelocity(harness.Data());
    EXPECT_NEAR(0.0f, harness.Velocity(1).v.x, 1e-6f); // across the axis: held
    // Compared exactly, unlike the x speed: with neither spring nor motor there is no row that
    // could alter the speed along the axis or the spin, not even by rounding.
    EXPECT_EQ(-3.0f, harness.Velocity(1).v.y);         // along it: free
    EXPECT_EQ(4.0f, harness.Velocity(1).w);            // rotation: free
    EXPECT_EQ(0.0f, wheel.joint->GetSpringImpulse());
}

TEST_F(PrismaticWheelJointTest, WheelAxisLengthScalesItsRows)
{
    float impulses[2];
    float speeds[2];
    const float lengths[2] = {1.0f, 2.0f};
    for (int i = 0; i < 2; ++i)
    {
        Wheel wheel(VerticalAxis(lengths[i]));
        wheel.wheel->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
        SolverHarness harness({wheel.chassis, wheel.wheel});
        wheel.joint->PrepareVelocitySolve(harness.Data());
        // One iteration only. At length 2 each call multiplies the sideways speed by 1 - 4 = -3,
        // so repeated calls would make it grow.
        wheel.joint->SolveVelocity(harness.Data());
        impulses[i] = wheel.joint->GetImpulse();
        speeds[i] = harness.Velocity(1).v.x;
    }
    // The axis is used as given and the point mass ignores its length: an
    // axis twice as long doubles the impulse and acts four times as hard.
    EXPECT_FLOAT_EQ(2.0f * impulses[0], impulses[1]);
    EXPECT_NEAR(0.0f, speeds[0], 1e-6f);
    // The measured speed is scaled by the length, 2 * 2 = 4, and the impulse found from it is
    // applied along the long axis again, a factor of 4 in all. It changes the speed by 8, turning
    // 2 into -6; at length 1 the change is 2 and leaves 0.
    EXPECT_NEAR(2.0f - 4.0f * 2.0f, speeds[1], 1e-5f);
}

TEST_F(PrismaticWheelJointTest, WheelWarmStartsOnlyWithASpringOrAMotor)
{
    struct Case
    {
        const char* name;
        float frequencyHz;
        bool motor;
        bool warm;
    };
    const Case cases[] = {
        {"spring", 4.0f, false, true},
        {"motor", 0.0f, true, true},
        {"both", 4.0f, true, true},
        {"neither", 0.0f, false, false},
    };
    // Warm starting itself is enabled in the harness for every row, so the rows differ only in
    // what the joint has switched on.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2WheelJointDef def = VerticalAxis();
        def.frequencyHz = c.frequencyHz;
        def.dampingRatio = 0.5f;
        def.enableMotor = c.motor;
        def.motorSpeed = 3.0f;
        def.maxMotorTorque = 0.5f;
        Wheel wheel(def);
        wheel.wheel->SetLinearVelocity(b2Vec2(2.0f, -2.0f));
        // Moves the wheel 0.3 below its anchor, so that a spring, where there is one, has a
        // stretch to work against.
        wheel.wheel->SetTransform(b2Vec2(0.0f, -1.3f), 0.0f);
        float before[3];
        {
            SolverHarness harness({wheel.chassis, wheel.wheel});
            wheel.joint->PrepareVelocitySolve(harness.Data());
            for (int i = 0; i < 8; ++i)
                wheel.joint->SolveVelocity(harness.Data());
            before[0] = wheel.joint->GetImpulse();
            before[1] = wheel.joint->GetSpringImpulse();
            before[2] = wheel.joint->GetMotorImpulse();
            // Without this the warm rows could pass by comparing zero with zero.
            ASSERT_NE(0.0f, before[0]);
        }
        // Loads the bodies afresh, and they still have their first speeds because the earlier
        // harness wrote nothing back. What differs from the first run is just the impulses stored
        // in the joint.
        SolverHarness next({wheel.chassis, wheel.wheel});
        wheel.joint->PrepareVelocitySolve(next.Data());
        if (c.warm)
        {
            // dt ratio 1: all three carried over as they were.
            EXPECT_EQ(before[0], wheel.joint->GetImpulse());
            EXPECT_EQ(before[1], wheel.joint->GetSpringImpulse());
            EXPECT_EQ(before[2], wheel.joint->GetMotorImpulse());
            // Preparing already applies the carried impulse, so the sideways speed has changed
            // before any iteration.
            EXPECT_NE(2.0f, next.Velocity(1).v.x);
        }
        else
        {
            // The old impulses are dropped and not merely left unapplied, and the speed is
            // untouched by preparing.
            EXPECT_EQ(0.0f, wheel.joint->GetImpulse());
            EXPECT_EQ(0.0f, wheel.joint->GetSpringImpulse());
            EXPECT_EQ(0.0f, wheel.joint->GetMotorImpulse());
            EXPECT_EQ(2.0f, next.Velocity(1).v.x);
        }
    }
}

TEST_F(PrismaticWheelJointTest, AWheelSpringHoldsItsBodyUp)
{
    auto world = MakeWorld();
    Owners owners;
    b2Body* chassis = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
    b2Body* wheel = AddCircle(*world, owners, b2Vec2(0.0f, -1.0f), 0.4f);
    b2WheelJointDef def;
    def.SetFromWorldPoints(chassis, wheel, wheel->GetWorldCenter(), b2Vec2(0.0f, 1.0f));
    def.frequencyHz = 4.0f;
    def.dampingRatio = 0.7f;
    world->CreateJoint(&def);
    // Long enough for the damped swing to die out, so what is measured is the rest position, which
    // the damping ratio does not affect.
    StepMany(*world, 240);
    // Sag of a spring k = m w^2 under m g: g / w^2.
    const float omega = b2_twoPi * 4.0f;
    // With w = 8 pi = 25.1 the sag is 10 / 631.7 = 0.0158, so the wheel rests near -1.0158. The
    // tolerance is smaller than the sag, so a joint holding the wheel rigidly at -1 would fail.
    EXPECT_NEAR(-1.0f - 10.0f / (omega * omega), wheel->GetPosition().y, 0.005f);
    EXPECT_NEAR(0.0f, wheel->GetPosition().x, 1e-4f);
}

// The freeze constraint of a rigid body: ground as body A, the body as B,
// both anchors at the body's centre, axis (0, 1), no spring and no motor.
TEST_F(PrismaticWheelJointTest, AFrozenXHoldsWhileTheBodyFallsFreely)
{
    auto world = MakeWorld();
    Owners owners;
    b2Body* ground = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
    b2Body* body = AddBox(*world, owners, b2Vec2(1.5f, 20.0f), 0.5f, 0.25f, 2.0f, 0.3f);
    // Starts with a sideways speed and a spin: the joint must cancel the first and leave the
    // second.
    body->SetLinearVelocity(b2Vec2(4.0f, 0.0f));
    body->SetAngularVelocity(2.0f);
    b2WheelJointDef def;
    def.SetFromWorldPoints(ground, body, body->GetWorldCenter(), b2Vec2(0.0f, 1.0f));
    // A frequency of 0 turns the spring off, and the damping ratio below then has no effect.
    def.frequencyHz = 0.0f;
    def.dampingRatio = 0.7f;
    def.collideConnected = true;
    auto* joint = static_cast<b2WheelJoint*>(world->CreateJoint(&def));

    const float x0 = body->GetWorldCenter().x;
    const float dt = 1.0f / 60.0f;
    float vy = 0.0f;
    float y = body->GetWorldCenter().y;
    for (int i = 0; i < 300; ++i)
    {
        world->Step(dt, 8, 3);
        // Follows the world's own order, speed first and then position with the new speed. The
        // first step gives vy = -0.1667 and a drop of 0.0028. The textbook formula for a fall
        // would drift away from the simulation over 300 steps.
        vy -= 10.0f * dt;
        y += vy * dt;
        ASSERT_NEAR(x0, body->GetWorldCenter().x, 0.001f) << i;
        // The allowance grows with the height because rounding adds up over the fall, which ends
        // near y = -105; the held x has a fixed, tight bound instead.
        ASSERT_NEAR(y, body->GetWorldCenter().y, 1e-3f * std::fabs(y) + 1e-3f) << i;
    }
    // It turns freely; the sideways speed was taken away in the first step.
    EXPECT_NEAR(2.0f, body->GetAngularVelocity(), 1e-4f);
    EXPECT_NEAR(0.0f, body->GetLinearVelocity().x, 1e-4f);
    // Without spring or motor the impulse is reset at each step, so this is the last step's alone.
    // It is near 0 because no sideways speed is left to remove; the large impulse of the first
    // step is gone.
    EXPECT_NEAR(0.0f, joint->GetImpulse(), 1e-4f);
}
} // namespace prismatic_wheel_joint_test
