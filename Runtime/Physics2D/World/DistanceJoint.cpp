/*
 * Solves a single constraint along the line between two anchors, either rigid or as a damped
 * spring. PrepareVelocitySolve must run first in each step: it caches the bodies, the axis and the
 * effective mass that both solve passes read. SolveVelocity then refines the accumulated impulse,
 * and SolvePosition removes remaining length error for the rigid form only. The accumulated
 * impulse carries over to warm start the next step.
 */
#include "Runtime/Physics2D/World/DistanceJoint.h"

#include "Runtime/Physics2D/World/Body.h"

b2DistanceJoint::b2DistanceJoint(const b2DistanceJointDef* def)
    : b2Joint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB), m_length(def->length),
      m_frequencyHz(def->frequencyHz), m_dampingRatio(def->dampingRatio), m_bias(0.0f), m_gamma(0.0f),
      m_impulse(0.0f), m_u(0.0f, 0.0f), m_rA(0.0f, 0.0f), m_rB(0.0f, 0.0f), m_mass(0.0f), m_A{}, m_B{}
{
}

b2Vec2 b2DistanceJoint::WorldAnchorA() const
{
    return b2Mul(m_bodyA->GetTransform(), m_localAnchorA);
}

b2Vec2 b2DistanceJoint::WorldAnchorB() const
{
    return b2Mul(m_bodyB->GetTransform(), m_localAnchorB);
}

// The impulse is summed over a step, so multiplying by the inverse step length turns it into a
// force along the axis.
b2Vec2 b2DistanceJoint::ReactionForce(float inv_dt) const
{
    return (inv_dt * m_impulse) * m_u;
}

void b2DistanceJoint::PrepareVelocitySolve(const b2SolverData& data)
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

    // Anchors on top of each other give no direction to act along.
    const float length = m_u.Length();
    if (length > b2LinearSlop)
        m_u *= 1.0f / length;
    else
        m_u.Set(0.0f, 0.0f);

    const float crAu = b2Cross(m_rA, m_u);
    const float crBu = b2Cross(m_rB, m_u);
    // Inverse effective mass along the axis: both linear parts plus the rotation each lever arm
    // allows. It is zero when neither body can respond, hence the guard below.
    const float invMass = m_A.invMass + m_A.invI * crAu * crAu + m_B.invMass + m_B.invI * crBu * crBu;
    m_mass = invMass != 0.0f ? 1.0f / invMass : 0.0f;

    if (m_frequencyHz > 0.0f)
    {
        const float C = length - m_length;
        // The soft constraint is computed from the rigid mass, so m_mass may be softened by gamma
        // only afterwards.
        const b2SoftConstraint soft = b2ComputeSoftConstraint(m_mass, m_frequencyHz, m_dampingRatio, data.step.dt);
        m_gamma = soft.gamma;
        m_bias = C * soft.biasFactor;
        const float sum = invMass + m_gamma;
        m_mass = sum != 0.0f ? 1.0f / sum : 0.0f;
    }
    else
    {
        m_gamma = 0.0f;
        m_bias = 0.0f;
    }

    if (data.step.warmStarting)
    {
        // Rescales the kept impulse to the new step length; with a ratio of 2, an impulse of 3
        // becomes 6.
        m_impulse *= data.step.dtRatio;
        const b2Vec2 P = m_impulse * m_u;
        Apply(vA, vB, m_A, m_B, P, b2Cross(m_rA, P), b2Cross(m_rB, P));
    }
    else
    {
        m_impulse = 0.0f;
    }
}

void b2DistanceJoint::SolveVelocity(const b2SolverData& data)
{
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];
    const b2Vec2 vpA = vA.v + b2Cross(vA.w, m_rA);
    const b2Vec2 vpB = vB.v + b2Cross(vB.w, m_rB);
    const float Cdot = b2Dot(m_u, vpB - vpA);

    // Anchors separating at 2 with mass 0.5 and no spring terms give -1, a pull. The sum is not
    // clamped, so the joint both pulls and pushes.
    const float impulse = -m_mass * (Cdot + m_bias + m_gamma * m_impulse);
    m_impulse += impulse;
    const b2Vec2 P = impulse * m_u;
    Apply(vA, vB, m_A, m_B, P, b2Cross(m_rA, P), b2Cross(m_rB, P));
}

bool b2DistanceJoint::SolvePosition(const b2SolverData& data)
{
    // A spring is left to its velocity rows.
    if (m_frequencyHz > 0.0f)
        return true;

    b2Position& pA = data.positions[m_A.index];
    b2Position& pB = data.positions[m_B.index];
    // Arms and axis are recomputed because the positions have moved since the prepare step; the
    // mass is reused.
    const b2Rot qA(pA.a), qB(pB.a);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_A.localCenter);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_B.localCenter);
    b2Vec2 u = pB.c + rB - pA.c - rA;

    const float length = u.Normalize();
    float C = length - m_length;
    C = b2Clamp(C, -b2MaxLinearCorrection, b2MaxLinearCorrection);

    const float impulse = -m_mass * C;
    const b2Vec2 P = impulse * u;
    Apply(pA, pB, m_A, m_B, P, b2Cross(rA, P), b2Cross(rB, P));
    // Judges the error found before this correction, not what is left after it.
    return std::fabs(C) < b2LinearSlop;
}

void b2DistanceJoint::Dump()
{
    DumpHeader("b2DistanceJointDef");
    DumpVec("localAnchorA", m_localAnchorA);
    DumpVec("localAnchorB", m_localAnchorB);
    DumpFloat("length", m_length);
    DumpFloat("frequencyHz", m_frequencyHz);
    DumpFloat("dampingRatio", m_dampingRatio);
    DumpFooter();
}
