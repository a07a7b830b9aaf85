#include <gtest/gtest.h>

#include "Runtime/Physics2D/World/RevoluteJoint.h"
#include "Runtime/Physics2D/World/Tests/JointTestSupport.h"

namespace joint_stress_test
{
using namespace physics2d_test;

class JointStressTest : public SimulationTest
{
};

// 30 links on revolute joints, hanging from the ground body and pushed
// aside at the bottom: the chain swings, comes to rest hanging straight
// down and sleeps, its joints solved.
TEST_F(JointStressTest, ALongRevoluteChainSettlesAndSleeps)
{
    auto world = MakeWorld();
    Owners owners;
    b2Body* ground = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
    const int links = 30;
    const float top = 40.0f;
    std::vector<b2Body*> chain;
    b2Body* previous = ground;
    for (int i = 0; i < links; ++i)
    {
        const float y = top - 0.5f - i;
        b2Body* link = AddBox(*world, owners, b2Vec2(0.0f, y), 0.1f, 0.5f, 0.5f);
        link->SetLinearDamping(0.5f);
        link->SetAngularDamping(0.5f);
        b2RevoluteJointDef def;
        def.bodyA = previous;
        def.bodyB = link;
        def.localAnchorA = b2MulT(previous->GetTransform(), b2Vec2(0.0f, y + 0.5f));
        def.localAnchorB.Set(0.0f, 0.5f);
        world->CreateJoint(&def);
        chain.push_back(link);
        previous = link;
    }
    chain.back()->SetLinearVelocity(b2Vec2(8.0f, 0.0f));

    int steps = 0;
    while (chain.back()->IsAwake() && steps < 3000)
    {
        world->Step(1.0f / 60.0f, 8, 3);
        ++steps;
        ASSERT_TRUE(AllFinite(*world)) << steps;
    }
    EXPECT_LT(steps, 3000);
    EXPECT_GT(steps, 60);
    for (b2Body* link : chain)
        EXPECT_FALSE(link->IsAwake());
    // Hanging straight: the last link's bottom within a few slops of the
    // full length below the hook.
    const b2Vec2 bottom = b2Mul(chain.back()->GetTransform(), b2Vec2(0.0f, -0.5f));
    EXPECT_NEAR(0.0f, bottom.x, 0.05f);
    EXPECT_NEAR(top - links, bottom.y, 0.05f);
}

// The same chain started level, and every further joint type, run for 600
// steps: nothing turns NaN (under the sanitizers, nothing is misused).
TEST_F(JointStressTest, EveryTypeRunsLongWithoutNaN)
{
    for (int type = e_revoluteJoint; type <= e_motorJoint; ++type)
    {
        SCOPED_TRACE(type);
        auto world = MakeWorld();
        JointRig rig(*world, type);
        for (int i = 0; i < 600; ++i)
            world->Step(1.0f / 60.0f, 8, 3);
        EXPECT_TRUE(AllFinite(*world));
    }

    auto world = MakeWorld();
    Owners owners;
    b2Body* previous = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
    for (int i = 0; i < 30; ++i)
    {
        b2Body* link = AddBox(*world, owners, b2Vec2(0.5f + i, 0.0f), 0.5f, 0.1f, 0.5f);
        b2RevoluteJointDef def;
        def.bodyA = previous;
        def.bodyB = link;
        def.localAnchorA = b2MulT(previous->GetTransform(), b2Vec2(static_cast<float>(i), 0.0f));
        def.localAnchorB.Set(-0.5f, 0.0f);
        world->CreateJoint(&def);
        previous = link;
    }
    StepMany(*world, 600);
    EXPECT_TRUE(AllFinite(*world));
    EXPECT_EQ(30, world->GetJointCount());
}
} // namespace joint_stress_test
