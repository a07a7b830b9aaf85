/*
 * Shared scaffolding for tests that step a world: it sets the tunables, counts contact callbacks
 * and builds simple scenes. The listener can also interfere from inside the callbacks, by
 * disabling contacts or trying to create a body, depending on the flags a test sets. Boxes and
 * circles go through one common helper, so they share friction, density and the way mass is
 * supplied.
 */
#include "Runtime/Physics2D/World/Tests/SimulationTestSupport.h"

#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/PolygonShape.h"

namespace physics2d_test
{
// The reset comes first, as it would otherwise overwrite the rotation limit of one full turn. The
// squared limit is stored separately and has to be updated along with it.
void ApplySettingsDefaults()
{
    ResetTunables();
    b2MaxRotation = 6.2831855f;
    b2MaxRotationSquared = b2MaxRotation * b2MaxRotation;
}

void RecordingListener::BeginContact(b2Contact* contact)
{
    ++begins;
    // Box2D enables a contact again on each update, so disabling alone would last for one step;
    // the second flag is there to make it stick.
    if (keepDisabledOnBegin)
    {
        contact->SetEnabled(false);
        contact->SetKeepDisabled(true);
    }
}

void RecordingListener::EndContact(b2Contact* contact)
{
    ++ends;
    // As the engine's listener does when a contact ends.
    contact->SetKeepDisabled(false);
    contact->SetEnabled(true);
}

void RecordingListener::PreSolve(b2Contact* contact, const b2Manifold* oldManifold)
{
    ++preSolves;
    // Holds the count from the latest call, while the sensor flag below stays set once raised.
    preSolvePointCount = contact->GetManifold()->pointCount;
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
        sensorPreSolve = true;
    if (disableInPreSolve)
        contact->SetEnabled(false);
    if (world)
    {
        b2BodyDef def;
        // Runs in the middle of a step, when the world is locked and Box2D refuses new bodies by
        // returning null. The |= remembers a success from an earlier call.
        bodyCreatedInPreSolve |= world->CreateBody(&def) != nullptr;
    }
}

void RecordingListener::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
    ++postSolves;
}

std::unique_ptr<b2World> MakeWorld(b2Vec2 gravity)
{
    return std::make_unique<b2World>(gravity);
}

b2Body* AddGround(b2World& world, float halfWidth, float top)
{
    b2BodyDef def;
    // The box is 1 high, so its centre sits 0.5 below the requested surface: top = 0 gives a
    // centre at -0.5.
    def.position.Set(0.0f, top - 0.5f);
    b2Body* ground = world.CreateBody(&def);
    const b2PolygonShape box = MakeBox(halfWidth, 0.5f);
    b2FixtureDef fixture;
    // A pointer to a local is enough, since CreateFixture clones the shape.
    fixture.shape = &box;
    fixture.friction = 0.6f;
    ground->CreateFixture(&fixture);
    return ground;
}

namespace
{
// The requested mass reaches the body through its owner; the fixture density stays at 1 whatever
// the size of the shape.
b2Body* AddDynamic(b2World& world, Owners& owners, b2Vec2 position, float angle, float mass, const b2Shape& shape)
{
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = position;
    def.angle = angle;
    def.owner = owners.Add(mass);
    b2Body* body = world.CreateBody(&def);
    body->ResetMassData();
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1.0f;
    fixture.friction = 0.6f;
    body->CreateFixture(&fixture);
    return body;
}
} // namespace

b2Body* AddBox(b2World& world, Owners& owners, b2Vec2 position, float halfWidth, float halfHeight, float mass,
               float angle)
{
    const b2PolygonShape box = MakeBox(halfWidth, halfHeight);
    return AddDynamic(world, owners, position, angle, mass, box);
}

// Starts at angle 0; a test that needs another angle turns the body afterwards.
b2Body* AddCircle(b2World& world, Owners& owners, b2Vec2 position, float radius, float mass)
{
    const b2CircleShape circle = MakeCircle(radius);
    return AddDynamic(world, owners, position, 0.0f, mass, circle);
}

// Simulated time is steps x dt, and a count of zero or less does nothing.
void StepMany(b2World& world, int steps, float dt, int velocityIterations, int positionIterations)
{
    for (int i = 0; i < steps; ++i)
        world.Step(dt, velocityIterations, positionIterations);
}
} // namespace physics2d_test
