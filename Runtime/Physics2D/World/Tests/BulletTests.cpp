/*
 * Shoots small fast boxes at thin or moving targets and checks where they end up and how many
 * time-of-impact events took place. Gravity is off, so a path bends only through a collision. At
 * 600 units a second a step of 1/60 s covers 10 units, far more than the wall's thickness, so end
 * positions alone can miss the wall.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/EdgeShape.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Physics2D/World/Tests/SimulationTestSupport.h"

namespace
{
using namespace physics2d_test;

class BulletTest : public SimulationTest
{
};

// A thin static wall at x = 5: an edge, or a box 0.1 thick.
b2Body* AddWall(b2World& world, bool edge)
{
    b2BodyDef def;
    def.position.Set(5.0f, 0.0f);
    b2Body* wall = world.CreateBody(&def);
    b2EdgeShape segment;
    segment.Set(b2Vec2(0.0f, -5.0f), b2Vec2(0.0f, 5.0f));
    const b2PolygonShape thin = MakeBox(0.05f, 5.0f);
    b2FixtureDef fixture;
    // The cast gives both arms of the conditional a common type; pointers to two sibling classes
    // have none. The fixture clones the chosen shape, so both locals may end with this function.
    fixture.shape = edge ? static_cast<const b2Shape*>(&segment) : &thin;
    wall->CreateFixture(&fixture);
    return wall;
}

b2Body* Shoot(b2World& world, Owners& owners, b2Vec2 from, b2Vec2 velocity, bool bullet)
{
    b2Body* body = AddBox(world, owners, from, 0.1f, 0.1f);
    body->SetBullet(bullet);
    body->SetLinearVelocity(velocity);
    return body;
}

TEST_F(BulletTest, ABulletStopsOnTheNearSideOfAThinWallWhereANonBulletTunnels)
{
    struct Case
    {
        float speed;
        float angle; // of the shot off the x axis, radians
    };
    const Case cases[] = {{100.0f, 0.0f}, {300.0f, 0.0f}, {1000.0f, 0.0f}, {300.0f, 0.4f}, {600.0f, -0.7f}};
    // Ten shots are made without the bullet flag, and more than half must pass. Not all can: at
    // 100 units a second three steps cover 5 units, which only just reaches the wall.
    int tunnelled = 0;
    for (bool edge : {true, false})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << (edge ? "edge " : "box ") << c.speed << " " << c.angle);
            for (bool bullet : {true, false})
            {
                auto world = MakeWorld(b2Vec2(0, 0));
                AddWall(*world, edge);
                Owners owners;
                const b2Vec2 velocity(c.speed * std::cos(c.angle), c.speed * std::sin(c.angle));
                // Starts the shot at the height from which its line crosses x = 5 at y = 0, the
                // middle of the wall. For an angle of 0.4 that is y = -5 * tan(0.4), about -2.11.
                b2Body* body = Shoot(*world, owners, b2Vec2(0.0f, -velocity.y * 5.0f / velocity.x), velocity, bullet);
                StepMany(*world, 3);
                const float x = body->GetPosition().x;
                if (bullet)
                    EXPECT_LT(x, 5.0f) << "the bullet went through";
                else
                    tunnelled += x > 5.0f;
            }
        }
    }
    // The discrete solver alone lets fast bodies through thin walls.
    EXPECT_GT(tunnelled, 5);
}

// Counts time-of-impact events: a contact's count after the step.
int ToiEvents(b2World& world)
{
    // Sums over the contacts that exist now; one already destroyed adds nothing.
    int events = 0;
    for (b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext())
        events += contact->GetToiCount();
    return events;
}

TEST_F(BulletTest, TwoBulletsMeetingGiveOneEvent)
{
    auto world = MakeWorld(b2Vec2(0, 0));
    Owners owners;
    b2Body* left = Shoot(*world, owners, b2Vec2(-2.0f, 0.0f), b2Vec2(200.0f, 0.0f), true);
    b2Body* right = Shoot(*world, owners, b2Vec2(2.0f, 0.0f), b2Vec2(-200.0f, 0.0f), true);
    // Their fat boxes first have to meet: one plain step puts them in the
    // broad phase's reach.
    world->Step(1.0f / 600.0f, 8, 3);
    // Each bullet has moved 200 / 600 = 0.33, which leaves 3.33 between the centres. The next step
    // would carry each one 3.33, right past the other, if no event stopped them.
    const b2Vec2 before = right->GetPosition() - left->GetPosition();
    ASSERT_GT(before.x, 0.0f);
    world->Step(1.0f / 60.0f, 8, 3);
    EXPECT_EQ(1, ToiEvents(*world));
    EXPECT_LT(left->GetPosition().x, right->GetPosition().x);
}

TEST_F(BulletTest, AContactDisabledInPreSolveDuringTheEventIsSkippedAndTheBodiesPutBack)
{
    auto world = MakeWorld(b2Vec2(0, 0));
    RecordingListener listener;
    listener.disableInPreSolve = true;
    world->SetContactListener(&listener);
    AddWall(*world, false);
    Owners owners;
    b2Body* body = Shoot(*world, owners, b2Vec2(0.0f, 0.0f), b2Vec2(600.0f, 0.0f), true);
    StepMany(*world, 2);
    // Shows that the wall was noticed at all; otherwise passing through it would say nothing about
    // the disabled contact.
    EXPECT_GT(listener.preSolves, 0);
    // Skipped: the body carried on through the wall, at full speed.
    EXPECT_GT(body->GetPosition().x, 5.0f);
    // An unchanged speed means that no impulse was applied.
    EXPECT_NEAR(600.0f, body->GetLinearVelocity().x, 1e-3f);
}

TEST_F(BulletTest, AFastKinematicBodyAgainstADynamicOneGetsNoTimeOfImpact)
{
    auto world = MakeWorld(b2Vec2(0, 0));
    Owners owners;
    b2BodyDef def;
    def.type = b2_kinematicBody;
    def.position.Set(0.0f, 0.0f);
    def.linearVelocity.Set(600.0f, 0.0f);
    b2Body* kinematic = world->CreateBody(&def);
    const b2PolygonShape box = MakeBox(0.1f, 0.1f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    kinematic->CreateFixture(&fixture);
    // Taller than the moving box and directly in its path, which jumps from x = 0 to x = 10 in the
    // first step.
    b2Body* target = AddBox(*world, owners, b2Vec2(5.0f, 0.0f), 0.05f, 1.0f);
    StepMany(*world, 2);
    EXPECT_EQ(0, ToiEvents(*world));
    EXPECT_GT(kinematic->GetPosition().x, 5.0f);
    // The target has not been pushed either.
    EXPECT_NEAR(5.0f, target->GetPosition().x, 1e-3f);
}

TEST_F(BulletTest, ABulletOverlappingAtTheStartGetsNoEvent)
{
    auto world = MakeWorld(b2Vec2(0, 0));
    AddWall(*world, false);
    Owners owners;
    // Half inside the wall already, moving along it.
    b2Body* body = Shoot(*world, owners, b2Vec2(5.0f, 0.0f), b2Vec2(0.0f, 30.0f), true);
    world->Step(1.0f / 60.0f, 8, 3);
    // The box climbs about 0.5 a step, so after two steps it is still beside the wall, which
    // reaches up to y = 5, and the contact remains.
    world->Step(1.0f / 60.0f, 8, 3);
    EXPECT_EQ(0, ToiEvents(*world));
    EXPECT_EQ(1, world->GetContactCount());
    (void)body;
}
} // namespace
