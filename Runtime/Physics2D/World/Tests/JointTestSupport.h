#pragma once
// Joint tests' helpers: a harness that runs one joint's solver calls by
// hand on a two-body (or four-body) island, and a rig that builds a joint
// of any type between small bodies of a world.

#include <memory>
#include <vector>

#include "Runtime/Physics2D/World/Island.h"
#include "Runtime/Physics2D/World/Joint.h"
#include "Runtime/Physics2D/World/StackAllocator.h"
#include "Runtime/Physics2D/World/Tests/SimulationTestSupport.h"

namespace physics2d_test
{
// A body without fixtures: static unless said otherwise.
b2Body* AddBareBody(b2World& world, b2Vec2 position, b2BodyType type = b2_staticBody);

// The island arrays of the given bodies, loaded from them, and the step a
// joint is solved with. Writes nothing back to the bodies.
class SolverHarness
{
public:
    explicit SolverHarness(std::vector<b2Body*> bodies, float dt = 1.0f / 60.0f, bool warmStarting = true);
    ~SolverHarness();
    SolverHarness(const SolverHarness&) = delete;
    SolverHarness& operator=(const SolverHarness&) = delete;

    const b2SolverData& Data() const { return m_data; }
    b2Position& Position(int body) { return m_island->m_positions[body]; }
    b2Velocity& Velocity(int body) { return m_island->m_velocities[body]; }

private:
    std::unique_ptr<b2StackAllocator> m_allocator;
    std::unique_ptr<b2Island> m_island;
    b2SolverData m_data;
};

// Dynamic circles A at (0, 5) and B at (1, 5) (and, for gear joints, C and
// D: the coupled joints' reference bodies) and a joint of the given type
// between them, made with each type's plain definition.
struct JointRig
{
    JointRig(b2World& world, int type);
    b2Joint* joint = nullptr;
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    b2Joint* coupled1 = nullptr; // a gear joint's joints
    b2Joint* coupled2 = nullptr;
    Owners owners;
};

bool AllFinite(b2World& world);
} // namespace physics2d_test
