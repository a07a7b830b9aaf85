/*
 * Runs small worlds of one to three joints and checks the physical promise of each joint kind:
 * welds hold or spring back, friction and motor impulses stay under their limits, pulleys keep
 * rope length, gears keep a coordinate sum. Each test builds a world, adds a bare body or two
 * moving bodies, fills a joint definition, and then steps at 1/60 s with 8 velocity and 3 position
 * iterations. Checks inside the step loops catch a brief violation that a look at the end state
 * would miss. The pulley test at a ground anchor also drives the solver phases by hand through
 * SolverHarness.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Physics2D/World/FrictionJoint.h"
#include "Runtime/Physics2D/World/GearJoint.h"
#include "Runtime/Physics2D/World/MotorJoint.h"
#include "Runtime/Physics2D/World/MouseJoint.h"
#include "Runtime/Physics2D/World/PrismaticJoint.h"
#include "Runtime/Physics2D/World/PulleyJoint.h"
#include "Runtime/Physics2D/World/RevoluteJoint.h"
#include "Runtime/Physics2D/World/Tests/JointTestSupport.h"
#include "Runtime/Physics2D/World/WeldJoint.h"

namespace further_joint_test
{
using namespace physics2d_test;

class FurtherJointTest : public SimulationTest
{
};

// The heavy body has ten times the mass of the light one that carries it, which is hard for an
// iterative solver. Anchors meet exactly at the start: the light box spans y 9 to 10, its top on
// the ground body and its bottom on the top of the heavy box, which spans 8 to 9.
TEST_F(FurtherJointTest, ARigidWeldHoldsAHeavyHangingBody)
{
    auto world = MakeWorld();
    Owners owners;
    b2Body* ground = AddBareBody(*world, b2Vec2(0.0f, 10.0f));
    b2Body* light = AddBox(*world, owners, b2Vec2(0.0f, 9.5f), 0.1f, 0.5f, 1.0f);
    b2Body* heavy = AddBox(*world, owners, b2Vec2(0.0f, 8.5f), 0.1f, 0.5f, 10.0f);
    b2WeldJointDef toGround;
    toGround.bodyA = ground;
    toGround.bodyB = light;
    toGround.localAnchorB.Set(0.0f, 0.5f);
    world->CreateJoint(&toGround);
    b2WeldJointDef between;
    between.bodyA = light;
    between.bodyB = heavy;
    between.localAnchorA.Set(0.0f, -0.5f);
    between.localAnchorB.Set(0.0f, 0.5f);
    b2Joint* weld = world->CreateJoint(&between);

    for (int i = 0; i < 120; ++i)
    {
        world->Step(1.0f / 60.0f, 8, 3);
        // Both boxes start at angle 0, so the difference of their angles is the weld's whole
        // angular error.
        ASSERT_LE(std::fabs(heavy->GetAngle() - light->GetAngle()), b2AngularSlop) << i;
        ASSERT_LE(b2Distance(weld->WorldAnchorA(), weld->WorldAnchorB()), b2LinearSlop) << i;
    }
    EXPECT_TRUE(AllFinite(*world));
}

// With no gravity and the bar's centre on the anchor, the soft weld's torque is the one thing
// acting. At 2 Hz a swing from one zero crossing to the next takes about 0.25 s, or 15 steps, so
// 240 steps leave ample room for the four peaks asked for below.
TEST_F(FurtherJointTest, ASoftWeldSpringsBackAndSettles)
{
    auto world = MakeWorld(b2Vec2(0.0f, 0.0f));
    Owners owners;
    b2Body* ground = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
    b2Body* bar = AddBox(*world, owners, b2Vec2(0.0f, 0.0f), 1.0f, 0.1f, 1.0f, 0.5f); // twisted by 0.5
    // A sleeping bar would stop swinging, so sleep is ruled out for the slow tail of the motion.
    bar->SetSleepingAllowed(false);
    b2WeldJointDef def;
    def.bodyA = ground;
    def.bodyB = bar;
    def.frequencyHz = 2.0f;
    def.dampingRatio = 0.1f;
    world->CreateJoint(&def);

    // Peaks of |angle| between zero crossings.
    std::vector<float> peaks;
    float peak = 0.0f;
    float previous = bar->GetAngle();
    for (int i = 0; i < 240; ++i)
    {
        world->Step(1.0f / 60.0f, 8, 3);
        const float angle = bar->GetAngle();
        // A change of sign ends one swing: its largest |angle| is stored and the search starts
        // afresh. An angle of exactly 0 counts as not positive. The first stored peak covers the
        // release from 0.5, before the first crossing.
        if ((angle > 0.0f) != (previous > 0.0f))
        {
            peaks.push_back(peak);
            peak = 0.0f;
        }
        peak = std::max(peak, std::fabs(angle));
        previous = angle;
        // The spring softens the angle alone; the point constraint stays rigid, so the centre may
        // not drift.
        ASSERT_NEAR(0.0f, bar->GetPosition().Length(), b2LinearSlop);
    }
    ASSERT_GE(peaks.size(), 4u);
    for (size_t i = 1; i < peaks.size(); ++i)
        EXPECT_LT(peaks[i], peaks[i - 1]) << i;
    // peaks[1] is the first full swing after the release, so the last angle is measured against a
    // real rebound and not against the starting twist.
    EXPECT_LT(std::fabs(bar->GetAngle()), 0.5f * peaks[1]);
}

// The puck starts at speed 10, from (6, -8), and spins at 12. One step may apply at most maxForce
// * dt = 5 / 60, about 0.083, of linear impulse and 0.5 / 60, about 0.0083, of angular impulse.
// The limit holds for the length of the linear impulse, not for x and y apart, which is why the
// velocity is slanted.
TEST_F(FurtherJointTest, FrictionAndMotorImpulsesStayWithinTheirBounds)
{
    const float dt = 1.0f / 60.0f;
    for (int type : {e_frictionJoint, e_motorJoint})
    {
        SCOPED_TRACE(type);
        auto world = MakeWorld(b2Vec2(0.0f, 0.0f));
        Owners owners;
        b2Body* ground = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
        b2Body* puck = AddCircle(*world, owners, b2Vec2(0.0f, 0.0f), 0.5f, 2.0f);
        puck->SetLinearVelocity(b2Vec2(6.0f, -8.0f));
        puck->SetAngularVelocity(12.0f);
        const float maxForce = 5.0f;
        const float maxTorque = 0.5f;
        b2Joint* joint = nullptr;
        if (type == e_frictionJoint)
        {
            b2FrictionJointDef def;
            def.bodyA = ground;
            def.bodyB = puck;
            def.maxForce = maxForce;
            def.maxTorque = maxTorque;
            joint = world->CreateJoint(&def);
        }
        else
        {
            b2MotorJointDef def;
            def.bodyA = ground;
            def.bodyB = puck;
            def.maxForce = maxForce;
            def.maxTorque = maxTorque;
            def.correctionFactor = 0.3f;
            joint = world->CreateJoint(&def);
        }
        for (int i = 0; i < 120; ++i)
        {
            world->Step(dt, 8, 3);
            // ReactionForce multiplies the impulse by the inverse time step it is given, so
            // passing 1 leaves the impulse unscaled. The factor 1.0001 below leaves room for
            // rounding at the clamp.
            const b2Vec2 linear = joint->ReactionForce(1.0f); // the accumulated impulse itself
            const float angular = joint->ReactionTorque(1.0f);
            ASSERT_LE(linear.Length(), dt * maxForce * 1.0001f) << i;
            ASSERT_LE(std::fabs(angular), dt * maxTorque * 1.0001f) << i;
        }
        // Slowed at the bounded rate: 10 units/s at 2.5 units/s^2 for 2 s.
        if (type == e_frictionJoint)
        {
            EXPECT_NEAR(5.0f, puck->GetLinearVelocity().Length(), 0.05f);
        }
    }
}

// While force and torque suffice, a correction factor of 0.3 removes 30% of the remaining error in
// each step: an x error of 3 becomes 2.1, then 1.47, and about 0.08 after ten steps. The error
// shrinks without changing sign, so the body nears its target from one side.
TEST_F(FurtherJointTest, AMotorJointClosesItsOffsetWithoutOvershoot)
{
    auto world = MakeWorld(b2Vec2(0.0f, 0.0f));
    Owners owners;
    b2Body* ground = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
    b2Body* body = AddBox(*world, owners, b2Vec2(0.0f, 0.0f), 0.25f, 0.25f);
    body->SetSleepingAllowed(false);
    b2MotorJointDef def;
    def.bodyA = ground;
    def.bodyB = body;
    def.linearOffset.Set(3.0f, -1.0f);
    def.angularOffset = 0.5f;
    def.maxForce = 1000.0f;
    def.maxTorque = 1000.0f;
    def.correctionFactor = 0.3f;
    world->CreateJoint(&def);

    for (int i = 0; i < 120; ++i)
    {
        world->Step(1.0f / 60.0f, 8, 3);
        // The bounds are one-sided, each on the far side of the target: x and the angle grow
        // towards theirs, while y falls towards -1 and so gets a lower bound.
        ASSERT_LE(body->GetPosition().x, 3.0f + b2LinearSlop) << i;
        ASSERT_GE(body->GetPosition().y, -1.0f - b2LinearSlop) << i;
        ASSERT_LE(body->GetAngle(), 0.5f + b2AngularSlop) << i;
    }
    EXPECT_NEAR(3.0f, body->GetPosition().x, b2LinearSlop);
    EXPECT_NEAR(-1.0f, body->GetPosition().y, b2LinearSlop);
    EXPECT_NEAR(0.5f, body->GetAngle(), 0.01f);
}

// A force limit of 0 clamps the spring impulse to nothing, which leaves the joint's own spin
// damping as the one effect on the body.
TEST_F(FurtherJointTest, AMouseJointDampsSpinEvenWithoutForce)
{
    auto world = MakeWorld(b2Vec2(0.0f, 0.0f));
    Owners owners;
    b2Body* ground = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
    b2Body* body = AddCircle(*world, owners, b2Vec2(0.0f, 0.0f), 0.5f);
    body->SetAngularVelocity(1.0f);
    b2MouseJointDef def;
    def.bodyA = ground;
    def.bodyB = body;
    def.target.Set(0.0f, 0.0f);
    def.maxForce = 0.0f;
    def.frequencyHz = 5.0f;
    def.dampingRatio = 0.7f;
    world->CreateJoint(&def);
    float expected = 1.0f;
    for (int i = 0; i < 10; ++i)
    {
        world->Step(1.0f / 60.0f, 8, 3);
        // The factor applies once per step and not once per velocity iteration, so ten steps leave
        // 0.98^10, about 0.817, of the spin.
        expected *= 0.98f;
        EXPECT_FLOAT_EQ(expected, body->GetAngularVelocity()) << i;
    }
}

TEST_F(FurtherJointTest, AMousePulledBodySettlesOnItsTarget)
{
    auto world = MakeWorld(b2Vec2(0.0f, 0.0f));
    Owners owners;
    b2Body* ground = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
    b2Body* body = AddBox(*world, owners, b2Vec2(0.0f, 0.0f), 0.5f, 0.5f, 2.0f);
    b2MouseJointDef def;
    def.bodyA = ground;
    def.bodyB = body;
    def.target.Set(0.3f, 0.2f); // a point of the body: it is picked here
    // Scaling by mass makes the limit an acceleration of 1000, whatever the body weighs.
    def.maxForce = 1000.0f * body->GetMass();
    def.frequencyHz = 5.0f;
    def.dampingRatio = 0.7f;
    auto* mouse = static_cast<b2MouseJoint*>(world->CreateJoint(&def));
    // The joint fixed its anchor on the body at the first target, so moving the target now drags
    // that picked point, not the body's centre, to (4, 3). The distance check therefore uses
    // WorldAnchorB.
    mouse->SetTarget(b2Vec2(4.0f, 3.0f));
    // The off-centre pull sets it spinning about the picked point; the
    // joint's spin damping brings that to rest.
    StepMany(*world, 600);
    EXPECT_LT(b2Distance(mouse->WorldAnchorB(), b2Vec2(4.0f, 3.0f)), 0.01f);
    EXPECT_LT(body->GetLinearVelocity().Length(), 0.05f);
}

// The kept quantity is lengthA + ratio * lengthB: 5 + 4 = 9 for ratio 1 and 5 + 2 * 4 = 13 for
// ratio 2. With ratio 2 the light side moves half as far as the heavy one.
TEST_F(FurtherJointTest, APulleyKeepsItsTotalRopeLength)
{
    auto world = MakeWorld();
    Owners owners;
    b2Body* heavy = AddBox(*world, owners, b2Vec2(-2.0f, 5.0f), 0.3f, 0.3f, 2.0f);
    b2Body* light = AddBox(*world, owners, b2Vec2(2.0f, 6.0f), 0.3f, 0.3f, 1.0f);
    for (const float ratio : {1.0f, 2.0f})
    {
        SCOPED_TRACE(ratio);
        // Both passes share the two bodies, so placement and linear velocity go back to the start;
        // otherwise the rope lengths in the definition would not match the bodies.
        heavy->SetTransform(b2Vec2(-2.0f, 5.0f), 0.0f);
        light->SetTransform(b2Vec2(2.0f, 6.0f), 0.0f);
        heavy->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        light->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        b2PulleyJointDef def;
        def.bodyA = heavy;
        def.bodyB = light;
        def.groundAnchorA.Set(-2.0f, 10.0f);
        def.groundAnchorB.Set(2.0f, 10.0f);
        def.lengthA = 5.0f;
        def.lengthB = 4.0f;
        def.ratio = ratio;
        auto* pulley = static_cast<b2PulleyJoint*>(world->CreateJoint(&def));
        const float total = 5.0f + ratio * 4.0f;
        const float startA = heavy->GetPosition().y;
        for (int i = 0; i < 60; ++i)
        {
            world->Step(1.0f / 60.0f, 8, 3);
            ASSERT_NEAR(total, pulley->GetCurrentLengthA() + ratio * pulley->GetCurrentLengthB(), b2LinearSlop) << i;
        }
        if (ratio == 1.0f)
        {
            // With twice the mass on one side, the pair accelerates at a third of gravity, enough
            // to pass 0.5 within the one second simulated.
            EXPECT_LT(heavy->GetPosition().y, startA - 0.5f); // the heavy side went down
        }
        // The joint has to go before the next pass, or the bodies would be bound by both ratios at
        // once.
        world->DestroyJoint(pulley);
    }
}

// A pulley takes its pull direction from the rope side's length, and dividing by a length near
// zero would give a huge or invalid vector. Box2D treats a side of at most ten linear slops as
// having no direction, so A gets no impulse.
TEST_F(FurtherJointTest, APulleySideAtItsGroundAnchorGivesNoDirection)
{
    auto world = MakeWorld();
    Owners owners;
    b2Body* a = AddCircle(*world, owners, b2Vec2(0.0f, 10.02f), 0.2f);
    b2Body* b = AddCircle(*world, owners, b2Vec2(3.0f, 6.0f), 0.2f);
    b2PulleyJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.groundAnchorA.Set(0.0f, 10.0f); // A's side is 0.02 long
    def.groundAnchorB.Set(3.0f, 10.0f);
    def.lengthA = 0.02f;
    def.lengthB = 4.0f;
    b2Joint* pulley = world->CreateJoint(&def);
    SolverHarness harness({a, b});
    // The preparation computes the directions and effective masses that both solve calls use, so
    // it must come first.
    pulley->PrepareVelocitySolve(harness.Data());
    pulley->SolveVelocity(harness.Data());
    pulley->SolvePosition(harness.Data());
    EXPECT_TRUE(harness.Velocity(0).v.IsValid());
    EXPECT_TRUE(harness.Position(0).c.IsValid());
    // Index 0 is A, first in the harness list. The harness adds no gravity, so A's velocity must
    // stay exactly 0.
    EXPECT_EQ(0.0f, harness.Velocity(0).v.x);
    EXPECT_EQ(0.0f, harness.Velocity(0).v.y);
    StepMany(*world, 30);
    EXPECT_TRUE(AllFinite(*world));
}

// Two discs on revolute joints to the ground (or a disc and a slider),
// coupled by a gear of ratio 2.
struct GearRig
{
    // Both coupled joints must exist before the gear, whose definition points to them. The moving
    // body is bodyB in each, and the gear definition names no bodies itself: the gear takes discA
    // and bodyB from the joints.
    explicit GearRig(bool secondPrismatic)
    {
        world = MakeWorld(b2Vec2(0.0f, 0.0f));
        ground = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
        discA = AddCircle(*world, owners, b2Vec2(0.0f, 0.0f), 1.0f);
        bodyB = secondPrismatic ? AddBox(*world, owners, b2Vec2(3.0f, 0.0f), 0.5f, 0.5f)
                                : AddCircle(*world, owners, b2Vec2(3.0f, 0.0f), 0.5f);
        discA->SetSleepingAllowed(false);
        b2RevoluteJointDef first;
        first.bodyA = ground;
        first.bodyB = discA;
        joint1 = world->CreateJoint(&first);
        if (secondPrismatic)
        {
            b2PrismaticJointDef second;
            second.bodyA = ground;
            second.bodyB = bodyB;
            // The anchor lies where bodyB starts, so the slider's translation begins at 0. The
            // gear's constant, coordinate 1 + 2 * coordinate 2, is then 0 as well.
            second.localAnchorA.Set(3.0f, 0.0f);
            second.localAxisA.Set(1.0f, 0.0f);
            joint2 = world->CreateJoint(&second);
        }
        else
        {
            b2RevoluteJointDef second;
            second.bodyA = ground;
            second.bodyB = bodyB;
            second.localAnchorA.Set(3.0f, 0.0f);
            joint2 = world->CreateJoint(&second);
        }
        b2GearJointDef def;
        def.joint1 = joint1;
        def.joint2 = joint2;
        def.ratio = 2.0f;
        gear = static_cast<b2GearJoint*>(world->CreateJoint(&def));
    }
    // The flag must be the one given to the constructor, since it picks the type joint2 is cast to
    // without a check.
    float CoordinateB(bool prismatic) const
    {
        return prismatic ? static_cast<b2PrismaticJoint*>(joint2)->GetJointTranslation()
                         : static_cast<b2RevoluteJoint*>(joint2)->GetJointAngle();
    }
    std::unique_ptr<b2World> world;
    Owners owners;
    // The world owns the bodies and joints below, so these pointers are valid only as long as the
    // rig's world lives.
    b2Body* ground;
    b2Body* discA;
    b2Body* bodyB;
    b2Joint* joint1;
    b2Joint* joint2;
    b2GearJoint* gear;
};

TEST_F(FurtherJointTest, AGearKeepsItsCoordinateSumConstant)
{
    for (bool prismatic : {false, true})
    {
        SCOPED_TRACE(prismatic ? "revolute-prismatic" : "revolute-revolute");
        GearRig rig(prismatic);
        EXPECT_EQ(rig.discA, rig.gear->GetBodyA());
        EXPECT_EQ(rig.bodyB, rig.gear->GetBodyB());
        EXPECT_FLOAT_EQ(0.0f, rig.gear->GetConstant());
        rig.discA->SetAngularVelocity(1.5f);
        for (int i = 0; i < 60; ++i)
        {
            rig.world->Step(1.0f / 60.0f, 8, 3);
            const float angleA = static_cast<b2RevoluteJoint*>(rig.joint1)->GetJointAngle();
            // With the constant at 0, the sum itself is the error: if A stands at 0.6, B must
            // stand at -0.3.
            ASSERT_NEAR(0.0f, angleA + 2.0f * rig.CoordinateB(prismatic), 0.01f) << i;
        }
        // Turning A turns (or slides) B by half as much the other way.
        const float angleA = static_cast<b2RevoluteJoint*>(rig.joint1)->GetJointAngle();
        // Without this check the test would also pass if nothing had moved.
        EXPECT_GT(angleA, 0.3f);
        EXPECT_NEAR(-0.5f * angleA, rig.CoordinateB(prismatic), 0.01f);
        EXPECT_TRUE(AllFinite(*rig.world));
    }
}
} // namespace further_joint_test
