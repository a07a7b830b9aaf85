/*
 * Holds two bodies together at an anchor point and at a fixed relative angle, either rigidly or
 * with a spring on the angle. PrepareVelocitySolve must run first in a solve: it caches the body
 * data, arms and masses that SolveVelocity and SolvePosition then use. The accumulated impulse
 * lives on between steps, feeding the warm start and the reaction force and torque. A frequency
 * above 0 selects the spring, and the same test must pick the branch in all three solver methods,
 * because m_mass is laid out differently for each.
 */
#include "Runtime/Physics2D/World/WeldJoint.h"

#include <algorithm>

#include "Runtime/Physics2D/World/Body.h"

b2WeldJoint::b2WeldJoint(const b2WeldJointDef* def)
    : b2Joint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB),
      m_referenceAngle(def->referenceAngle), m_frequencyHz(def->frequencyHz), m_dampingRatio(def->dampingRatio),
      m_impulse(0.0f, 0.0f, 0.0f), m_bias(0.0f), m_gamma(0.0f), m_rA(0.0f, 0.0f), m_rB(0.0f, 0.0f), m_A{}, m_B{}
{
    m_mass.SetZero();
}

b2Vec2 b2WeldJoint::WorldAnchorA() const
{
    return b2Mul(m_bodyA->GetTransform(), m_localAnchorA);
}

b2Vec2 b2WeldJoint::WorldAnchorB() const
{
    return b2Mul(m_bodyB->GetTransform(), m_localAnchorB);
}

b2Vec2 b2WeldJoint::ReactionForce(float inv_dt) const
{
    // Impulse over time is force: an accumulated 0.5 at an inverse step of 60 reads as 30.
    return inv_dt * b2Vec2(m_impulse.x, m_impulse.y);
}

float b2WeldJoint::ReactionTorque(float inv_dt) const
{
    return inv_dt * m_impulse.z;
}

// Builds the symmetric matrix that turns an impulse (x, y, angular) into the change of relative
// velocity at the anchor. It reads the masses cached in m_A and m_B. With both arms zero it is
// diagonal: mA + mB twice, then iA + iB.
b2Mat33 b2WeldJoint::ComputeK(const b2Vec2& rA, const b2Vec2& rB) const
{
    const float mA = m_A.invMass, mB = m_B.invMass;
    const float iA = m_A.invI, iB = m_B.invI;
    b2Mat33 K;
    K.ex.x = mA + mB + rA.y * rA.y * iA + rB.y * rB.y * iB;
    K.ey.x = -rA.y * rA.x * iA - rB.y * rB.x * iB;
    K.ez.x = -rA.y * iA - rB.y * iB;
    K.ex.y = K.ey.x;
    K.ey.y = mA + mB + rA.x * rA.x * iA + rB.x * rB.x * iB;
    K.ez.y = rA.x * iA + rB.x * iB;
    K.ex.z = K.ez.x;
    K.ey.z = K.ez.y;
    K.ez.z = iA + iB;
    return K;
}

void b2WeldJoint::PrepareVelocitySolve(const b2SolverData& data)
{
    m_A = CacheBody(m_bodyA);
    m_B = CacheBody(m_bodyB);
    const float aA = data.positions[m_A.index].a;
    const float aB = data.positions[m_B.index].a;
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];

    const b2Rot qA(aA), qB(aB);
    // Arms run from the centre of mass, not the body's origin, because the solver's positions and
    // velocities belong to that centre.
    m_rA = b2Mul(qA, m_localAnchorA - m_A.localCenter);
    m_rB = b2Mul(qB, m_localAnchorB - m_B.localCenter);
    const b2Mat33 K = ComputeK(m_rA, m_rB);

    if (m_frequencyHz > 0.0f)
    {
        // With a spring, the point and the angle are solved apart: a 2x2 inverse for the point,
        // and a scalar in ez.z for the angle.
        K.GetInverse22(&m_mass);
        const float invM = m_A.invI + m_B.invI;
        // The inverse inertias sum to 0 when neither body can rotate; the angular mass is then 0
        // instead of a division by zero.
        const float m = invM > 0.0f ? 1.0f / invM : 0.0f;
        // Angles of 0.1 on A and 0.4 on B with a reference of 0.2 give C = 0.1: B is turned 0.1
        // too far.
        const float C = aB - aA - m_referenceAngle;
        const b2SoftConstraint soft = b2ComputeSoftConstraint(m, m_frequencyHz, m_dampingRatio, data.step.dt);
        m_gamma = soft.gamma;
        m_bias = C * soft.biasFactor;
        const float sum = invM + m_gamma;
        m_mass.ez.z = sum != 0.0f ? 1.0f / sum : 0.0f;
    }
    else
    {
        K.GetSymInverse33(&m_mass);
        // The rigid form carries no bias; SolvePosition removes its drift instead.
        m_gamma = 0.0f;
        m_bias = 0.0f;
    }

    if (data.step.warmStarting)
    {
        // Last step's impulse is rescaled to the new step length: going from 0.02 s to 0.01 s
        // gives a ratio of 0.5 and halves it.
        m_impulse *= data.step.dtRatio;
        const b2Vec2 P(m_impulse.x, m_impulse.y);
        Apply(vA, vB, m_A, m_B, P, b2Cross(m_rA, P) + m_impulse.z, b2Cross(m_rB, P) + m_impulse.z);
    }
    else
    {
        m_impulse.SetZero();
    }
}

void b2WeldJoint::SolveVelocity(const b2SolverData& data)
{
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];

    if (m_frequencyHz > 0.0f)
    {
        const float Cdot2 = vB.w - vA.w;
        // The gamma term needs the impulse accumulated so far, so it is read before impulse2 is
        // added.
        const float impulse2 = -m_mass.ez.z * (Cdot2 + m_bias + m_gamma * m_impulse.z);
        m_impulse.z += impulse2;
        vA.w -= m_A.invI * impulse2;
        vB.w += m_B.invI * impulse2;

        // Computed after the angular part, so that it sees the angular velocities just changed.
        const b2Vec2 Cdot1 = vB.v + b2Cross(vB.w, m_rB) - vA.v - b2Cross(vA.w, m_rA);
        const b2Vec2 impulse1 = -b2Mul22(m_mass, Cdot1);
        m_impulse.x += impulse1.x;
        m_impulse.y += impulse1.y;
        Apply(vA, vB, m_A, m_B, impulse1, b2Cross(m_rA, impulse1), b2Cross(m_rB, impulse1));
    }
    else
    {
        const b2Vec2 Cdot1 = vB.v + b2Cross(vB.w, m_rB) - vA.v - b2Cross(vA.w, m_rA);
        const float Cdot2 = vB.w - vA.w;
        // Point and angle are solved together, since an impulse at the anchor also turns the
        // bodies.
        const b2Vec3 impulse = -b2Mul(m_mass, b2Vec3(Cdot1.x, Cdot1.y, Cdot2));
        m_impulse += impulse;
        const b2Vec2 P(impulse.x, impulse.y);
        Apply(vA, vB, m_A, m_B, P, b2Cross(m_rA, P) + impulse.z, b2Cross(m_rB, P) + impulse.z);
    }
}

bool b2WeldJoint::SolvePosition(const b2SolverData& data)
{
    b2Position& pA = data.positions[m_A.index];
    b2Position& pB = data.positions[m_B.index];
    // Arms and matrix are rebuilt from the current angles, because position corrections turn the
    // bodies after PrepareVelocitySolve computed its own.
    const b2Rot qA(pA.a), qB(pB.a);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_A.localCenter);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_B.localCenter);
    const b2Mat33 K = ComputeK(rA, rB);

    const b2Vec2 C1 = pB.c + rB - pA.c - rA;
    const float positionError = C1.Length();
    float angularError = 0.0f;

    if (m_frequencyHz > 0.0f)
    {
        // Only the point is corrected here; the angle is left to the spring, and angularError
        // stays 0 so it cannot hold back convergence.
        const b2Vec2 P = -K.Solve22(C1);
        Apply(pA, pB, m_A, m_B, P, b2Cross(rA, P), b2Cross(rB, P));
    }
    else
    {
        const float C2 = pB.a - pA.a - m_referenceAngle;
        angularError = std::fabs(C2);
        const b2Vec3 impulse = -K.Solve33(b2Vec3(C1.x, C1.y, C2));
        const b2Vec2 P(impulse.x, impulse.y);
        Apply(pA, pB, m_A, m_B, P, b2Cross(rA, P) + impulse.z, b2Cross(rB, P) + impulse.z);
    }

    // Both errors were measured before this call's correction, so a call that closes a large gap
    // still returns false and the next one confirms it.
    return positionError <= b2LinearSlop && angularError <= b2AngularSlop;
}

void b2WeldJoint::Dump()
{
    DumpHeader("b2WeldJointDef");
    DumpVec("localAnchorA", m_localAnchorA);
    DumpVec("localAnchorB", m_localAnchorB);
    DumpFloat("referenceAngle", m_referenceAngle);
    DumpFloat("frequencyHz", m_frequencyHz);
    DumpFloat("dampingRatio", m_dampingRatio);
    DumpFooter();
}
