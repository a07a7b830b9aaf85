#include "Runtime/Physics2D/World/Joint.h"

#include <new>

#include "Runtime/Physics2D/World/BlockAllocator.h"
#include "Runtime/Physics2D/World/Body.h"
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

b2SoftConstraint b2ComputeSoftConstraint(float mass, float frequencyHz, float dampingRatio, float h)
{
    const float omega = b2_twoPi * frequencyHz;
    const float d = 2.0f * mass * dampingRatio * omega;
    const float k = mass * omega * omega;
    float gamma = h * (d + h * k);
    if (gamma != 0.0f)
        gamma = 1.0f / gamma;
    return b2SoftConstraint{gamma, h * k * gamma};
}

b2Mat22 b2PointMass(float mA, float mB, float iA, float iB, const b2Vec2& rA, const b2Vec2& rB, float diagonal)
{
    b2Mat22 K;
    K.ex.x = mA + mB + iA * rA.y * rA.y + iB * rB.y * rB.y + diagonal;
    K.ex.y = -iA * rA.x * rA.y - iB * rB.x * rB.y;
    K.ey.x = K.ex.y;
    K.ey.y = mA + mB + iA * rA.x * rA.x + iB * rB.x * rB.x + diagonal;
    return K.GetInverse();
}

void b2ClampLength(b2Vec2* impulse, float maxLength)
{
    if (impulse->LengthSquared() > maxLength * maxLength)
    {
        impulse->Normalize();
        *impulse *= maxLength;
    }
}

namespace
{
template <typename JointT, typename DefT>
b2Joint* ConstructJoint(const b2JointDef* def, b2BlockAllocator* allocator)
{
    void* memory = allocator->Allocate(sizeof(JointT));
    return new (memory) JointT(static_cast<const DefT*>(def));
}

// The object size of each joint type, by type number.
int JointObjectSize(int type)
{
    switch (type)
    {
    case e_revoluteJoint: return sizeof(b2RevoluteJoint);
    case e_prismaticJoint: return sizeof(b2PrismaticJoint);
    case e_distanceJoint: return sizeof(b2DistanceJoint);
    case e_pulleyJoint: return sizeof(b2PulleyJoint);
    case e_mouseJoint: return sizeof(b2MouseJoint);
    case e_gearJoint: return sizeof(b2GearJoint);
    case e_wheelJoint: return sizeof(b2WheelJoint);
    case e_weldJoint: return sizeof(b2WeldJoint);
    case e_frictionJoint: return sizeof(b2FrictionJoint);
    case e_ropeJoint: return sizeof(b2RopeJoint);
    case e_motorJoint: return sizeof(b2MotorJoint);
    default: return 0;
    }
}
} // namespace

b2Joint* b2Joint::CreateByType(const b2JointDef* def, b2BlockAllocator* allocator)
{
    switch (def->type)
    {
    case e_revoluteJoint: return ConstructJoint<b2RevoluteJoint, b2RevoluteJointDef>(def, allocator);
    case e_prismaticJoint: return ConstructJoint<b2PrismaticJoint, b2PrismaticJointDef>(def, allocator);
    case e_distanceJoint: return ConstructJoint<b2DistanceJoint, b2DistanceJointDef>(def, allocator);
    case e_pulleyJoint: return ConstructJoint<b2PulleyJoint, b2PulleyJointDef>(def, allocator);
    case e_mouseJoint: return ConstructJoint<b2MouseJoint, b2MouseJointDef>(def, allocator);
    case e_gearJoint: return ConstructJoint<b2GearJoint, b2GearJointDef>(def, allocator);
    case e_wheelJoint: return ConstructJoint<b2WheelJoint, b2WheelJointDef>(def, allocator);
    case e_weldJoint: return ConstructJoint<b2WeldJoint, b2WeldJointDef>(def, allocator);
    case e_frictionJoint: return ConstructJoint<b2FrictionJoint, b2FrictionJointDef>(def, allocator);
    case e_ropeJoint: return ConstructJoint<b2RopeJoint, b2RopeJointDef>(def, allocator);
    case e_motorJoint: return ConstructJoint<b2MotorJoint, b2MotorJointDef>(def, allocator);
    default: return nullptr;
    }
}

void b2Joint::DestroyByType(b2Joint* joint, b2BlockAllocator* allocator)
{
    const int size = JointObjectSize(joint->m_type);
    joint->~b2Joint();
    allocator->Free(joint, size);
}

b2Joint::b2Joint(const b2JointDef* def)
    : m_type(def->type), m_prev(nullptr), m_next(nullptr), m_bodyA(def->bodyA), m_bodyB(def->bodyB), m_index(0),
      m_islandFlag(false), m_collideConnected(def->collideConnected), m_userData(def->userData)
{
    m_edgeA = b2JointEdge{nullptr, nullptr, nullptr, nullptr};
    m_edgeB = b2JointEdge{nullptr, nullptr, nullptr, nullptr};
}

b2Joint::SolverBody b2Joint::CacheBody(const b2Body* body)
{
    return SolverBody{body->m_islandIndex, body->m_sweep.localCenter, body->m_invMass, body->m_invI};
}

int b2Joint::IslandIndex(const b2Body* body)
{
    return body->m_islandIndex;
}

void b2Joint::Dump()
{
    b2Log("// Dump is not supported for this joint type.\n");
}

void b2Joint::DumpHeader(const char* definitionName) const
{
    b2Log("  %s jd;\n", definitionName);
    b2Log("  jd.bodyA = bodies[%d];\n", IslandIndex(m_bodyA));
    b2Log("  jd.bodyB = bodies[%d];\n", IslandIndex(m_bodyB));
    b2Log("  jd.collideConnected = bool(%d);\n", m_collideConnected);
}

void b2Joint::DumpVec(const char* field, const b2Vec2& v)
{
    b2Log("  jd.%s.Set(%.15lef, %.15lef);\n", field, static_cast<double>(v.x), static_cast<double>(v.y));
}

void b2Joint::DumpFloat(const char* field, float value)
{
    b2Log("  jd.%s = %.15lef;\n", field, static_cast<double>(value));
}

void b2Joint::DumpBool(const char* field, bool value)
{
    b2Log("  jd.%s = bool(%d);\n", field, value);
}

void b2Joint::DumpFooter() const
{
    b2Log("  joints[%d] = m_world->CreateJoint(&jd);\n", m_index);
}
