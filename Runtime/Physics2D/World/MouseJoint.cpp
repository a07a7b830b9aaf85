/*
 * Drags one point of body B towards the target through a soft constraint solved on velocities.
 * PrepareVelocitySolve fixes the softness terms, the lever and the position error for the step, so
 * a target set later counts from the next preparation; SolveVelocity then adjusts one accumulated
 * impulse.
 */
#include "Runtime/Physics2D/World/MouseJoint.h"

#include "Runtime/Physics2D/World/Body.h"

// The spin damping a mouse joint applies to its body every step.
static constexpr float kMouseSpinDamping = 0.98f;

// The anchor is the target taken into body B's frame, so the joint starts with no error and pulls
// only once the two part. bodyB must be set.
b2MouseJoint::b2MouseJoint(const b2MouseJointDef* def)
    : b2Joint(def), m_localAnchorB(b2MulT(def->bodyB->GetTransform(), def->target)), m_targetA(def->target),
      m_maxForce(def->maxForce), m_frequencyHz(def->frequencyHz), m_dampingRatio(def->dampingRatio),
      m_impulse(0.0f, 0.0f), m_beta(0.0f), m_gamma(0.0f), m_rB(0.0f, 0.0f), m_C(0.0f, 0.0f), m_B{}
{
    m_mass.SetZero();
}

b2Vec2 b2MouseJoint::WorldAnchorB() const
{
    return b2Mul(m_bodyB->GetTransform(), m_localAnchorB);
}

void b2MouseJoint::PrepareVelocitySolve(const b2SolverData& data)
{
    m_B = CacheBody(m_bodyB);
    const b2Position& pB = data.positions[m_B.index];
    b2Velocity& vB = data.velocities[m_B.index];
    const b2Rot qB(pB.a);

    const b2SoftConstraint soft =
        b2ComputeSoftConstraint(m_bodyB->GetMass(), m_frequencyHz, m_dampingRatio, data.step.dt);
    m_gamma = soft.gamma;
    m_beta = soft.biasFactor;

    m_rB = b2Mul(qB, m_localAnchorB - m_B.localCenter);
    m_mass = b2PointMass(0.0f, m_B.invMass, 0.0f, m_B.invI, b2Vec2(0.0f, 0.0f), m_rB, m_gamma);
    m_C = m_beta * (pB.c + m_rB - m_targetA);

    // Done before warm starting, so the reused impulse is not damped. The factor is per step,
    // whatever its length: 60 steps leave about 30% of the spin.
    vB.w *= kMouseSpinDamping;

    if (data.step.warmStarting)
    {
        m_impulse *= data.step.dtRatio;
        vB.v += m_B.invMass * m_impulse;
        vB.w += m_B.invI * b2Cross(m_rB, m_impulse);
    }
    else
    {
        m_impulse.SetZero();
    }
}

void b2MouseJoint::SolveVelocity(const b2SolverData& data)
{
    b2Velocity& vB = data.velocities[m_B.index];
    const b2Vec2 Cdot = vB.v + b2Cross(vB.w, m_rB);
    const b2Vec2 oldImpulse = m_impulse;
    // The m_gamma term feeds the accumulated impulse back, so the constraint yields as its load
    // grows.
    m_impulse += -b2Mul(m_mass, Cdot + m_C + m_gamma * m_impulse);
    b2ClampLength(&m_impulse, data.step.dt * m_maxForce);
    const b2Vec2 impulse = m_impulse - oldImpulse;
    vB.v += m_B.invMass * impulse;
    vB.w += m_B.invI * b2Cross(m_rB, impulse);
}

void b2MouseJoint::Dump()
{
    b2Log("Mouse joint dumping is not supported.\n");
}
