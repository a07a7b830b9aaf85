#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/Tests/SimulationTestSupport.h"

namespace
{
using namespace physics2d_test;

class SolverTest : public SimulationTest
{
};

// Where a box rests on what is below it: the solver leaves each contact at
// the linear slop inside the two skins.
constexpr float kRestGap = 2.0f * 0.01f - b2LinearSlop;

TEST_F(SolverTest, AStackOfTenBoxesRestsAndSleeps)
{
    auto world = MakeWorld();
    AddGround(*world);
    Owners owners;
    std::vector<b2Body*> boxes;
    for (int i = 0; i < 10; ++i)
        boxes.push_back(AddBox(*world, owners, b2Vec2(0.0f, 0.5f + 1.0f * i + 0.02f * i), 0.5f, 0.5f));
    StepMany(*world, 600);
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        // The rest height on what is below: the ground's top or the box under it.
        const float below = i == 0 ? 0.0f : boxes[i - 1]->GetPosition().y + 0.5f;
        EXPECT_NEAR(below + 0.5f + kRestGap, boxes[i]->GetPosition().y, 0.01f);
        EXPECT_LT(std::fabs(boxes[i]->GetPosition().x), 0.01f);
        EXPECT_LT(std::fabs(boxes[i]->GetAngle()), 0.01f);
        EXPECT_FALSE(boxes[i]->IsAwake());
    }
}

// Columns stacked the way a scene places them, each box exactly on the one
// below, so that every pair of skins starts overlapping by both radii;
// stepped for 15 s at the default fixed step of 0.02 s.
TEST_F(SolverTest, ColumnsPlacedFaceToFaceStandUprightAndSleep)
{
    struct Case
    {
        int count;
        float halfSize;
    } const cases[] = {{10, 0.5f}, {10, 0.125f}, {20, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " boxes of half size " << c.halfSize);
        auto world = MakeWorld();
        AddGround(*world);
        Owners owners;
        std::vector<b2Body*> boxes;
        for (int i = 0; i < c.count; ++i)
            boxes.push_back(AddBox(*world, owners, b2Vec2(0.0f, c.halfSize * (1 + 2 * i)), c.halfSize, c.halfSize));
        float worstAngle = 0.0f, worstShift = 0.0f;
        for (int step = 0; step < 750; ++step)
        {
            world->Step(0.02f, 8, 3);
            for (const b2Body* box : boxes)
            {
                worstAngle = std::max(worstAngle, std::fabs(box->GetAngle()));
                worstShift = std::max(worstShift, std::fabs(box->GetPosition().x));
            }
        }
        EXPECT_LT(worstAngle, 0.5f * 0.017453292f);
        EXPECT_LT(worstShift, 0.01f);
        int awake = 0;
        for (const b2Body* box : boxes)
            awake += box->IsAwake() ? 1 : 0;
        EXPECT_EQ(0, awake);
    }
}

TEST_F(SolverTest, ATwentyRowPyramidKeepsItsRowsAndSleeps)
{
    auto world = MakeWorld();
    AddGround(*world);
    Owners owners;
    struct Placed
    {
        b2Body* body;
        int row;
        float x;
    };
    std::vector<Placed> boxes;
    const int rows = 20;
    for (int row = 0; row < rows; ++row)
    {
        const int count = rows - row;
        for (int i = 0; i < count; ++i)
        {
            const float x = (i - 0.5f * (count - 1)) * 1.05f;
            const float y = 0.5f + row * 1.0f;
            boxes.push_back({AddBox(*world, owners, b2Vec2(x, y), 0.5f, 0.5f), row, x});
        }
    }
    StepMany(*world, 900);
    // Every box within 0.1 of its row's rest height (the loaded middle of the
    // lower rows sinks to the deepest penetration the position solve leaves,
    // three slops, and that adds up row by row), within 0.05 of its column,
    // upright and asleep.
    for (const Placed& placed : boxes)
    {
        const float rest = 0.5f + kRestGap + placed.row * (1.0f + kRestGap);
        ASSERT_NEAR(rest, placed.body->GetPosition().y, 0.1f) << placed.row;
        ASSERT_NEAR(placed.x, placed.body->GetPosition().x, 0.05f) << placed.row;
        ASSERT_LT(std::fabs(placed.body->GetAngle()), 0.02f) << placed.row;
        ASSERT_FALSE(placed.body->IsAwake()) << placed.row;
    }
}

TEST_F(SolverTest, ARestingBodySleepsAfterTheTimeToSleepUnlessAutoSleepIsOff)
{
    for (bool autoSleep : {true, false})
    {
        SCOPED_TRACE(autoSleep);
        ApplySettingsDefaults();
        auto world = MakeWorld();
        AddGround(*world);
        Owners owners;
        // Placed at rest already.
        b2Body* box = AddBox(*world, owners, b2Vec2(0.0f, 0.5f + kRestGap), 0.5f, 0.5f);
        box->SetSleepingAllowed(autoSleep);
        int sleptAt = -1;
        for (int step = 1; step <= 120 && sleptAt < 0; ++step)
        {
            world->Step(1.0f / 60.0f, 8, 3);
            if (!box->IsAwake())
                sleptAt = step;
        }
        if (!autoSleep)
        {
            EXPECT_EQ(-1, sleptAt);
            continue;
        }
        // 0.5 s is 30 steps of 1/60 s once the box is at rest.
        EXPECT_GE(sleptAt, 30);
        EXPECT_LE(sleptAt, 40);
    }
}

TEST_F(SolverTest, AMovingBodyKeepsItsIslandAwake)
{
    auto world = MakeWorld();
    AddGround(*world);
    Owners owners;
    b2Body* resting = AddBox(*world, owners, b2Vec2(0.0f, 0.5f + kRestGap), 0.5f, 0.5f);
    b2Body* sliding = AddBox(*world, owners, b2Vec2(0.0f, 1.5f + 2 * kRestGap), 0.5f, 0.5f);
    for (int step = 0; step < 90; ++step)
    {
        sliding->ApplyForceToCenter(b2Vec2(std::sin(0.3f * step) * 5.0f, 0.0f));
        world->Step(1.0f / 60.0f, 8, 3);
    }
    EXPECT_TRUE(resting->IsAwake());
}

TEST_F(SolverTest, TranslationAndRotationAreLimitedPerStep)
{
    auto world = MakeWorld(b2Vec2(0, 0));
    Owners owners;
    b2Body* fast = AddBox(*world, owners, b2Vec2(0, 0), 0.5f, 0.5f);
    fast->SetLinearVelocity(b2Vec2(6000.0f, 0.0f));
    world->Step(0.02f, 8, 3);
    EXPECT_NEAR(5000.0f, fast->GetLinearVelocity().x, 0.01f);
    EXPECT_NEAR(100.0f, fast->GetPosition().x, 1e-3f);

    b2Body* spinning = AddBox(*world, owners, b2Vec2(0, 50), 0.5f, 0.5f);
    spinning->SetAngularVelocity(600.0f); // 12 rad in 0.02 s, above 2 pi
    world->Step(0.02f, 8, 3);
    EXPECT_NEAR(b2_twoPi / 0.02f, spinning->GetAngularVelocity(), 0.01f);
}

// Two points almost on top of each other make the block solve singular; the
// solver keeps only the first for the step, so the second takes no impulse.
TEST_F(SolverTest, NearlyCoincidentPointsAreSolvedAsOne)
{
    struct Case
    {
        float halfWidth;
        bool bothPushed;
    } const cases[] = {{0.5f, true}, {0.03f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.halfWidth);
        auto world = MakeWorld();
        AddGround(*world);
        Owners owners;
        // A tall post: its large spin inertia makes the rows of two close
        // points nearly equal.
        AddBox(*world, owners, b2Vec2(0.0f, 5.0f + 0.01f), c.halfWidth, 5.0f);
        world->Step(0.02f, 8, 3);
        ASSERT_NE(nullptr, world->GetContactList());
        const b2Manifold* manifold = world->GetContactList()->GetManifold();
        ASSERT_EQ(2, manifold->pointCount);
        EXPECT_GT(manifold->points[0].normalImpulse, 0.0f);
        if (c.bothPushed)
            EXPECT_GT(manifold->points[1].normalImpulse, 0.0f);
        else
            EXPECT_EQ(0.0f, manifold->points[1].normalImpulse);
    }
}

TEST_F(SolverTest, RestitutionOnlyAboveTheVelocityThreshold)
{
    for (float speed : {0.8f, 5.0f})
    {
        SCOPED_TRACE(speed);
        auto world = MakeWorld(b2Vec2(0, 0));
        AddGround(*world);
        Owners owners;
        b2Body* ball = AddCircle(*world, owners, b2Vec2(0.0f, 0.52f), 0.5f);
        ball->GetFixtureList();
        ball->SetLinearVelocity(b2Vec2(0.0f, -speed));
        // Restitution 1 on the ball mixes to 1 with the ground.
        b2FixtureDef def;
        world->Step(1.0f / 60.0f, 8, 3);
        world->GetContactList()->SetRestitution(1.0f);
        StepMany(*world, 10);
        if (speed > b2VelocityThreshold)
            EXPECT_GT(ball->GetLinearVelocity().y, 0.5f * speed);
        else
            EXPECT_LT(std::fabs(ball->GetLinearVelocity().y), 0.05f);
    }
}
} // namespace
