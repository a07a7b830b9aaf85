/*
 * Solves the pin as a two-row point constraint, joined by a third angular row while a limit is
 * active, with the motor handled separately. PrepareVelocitySolve caches arms and masses, picks
 * the limit state and applies last step's impulses; SolveVelocity then adds to those impulses on
 * each iteration. SolvePosition corrects the remaining drift directly in the positions, relying on
 * the limit state and motor mass chosen in the prepare step. The impulses persist between steps,
 * and the reaction getters divide them by the step time.
 */
#include "Runtime/Physics2D/World/RevoluteJoint.h"

#include "Runtime/Physics2D/World/Body.h"

b2RevoluteJoint::b2RevoluteJoint(const b2RevoluteJointDef* def)
    : b2Joint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB),
      m_referenceAngle(def->referenceAngle), m_enableLimit(def->enableLimit), m_lowerAngle(def->lowerAngle),
      m_upperAngle(def->upperAngle), m_enableMotor(def->enableMotor), m_motorSpeed(def->motorSpeed),
      m_maxMotorTorque(def->maxMotorTorque), m_impulse(0.0f, 0.0f, 0.0f), m_motorImpulse(0.0f),
      m_limitState(e_inactiveLimit), m_rA(0.0f, 0.0f), m_rB(0.0f, 0.0f), m_motorMass(0.0f), m_A{}, m_B{}
{
    m_mass.SetZero();
}

b2Vec2 b2RevoluteJoint::WorldAnchorA() const
{
    return b2Mul(m_bodyA->GetTransform(), m_localAnchorA);
}

b2Vec2 b2RevoluteJoint::WorldAnchorB() const
{
    return b2Mul(m_bodyB->GetTransform(), m_localAnchorB);
}

b2Vec2 b2RevoluteJoint::ReactionForce(float inv_dt) const
{
    return inv_dt * b2Vec2(m_impulse.x, m_impulse.y);
}

float b2RevoluteJoint::ReactionTorque(float inv_dt) const
{
    return inv_dt * m_impulse.z;
}

// A plain difference, not wrapped to one turn: angles 7 and 0.5 with reference 0.5 give 6, so
// limits can span several turns.
float b2RevoluteJoint::GetJointAngle() const
{
    return m_bodyB->GetAngle() - m_bodyA->GetAngle() - m_referenceAngle;
}

void b2RevoluteJoint::PrepareVelocitySolve(const b2SolverData& data)
{
    m_A = CacheBody(m_bodyA);
    m_B = CacheBody(m_bodyB);
    const float aA = data.positions[m_A.index].a;
    const float aB = data.positions[m_B.index].a;
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];

    const b2Rot qA(aA), qB(aB);
    m_rA = b2Mul(qA, m_localAnchorA - m_A.localCenter);
    m_rB = b2Mul(qB, m_localAnchorB - m_B.localCenter);

    const float mA = m_A.invMass, mB = m_B.invMass;
    const float iA = m_A.invI, iB = m_B.invI;
    // With no rotational freedom in either body the angular row of the matrix is zero and the 3x3
    // system cannot be solved, so limit and motor are skipped wherever this holds.
    const bool fixedRotation = (iA + iB == 0.0f);

    // Symmetric matrix that maps an impulse to the velocity change at the joint: x and y are the
    // point, z the relative angle. The upper left 2x2 block serves the point alone; the full
    // matrix serves point and limit together.
    m_mass.ex.x = mA + mB + m_rA.y * m_rA.y * iA + m_rB.y * m_rB.y * iB;
    m_mass.ey.x = -m_rA.y * m_rA.x * iA - m_rB.y * m_rB.x * iB;
    m_mass.ez.x = -m_rA.y * iA - m_rB.y * iB;
    m_mass.ex.y = m_mass.ey.x;
    m_mass.ey.y = mA + mB + m_rA.x * m_rA.x * iA + m_rB.x * m_rB.x * iB;
    m_mass.ez.y = m_rA.x * iA + m_rB.x * iB;
    m_mass.ex.z = m_mass.ez.x;
    m_mass.ey.z = m_mass.ez.y;
    m_mass.ez.z = iA + iB;

    // Computed even with the motor off, because SolvePosition uses it to correct the limit angle.
    m_motorMass = iA + iB;
    if (m_motorMass > 0.0f)
        m_motorMass = 1.0f / m_motorMass;
    if (!m_enableMotor || fixedRotation)
        m_motorImpulse = 0.0f;

    if (m_enableLimit && !fixedRotation)
    {
        const float jointAngle = aB - aA - m_referenceAngle;
        // A range narrower than 4 degrees is treated as a locked angle: limits 0 and 0.05 rad
        // qualify, being under 0.0698. This also avoids flipping between the two limits.
        if (std::fabs(m_upperAngle - m_lowerAngle) < 2.0f * b2AngularSlop)
        {
            m_limitState = e_equalLimits;
        }
        else if (jointAngle <= m_lowerAngle)
        {
            // The stored limit impulse belongs to the previous state, and the two limits push in
            // opposite directions, so it must not be carried over on a change.
            if (m_limitState != e_atLowerLimit)
                m_impulse.z = 0.0f;
            m_limitState = e_atLowerLimit;
        }
        else if (jointAngle >= m_upperAngle)
        {
            if (m_limitState != e_atUpperLimit)
                m_impulse.z = 0.0f;
            m_limitState = e_atUpperLimit;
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
    }

    if (data.step.warmStarting)
    {
        // Scaling by dtRatio fits last step's impulses to a step of different length before they
        // are applied as the starting guess.
        m_impulse *= data.step.dtRatio;
        m_motorImpulse *= data.step.dtRatio;
        const b2Vec2 P(m_impulse.x, m_impulse.y);
        const float tau = m_motorImpulse + m_impulse.z;
        Apply(vA, vB, m_A, m_B, P, b2Cross(m_rA, P) + tau, b2Cross(m_rB, P) + tau);
    }
    else
    {
        m_impulse.SetZero();
        m_motorImpulse = 0.0f;
    }
}

void b2RevoluteJoint::SolveVelocity(const b2SolverData& data)
{
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];
    const bool fixedRotation = (m_A.invI + m_B.invI == 0.0f);

    // The motor goes first so that the point and limit, solved after it, have the last word. Its
    // bound is an impulse, torque times step time: 30 over 1/60 s allows 0.5. Locked limits leave
    // it nothing to turn.
    if (m_enableMotor && m_limitState != e_equalLimits && !fixedRotation)
    {
        SolveBoundedAngular(vA, vB, m_A, m_B, vB.w - vA.w - m_motorSpeed, m_motorMass,
                            data.step.dt * m_maxMotorTorque, &m_motorImpulse);
    }

    const b2Vec2 Cdot1 = vB.v + b2Cross(vB.w, m_rB) - vA.v - b2Cross(vA.w, m_rA);
    if (m_enableLimit && m_limitState != e_inactiveLimit && !fixedRotation)
    {
        const float Cdot2 = vB.w - vA.w;
        b2Vec3 impulse = -m_mass.Solve33(b2Vec3(Cdot1.x, Cdot1.y, Cdot2));

        // The accumulated limit impulse is tested, not the increment: at the lower limit it must
        // stay >= 0, at the upper <= 0. With 0.5 stored at the lower limit, an increment of -0.2
        // is kept, while -0.8 would give -0.3 and releases.
        const bool releasing = (m_limitState == e_atLowerLimit && m_impulse.z + impulse.z < 0.0f) ||
                               (m_limitState == e_atUpperLimit && m_impulse.z + impulse.z > 0.0f);
        if (releasing)
        {
            // The limit would pull: drop its impulse and solve the point alone.
            const b2Vec2 rhs = -Cdot1 + m_impulse.z * b2Vec2(m_mass.ez.x, m_mass.ez.y);
            // Taking back the stored limit impulse also changes the point velocity through the
            // coupling column ez, so that effect is included in the right-hand side.
            const b2Vec2 reduced = m_mass.Solve22(rhs);
            impulse.x = reduced.x;
            impulse.y = reduced.y;
            impulse.z = -m_impulse.z;
            m_impulse.x += reduced.x;
            m_impulse.y += reduced.y;
            m_impulse.z = 0.0f;
        }
        else
        {
            m_impulse += impulse;
        }

        const b2Vec2 P(impulse.x, impulse.y);
        Apply(vA, vB, m_A, m_B, P, b2Cross(m_rA, P) + impulse.z, b2Cross(m_rB, P) + impulse.z);
    }
    else
    {
        const b2Vec2 impulse = m_mass.Solve22(-Cdot1);
        m_impulse.x += impulse.x;
        m_impulse.y += impulse.y;
        Apply(vA, vB, m_A, m_B, impulse, b2Cross(m_rA, impulse), b2Cross(m_rB, impulse));
    }
}

bool b2RevoluteJoint::SolvePosition(const b2SolverData& data)
{
    b2Position& pA = data.positions[m_A.index];
    b2Position& pB = data.positions[m_B.index];
    const float mA = m_A.invMass, mB = m_B.invMass;
    const float iA = m_A.invI, iB = m_B.invI;

    float angularError = 0.0f;
    // The state is the one chosen in PrepareVelocitySolve, but the angle is measured again, since
    // earlier iterations may have turned the bodies.
    if (m_enableLimit && m_limitState != e_inactiveLimit && iA + iB != 0.0f)
    {
        const float angle = pB.a - pA.a - m_referenceAngle;
        float C = 0.0f;
        if (m_limitState == e_equalLimits)
        {
            C = b2Clamp(angle - m_lowerAngle, -b2MaxAngularCorrection, b2MaxAngularCorrection);
            angularError = std::fabs(C);
        }
        else if (m_limitState == e_atLowerLimit)
        {
            C = angle - m_lowerAngle;
            angularError = -C;
            // Stops one slop short of the limit so the contact with it persists. An angle 0.05
            // below gives C = -0.05, of which about 0.015 is corrected; the reported error stays
            // 0.05.
            C = b2Clamp(C + b2AngularSlop, -b2MaxAngularCorrection, 0.0f);
        }
        else
        {
            C = angle - m_upperAngle;
            angularError = C;
            C = b2Clamp(C - b2AngularSlop, 0.0f, b2MaxAngularCorrection);
        }
        const float limitImpulse = -m_motorMass * C;
        pA.a -= iA * limitImpulse;
        pB.a += iB * limitImpulse;
    }

    // Built after the limit correction, so the arms and the matrix below match the angles just
    // changed.
    const b2Rot qA(pA.a), qB(pB.a);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_A.localCenter);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_B.localCenter);
    const b2Vec2 C = pB.c + rB - pA.c - rA;
    const float positionError = C.Length();

    b2Mat22 K;
    K.ex.x = mA + mB + iA * rA.y * rA.y + iB * rB.y * rB.y;
    K.ex.y = -iA * rA.x * rA.y - iB * rB.x * rB.y;
    K.ey.x = K.ex.y;
    K.ey.y = mA + mB + iA * rA.x * rA.x + iB * rB.x * rB.x;
    const b2Vec2 impulse = -K.Solve(C);
    Apply(pA, pB, m_A, m_B, impulse, b2Cross(rA, impulse), b2Cross(rB, impulse));

    // Both errors were measured before this call's corrections, so a joint that has just been
    // fixed is reported as converged on the next call at the earliest.
    return positionError <= b2LinearSlop && angularError <= b2AngularSlop;
}

void b2RevoluteJoint::Dump()
{
    DumpHeader("b2RevoluteJointDef");
    DumpVec("localAnchorA", m_localAnchorA);
    DumpVec("localAnchorB", m_localAnchorB);
    DumpFloat("referenceAngle", m_referenceAngle);
    DumpBool("enableLimit", m_enableLimit);
    DumpFloat("lowerAngle", m_lowerAngle);
    DumpFloat("upperAngle", m_upperAngle);
    DumpBool("enableMotor", m_enableMotor);
    DumpFloat("motorSpeed", m_motorSpeed);
    DumpFloat("maxMotorTorque", m_maxMotorTorque);
    DumpFooter();
}
