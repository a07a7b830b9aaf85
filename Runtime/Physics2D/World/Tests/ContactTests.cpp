/*
 * Follows contacts from filtering through begin, pre-solve and end, and checks the friction,
 * restitution and impulses they carry. Boxes are mostly placed with some overlap, so that the
 * first step already creates a touching contact. Where callbacks matter, a recording listener
 * counts them and can also disable contacts.
 */
#include <gtest/gtest.h>

#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Physics2D/World/Tests/SimulationTestSupport.h"

namespace
{
using namespace physics2d_test;

class ContactTest : public SimulationTest
{
};

// Copies the caller's definition and replaces only its shape, so filter, friction, restitution and
// the sensor flag carry through. The fixture is returned because its body can be reached from it.
b2Fixture* AddBoxBody(b2World& world, b2BodyType type, b2Vec2 position, const b2FixtureDef& base,
                      float halfSize = 0.5f)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    b2Body* body = world.CreateBody(&def);
    body->ResetMassData();
    const b2PolygonShape box = MakeBox(halfSize, halfSize);
    b2FixtureDef fixture = base;
    fixture.shape = &box;
    return body->CreateFixture(&fixture);
}

TEST_F(ContactTest, FilterGroupsAndMasksTable)
{
    struct Case
    {
        const char* name;
        b2Filter a, b;
        bool collide;
    };
    // Each filter lists category, mask and group. In the row where one side refuses, 0xFFFE lacks
    // bit 1, the category of the other fixture; the other mask accepts, but one refusal is enough.
    const Case cases[] = {
        {"group -3 never, whatever the masks", {1, 0xFFFF, -3}, {1, 0xFFFF, -3}, false},
        {"group 2 always, whatever the masks", {1, 0, 2}, {2, 0, 2}, true},
        {"group 0: masks that match", {1, 2, 0}, {2, 1, 0}, true},
        {"group 0: one side's mask refuses", {1, 2, 0}, {2, 0xFFFE, 0}, false},
        {"different groups: masks decide", {1, 0xFFFF, -3}, {1, 0xFFFF, -4}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto world = MakeWorld(b2Vec2(0, 0));
        b2FixtureDef a, b;
        a.filter = c.a;
        b.filter = c.b;
        b2Fixture* fixtureA = AddBoxBody(*world, b2_dynamicBody, b2Vec2(0, 0), a);
        AddBoxBody(*world, b2_dynamicBody, b2Vec2(0.5f, 0), b);
        world->Step(1.0f / 60.0f, 8, 3);
        EXPECT_EQ(c.collide ? 1 : 0, world->GetContactCount());
        b2ContactFilter filter;
        // Asks the filter directly as well, so the rule and the world's use of it must agree. The
        // world's body list starts with the newest body, so its head holds the second fixture.
        EXPECT_EQ(c.collide, filter.ShouldCollide(fixtureA, world->GetBodyList()->GetFixtureList()));
    }
}

TEST_F(ContactTest, ASensorBeginsButIsNeverPreSolvedAndHasNoPoints)
{
    auto world = MakeWorld();
    RecordingListener listener;
    world->SetContactListener(&listener);
    b2FixtureDef sensor;
    sensor.isSensor = true;
    // Half size 2 keeps the falling box inside the sensor for all five steps, so there is one
    // begin and no end.
    AddBoxBody(*world, b2_staticBody, b2Vec2(0, 0), sensor, 2.0f);
    Owners owners;
    b2Body* box = AddBox(*world, owners, b2Vec2(0, 0), 0.5f, 0.5f);
    // With gravity 10 the fall is 10 / 3600 * (1 + 2 + 3 + 4 + 5), about 0.042, just past the
    // limit of 0.04 checked below.
    StepMany(*world, 5);
    EXPECT_EQ(1, listener.begins);
    EXPECT_FALSE(listener.sensorPreSolve);
    ASSERT_EQ(1, world->GetContactCount());
    EXPECT_TRUE(world->GetContactList()->IsTouching());
    EXPECT_EQ(0, world->GetContactList()->GetManifold()->pointCount);
    // The sensor does not hold the box up.
    EXPECT_LT(box->GetPosition().y, -0.04f); // five steps of free fall
}

TEST_F(ContactTest, FrictionAndRestitutionMix)
{
    auto world = MakeWorld(b2Vec2(0, 0));
    b2FixtureDef a, b;
    a.friction = 0.4f;
    a.restitution = 0.2f;
    b.friction = 0.9f;
    b.restitution = 0.5f;
    AddBoxBody(*world, b2_dynamicBody, b2Vec2(0, 0), a);
    AddBoxBody(*world, b2_dynamicBody, b2Vec2(0.9f, 0), b);
    world->Step(1.0f / 60.0f, 8, 3);
    ASSERT_EQ(1, world->GetContactCount());
    // Friction mixes as the geometric mean, sqrt(0.4 * 0.9) = 0.6, and restitution as the larger
    // of 0.2 and 0.5.
    EXPECT_FLOAT_EQ(0.6f, world->GetContactList()->GetFriction());
    EXPECT_FLOAT_EQ(0.5f, world->GetContactList()->GetRestitution());
}

TEST_F(ContactTest, DestroyingATouchingFixtureEndsItsContact)
{
    auto world = MakeWorld();
    RecordingListener listener;
    world->SetContactListener(&listener);
    AddGround(*world);
    Owners owners;
    b2Body* box = AddBox(*world, owners, b2Vec2(0, 0.49f), 0.5f, 0.5f);
    world->Step(1.0f / 60.0f, 8, 3);
    ASSERT_EQ(1, listener.begins);
    box->DestroyFixture(box->GetFixtureList());
    // Reported by DestroyFixture itself, without another step. The body lives on with no fixture.
    EXPECT_EQ(1, listener.ends);
    EXPECT_EQ(0, world->GetContactCount());
    EXPECT_EQ(0, box->GetFixtureCount());
}

TEST_F(ContactTest, AKeptDisabledContactStaysDisabledUntilItStopsTouching)
{
    auto world = MakeWorld();
    RecordingListener listener;
    listener.keepDisabledOnBegin = true;
    world->SetContactListener(&listener);
    // A thin platform the box falls through, as through a one-way platform.
    b2FixtureDef platform;
    b2Body* platformBody = AddBoxBody(*world, b2_staticBody, b2Vec2(0, 0), platform, 0.5f)->GetBody();
    (void)platformBody;
    Owners owners;
    // Starts 0.2 above the platform, so the touch begins during the fall and not in the first
    // step.
    b2Body* box = AddBox(*world, owners, b2Vec2(0, 1.2f), 0.5f, 0.5f);

    int disabledTouchingSteps = 0;
    // The limit of 120 steps ends the loop even if the box never leaves the platform.
    for (int i = 0; i < 120 && listener.ends == 0; ++i)
    {
        world->Step(1.0f / 60.0f, 8, 3);
        // Between begin and end the contact must exist and touch, yet stay disabled after every
        // step.
        if (listener.begins > 0 && listener.ends == 0)
        {
            ASSERT_EQ(1, world->GetContactCount());
            b2Contact* contact = world->GetContactList();
            EXPECT_TRUE(contact->IsTouching());
            EXPECT_FALSE(contact->IsEnabled());
            ++disabledTouchingSteps;
        }
    }
    // Several such steps show that the disabling outlasts the contact's later updates and not just
    // its first.
    EXPECT_GT(disabledTouchingSteps, 5);
    ASSERT_EQ(1, listener.ends);
    EXPECT_LT(box->GetPosition().y, -1.0f); // fell through

    // A new touch enables the contact (the listener no longer keeps it).
    listener.keepDisabledOnBegin = false;
    // Puts the box back with an overlap of 0.01; its falling speed is cleared so that it rests
    // there.
    box->SetTransform(b2Vec2(0, 0.99f), 0.0f);
    box->SetLinearVelocity(b2Vec2(0, 0));
    world->Step(1.0f / 60.0f, 8, 3);
    ASSERT_EQ(1, world->GetContactCount());
    EXPECT_TRUE(world->GetContactList()->IsTouching());
    EXPECT_TRUE(world->GetContactList()->IsEnabled());
    // One begin from the fall through the platform and one from this new touch.
    EXPECT_EQ(2, listener.begins);
}

TEST_F(ContactTest, ASleepingBodysContactWithTheGroundIsLeftAloneByCollide)
{
    auto world = MakeWorld();
    RecordingListener listener;
    world->SetContactListener(&listener);
    AddGround(*world);
    Owners owners;
    b2Body* box = AddBox(*world, owners, b2Vec2(0, 0.5f), 0.5f, 0.5f);
    StepMany(*world, 120);
    // Two seconds at rest must have put the box to sleep, or the comparison below would not test a
    // sleeping body.
    ASSERT_FALSE(box->IsAwake());
    const int preSolves = listener.preSolves;
    StepMany(*world, 10);
    EXPECT_EQ(preSolves, listener.preSolves);
    // The contact is kept during sleep, only not updated.
    EXPECT_EQ(1, world->GetContactCount());
}

TEST_F(ContactTest, ImpulsesCarryOverToPointsWithTheSameFeatures)
{
    auto world = MakeWorld();
    AddGround(*world);
    Owners owners;
    AddBox(*world, owners, b2Vec2(0, 0.5f), 0.5f, 0.5f);
    // Gives the impulses time to build up from step to step and settle.
    StepMany(*world, 10);
    ASSERT_EQ(1, world->GetContactCount());
    const b2Manifold* manifold = world->GetContactList()->GetManifold();
    ASSERT_EQ(2, manifold->pointCount);
    // Resting under gravity: each point carries about half the weight's
    // impulse per step (m g dt / 2).
    const float perPoint = 1.0f * 10.0f / 60.0f / 2.0f;
    // perPoint is 10 / 60 / 2, about 0.083 for a mass of 1, and each point may differ from it by a
    // fifth.
    EXPECT_NEAR(perPoint, manifold->points[0].normalImpulse, 0.2f * perPoint);
    EXPECT_NEAR(perPoint, manifold->points[1].normalImpulse, 0.2f * perPoint);
}
} // namespace
