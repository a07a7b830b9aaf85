/*
 * Solves top-down friction by driving the relative velocity of two bodies towards zero, with
 * impulses capped by a maximum force and torque. PrepareVelocitySolve must run first in each step:
 * it caches body data, effective masses and anchor arms, and applies the impulses kept from the
 * last step. SolveVelocity then refines those running totals, which the reaction getters scale by
 * the inverse time step.
 */
#include "Runtime/Physics2D/World/FrictionJoint.h"

#include "Runtime/Physics2D/World/Body.h"

b2FrictionJoint::b2FrictionJoint(const b2FrictionJointDef* def)
    : b2Joint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB), m_maxForce(def->maxForce),
      m_maxTorque(def->maxTorque), m_linearImpulse(0.0f, 0.0f), m_angularImpulse(0.0f), m_rA(0.0f, 0.0f),
      m_rB(0.0f, 0.0f), m_angularMass(0.0f), m_A{}, m_B{}
{
    m_linearMass.SetZero();
}

b2Vec2 b2FrictionJoint::WorldAnchorA() const
{
    return b2Mul(m_bodyA->GetTransform(), m_localAnchorA);
}

b2Vec2 b2FrictionJoint::WorldAnchorB() const
{
    return b2Mul(m_bodyB->GetTransform(), m_localAnchorB);
}

b2Vec2 b2FrictionJoint::ReactionForce(float inv_dt) const
{
    return inv_dt * m_linearImpulse;
}

float b2FrictionJoint::ReactionTorque(float inv_dt) const
{
    return inv_dt * m_angularImpulse;
}

void b2FrictionJoint::PrepareVelocitySolve(const b2SolverData& data)
{
    m_A = CacheBody(m_bodyA);
    m_B = CacheBody(m_bodyB);
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];
    const b2Rot qA(data.positions[m_A.index].a), qB(data.positions[m_B.index].a);
    // Arms run from the centre of mass to the anchor, in world orientation, because the solver's
    // velocities are those of the mass centres.
    m_rA = b2Mul(qA, m_localAnchorA - m_A.localCenter);
    m_rB = b2Mul(qB, m_localAnchorB - m_B.localCenter);

    m_linearMass = b2PointMass(m_A.invMass, m_B.invMass, m_A.invI, m_B.invI, m_rA, m_rB, 0.0f);
    m_angularMass = m_A.invI + m_B.invI;
    // The sum is zero when neither body can rotate; it then stays zero and no angular impulse
    // results.
    if (m_angularMass > 0.0f)
        m_angularMass = 1.0f / m_angularMass;

    if (data.step.warmStarting)
    {
        // Impulse is force times time, so the stored totals are rescaled when the step length
        // changes: at a ratio of 0.5, an impulse of 4 starts as 2.
        m_linearImpulse *= data.step.dtRatio;
        m_angularImpulse *= data.step.dtRatio;
        const b2Vec2 P = m_linearImpulse;
        Apply(vA, vB, m_A, m_B, P, b2Cross(m_rA, P) + m_angularImpulse, b2Cross(m_rB, P) + m_angularImpulse);
    }
    else
    {
        m_linearImpulse.SetZero();
        m_angularImpulse = 0.0f;
    }
}

void b2FrictionJoint::SolveVelocity(const b2SolverData& data)
{
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];
    const float h = data.step.dt;

    // Angular friction goes first, so the linear part below reads the angular velocities it has
    // just changed.
    SolveBoundedAngular(vA, vB, m_A, m_B, vB.w - vA.w, m_angularMass, h * m_maxTorque, &m_angularImpulse);

    {
        const b2Vec2 Cdot = vB.v + b2Cross(vB.w, m_rB) - vA.v - b2Cross(vA.w, m_rA);
        const b2Vec2 oldImpulse = m_linearImpulse;
        m_linearImpulse += -b2Mul(m_linearMass, Cdot);
        // The limit applies to the running total, and only the change is applied. With h = 0.02
        // and m_maxForce = 10 the cap is 0.2; a total of 0.15 that would grow by 0.1 along the
        // same direction stops at 0.2, and 0.05 is applied.
        b2ClampLength(&m_linearImpulse, h * m_maxForce);
        const b2Vec2 impulse = m_linearImpulse - oldImpulse;
        Apply(vA, vB, m_A, m_B, impulse, b2Cross(m_rA, impulse), b2Cross(m_rB, impulse));
    }
}

void b2FrictionJoint::Dump()
{
    DumpHeader("b2FrictionJointDef");
    DumpVec("localAnchorA", m_localAnchorA);
    DumpVec("localAnchorB", m_localAnchorB);
    DumpFloat("maxForce", m_maxForce);
    DumpFloat("maxTorque", m_maxTorque);
    DumpFooter();
}
