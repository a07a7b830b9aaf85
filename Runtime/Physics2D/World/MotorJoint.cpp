/*
 * Holds two bodies at a set relative position and angle by correcting velocities alone.
 * PrepareVelocitySolve has to come first in a step: it caches both bodies, measures the errors
 * once and reapplies the stored impulses. SolveVelocity then refines those impulses against the
 * current velocities, and the reaction getters turn the same sums into force and torque.
 */
#include "Runtime/Physics2D/World/MotorJoint.h"

#include "Runtime/Physics2D/World/Body.h"

b2MotorJoint::b2MotorJoint(const b2MotorJointDef* def)
    : b2Joint(def), m_linearOffset(def->linearOffset), m_angularOffset(def->angularOffset),
      m_maxForce(def->maxForce), m_maxTorque(def->maxTorque), m_correctionFactor(def->correctionFactor),
      m_linearImpulse(0.0f, 0.0f), m_angularImpulse(0.0f), m_rA(0.0f, 0.0f), m_rB(0.0f, 0.0f),
      m_linearError(0.0f, 0.0f), m_angularError(0.0f), m_angularMass(0.0f), m_A{}, m_B{}
{
    m_linearMass.SetZero();
}

b2Vec2 b2MotorJoint::WorldAnchorA() const
{
    return m_bodyA->GetPosition();
}

b2Vec2 b2MotorJoint::WorldAnchorB() const
{
    return m_bodyB->GetPosition();
}

b2Vec2 b2MotorJoint::ReactionForce(float inv_dt) const
{
    return inv_dt * m_linearImpulse;
}

float b2MotorJoint::ReactionTorque(float inv_dt) const
{
    return inv_dt * m_angularImpulse;
}

void b2MotorJoint::PrepareVelocitySolve(const b2SolverData& data)
{
    m_A = CacheBody(m_bodyA);
    m_B = CacheBody(m_bodyB);
    const b2Position& pA = data.positions[m_A.index];
    const b2Position& pB = data.positions[m_B.index];
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];

    const b2Rot qA(pA.a), qB(pB.a);
    // Levers from each centre of mass to the body's origin, so the joint acts at the points that
    // WorldAnchorA and WorldAnchorB report.
    m_rA = b2Mul(qA, -m_A.localCenter);
    m_rB = b2Mul(qB, -m_B.localCenter);

    m_linearMass = b2PointMass(m_A.invMass, m_B.invMass, m_A.invI, m_B.invI, m_rA, m_rB, 0.0f);
    m_angularMass = m_A.invI + m_B.invI;
    // With two bodies of zero inverse inertia the mass stays 0 instead of becoming infinite.
    if (m_angularMass > 0.0f)
        m_angularMass = 1.0f / m_angularMass;

    m_linearError = pB.c + m_rB - pA.c - m_rA - b2Mul(qA, m_linearOffset);
    m_angularError = pB.a - pA.a - m_angularOffset;

    if (data.step.warmStarting)
    {
        // An impulse is force times step length, so the stored one is rescaled before reuse when
        // the step changes.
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

void b2MotorJoint::SolveVelocity(const b2SolverData& data)
{
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];
    const float h = data.step.dt;
    const float inv_h = data.step.inv_dt;

    // The error enters as a velocity: at a step of 1/60, a factor of 0.3 and an error of 0.1 add
    // 60 * 0.3 * 0.1 = 1.8, which closes 0.03 over the step.
    const float angularCdot = vB.w - vA.w + inv_h * m_correctionFactor * m_angularError;
    SolveBoundedAngular(vA, vB, m_A, m_B, angularCdot, m_angularMass, h * m_maxTorque, &m_angularImpulse);

    {
        const b2Vec2 Cdot = vB.v + b2Cross(vB.w, m_rB) - vA.v - b2Cross(vA.w, m_rA) +
                            inv_h * m_correctionFactor * m_linearError;
        const b2Vec2 oldImpulse = m_linearImpulse;
        m_linearImpulse += -b2Mul(m_linearMass, Cdot);
        // The bound is on the step's total, not on one pass, so the sum is clamped and only its
        // change is applied; a later pass can take back earlier impulse.
        b2ClampLength(&m_linearImpulse, h * m_maxForce);
        const b2Vec2 impulse = m_linearImpulse - oldImpulse;
        Apply(vA, vB, m_A, m_B, impulse, b2Cross(m_rA, impulse), b2Cross(m_rB, impulse));
    }
}

void b2MotorJoint::Dump()
{
    DumpHeader("b2MotorJointDef");
    DumpVec("linearOffset", m_linearOffset);
    DumpFloat("angularOffset", m_angularOffset);
    DumpFloat("maxForce", m_maxForce);
    DumpFloat("maxTorque", m_maxTorque);
    DumpFloat("correctionFactor", m_correctionFactor);
    DumpFooter();
}
