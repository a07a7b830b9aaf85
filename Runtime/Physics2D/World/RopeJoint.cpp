/*
 * Treats the rope as a one-sided distance limit whose accumulated impulse is never positive.
 * PrepareVelocitySolve measures the rope and caches its direction, length and effective mass for
 * the velocity iterations. SolvePosition measures the length again but reuses that mass, so it too
 * depends on the prepare step.
 */
#include "Runtime/Physics2D/World/RopeJoint.h"

#include <algorithm>

#include "Runtime/Physics2D/World/Body.h"

b2RopeJoint::b2RopeJoint(const b2RopeJointDef* def)
    : b2Joint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB),
      m_maxLength(def->maxLength), m_length(0.0f), m_impulse(0.0f), m_u(0.0f, 0.0f), m_rA(0.0f, 0.0f),
      m_rB(0.0f, 0.0f), m_mass(0.0f), m_state(e_inactiveLimit), m_A{}, m_B{}
{
}

b2Vec2 b2RopeJoint::WorldAnchorA() const
{
    return b2Mul(m_bodyA->GetTransform(), m_localAnchorA);
}

b2Vec2 b2RopeJoint::WorldAnchorB() const
{
    return b2Mul(m_bodyB->GetTransform(), m_localAnchorB);
}

// The direction runs from A to B and the impulse is zero or negative, so the force points from B
// back towards A.
b2Vec2 b2RopeJoint::ReactionForce(float inv_dt) const
{
    return (inv_dt * m_impulse) * m_u;
}

void b2RopeJoint::PrepareVelocitySolve(const b2SolverData& data)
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
    m_u = pB.c + m_rB - pA.c - m_rA;
    m_length = m_u.Length();
    m_state = m_length - m_maxLength > 0.0f ? e_atUpperLimit : e_inactiveLimit;

    // Nearly coincident anchors give no usable direction. The zero mass makes both solve methods
    // produce no impulse for this step, and the negated test also catches a NaN length.
    if (!(m_length > b2LinearSlop))
    {
        m_u.SetZero();
        m_mass = 0.0f;
        m_impulse = 0.0f;
        return;
    }

    m_u *= 1.0f / m_length;
    const float crA = b2Cross(m_rA, m_u);
    const float crB = b2Cross(m_rB, m_u);
    const float invMass = m_A.invMass + m_A.invI * crA * crA + m_B.invMass + m_B.invI * crB * crB;
    m_mass = invMass != 0.0f ? 1.0f / invMass : 0.0f;

    if (data.step.warmStarting)
    {
        m_impulse *= data.step.dtRatio;
        const b2Vec2 P = m_impulse * m_u;
        Apply(vA, vB, m_A, m_B, P, b2Cross(m_rA, P), b2Cross(m_rB, P));
    }
    else
    {
        m_impulse = 0.0f;
    }
}

void b2RopeJoint::SolveVelocity(const b2SolverData& data)
{
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];
    const b2Vec2 vpA = vA.v + b2Cross(vA.w, m_rA);
    const b2Vec2 vpB = vB.v + b2Cross(vB.w, m_rB);

    const float C = m_length - m_maxLength;
    float Cdot = b2Dot(m_u, vpB - vpA);
    // Slack may close within this step, but not overshoot.
    if (C < 0.0f)
        Cdot += data.step.inv_dt * C;

    // With slack 0.1 at 60 steps per second, Cdot drops by 6: parting at 4 gives -2 and no pull,
    // while parting at 8 gives 2 and is braked to 6, which just uses up the slack.
    const float impulse = -m_mass * Cdot;
    const float oldImpulse = m_impulse;
    // The clamp acts on the total, so a later iteration may give back part of an earlier pull but
    // never turn it into a push.
    m_impulse = std::min(0.0f, m_impulse + impulse);
    const b2Vec2 P = (m_impulse - oldImpulse) * m_u;
    Apply(vA, vB, m_A, m_B, P, b2Cross(m_rA, P), b2Cross(m_rB, P));
}

bool b2RopeJoint::SolvePosition(const b2SolverData& data)
{
    b2Position& pA = data.positions[m_A.index];
    b2Position& pB = data.positions[m_B.index];
    const b2Rot qA(pA.a), qB(pB.a);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_A.localCenter);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_B.localCenter);
    b2Vec2 u = pB.c + rB - pA.c - rA;

    const float length = u.Normalize();
    // Slack clamps to zero and leaves the bodies alone. With the initial cap of 0.2, a rope 3 too
    // long is shortened by at most 0.2 per call, while the return value tests the full excess.
    const float C = b2Clamp(length - m_maxLength, 0.0f, b2MaxLinearCorrection);
    const float impulse = -m_mass * C;
    const b2Vec2 P = impulse * u;
    Apply(pA, pB, m_A, m_B, P, b2Cross(rA, P), b2Cross(rB, P));
    return length - m_maxLength < b2LinearSlop;
}

void b2RopeJoint::Dump()
{
    DumpHeader("b2RopeJointDef");
    DumpVec("localAnchorA", m_localAnchorA);
    DumpVec("localAnchorB", m_localAnchorB);
    DumpFloat("maxLength", m_maxLength);
    DumpFooter();
}
