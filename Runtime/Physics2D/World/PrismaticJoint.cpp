/*
 * Lets body B slide along an axis fixed in body A while holding the sideways offset and the
 * relative angle, with an optional motor and translation limits. PrepareVelocitySolve builds the
 * axes, levers, matrix and limit state that SolveVelocity uses, and reapplies the stored impulses.
 * SolvePosition then corrects the remaining drift on the positions; it relies on the bodies cached
 * during preparation but works out its own geometry.
 */
#include "Runtime/Physics2D/World/PrismaticJoint.h"

#include <algorithm>

#include "Runtime/Physics2D/World/Body.h"

b2PrismaticJoint::b2PrismaticJoint(const b2PrismaticJointDef* def)
    : b2Joint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB),
      m_localXAxisA(def->localAxisA), m_referenceAngle(def->referenceAngle), m_enableLimit(def->enableLimit),
      m_lowerTranslation(def->lowerTranslation), m_upperTranslation(def->upperTranslation),
      m_enableMotor(def->enableMotor), m_maxMotorForce(def->maxMotorForce), m_motorSpeed(def->motorSpeed),
      m_impulse(0.0f, 0.0f, 0.0f), m_motorImpulse(0.0f), m_limitState(e_inactiveLimit), m_axis(0.0f, 0.0f),
      m_perp(0.0f, 0.0f), m_s1(0.0f), m_s2(0.0f), m_a1(0.0f), m_a2(0.0f), m_motorMass(0.0f), m_A{}, m_B{}
{
    // The projections onto the axis take it as unit length. Normalize leaves a vector shorter than
    // epsilon alone, so the definition has to give a real direction. The second axis is the first
    // turned a quarter anticlockwise: (1, 0) gives (0, 1).
    m_localXAxisA.Normalize();
    m_localYAxisA = b2Cross(1.0f, m_localXAxisA);
    m_K.SetZero();
}

b2Vec2 b2PrismaticJoint::WorldAnchorA() const
{
    return b2Mul(m_bodyA->GetTransform(), m_localAnchorA);
}

b2Vec2 b2PrismaticJoint::WorldAnchorB() const
{
    return b2Mul(m_bodyB->GetTransform(), m_localAnchorB);
}

b2Vec2 b2PrismaticJoint::ReactionForce(float inv_dt) const
{
    // m_impulse holds three rows: x acts across the axis, y is purely angular and z is the limit
    // along the axis. The motor has its own sum because its bounds differ, but pushes along the
    // same axis as z.
    return inv_dt * (m_impulse.x * m_perp + (m_motorImpulse + m_impulse.z) * m_axis);
}

float b2PrismaticJoint::ReactionTorque(float inv_dt) const
{
    return inv_dt * m_impulse.y;
}

float b2PrismaticJoint::GetJointTranslation() const
{
    // Signed, and positive when B's anchor lies ahead along A's axis. Uses the bodies' transforms,
    // while the solver methods work from data.positions.
    const b2Vec2 d = WorldAnchorB() - WorldAnchorA();
    return b2Dot(d, b2Mul(m_bodyA->GetTransform().q, m_localXAxisA));
}

void b2PrismaticJoint::PrepareVelocitySolve(const b2SolverData& data)
{
    m_A = CacheBody(m_bodyA);
    m_B = CacheBody(m_bodyB);
    const b2Position& pA = data.positions[m_A.index];
    const b2Position& pB = data.positions[m_B.index];
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];

    const b2Rot qA(pA.a), qB(pB.a);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_A.localCenter);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_B.localCenter);
    const b2Vec2 d = pB.c + rB - pA.c - rA;
    const float mA = m_A.invMass, mB = m_B.invMass;
    const float iA = m_A.invI, iB = m_B.invI;

    m_axis = b2Mul(qA, m_localXAxisA);
    // Body A's lever reaches to B's anchor (d + rA), not just to its own, because the axis turns
    // with A: the spin of A moves the axis under a distant B, and the sliding speed must account
    // for that.
    m_a1 = b2Cross(d + rA, m_axis);
    m_a2 = b2Cross(rB, m_axis);
    m_motorMass = mA + mB + iA * m_a1 * m_a1 + iB * m_a2 * m_a2;
    if (m_motorMass > 0.0f)
        m_motorMass = 1.0f / m_motorMass;

    m_perp = b2Mul(qA, m_localYAxisA);
    m_s1 = b2Cross(d + rA, m_perp);
    m_s2 = b2Cross(rB, m_perp);

    // The symmetric matrix of the sideways, angular and axial rows. It is built whole even when no
    // limit acts, since Solve22 reads only the upper-left block.
    const float k11 = mA + mB + iA * m_s1 * m_s1 + iB * m_s2 * m_s2;
    const float k12 = iA * m_s1 + iB * m_s2;
    const float k13 = iA * m_s1 * m_a1 + iB * m_s2 * m_a2;
    float k22 = iA + iB;
    // Two bodies of fixed rotation: the angular row still needs a pivot.
    if (k22 == 0.0f)
        k22 = 1.0f;
    const float k23 = iA * m_a1 + iB * m_a2;
    const float k33 = mA + mB + iA * m_a1 * m_a1 + iB * m_a2 * m_a2;
    m_K.ex = b2Vec3(k11, k12, k13);
    m_K.ey = b2Vec3(k12, k22, k23);
    m_K.ez = b2Vec3(k13, k23, k33);

    if (m_enableLimit)
    {
        const float translation = b2Dot(m_axis, d);
        // Limits less than two slops apart count as one fixed position, held in both directions.
        // This comes first because either of the later tests could also match.
        if (std::fabs(m_upperTranslation - m_lowerTranslation) < 2.0f * b2LinearSlop)
        {
            m_limitState = e_equalLimits;
        }
        else if (translation <= m_lowerTranslation)
        {
            if (m_limitState != e_atLowerLimit)
            {
                m_limitState = e_atLowerLimit;
                // The two limits push in opposite directions, so an impulse gathered in another
                // state must not be warm started here. While the state lasts, the impulse is kept.
                m_impulse.z = 0.0f;
            }
        }
        else if (translation >= m_upperTranslation)
        {
            if (m_limitState != e_atUpperLimit)
            {
                m_limitState = e_atUpperLimit;
                m_impulse.z = 0.0f;
            }
        }
        else
        {
            m_limitState = e_inactiveLimit;
            m_impulse.z = 0.0f;
        }
    }
    else
    {
        m_limitState = e_inactiveLimit;
        m_impulse.z = 0.0f;
    }

    // Cleared before warm starting, or a motor just switched off would push once more.
    if (!m_enableMotor)
        m_motorImpulse = 0.0f;

    if (data.step.warmStarting)
    {
        m_impulse *= data.step.dtRatio;
        m_motorImpulse *= data.step.dtRatio;
        const float axial = m_motorImpulse + m_impulse.z;
        const b2Vec2 P = m_impulse.x * m_perp + axial * m_axis;
        const float LA = m_impulse.x * m_s1 + m_impulse.y + axial * m_a1;
        const float LB = m_impulse.x * m_s2 + m_impulse.y + axial * m_a2;
        Apply(vA, vB, m_A, m_B, P, LA, LB);
    }
    else
    {
        m_impulse.SetZero();
        m_motorImpulse = 0.0f;
    }
}

void b2PrismaticJoint::SolveVelocity(const b2SolverData& data)
{
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];

    // The motor goes first, so the rows below see the velocities it leaves and correct them. Equal
    // limits leave no sliding for it to drive.
    if (m_enableMotor && m_limitState != e_equalLimits)
    {
        const float Cdot = b2Dot(m_axis, vB.v - vA.v) + m_a2 * vB.w - m_a1 * vA.w;
        float impulse = m_motorMass * (m_motorSpeed - Cdot);
        const float oldImpulse = m_motorImpulse;
        const float maxImpulse = data.step.dt * m_maxMotorForce;
        // The sum is clamped, not the single push: with a force of 30 and a step of 1/60 the bound
        // is 0.5, so a stored 0.4 plus 0.3 stops at 0.5 and only 0.1 is applied.
        m_motorImpulse = b2Clamp(m_motorImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = m_motorImpulse - oldImpulse;
        Apply(vA, vB, m_A, m_B, impulse * m_axis, impulse * m_a1, impulse * m_a2);
    }

    const b2Vec2 Cdot1(b2Dot(m_perp, vB.v - vA.v) + m_s2 * vB.w - m_s1 * vA.w, vB.w - vA.w);

    if (m_enableLimit && m_limitState != e_inactiveLimit)
    {
        const float Cdot2 = b2Dot(m_axis, vB.v - vA.v) + m_a2 * vB.w - m_a1 * vA.w;
        const b2Vec3 f1 = m_impulse;
        m_impulse += m_K.Solve33(-b2Vec3(Cdot1.x, Cdot1.y, Cdot2));
        // The lower limit may only push B forwards along the axis and the upper only backwards.
        // Equal limits match neither case, so their impulse keeps either sign.
        if (m_limitState == e_atLowerLimit)
            m_impulse.z = std::max(m_impulse.z, 0.0f);
        else if (m_limitState == e_atUpperLimit)
            m_impulse.z = std::min(m_impulse.z, 0.0f);

        // The point rows again, given the clamped limit impulse.
        const b2Vec2 b = -Cdot1 - (m_impulse.z - f1.z) * b2Vec2(m_K.ez.x, m_K.ez.y);
        // b carries the change in z through the coupling terms k13 and k23; otherwise the first
        // two rows would still answer to the unclamped limit impulse. The solution is a change, so
        // the old x and y are added.
        const b2Vec2 f2 = m_K.Solve22(b) + b2Vec2(f1.x, f1.y);
        m_impulse.x = f2.x;
        m_impulse.y = f2.y;

        const b2Vec3 df = m_impulse - f1;
        const b2Vec2 P = df.x * m_perp + df.z * m_axis;
        Apply(vA, vB, m_A, m_B, P, df.x * m_s1 + df.y + df.z * m_a1, df.x * m_s2 + df.y + df.z * m_a2);
    }
    else
    {
        const b2Vec2 df = m_K.Solve22(-Cdot1);
        m_impulse.x += df.x;
        m_impulse.y += df.y;
        Apply(vA, vB, m_A, m_B, df.x * m_perp, df.x * m_s1 + df.y, df.x * m_s2 + df.y);
    }
}

// Levers, axes and matrix are worked out afresh from the positions, as each call moves the bodies
// and the fields from preparation go stale. The result tells whether the errors measured before
// this call's correction were within tolerance, so a call that fixes a large error still returns
// false.
bool b2PrismaticJoint::SolvePosition(const b2SolverData& data)
{
    b2Position& pA = data.positions[m_A.index];
    b2Position& pB = data.positions[m_B.index];
    const float mA = m_A.invMass, mB = m_B.invMass;
    const float iA = m_A.invI, iB = m_B.invI;

    const b2Rot qA(pA.a), qB(pB.a);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_A.localCenter);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_B.localCenter);
    const b2Vec2 d = pB.c + rB - pA.c - rA;

    const b2Vec2 axis = b2Mul(qA, m_localXAxisA);
    const float a1 = b2Cross(d + rA, axis);
    const float a2 = b2Cross(rB, axis);
    const b2Vec2 perp = b2Mul(qA, m_localYAxisA);
    const float s1 = b2Cross(d + rA, perp);
    const float s2 = b2Cross(rB, perp);

    const b2Vec2 C1(b2Dot(perp, d), pB.a - pA.a - m_referenceAngle);
    float linearError = std::fabs(C1.x);
    const float angularError = std::fabs(C1.y);

    bool active = false;
    float C2 = 0.0f;
    if (m_enableLimit)
    {
        const float translation = b2Dot(axis, d);
        if (std::fabs(m_upperTranslation - m_lowerTranslation) < 2.0f * b2LinearSlop)
        {
            // Equal limits fix the translation at the lower limit (not at 0).
            const float offset = translation - m_lowerTranslation;
            C2 = b2Clamp(offset, -b2MaxLinearCorrection, b2MaxLinearCorrection);
            linearError = std::max(linearError, std::fabs(offset));
            active = true;
        }
        else if (translation <= m_lowerTranslation)
        {
            // A breach of up to one slop is left alone, so the joint can rest against its limit
            // instead of being pushed off it. With a lower limit of 0, a slop of 0.005 and a
            // translation of -0.02, C2 is -0.015 (if the correction bound allows it), while
            // linearError takes the full 0.02.
            C2 = b2Clamp(translation - m_lowerTranslation + b2LinearSlop, -b2MaxLinearCorrection, 0.0f);
            linearError = std::max(linearError, m_lowerTranslation - translation);
            active = true;
        }
        else if (translation >= m_upperTranslation)
        {
            C2 = b2Clamp(translation - m_upperTranslation - b2LinearSlop, 0.0f, b2MaxLinearCorrection);
            linearError = std::max(linearError, translation - m_upperTranslation);
            active = true;
        }
    }

    const float k11 = mA + mB + iA * s1 * s1 + iB * s2 * s2;
    const float k12 = iA * s1 + iB * s2;
    float k22 = iA + iB;
    // As in the velocity matrix, two bodies without rotation would leave a zero pivot and make the
    // matrix singular, which Solve answers with zero, losing the sideways correction too.
    if (k22 == 0.0f)
        k22 = 1.0f;

    b2Vec3 impulse;
    if (active)
    {
        const float k13 = iA * s1 * a1 + iB * s2 * a2;
        const float k23 = iA * a1 + iB * a2;
        const float k33 = mA + mB + iA * a1 * a1 + iB * a2 * a2;
        const b2Mat33 K(b2Vec3(k11, k12, k13), b2Vec3(k12, k22, k23), b2Vec3(k13, k23, k33));
        impulse = K.Solve33(-b2Vec3(C1.x, C1.y, C2));
    }
    else
    {
        // Away from the limits B slides freely, so the axial row is left out and its impulse is 0.
        const b2Mat22 K(b2Vec2(k11, k12), b2Vec2(k12, k22));
        const b2Vec2 impulse1 = K.Solve(-C1);
        impulse = b2Vec3(impulse1.x, impulse1.y, 0.0f);
    }

    const b2Vec2 P = impulse.x * perp + impulse.z * axis;
    const float LA = impulse.x * s1 + impulse.y + impulse.z * a1;
    const float LB = impulse.x * s2 + impulse.y + impulse.z * a2;
    Apply(pA, pB, m_A, m_B, P, LA, LB);

    return linearError <= b2LinearSlop && angularError <= b2AngularSlop;
}

void b2PrismaticJoint::Dump()
{
    DumpHeader("b2PrismaticJointDef");
    DumpVec("localAnchorA", m_localAnchorA);
    DumpVec("localAnchorB", m_localAnchorB);
    // The axis is written as stored, already scaled to unit length, and so may differ from the one
    // in the definition.
    DumpVec("localAxisA", m_localXAxisA);
    DumpFloat("referenceAngle", m_referenceAngle);
    DumpBool("enableLimit", m_enableLimit);
    DumpFloat("lowerTranslation", m_lowerTranslation);
    DumpFloat("upperTranslation", m_upperTranslation);
    DumpBool("enableMotor", m_enableMotor);
    DumpFloat("motorSpeed", m_motorSpeed);
    DumpFloat("maxMotorForce", m_maxMotorForce);
    DumpFooter();
}
