/*
 * Provides the shared fixtures of the joint tests: bodies without shapes, a ready pair of bodies
 * with a joint of any type, a harness for calling solver phases directly, and a check for invalid
 * numbers. JointRig creates its joint through the world, so it can be stepped as usual, while
 * SolverHarness copies body state into an island of its own and lets a test call a joint's prepare
 * and solve phases one by one. Both leave ownership of bodies and joints with the world.
 */
#include "Runtime/Physics2D/World/Tests/JointTestSupport.h"

#include "Runtime/Physics2D/World/DistanceJoint.h"
#include "Runtime/Physics2D/World/FrictionJoint.h"
#include "Runtime/Physics2D/World/GearJoint.h"
#include "Runtime/Physics2D/World/MotorJoint.h"
#include "Runtime/Physics2D/World/MouseJoint.h"
#include "Runtime/Physics2D/World/PrismaticJoint.h"
#include "Runtime/Physics2D/World/PulleyJoint.h"
#include "Runtime/Physics2D/World/RevoluteJoint.h"
#include "Runtime/Physics2D/World/RopeJoint.h"
#include "Runtime/Physics2D/World/WeldJoint.h"
#include "Runtime/Physics2D/World/WheelJoint.h"

namespace physics2d_test
{
// The body has no fixture, so it takes part in no contact and serves as a pure anchor. The world
// owns it.
b2Body* AddBareBody(b2World& world, b2Vec2 position, b2BodyType type)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    return world.CreateBody(&def);
}

// The island takes its arrays from the allocator and gives them back when destroyed, so the
// allocator is made first and must outlive it. Contact and joint capacities are 0 because the test
// calls the joint itself.
SolverHarness::SolverHarness(std::vector<b2Body*> bodies, float dt, bool warmStarting)
    : m_allocator(std::make_unique<b2StackAllocator>())
{
    const int count = static_cast<int>(bodies.size());
    m_island = std::make_unique<b2Island>(count, 0, 0, m_allocator.get(), nullptr);
    for (int i = 0; i < count; ++i)
    {
        // Add gives the body its island index, which the joint later uses to find its entries;
        // adding in list order makes index i stand for bodies[i]. Add does not fill the arrays, so
        // the state is copied here, with no gravity or damping applied.
        m_island->Add(bodies[i]);
        // The solver works with the centre of mass and not with the body's origin.
        m_island->m_positions[i].c = bodies[i]->GetWorldCenter();
        m_island->m_positions[i].a = bodies[i]->GetAngle();
        m_island->m_velocities[i].v = bodies[i]->GetLinearVelocity();
        m_island->m_velocities[i].w = bodies[i]->GetAngularVelocity();
    }
    m_data.step.dt = dt;
    // A step of 0 gives 0 here in place of a division by zero; 1/60 gives 60.
    m_data.step.inv_dt = dt > 0.0f ? 1.0f / dt : 0.0f;
    // A ratio of 1 means that warm starting reuses stored impulses unscaled, as between steps of
    // equal length.
    m_data.step.dtRatio = 1.0f;
    m_data.step.velocityIterations = 8;
    m_data.step.positionIterations = 3;
    m_data.step.warmStarting = warmStarting;
    // These point at the island's own arrays, so what a solve call changes can be read back from
    // the harness, while the bodies themselves stay as they were.
    m_data.positions = m_island->m_positions;
    m_data.velocities = m_island->m_velocities;
}

SolverHarness::~SolverHarness() = default;

namespace
{
void SetBodies(b2JointDef& def, b2Body* a, b2Body* b)
{
    def.bodyA = a;
    def.bodyB = b;
}
} // namespace

// The discs of radius 0.25 stand 1 apart, leaving a gap of 0.5, so they do not touch at the start.
// Definitions are set up so that most joints begin at or near their satisfied state.
JointRig::JointRig(b2World& world, int type)
{
    bodyA = AddCircle(world, owners, b2Vec2(0.0f, 5.0f), 0.25f);
    bodyB = AddCircle(world, owners, b2Vec2(1.0f, 5.0f), 0.25f);
    switch (type)
    {
    case e_revoluteJoint: {
        b2RevoluteJointDef def;
        SetBodies(def, bodyA, bodyB);
        // Both anchors fall on the point (0.5, 5) midway between the discs, so the joint starts
        // without error.
        def.localAnchorA.Set(0.5f, 0.0f);
        def.localAnchorB.Set(-0.5f, 0.0f);
        joint = world.CreateJoint(&def);
        break;
    }
    case e_prismaticJoint: {
        b2PrismaticJointDef def;
        SetBodies(def, bodyA, bodyB);
        joint = world.CreateJoint(&def);
        break;
    }
    case e_distanceJoint: {
        b2DistanceJointDef def;
        SetBodies(def, bodyA, bodyB);
        joint = world.CreateJoint(&def);
        break;
    }
    case e_pulleyJoint: {
        b2PulleyJointDef def;
        SetBodies(def, bodyA, bodyB);
        def.groundAnchorA.Set(0.0f, 8.0f);
        def.groundAnchorB.Set(1.0f, 8.0f);
        // Each disc hangs 8 - 5 = 3 below its ground anchor, which matches the given lengths.
        def.lengthA = 3.0f;
        def.lengthB = 3.0f;
        joint = world.CreateJoint(&def);
        break;
    }
    case e_mouseJoint: {
        b2MouseJointDef def;
        SetBodies(def, bodyA, bodyB);
        def.target.Set(1.0f, 5.0f);
        def.maxForce = 100.0f;
        def.frequencyHz = 5.0f;
        def.dampingRatio = 0.7f;
        joint = world.CreateJoint(&def);
        break;
    }
    case e_gearJoint: {
        // The gear needs two joints to couple. Each extra body stands exactly where its disc does,
        // so both joint coordinates start at 0, and the discs are passed as second bodies because
        // the gear acts on those.
        b2Body* bodyC = AddBareBody(world, b2Vec2(0.0f, 5.0f));
        b2Body* bodyD = AddBareBody(world, b2Vec2(1.0f, 5.0f));
        b2RevoluteJointDef revolute;
        SetBodies(revolute, bodyC, bodyA);
        revolute.localAnchorA.Set(0.0f, 0.0f);
        coupled1 = world.CreateJoint(&revolute);
        b2PrismaticJointDef prismatic;
        SetBodies(prismatic, bodyD, bodyB);
        coupled2 = world.CreateJoint(&prismatic);
        b2GearJointDef def;
        SetBodies(def, bodyA, bodyB);
        def.joint1 = coupled1;
        def.joint2 = coupled2;
        def.ratio = 2.0f;
        joint = world.CreateJoint(&def);
        break;
    }
    case e_wheelJoint: {
        b2WheelJointDef def;
        SetBodies(def, bodyA, bodyB);
        def.frequencyHz = 4.0f;
        def.dampingRatio = 0.7f;
        joint = world.CreateJoint(&def);
        break;
    }
    case e_weldJoint: {
        b2WeldJointDef def;
        SetBodies(def, bodyA, bodyB);
        joint = world.CreateJoint(&def);
        break;
    }
    case e_frictionJoint: {
        b2FrictionJointDef def;
        SetBodies(def, bodyA, bodyB);
        def.maxForce = 10.0f;
        def.maxTorque = 1.0f;
        joint = world.CreateJoint(&def);
        break;
    }
    case e_ropeJoint: {
        b2RopeJointDef def;
        SetBodies(def, bodyA, bodyB);
        // Longer than the distance of 1, so the rope starts slack.
        def.maxLength = 1.5f;
        joint = world.CreateJoint(&def);
        break;
    }
    case e_motorJoint: {
        b2MotorJointDef def;
        SetBodies(def, bodyA, bodyB);
        // The offset equals the present placement of bodyB relative to bodyA, so the motor starts
        // at its target.
        def.linearOffset.Set(1.0f, 0.0f);
        def.maxForce = 10.0f;
        def.maxTorque = 1.0f;
        def.correctionFactor = 0.3f;
        joint = world.CreateJoint(&def);
        break;
    }
    default:
        // A type without a case creates no joint, so tests that loop over types check the pointer
        // before relying on it.
        break;
    }
}

// IsValid rejects both NaN and infinity. The result is false at the first bad body and true for a
// world without bodies.
bool AllFinite(b2World& world)
{
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        if (!body->GetPosition().IsValid() || !b2IsValid(body->GetAngle()) || !body->GetLinearVelocity().IsValid() ||
            !b2IsValid(body->GetAngularVelocity()))
            return false;
    }
    return true;
}
} // namespace physics2d_test
