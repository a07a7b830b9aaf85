/*
 * Solves the pulley as one scalar equality, C = constant - lengthA - ratio x lengthB, with a
 * single impulse shared by both sides. PrepareVelocitySolve caches the bodies, arms, rope
 * directions and effective mass, which SolveVelocity reuses, while SolvePosition measures the
 * ropes afresh from the current positions. ComputeRopes reads the cached inverse masses, so the
 * prepare step must come first. The accumulated impulse is kept between steps for warm starting.
 */
#include "Runtime/Physics2D/World/PulleyJoint.h"

#include "Runtime/Physics2D/World/Body.h"

// Shorter than this, a rope side gives no direction.
static constexpr float kPulleyMinSide = 10.0f * b2LinearSlop;

// The constant comes from the definition's lengths, not from where the bodies are; if the two
// disagree, SolvePosition moves the bodies towards the defined lengths.
b2PulleyJoint::b2PulleyJoint(const b2PulleyJointDef* def)
    : b2Joint(def), m_groundAnchorA(def->groundAnchorA), m_groundAnchorB(def->groundAnchorB),
      m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB), m_lengthA(def->lengthA),
      m_lengthB(def->lengthB), m_ratio(def->ratio), m_constant(def->lengthA + def->ratio * def->lengthB),
      m_impulse(0.0f), m_uA(0.0f, 0.0f), m_uB(0.0f, 0.0f), m_rA(0.0f, 0.0f), m_rB(0.0f, 0.0f), m_mass(0.0f),
      m_A{}, m_B{}
{
}

b2Vec2 b2PulleyJoint::WorldAnchorA() const
{
    return b2Mul(m_bodyA->GetTransform(), m_localAnchorA);
}

b2Vec2 b2PulleyJoint::WorldAnchorB() const
{
    return b2Mul(m_bodyB->GetTransform(), m_localAnchorB);
}

float b2PulleyJoint::GetCurrentLengthA() const
{
    return b2Distance(WorldAnchorA(), m_groundAnchorA);
}

float b2PulleyJoint::GetCurrentLengthB() const
{
    return b2Distance(WorldAnchorB(), m_groundAnchorB);
}

// The ground anchors are held in world space, so they must shift with the origin; local anchors
// and rope lengths do not depend on it.
void b2PulleyJoint::MoveOrigin(const b2Vec2& newOrigin)
{
    m_groundAnchorA -= newOrigin;
    m_groundAnchorB -= newOrigin;
}

b2PulleyJoint::Ropes b2PulleyJoint::ComputeRopes(const b2Position& pA, const b2Position& pB, const b2Vec2& rA,
                                                 const b2Vec2& rB) const
{
    Ropes ropes;
    ropes.uA = pA.c + rA - m_groundAnchorA;
    ropes.uB = pB.c + rB - m_groundAnchorB;
    ropes.lengthA = ropes.uA.Length();
    ropes.lengthB = ropes.uB.Length();
    // A side of 0.05 or less gets a zero direction instead of a division by a tiny length. It then
    // receives no impulse, though its body's inverse mass still counts below.
    if (ropes.lengthA > kPulleyMinSide)
        ropes.uA *= 1.0f / ropes.lengthA;
    else
        ropes.uA.SetZero();
    if (ropes.lengthB > kPulleyMinSide)
        ropes.uB *= 1.0f / ropes.lengthB;
    else
        ropes.uB.SetZero();

    const float ruA = b2Cross(rA, ropes.uA);
    const float ruB = b2Cross(rB, ropes.uB);
    const float mA = m_A.invMass + m_A.invI * ruA * ruA;
    const float mB = m_B.invMass + m_B.invI * ruB * ruB;
    // The ratio scales both side B's impulse and its rope speed, hence the square: inverse masses
    // of 1, ratio 2 and no rotation give 1 + 4 = 5, so a mass of 0.2.
    ropes.mass = mA + m_ratio * m_ratio * mB;
    if (ropes.mass > 0.0f)
        ropes.mass = 1.0f / ropes.mass;
    return ropes;
}

void b2PulleyJoint::ApplyRopeImpulse(b2Velocity& vA, b2Velocity& vB, float impulse) const
{
    const b2Vec2 PA = -impulse * m_uA;
    const b2Vec2 PB = (-m_ratio * impulse) * m_uB;
    vA.v += m_A.invMass * PA;
    vA.w += m_A.invI * b2Cross(m_rA, PA);
    vB.v += m_B.invMass * PB;
    vB.w += m_B.invI * b2Cross(m_rB, PB);
}

void b2PulleyJoint::PrepareVelocitySolve(const b2SolverData& data)
{
    m_A = CacheBody(m_bodyA);
    m_B = CacheBody(m_bodyB);
    const b2Position& pA = data.positions[m_A.index];
    const b2Position& pB = data.positions[m_B.index];
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];

    const b2Rot qA(pA.a), qB(pB.a);
    m_rA = b2Mul(qA, m_localAnchorA - m_A.localCenter);
    m_rB = b2Mul(qB, m_localAnchorB - m_B.localCenter);
    const Ropes ropes = ComputeRopes(pA, pB, m_rA, m_rB);
    m_uA = ropes.uA;
    m_uB = ropes.uB;
    m_mass = ropes.mass;

    if (data.step.warmStarting)
    {
        m_impulse *= data.step.dtRatio;
        ApplyRopeImpulse(vA, vB, m_impulse);
    }
    else
    {
        m_impulse = 0.0f;
    }
}

void b2PulleyJoint::SolveVelocity(const b2SolverData& data)
{
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];
    const b2Vec2 vpA = vA.v + b2Cross(vA.w, m_rA);
    const b2Vec2 vpB = vB.v + b2Cross(vB.w, m_rB);
    // Time derivative of C. The impulse that cancels it is summed without a clamp, so the total
    // may take either sign.
    const float Cdot = -b2Dot(m_uA, vpA) - m_ratio * b2Dot(m_uB, vpB);
    const float impulse = -m_mass * Cdot;
    m_impulse += impulse;
    ApplyRopeImpulse(vA, vB, impulse);
}

bool b2PulleyJoint::SolvePosition(const b2SolverData& data)
{
    b2Position& pA = data.positions[m_A.index];
    b2Position& pB = data.positions[m_B.index];
    const b2Rot qA(pA.a), qB(pB.a);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_A.localCenter);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_B.localCenter);
    const Ropes ropes = ComputeRopes(pA, pB, rA, rB);

    const float C = m_constant - ropes.lengthA - m_ratio * ropes.lengthB;
    // With constant 10, lengths 4 and 3.5, ratio 2 and mass 0.2, C is -1 and the impulse 0.2: A
    // moves 0.2 and B 0.4 towards their ground anchors, and 3.8 + 2 x 3.1 is 10 again.
    const float impulse = -ropes.mass * C;
    const b2Vec2 PA = -impulse * ropes.uA;
    const b2Vec2 PB = (-m_ratio * impulse) * ropes.uB;
    pA.c += m_A.invMass * PA;
    pA.a += m_A.invI * b2Cross(rA, PA);
    pB.c += m_B.invMass * PB;
    pB.a += m_B.invI * b2Cross(rB, PB);
    return std::fabs(C) < b2LinearSlop;
}

void b2PulleyJoint::Dump()
{
    DumpHeader("b2PulleyJointDef");
    DumpVec("groundAnchorA", m_groundAnchorA);
    DumpVec("groundAnchorB", m_groundAnchorB);
    DumpVec("localAnchorA", m_localAnchorA);
    DumpVec("localAnchorB", m_localAnchorB);
    DumpFloat("lengthA", m_lengthA);
    DumpFloat("lengthB", m_lengthB);
    DumpFloat("ratio", m_ratio);
    DumpFooter();
}
