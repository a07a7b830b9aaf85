/*
 * Checks what a body reports after its fixtures, type or rotation change, and which pairs of
 * bodies get contacts. Bodies are built through small helpers, and results are read back either at
 * once, for mass and velocity, or after a step of 1/60 s, for contacts. New contacts appear during
 * a step, so a contact count means something only after one.
 */
#include <gtest/gtest.h>

#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Physics2D/World/Tests/SimulationTestSupport.h"

namespace
{
using namespace physics2d_test;

class BodyTest : public SimulationTest
{
};

// The mass comes from the owner and not from fixture densities. ResetMassData runs here so that
// the mass is already right for a body that never gets a fixture.
b2Body* AddDynamicBody(b2World& world, TestOwner* owner, b2Vec2 position = b2Vec2(0, 0))
{
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = position;
    def.owner = owner;
    b2Body* body = world.CreateBody(&def);
    body->ResetMassData();
    return body;
}

// The shape may be a local of the caller, since the fixture keeps its own clone.
void AddFixture(b2Body* body, const b2Shape& shape, float density, bool sensor = false)
{
    b2FixtureDef def;
    def.shape = &shape;
    def.density = density;
    def.isSensor = sensor;
    body->CreateFixture(&def);
}

// Walks the body's own contact edges, so contacts between other bodies in the world do not count.
int ContactCount(b2Body* body)
{
    int count = 0;
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
        ++count;
    return count;
}

TEST_F(BodyTest, OwnerMassTable)
{
    auto world = MakeWorld();
    const b2PolygonShape box = MakeBox(0.5f, 1.0f);
    // A unit box whose centre lies at (2, 0) in the body's frame.
    const b2PolygonShape offCentre = MakeBox(0.5f, 0.5f, 2.0f, 0.0f);

    // Only a trigger: the owner's mass, centre (0, 0), inertia 1.
    TestOwner triggerOwner(3.0f);
    b2Body* trigger = AddDynamicBody(*world, &triggerOwner);
    AddFixture(trigger, box, 1.0f, true);
    trigger->ResetMassData();
    EXPECT_EQ(3.0f, trigger->GetMass());
    EXPECT_EQ(b2Vec2(0, 0), trigger->GetLocalCenter());
    EXPECT_EQ(1.0f, trigger->GetInertia());
    EXPECT_GT(triggerOwner.updates, 0);

    // No fixture at all: the same.
    TestOwner bareOwner(2.0f);
    b2Body* bare = AddDynamicBody(*world, &bareOwner);
    EXPECT_EQ(2.0f, bare->GetMass());
    EXPECT_EQ(1.0f, bare->GetInertia());

    // Equal fixtures, owner masses 2 and 5: inertias 2 : 5; the fixtures'
    // own mass (density 1, area 2) does not count.
    TestOwner light(2.0f), heavy(5.0f);
    b2Body* a = AddDynamicBody(*world, &light);
    b2Body* b = AddDynamicBody(*world, &heavy);
    AddFixture(a, box, 1.0f);
    AddFixture(b, box, 1.0f);
    EXPECT_EQ(2.0f, a->GetMass());
    EXPECT_EQ(5.0f, b->GetMass());
    // A 1 x 2 box of mass 2: 2 (1 + 4) / 12.
    EXPECT_NEAR(10.0f / 12.0f, a->GetInertia(), 1e-5f);
    // The shape is the same for both, so inertia grows in proportion to the owner's mass.
    EXPECT_NEAR(5.0f / 2.0f, b->GetInertia() / a->GetInertia(), 1e-5f);

    // A fixture off the origin moves the centre of mass there; a spinning
    // body keeps its points' velocities.
    TestOwner offOwner(1.0f);
    b2Body* off = AddDynamicBody(*world, &offOwner, b2Vec2(1.0f, 1.0f));
    // The spin must be set before the fixture is added, so that the centre of mass moves while the
    // body turns. The centre goes from (1, 1) to (3, 1), and its velocity becomes 2 * 2 = 4 along
    // y.
    off->SetAngularVelocity(2.0f);
    AddFixture(off, offCentre, 1.0f);
    EXPECT_EQ(b2Vec2(2.0f, 0.0f), off->GetLocalCenter());
    EXPECT_EQ(b2Vec2(3.0f, 1.0f), off->GetWorldCenter());
    EXPECT_EQ(b2Vec2(1.0f, 1.0f), off->GetPosition());
    EXPECT_NEAR(0.0f, off->GetLinearVelocity().x, 1e-6f);
    EXPECT_NEAR(4.0f, off->GetLinearVelocity().y, 1e-6f); // w x (2, 0)
    // About its own centre: 1 x (1 + 1) / 12.
    EXPECT_NEAR(1.0f / 6.0f, off->GetInertia(), 1e-5f);
}

TEST_F(BodyTest, FixedRotationZeroesTheSpinAndTheInertiaAndBackRecomputesIt)
{
    auto world = MakeWorld();
    TestOwner owner(2.0f);
    b2Body* body = AddDynamicBody(*world, &owner);
    const b2PolygonShape box = MakeBox(0.5f, 1.0f);
    AddFixture(body, box, 1.0f);
    // Kept so that the value recomputed after the rotation is freed can be compared with it.
    const float inertia = body->GetInertia();
    body->SetAngularVelocity(3.0f);

    body->SetFixedRotation(true);
    EXPECT_EQ(0.0f, body->GetAngularVelocity());
    EXPECT_EQ(0.0f, body->GetInertia());
    EXPECT_EQ(2.0f, body->GetMass());

    body->SetFixedRotation(false);
    EXPECT_FLOAT_EQ(inertia, body->GetInertia());
}

TEST_F(BodyTest, SetTypeStaticZeroesVelocitiesAndDropsContactsThatComeBackAtTheNextStep)
{
    auto world = MakeWorld(b2Vec2(0, 0));
    Owners owners;
    b2Body* lower = AddBox(*world, owners, b2Vec2(0, 0), 0.5f, 0.5f);
    // The centres are 0.99 apart and the half heights add up to 1, so the boxes overlap by 0.01
    // and touch in the first step.
    b2Body* upper = AddBox(*world, owners, b2Vec2(0, 0.99f), 0.5f, 0.5f);
    world->Step(1.0f / 60.0f, 8, 3);
    ASSERT_EQ(1, ContactCount(lower));

    // Non-zero velocities first, or the checks for zero below would prove nothing.
    lower->SetLinearVelocity(b2Vec2(1, 2));
    lower->SetAngularVelocity(1.0f);
    lower->SetType(b2_staticBody);
    EXPECT_EQ(b2Vec2(0, 0), lower->GetLinearVelocity());
    EXPECT_EQ(0.0f, lower->GetAngularVelocity());
    EXPECT_EQ(0.0f, lower->GetMass());
    // The contact is gone from both bodies' lists and from the world straight after SetType, with
    // no step in between.
    EXPECT_EQ(0, ContactCount(lower));
    EXPECT_EQ(0, ContactCount(upper));
    EXPECT_EQ(0, world->GetContactCount());

    // The upper box is still dynamic and still overlaps, so the pair qualifies for a contact
    // again.
    world->Step(1.0f / 60.0f, 8, 3);
    EXPECT_EQ(1, ContactCount(lower));
}

TEST_F(BodyTest, KinematicPairsCollideAndStaticPairsNever)
{
    auto world = MakeWorld(b2Vec2(0, 0));
    const b2PolygonShape box = MakeBox(0.5f, 0.5f);
    // These bodies have no owner, and their fixtures have density 0; only the body type and the
    // place differ between calls.
    auto add = [&](b2BodyType type, float x) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, 0);
        b2Body* body = world->CreateBody(&def);
        AddFixture(body, box, 0.0f);
        return body;
    };
    // Both pairs are set 0.5 apart with boxes 1 wide, so they overlap equally and only the type
    // can explain a different count. The pairs are 10 apart, too far to touch each other.
    b2Body* kinematicA = add(b2_kinematicBody, 0.0f);
    add(b2_kinematicBody, 0.5f);
    b2Body* staticA = add(b2_staticBody, 10.0f);
    add(b2_staticBody, 10.5f);
    world->Step(1.0f / 60.0f, 8, 3);
    EXPECT_EQ(1, ContactCount(kinematicA));
    EXPECT_EQ(0, ContactCount(staticA));
}

TEST_F(BodyTest, StructuralCallsAreIgnoredWhileTheWorldIsLocked)
{
    auto world = MakeWorld();
    Owners owners;
    AddGround(*world);
    AddBox(*world, owners, b2Vec2(0, 0.49f), 0.5f, 0.5f);
    RecordingListener listener;
    // Gives the listener the world to call into from PreSolve, while the step holds it locked.
    listener.world = world.get();
    world->SetContactListener(&listener);
    const int bodies = world->GetBodyCount();
    world->Step(1.0f / 60.0f, 8, 3);
    // Without a PreSolve call the two checks below would pass without testing anything.
    EXPECT_GT(listener.preSolves, 0);
    EXPECT_FALSE(listener.bodyCreatedInPreSolve);
    EXPECT_EQ(bodies, world->GetBodyCount());
}

TEST_F(BodyTest, DestroyBodyEndsItsTouchingContacts)
{
    auto world = MakeWorld();
    Owners owners;
    AddGround(*world);
    b2Body* box = AddBox(*world, owners, b2Vec2(0, 0.49f), 0.5f, 0.5f);
    RecordingListener listener;
    world->SetContactListener(&listener);
    world->Step(1.0f / 60.0f, 8, 3);
    // An end can be expected only for a contact that has begun to touch, so the test stops here if
    // none did.
    ASSERT_EQ(1, listener.begins);
    world->DestroyBody(box);
    // The end is reported from within DestroyBody, as no step follows it. The ground is the one
    // body left.
    EXPECT_EQ(1, listener.ends);
    EXPECT_EQ(1, world->GetBodyCount());
    EXPECT_EQ(0, world->GetContactCount());
}
} // namespace
