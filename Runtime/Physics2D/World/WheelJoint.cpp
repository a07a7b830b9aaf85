/*
 * Turns a line constraint, an optional spring along that line and an optional motor into impulses
 * on two bodies. PrepareVelocitySolve has to run first in a step: it caches the bodies, world
 * axes, arm terms and effective masses that SolveVelocity reads in each iteration. SolvePosition
 * works on the positions and rebuilds axis and arms from them. The accumulated impulses are the
 * shared state: warm starting can replay them in the next step, and the reaction getters scale
 * them by the inverse time step.
 */
#include "Runtime/Physics2D/World/WheelJoint.h"

#include "Runtime/Physics2D/World/Body.h"

void b2WheelJointDef::SetFromWorldPoints(b2Body* bA, b2Body* bB, const b2Vec2& anchor, const b2Vec2& axis)
{
    bodyA = bA;
    bodyB = bB;
    localAnchorA = b2MulT(bA->GetTransform(), anchor);
    localAnchorB = b2MulT(bB->GetTransform(), anchor);
    // The axis is a direction, so only the rotation is undone; the anchors are points and need the
    // full transform.
    localAxisA = b2MulT(bA->GetTransform().q, axis);
}

// The second axis is the first turned a quarter counterclockwise, (1, 0) giving (0, 1), and keeps
// its length.
b2WheelJoint::b2WheelJoint(const b2WheelJointDef* def)
    : b2Joint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB),
      m_localXAxisA(def->localAxisA), m_localYAxisA(b2Cross(1.0f, def->localAxisA)),
      m_enableMotor(def->enableMotor), m_maxMotorTorque(def->maxMotorTorque), m_motorSpeed(def->motorSpeed),
      m_frequencyHz(def->frequencyHz), m_dampingRatio(def->dampingRatio), m_impulse(0.0f), m_motorImpulse(0.0f),
      m_springImpulse(0.0f), m_ax(0.0f, 0.0f), m_ay(0.0f, 0.0f), m_sAx(0.0f), m_sBx(0.0f), m_sAy(0.0f),
      m_sBy(0.0f), m_mass(0.0f), m_motorMass(0.0f), m_springMass(0.0f), m_bias(0.0f), m_gamma(0.0f), m_A{}, m_B{}
{
}

b2Vec2 b2WheelJoint::WorldAnchorA() const
{
    return b2Mul(m_bodyA->GetTransform(), m_localAnchorA);
}

b2Vec2 b2WheelJoint::WorldAnchorB() const
{
    return b2Mul(m_bodyB->GetTransform(), m_localAnchorB);
}

b2Vec2 b2WheelJoint::ReactionForce(float inv_dt) const
{
    return inv_dt * (m_impulse * m_ay + m_springImpulse * m_ax);
}

float b2WheelJoint::ReactionTorque(float inv_dt) const
{
    return inv_dt * m_motorImpulse;
}

void b2WheelJoint::PrepareVelocitySolve(const b2SolverData& data)
{
    m_A = CacheBody(m_bodyA);
    m_B = CacheBody(m_bodyB);
    const b2Position& pA = data.positions[m_A.index];
    const b2Position& pB = data.positions[m_B.index];
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];
    const float mA = m_A.invMass, mB = m_B.invMass;
    const float iA = m_A.invI, iB = m_B.invI;

    const b2Rot qA(pA.a), qB(pB.a);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_A.localCenter);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_B.localCenter);
    const b2Vec2 d = pB.c + rB - pA.c - rA;

    m_ay = b2Mul(qA, m_localYAxisA);
    // d + rA reaches from A's centre of mass to B's anchor, not to A's own, because the axis turns
    // with A and sweeps past B's anchor.
    m_sAy = b2Cross(d + rA, m_ay);
    m_sBy = b2Cross(rB, m_ay);
    // With A immovable, mB = 0.5, iB = 0.25 and an arm of 2 the sum is 0.5 + 0.25 * 4 = 1.5,
    // inverted to about 0.67. Two immovable bodies leave 0, which is not inverted and yields no
    // impulse.
    m_mass = mA + mB + iA * m_sAy * m_sAy + iB * m_sBy * m_sBy;
    if (m_mass > 0.0f)
        m_mass = 1.0f / m_mass;

    m_springMass = 0.0f;
    m_bias = 0.0f;
    m_gamma = 0.0f;
    if (m_frequencyHz > 0.0f)
    {
        m_ax = b2Mul(qA, m_localXAxisA);
        m_sAx = b2Cross(d + rA, m_ax);
        m_sBx = b2Cross(rB, m_ax);
        const float invMass = mA + mB + iA * m_sAx * m_sAx + iB * m_sBx * m_sBx;
        if (invMass > 0.0f)
        {
            m_springMass = 1.0f / invMass;
            const float C = b2Dot(d, m_ax);
            const b2SoftConstraint soft =
                b2ComputeSoftConstraint(m_springMass, m_frequencyHz, m_dampingRatio, data.step.dt);
            m_gamma = soft.gamma;
            m_bias = C * soft.biasFactor;
            // The softness takes the rigid mass as input, so the final mass, with gamma added, can
            // only be formed after it.
            m_springMass = invMass + m_gamma;
            if (m_springMass > 0.0f)
                m_springMass = 1.0f / m_springMass;
        }
    }
    else
    {
        // A stale spring impulse would otherwise be applied along an m_ax that is no longer
        // refreshed.
        m_springImpulse = 0.0f;
    }

    if (m_enableMotor)
    {
        m_motorMass = iA + iB;
        if (m_motorMass > 0.0f)
            m_motorMass = 1.0f / m_motorMass;
    }
    else
    {
        m_motorMass = 0.0f;
        m_motorImpulse = 0.0f;
    }

    // Without spring and motor nothing carries over: a frozen coordinate
    // starts every step from zero impulse.
    if (data.step.warmStarting && (m_frequencyHz > 0.0f || m_enableMotor))
    {
        // For the same force an impulse grows with the step: going from 1/60 to 1/30 s gives a
        // ratio of 2.
        m_impulse *= data.step.dtRatio;
        m_springImpulse *= data.step.dtRatio;
        m_motorImpulse *= data.step.dtRatio;
        const b2Vec2 P = m_impulse * m_ay + m_springImpulse * m_ax;
        const float LA = m_impulse * m_sAy + m_springImpulse * m_sAx + m_motorImpulse;
        const float LB = m_impulse * m_sBy + m_springImpulse * m_sBx + m_motorImpulse;
        Apply(vA, vB, m_A, m_B, P, LA, LB);
    }
    else
    {
        m_impulse = 0.0f;
        m_springImpulse = 0.0f;
        m_motorImpulse = 0.0f;
    }
}

void b2WheelJoint::SolveVelocity(const b2SolverData& data)
{
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];

    if (m_frequencyHz > 0.0f)
    {
        const float Cdot = b2Dot(m_ax, vB.v - vA.v) + m_sBx * vB.w - m_sAx * vA.w;
        // The gamma term feeds back the impulse gathered so far, so the iterations settle on a
        // spring force and not on a rigid stop.
        const float impulse = -m_springMass * (Cdot + m_bias + m_gamma * m_springImpulse);
        m_springImpulse += impulse;
        Apply(vA, vB, m_A, m_B, impulse * m_ax, impulse * m_sAx, impulse * m_sBx);
    }

    if (m_enableMotor)
    {
        // The motor drives B's spin relative to A toward m_motorSpeed. Torque times dt is the
        // impulse limit: 30 N m at 1/60 s allows 0.5.
        SolveBoundedAngular(vA, vB, m_A, m_B, vB.w - vA.w - m_motorSpeed, m_motorMass,
                            data.step.dt * m_maxMotorTorque, &m_motorImpulse);
    }

    // The line row comes last, so spring and motor cannot disturb it again within the same
    // iteration.
    const float Cdot = b2Dot(m_ay, vB.v - vA.v) + m_sBy * vB.w - m_sAy * vA.w;
    const float impulse = -m_mass * Cdot;
    m_impulse += impulse;
    Apply(vA, vB, m_A, m_B, impulse * m_ay, impulse * m_sAy, impulse * m_sBy);
}

bool b2WheelJoint::SolvePosition(const b2SolverData& data)
{
    b2Position& pA = data.positions[m_A.index];
    b2Position& pB = data.positions[m_B.index];
    const float mA = m_A.invMass, mB = m_B.invMass;
    const float iA = m_A.invI, iB = m_B.invI;

    const b2Rot qA(pA.a), qB(pB.a);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_A.localCenter);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_B.localCenter);
    const b2Vec2 d = pB.c + rB - pA.c - rA;

    const b2Vec2 ay = b2Mul(qA, m_localYAxisA);
    const float sAy = b2Cross(d + rA, ay);
    const float sBy = b2Cross(rB, ay);
    const float C = b2Dot(d, ay);

    // The arm terms of the velocity solve weigh the correction.
    const float k = mA + mB + iA * m_sAy * m_sAy + iB * m_sBy * m_sBy;
    const float impulse = k != 0.0f ? -C / k : 0.0f;
    Apply(pA, pB, m_A, m_B, impulse * ay, impulse * sAy, impulse * sBy);

    // C was measured before this correction, so true means the joint was already within tolerance
    // on entry.
    return std::fabs(C) <= b2LinearSlop;
}

void b2WheelJoint::Dump()
{
    DumpHeader("b2WheelJointDef");
    DumpVec("localAnchorA", m_localAnchorA);
    DumpVec("localAnchorB", m_localAnchorB);
    DumpVec("localAxisA", m_localXAxisA);
    DumpBool("enableMotor", m_enableMotor);
    DumpFloat("motorSpeed", m_motorSpeed);
    DumpFloat("maxMotorTorque", m_maxMotorTorque);
    DumpFloat("frequencyHz", m_frequencyHz);
    DumpFloat("dampingRatio", m_dampingRatio);
    DumpFooter();
}
