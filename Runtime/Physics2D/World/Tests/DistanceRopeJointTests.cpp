/*
 * Tests distance and rope joints either by stepping a whole world or by running single solver
 * stages by hand. In the second kind the two bodies go into a SolverHarness, PrepareVelocitySolve
 * comes first, and SolveVelocity or SolvePosition then works on the harness's entries. Those
 * entries follow the order of the body list, so index 0 is body A and index 1 is body B.
 */
#include <gtest/gtest.h>

#include "Runtime/Physics2D/World/DistanceJoint.h"
#include "Runtime/Physics2D/World/RopeJoint.h"
#include "Runtime/Physics2D/World/Tests/JointTestSupport.h"

namespace distance_rope_joint_test
{
using namespace physics2d_test;

class DistanceRopeJointTest : public SimulationTest
{
};

TEST_F(DistanceRopeJointTest, AnchorsWithinTheSlopGiveNoAxisAndNoImpulse)
{
    auto world = MakeWorld();
    Owners owners;
    b2Body* a = AddCircle(*world, owners, b2Vec2(0.0f, 0.0f), 0.5f);
    b2Body* b = AddCircle(*world, owners, b2Vec2(0.004f, 0.0f), 0.5f);
    // B moves at 3 along the line between the anchors, so a joint that normalised the 0.004 offset
    // would answer with an impulse. With a zero axis there is nothing to push along, and the
    // velocities stay exactly as set.
    b->SetLinearVelocity(b2Vec2(3.0f, 1.0f));
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.length = 1.0f;
    auto* joint = static_cast<b2DistanceJoint*>(world->CreateJoint(&def));

    SolverHarness harness({a, b});
    joint->PrepareVelocitySolve(harness.Data());
    joint->SolveVelocity(harness.Data());
    EXPECT_EQ(0.0f, joint->GetAxis().x);
    EXPECT_EQ(0.0f, joint->GetAxis().y);
    EXPECT_EQ(0.0f, joint->GetImpulse());
    EXPECT_EQ(3.0f, harness.Velocity(1).v.x);
    EXPECT_EQ(1.0f, harness.Velocity(1).v.y);
    EXPECT_EQ(0.0f, harness.Velocity(0).v.x);
}

TEST_F(DistanceRopeJointTest, ARigidJointHoldsItsLength)
{
    auto world = MakeWorld();
    Owners owners;
    b2Body* pivot = AddBareBody(*world, b2Vec2(0.0f, 10.0f));
    b2Body* bob = AddCircle(*world, owners, b2Vec2(2.0f, 10.0f), 0.2f);
    b2DistanceJointDef def;
    def.bodyA = pivot;
    def.bodyB = bob;
    def.length = 2.0f;
    world->CreateJoint(&def);
    // Two simulated seconds of swinging down from level with the pivot. ASSERT stops at the first
    // step that misses the length and prints its index.
    for (int i = 0; i < 120; ++i)
    {
        world->Step(1.0f / 60.0f, 8, 3);
        ASSERT_NEAR(2.0f, b2Distance(pivot->GetPosition(), bob->GetPosition()), 0.01f) << i;
    }
}

TEST_F(DistanceRopeJointTest, ASpringOscillatesAndItsPositionSolverIsDoneAtOnce)
{
    // Without gravity the bob stays on the x axis, so its x is also the joint's length.
    auto world = MakeWorld(b2Vec2(0.0f, 0.0f));
    Owners owners;
    b2Body* anchor = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
    b2Body* bob = AddCircle(*world, owners, b2Vec2(3.0f, 0.0f), 0.2f);
    bob->SetSleepingAllowed(false);
    b2DistanceJointDef def;
    def.bodyA = anchor;
    def.bodyB = bob;
    def.length = 2.0f;
    def.frequencyHz = 1.0f;
    def.dampingRatio = 0.1f;
    auto* joint = static_cast<b2DistanceJoint*>(world->CreateJoint(&def));

    {
        SolverHarness harness({anchor, bob});
        joint->PrepareVelocitySolve(harness.Data());
        const b2Vec2 before = harness.Position(1).c;
        // The joint is stretched by 1, yet nothing moves here: a spring corrects its length
        // through the velocity solve instead.
        EXPECT_TRUE(joint->SolvePosition(harness.Data()));
        EXPECT_EQ(before.x, harness.Position(1).c.x);
    }

    // Stretched by 1: it swings through the rest length to the short side
    // and back, each swing smaller.
    float shortest = 3.0f;
    float longestLater = 0.0f;
    for (int i = 0; i < 120; ++i)
    {
        world->Step(1.0f / 60.0f, 8, 3);
        const float x = bob->GetPosition().x;
        shortest = std::min(shortest, x);
        // Skips the first second, about one period at 1 Hz, so that the starting stretch is not
        // taken for a later swing.
        if (i >= 60)
            longestLater = std::max(longestLater, x);
    }
    // An ideal oscillator with damping ratio 0.1 keeps about 0.73 of its swing after half a period
    // and 0.53 after a whole one, which gives lengths of about 1.27 and 2.53. The bounds leave
    // room for extra damping from the stepping.
    EXPECT_LT(shortest, 1.5f);
    EXPECT_GT(longestLater, 2.2f);
    EXPECT_LT(longestLater, 3.0f);
}

TEST_F(DistanceRopeJointTest, APositionIterationCorrectsAtMostTheLimit)
{
    b2MaxLinearCorrection = 0.2f;
    auto world = MakeWorld();
    Owners owners;
    b2Body* a = AddCircle(*world, owners, b2Vec2(0.0f, 0.0f), 0.2f);
    b2Body* b = AddCircle(*world, owners, b2Vec2(3.0f, 0.0f), 0.2f);
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.length = 2.0f; // an error of 1.0
    b2Joint* joint = world->CreateJoint(&def);

    SolverHarness harness({a, b});
    joint->PrepareVelocitySolve(harness.Data());
    // The length goes 3.0, 2.8, 2.6, 2.4. After the third iteration it is still 0.4 too long, so
    // no call may report success.
    float previous = 3.0f;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(joint->SolvePosition(harness.Data()));
        const float length = b2Distance(harness.Position(0).c, harness.Position(1).c);
        EXPECT_NEAR(previous - 0.2f, length, 1e-5f) << i; // equal masses: 0.1 each
        EXPECT_NEAR(0.1f * (i + 1), harness.Position(0).c.x, 1e-5f);
        previous = length;
    }
}

struct RopeCase
{
    const char* name;
    float separation;   // of the two centres; maxLength is 2
    float velocityB;    // along the rope, away from A when positive
    bool expectImpulse; // a (pulling, negative) impulse is accumulated
};

TEST_F(DistanceRopeJointTest, ARopeOnlyPullsWhenTaut)
{
    // The third row is the subtle one: a slack rope must act if its slack would run out within the
    // step. At speed 60 the remaining 0.05 is gone in 1/1200 s, while in the second row a slack of
    // 1.0 at speed 3 lasts a third of a second.
    const RopeCase cases[] = {
        {"slack, at rest", 1.0f, 0.0f, false},
        {"slack, drifting apart", 1.0f, 3.0f, false},
        {"slack, drifting apart past the length within the step", 1.95f, 60.0f, true},
        {"taut, pulled apart", 2.1f, 3.0f, true},
        {"taut, closing", 2.1f, -3.0f, false},
    };
    for (const RopeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto world = MakeWorld();
        Owners owners;
        b2Body* a = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
        b2Body* b = AddCircle(*world, owners, b2Vec2(c.separation, 0.0f), 0.2f);
        b->SetLinearVelocity(b2Vec2(c.velocityB, 0.0f));
        b2RopeJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.maxLength = 2.0f;
        auto* rope = static_cast<b2RopeJoint*>(world->CreateJoint(&def));

        SolverHarness harness({a, b});
        rope->PrepareVelocitySolve(harness.Data());
        // The sign is checked after each iteration because the accumulated impulse must stay at or
        // below zero throughout, not just at the end.
        for (int i = 0; i < 8; ++i)
        {
            rope->SolveVelocity(harness.Data());
            EXPECT_LE(rope->GetImpulse(), 0.0f);
        }
        if (c.expectImpulse)
        {
            EXPECT_LT(rope->GetImpulse(), 0.0f);
            EXPECT_LT(harness.Velocity(1).v.x, c.velocityB);
        }
        else
        {
            EXPECT_EQ(0.0f, rope->GetImpulse());
            EXPECT_EQ(c.velocityB, harness.Velocity(1).v.x);
        }
    }
}

TEST_F(DistanceRopeJointTest, ARopesPositionSolverNeverPushesApart)
{
    for (float separation : {1.0f, 1.999f, 2.3f})
    {
        SCOPED_TRACE(separation);
        auto world = MakeWorld();
        Owners owners;
        b2Body* a = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
        b2Body* b = AddCircle(*world, owners, b2Vec2(separation, 0.0f), 0.2f);
        b2RopeJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.maxLength = 2.0f;
        b2Joint* rope = world->CreateJoint(&def);
        SolverHarness harness({a, b});
        rope->PrepareVelocitySolve(harness.Data());
        const bool solved = rope->SolvePosition(harness.Data());
        const float x = harness.Position(1).c.x;
        if (separation <= 2.0f)
        {
            EXPECT_TRUE(solved);
            EXPECT_EQ(separation, x);
        }
        else
        {
            // At 2.3 the rope is 0.3 too long and one call removes 0.2, so 0.1 remains and the
            // solver is not done. A does not move, so B takes the whole correction.
            EXPECT_FALSE(solved);
            EXPECT_NEAR(separation - 0.2f, x, 1e-5f); // pulled in by the correction limit
        }
    }
}

TEST_F(DistanceRopeJointTest, AHangingRopeStopsAtItsLength)
{
    auto world = MakeWorld();
    Owners owners;
    b2Body* ceiling = AddBareBody(*world, b2Vec2(0.0f, 10.0f));
    // The weight starts 1 below the ceiling, falls through 2 units of slack and must come to rest
    // at 10 - 3 = 7.
    b2Body* weight = AddCircle(*world, owners, b2Vec2(0.0f, 9.0f), 0.2f);
    b2RopeJointDef def;
    def.bodyA = ceiling;
    def.bodyB = weight;
    def.maxLength = 3.0f;
    world->CreateJoint(&def);
    StepMany(*world, 120);
    EXPECT_NEAR(7.0f, weight->GetPosition().y, 0.01f);
    EXPECT_TRUE(AllFinite(*world));
}
} // namespace distance_rope_joint_test
