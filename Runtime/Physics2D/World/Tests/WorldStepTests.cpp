/*
 * Steps small hand-built worlds and compares what the listener, the queries and the ray casts
 * report with counts worked out from the geometry. A RecordingListener tallies contact call-backs,
 * while Reports and RayReports collect fixtures and hits and steer the traversal through their
 * return values. The counts depend on exact placement: overlaps of a few hundredths decide whether
 * a contact begins, so moving a body or changing a step length can change the expected numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Physics2D/World/Tests/SimulationTestSupport.h"

namespace
{
using namespace physics2d_test;

class WorldStepTest : public SimulationTest
{
};

TEST_F(WorldStepTest, AZeroStepFindsAndUpdatesContactsAndClearsForcesButMovesNothing)
{
    auto world = MakeWorld();
    RecordingListener listener;
    world->SetContactListener(&listener);
    AddGround(*world);
    Owners owners;
    // The box's bottom starts at 0.45 - 0.5 = -0.05, already inside the ground, so the contact can
    // begin without any motion.
    b2Body* box = AddBox(*world, owners, b2Vec2(0.0f, 0.45f), 0.5f, 0.5f);
    box->ApplyForceToCenter(b2Vec2(100.0f, 0.0f));
    world->Step(0.0f, 8, 3);
    EXPECT_EQ(1, world->GetContactCount());
    EXPECT_EQ(1, listener.begins);
    EXPECT_EQ(1, listener.preSolves);
    // PostSolve reports solver impulses, and a step of zero length solves nothing.
    EXPECT_EQ(0, listener.postSolves);
    EXPECT_EQ(b2Vec2(0.0f, 0.45f), box->GetPosition());
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), box->GetLinearVelocity());
    // The force is dropped although it moved nothing; otherwise it would push the box in the next
    // step of real length.
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), box->GetForce());
}

TEST_F(WorldStepTest, AFixtureAddedBetweenStepsGetsItsContactsBeforeCollide)
{
    auto world = MakeWorld();
    RecordingListener listener;
    world->SetContactListener(&listener);
    b2Body* ground = AddGround(*world);
    Owners owners;
    // The bottom at -0.01 overlaps the ground, so this pair uses up the first begin and the later
    // count of 2 leaves exactly one for the plate.
    b2Body* box = AddBox(*world, owners, b2Vec2(3.0f, 0.49f), 0.5f, 0.5f);
    world->Step(1.0f / 60.0f, 8, 3);
    ASSERT_EQ(1, listener.begins);

    // A plate on the ground (its body's origin is 0.5 below the top) and a
    // box on the plate, both new.
    const b2PolygonShape plate = MakeBox(0.5f, 0.05f, -3.0f, 0.5f);
    b2FixtureDef def;
    def.shape = &plate;
    ground->CreateFixture(&def);
    // The plate spans y = -0.05 to 0.05 in the world and this box's bottom is at 0.04, so they
    // overlap by 0.01. The ground's own top is 0.04 away, more than the two skins together, so
    // only the plate adds a begin.
    b2Body* other = AddBox(*world, owners, b2Vec2(-3.0f, 0.54f), 0.5f, 0.5f);
    world->Step(1.0f / 60.0f, 8, 3);
    // The new pair began in this very step: it was found before Collide.
    EXPECT_EQ(2, listener.begins);
    (void)box;
    (void)other;
}

struct Reports : b2QueryCallback
{
    bool ReportFixture(b2Fixture* fixture) override
    {
        fixtures.push_back(fixture);
        // True keeps the query going, so the size of the list is the full number of fixtures
        // found.
        return true;
    }
    std::vector<b2Fixture*> fixtures;
};

TEST_F(WorldStepTest, ABoxQueryThatOnlyTouchesAFatBoxReportsIt)
{
    auto world = MakeWorld(b2Vec2(0, 0));
    Owners owners;
    b2Body* box = AddBox(*world, owners, b2Vec2(0, 0), 0.5f, 0.5f);
    const b2AABB fat = box->GetFixtureList()->GetProxy(0).aabb;
    (void)fat;
    // The fat box: the shape's box with its skin, grown by the margin.
    const float edge = 0.5f + b2PolygonRadius + b2AabbExtension;
    b2AABB touching;
    // The query's left side lies exactly on the fat box's right side: sharing an edge with no area
    // in common must count as an overlap.
    touching.lowerBound.Set(edge, -0.1f);
    touching.upperBound.Set(edge + 1.0f, 0.1f);
    Reports reports;
    world->QueryAABB(&reports, touching);
    ASSERT_EQ(1u, reports.fixtures.size());
    EXPECT_EQ(box->GetFixtureList(), reports.fixtures[0]);

    b2AABB apart = touching;
    // A shift of 0.01 is enough to part the boxes, which pins the margin from the other side.
    apart.lowerBound.x += 0.01f;
    Reports none;
    world->QueryAABB(&none, apart);
    EXPECT_TRUE(none.fixtures.empty());
}

struct RayReports : b2RayCastCallback
{
    explicit RayReports(int modeIn) : mode(modeIn) {}
    // The returned value becomes the cast's new limit: 0 ends it, 1 leaves the ray at full length,
    // and the hit's own fraction cuts off everything beyond this hit.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        hits.push_back(point.x);
        return mode == 0 ? 0.0f : (mode == 1 ? 1.0f : fraction);
    }
    int mode; // 0: stop, 1: all, 2: clip to the hit
    std::vector<float> hits;
};

TEST_F(WorldStepTest, RayCastAnswersSteerTheCast)
{
    auto world = MakeWorld(b2Vec2(0, 0));
    Owners owners;
    // Centres at x = 2, 5, 8, 11, 14 and 17, all within the ray's length of 20.
    for (int i = 0; i < 6; ++i)
        AddCircle(*world, owners, b2Vec2(2.0f + 3.0f * i, 0.0f), 0.5f);
    AddCircle(*world, owners, b2Vec2(8.0f, 5.0f), 0.5f); // off the ray

    RayReports all(1);
    world->RayCast(&all, b2Vec2(0, 0), b2Vec2(20, 0));
    EXPECT_EQ(6u, all.hits.size());

    RayReports closest(2);
    world->RayCast(&closest, b2Vec2(0, 0), b2Vec2(20, 0));
    ASSERT_FALSE(closest.hits.empty());
    // Clipping lets through only hits nearer than the last, so whatever order the circles are
    // visited in, the final one is the nearest: 2 - 0.5 = 1.5.
    EXPECT_NEAR(1.5f, closest.hits.back(), 1e-4f); // the nearest circle's face, reported last

    RayReports stop(0);
    world->RayCast(&stop, b2Vec2(0, 0), b2Vec2(20, 0));
    // Only the number of hits is checked, since the first circle reported need not be the nearest.
    EXPECT_EQ(1u, stop.hits.size());
}

TEST_F(WorldStepTest, ASensorOverlapBegunInAStepIsReportedInThatStep)
{
    auto world = MakeWorld(b2Vec2(0, 0));
    RecordingListener listener;
    world->SetContactListener(&listener);
    b2BodyDef def;
    def.position.Set(0.0f, 0.0f);
    b2Body* zone = world->CreateBody(&def);
    const b2PolygonShape box = MakeBox(1.0f, 1.0f);
    b2FixtureDef sensor;
    sensor.shape = &box;
    sensor.isSensor = true;
    zone->CreateFixture(&sensor);

    Owners owners;
    // The ball's right edge starts at -1.45 + 0.25 = -1.2 and goes to -1.1 after the first step
    // and about -1.0, the zone's face, after the second. The overlap therefore exists only once
    // the second step has moved the ball, and a check made before the move would miss it.
    b2Body* ball = AddCircle(*world, owners, b2Vec2(-1.45f, 0.0f), 0.25f);
    ball->SetLinearVelocity(b2Vec2(6.0f, 0.0f)); // 0.1 per step
    world->Step(1.0f / 60.0f, 8, 3);             // the fat boxes meet: a contact, not touching
    ASSERT_EQ(1, world->GetContactCount());
    EXPECT_EQ(0, listener.begins);
    world->Step(1.0f / 60.0f, 8, 3); // the ball's edge passes x = -1 in this step
    EXPECT_EQ(1, listener.begins);
    EXPECT_LT(ball->GetPosition().x, -1.0f + 0.25f);
}
} // namespace
