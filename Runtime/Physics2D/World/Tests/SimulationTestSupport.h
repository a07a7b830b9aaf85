#pragma once
// Worlds built in code for the simulation tests: the 2D settings' default
// tunables, an owner that hands a body its mass, a recording listener, and
// bodies of common shapes.

#include <memory>
#include <vector>

#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/World.h"
#include "Runtime/Physics2D/World/Tests/WorldTestSupport.h"

namespace physics2d_test
{
// The tunables as the 2D physics settings apply them by default (the
// library's own initial values but for the rotation limit, 2 pi a step).
void ApplySettingsDefaults();

class SimulationTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ApplySettingsDefaults();
    }
};

// Hands its body a fixed mass and counts the constraint call-backs.
struct TestOwner : b2BodyOwner
{
    explicit TestOwner(float massIn = 1.0f) : mass(massIn) {}
    float GetBodyMass() const override { return mass; }
    void UpdateConstraints(bool wake) override { ++updates; }
    float mass;
    int updates = 0;
};

// Counts the listener's calls and can change contacts as they happen.
struct RecordingListener : b2ContactListener
{
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    int begins = 0;
    int ends = 0;
    int preSolves = 0;
    int postSolves = 0;
    bool sensorPreSolve = false;    // PreSolve was called for a sensor contact
    bool disableInPreSolve = false; // each PreSolve disables its contact
    bool keepDisabledOnBegin = false;
    b2World* world = nullptr;       // when set, PreSolve tries to create a body
    bool bodyCreatedInPreSolve = false;
    int preSolvePointCount = -1;
};

// A world on the heap (it embeds its stack allocator's buffer), gravity
// (0, -10) unless said otherwise.
std::unique_ptr<b2World> MakeWorld(b2Vec2 gravity = b2Vec2(0.0f, -10.0f));

// Owners outlive the bodies they own: the tests keep them here.
struct Owners
{
    TestOwner* Add(float mass)
    {
        owners.push_back(std::make_unique<TestOwner>(mass));
        return owners.back().get();
    }
    std::vector<std::unique_ptr<TestOwner>> owners;
};

// A static box whose top face is at y = top.
b2Body* AddGround(b2World& world, float halfWidth = 50.0f, float top = 0.0f);
// A dynamic box (density 1, friction 0.6) with its owner's mass.
b2Body* AddBox(b2World& world, Owners& owners, b2Vec2 position, float halfWidth, float halfHeight, float mass = 1.0f,
               float angle = 0.0f);
b2Body* AddCircle(b2World& world, Owners& owners, b2Vec2 position, float radius, float mass = 1.0f);

void StepMany(b2World& world, int steps, float dt = 1.0f / 60.0f, int velocityIterations = 8,
              int positionIterations = 3);
} // namespace physics2d_test
