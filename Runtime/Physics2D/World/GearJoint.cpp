/*
 * Couples two revolute or prismatic joints so that coordinate1 + ratio * coordinate2 stays at the
 * value it had on construction. Bodies A and B are the moving bodies of the two joints, C and D
 * their reference bodies. Each joint is reduced to a Side, from which ComputeSide derives the
 * coordinate, Jacobian and inverse mass. PrepareVelocitySolve stores these for the velocity
 * iterations, while SolvePosition computes them afresh from the current positions.
 */
#include "Runtime/Physics2D/World/GearJoint.h"

#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/PrismaticJoint.h"
#include "Runtime/Physics2D/World/RevoluteJoint.h"

// Copies the geometry out of the source joint, so the solver doesn't read that joint again. Any
// type other than revolute is cast to prismatic, so no other joint type may be passed in.
b2GearJoint::Side b2GearJoint::MakeSide(b2Joint* joint)
{
    Side side;
    side.type = joint->m_type;
    side.reference = joint->m_bodyA;
    if (side.type == e_revoluteJoint)
    {
        const b2RevoluteJoint* revolute = static_cast<const b2RevoluteJoint*>(joint);
        side.localAnchorReference = revolute->m_localAnchorA;
        side.localAnchorMoving = revolute->m_localAnchorB;
        // A revolute side has no axis; its coordinate is purely an angle.
        side.localAxisReference.SetZero();
        side.referenceAngle = revolute->m_referenceAngle;
    }
    else
    {
        const b2PrismaticJoint* prismatic = static_cast<const b2PrismaticJoint*>(joint);
        side.localAnchorReference = prismatic->m_localAnchorA;
        side.localAnchorMoving = prismatic->m_localAnchorB;
        side.localAxisReference = prismatic->m_localXAxisA;
        side.referenceAngle = prismatic->m_referenceAngle;
    }
    return side;
}

// Measures the coordinate from body transforms, as the solver's position array isn't available
// during construction. It has to agree with ComputeSide's definition, or the joint would start
// with an error.
float b2GearJoint::InitialCoordinate(const Side& side, const b2Body* moving)
{
    if (side.type == e_revoluteJoint)
        return moving->GetAngle() - side.reference->GetAngle() - side.referenceAngle;
    // The moving anchor's translation along the axis, in the reference
    // body's frame.
    const b2Transform& xfReference = side.reference->GetTransform();
    const b2Transform& xfMoving = moving->GetTransform();
    const b2Vec2 pMoving =
        b2MulT(xfReference.q, b2Mul(xfMoving.q, side.localAnchorMoving) + (xfMoving.p - xfReference.p));
    // With the reference anchor at (1,0), the moving anchor at (4,2) and the axis (1,0), the
    // translation is 3; the offset across the axis is ignored.
    return b2Dot(pMoving - side.localAnchorReference, side.localAxisReference);
}

b2GearJoint::b2GearJoint(const b2GearJointDef* def)
    : b2Joint(def), m_joint1(def->joint1), m_joint2(def->joint2), m_side1(MakeSide(def->joint1)),
      m_side2(MakeSide(def->joint2)), m_bodyC(def->joint1->m_bodyA), m_bodyD(def->joint2->m_bodyA),
      m_ratio(def->ratio), m_impulse(0.0f), m_A{}, m_B{}, m_C{}, m_D{}, m_JvAC(0.0f, 0.0f), m_JvBD(0.0f, 0.0f),
      m_JwA(0.0f), m_JwB(0.0f), m_JwC(0.0f), m_JwD(0.0f), m_mass(0.0f)
{
    // The gear acts on each joint's second body, so the base class's body pointers are replaced
    // here. This must come before the coordinates are measured.
    m_bodyA = def->joint1->m_bodyB;
    m_bodyB = def->joint2->m_bodyB;
    const float coordinate1 = InitialCoordinate(m_side1, m_bodyA);
    const float coordinate2 = InitialCoordinate(m_side2, m_bodyB);
    // For coordinates 0.5 and 0.25 with ratio 2 the constant is 1.0. If the first then moves to
    // 0.7, the second has to go to 0.15.
    m_constant = coordinate1 + m_ratio * coordinate2;
}

b2Vec2 b2GearJoint::WorldAnchorA() const
{
    return b2Mul(m_bodyA->GetTransform(), m_side1.localAnchorMoving);
}

b2Vec2 b2GearJoint::WorldAnchorB() const
{
    return b2Mul(m_bodyB->GetTransform(), m_side2.localAnchorMoving);
}

// Evaluates one joint at the given solver positions. The terms carry no gear ratio, so callers
// scale the second side themselves. The mass returned is an inverse effective mass, which lets the
// two sides be added.
b2GearJoint::SideTerms b2GearJoint::ComputeSide(const Side& side, const SolverBody& moving,
                                                const SolverBody& reference, const b2Position& pMoving,
                                                const b2Position& pReference)
{
    SideTerms terms;
    if (side.type == e_revoluteJoint)
    {
        terms.coordinate = pMoving.a - pReference.a - side.referenceAngle;
        // Only angular velocity changes an angle, so the linear part is zero and both angular
        // factors are one.
        terms.Jv.SetZero();
        terms.JwMoving = 1.0f;
        terms.JwReference = 1.0f;
        terms.mass = moving.invI + reference.invI;
        return terms;
    }

    const b2Rot qMoving(pMoving.a), qReference(pReference.a);
    const b2Vec2 u = b2Mul(qReference, side.localAxisReference);
    const b2Vec2 rReference = b2Mul(qReference, side.localAnchorReference - reference.localCenter);
    const b2Vec2 rMoving = b2Mul(qMoving, side.localAnchorMoving - moving.localCenter);
    terms.Jv = u;
    // Lever arms of the axis about each centre of mass: a unit impulse along u changes the body's
    // spin by invI times this value.
    terms.JwReference = b2Cross(rReference, u);
    terms.JwMoving = b2Cross(rMoving, u);
    terms.mass = reference.invMass + moving.invMass + reference.invI * terms.JwReference * terms.JwReference +
                 moving.invI * terms.JwMoving * terms.JwMoving;

    const b2Vec2 anchorReference = side.localAnchorReference - reference.localCenter;
    // Works in the reference body's frame from mass centres, since solver positions hold centres
    // rather than body origins. The local centres cancel out, which leaves the same translation as
    // InitialCoordinate.
    const b2Vec2 anchorMoving = b2MulT(qReference, rMoving + (pMoving.c - pReference.c));
    terms.coordinate = b2Dot(anchorMoving - anchorReference, side.localAxisReference);
    return terms;
}

// Moving bodies gain the impulse and reference bodies lose it. The Jacobians of B and D already
// include the ratio. Updates go through references, so if two roles share one body, such as a
// common ground body as C and D, its changes add up.
void b2GearJoint::ApplyImpulse(const b2SolverData& data, float impulse) const
{
    b2Velocity& vA = data.velocities[m_A.index];
    b2Velocity& vB = data.velocities[m_B.index];
    b2Velocity& vC = data.velocities[m_C.index];
    b2Velocity& vD = data.velocities[m_D.index];
    vA.v += (m_A.invMass * impulse) * m_JvAC;
    vA.w += m_A.invI * impulse * m_JwA;
    vB.v += (m_B.invMass * impulse) * m_JvBD;
    vB.w += m_B.invI * impulse * m_JwB;
    vC.v -= (m_C.invMass * impulse) * m_JvAC;
    vC.w -= m_C.invI * impulse * m_JwC;
    vD.v -= (m_D.invMass * impulse) * m_JvBD;
    vD.w -= m_D.invI * impulse * m_JwD;
}

void b2GearJoint::PrepareVelocitySolve(const b2SolverData& data)
{
    m_A = CacheBody(m_bodyA);
    m_B = CacheBody(m_bodyB);
    m_C = CacheBody(m_bodyC);
    m_D = CacheBody(m_bodyD);

    const SideTerms side1 =
        ComputeSide(m_side1, m_A, m_C, data.positions[m_A.index], data.positions[m_C.index]);
    const SideTerms side2 =
        ComputeSide(m_side2, m_B, m_D, data.positions[m_B.index], data.positions[m_D.index]);
    m_JvAC = side1.Jv;
    m_JwA = side1.JwMoving;
    m_JwC = side1.JwReference;
    m_JvBD = m_ratio * side2.Jv;
    m_JwB = m_ratio * side2.JwMoving;
    m_JwD = m_ratio * side2.JwReference;

    // The ratio enters once through the Jacobian and once through the impulse, hence its square:
    // inverse masses 1 and 0.5 with ratio 2 sum to 3, giving m_mass = 1/3.
    const float sum = side1.mass + m_ratio * m_ratio * side2.mass;
    m_mass = sum > 0.0f ? 1.0f / sum : 0.0f;

    // The accumulated impulse carries over as it is, without the dt ratio.
    if (data.step.warmStarting)
        ApplyImpulse(data, m_impulse);
    else
        m_impulse = 0.0f;
}

void b2GearJoint::SolveVelocity(const b2SolverData& data)
{
    const b2Velocity& vA = data.velocities[m_A.index];
    const b2Velocity& vB = data.velocities[m_B.index];
    const b2Velocity& vC = data.velocities[m_C.index];
    const b2Velocity& vD = data.velocities[m_D.index];
    // Rate of change of coordinate1 + ratio * coordinate2, which has to be zero for the gear to
    // hold.
    const float Cdot = b2Dot(m_JvAC, vA.v - vC.v) + b2Dot(m_JvBD, vB.v - vD.v) + (m_JwA * vA.w - m_JwC * vC.w) +
                       (m_JwB * vB.w - m_JwD * vD.w);
    const float impulse = -m_mass * Cdot;
    // The total isn't clamped, since a gear may push either way; it is kept for the next warm
    // start.
    m_impulse += impulse;
    ApplyImpulse(data, impulse);
}

bool b2GearJoint::SolvePosition(const b2SolverData& data)
{
    b2Position& pA = data.positions[m_A.index];
    b2Position& pB = data.positions[m_B.index];
    b2Position& pC = data.positions[m_C.index];
    b2Position& pD = data.positions[m_D.index];

    // Both sides are evaluated before any position is written, so the correction uses one
    // consistent state. The Jacobians stored for the velocity phase aren't used, because positions
    // have moved since.
    const SideTerms side1 = ComputeSide(m_side1, m_A, m_C, pA, pC);
    const SideTerms side2 = ComputeSide(m_side2, m_B, m_D, pB, pD);
    const float sum = side1.mass + m_ratio * m_ratio * side2.mass;
    // Positive when the combined coordinate is too large. With a constant of 1.0, coordinates 0.7
    // and 0.25 and ratio 2, C is 0.2, and the negated impulse lowers it.
    const float C = side1.coordinate + m_ratio * side2.coordinate - m_constant;
    // A sum of zero means that no body can move along the constraint, so no correction is made.
    const float impulse = sum > 0.0f ? -C / sum : 0.0f;

    const b2Vec2 JvBD = m_ratio * side2.Jv;
    pA.c += (m_A.invMass * impulse) * side1.Jv;
    pA.a += m_A.invI * impulse * side1.JwMoving;
    pB.c += (m_B.invMass * impulse) * JvBD;
    pB.a += m_B.invI * impulse * m_ratio * side2.JwMoving;
    pC.c -= (m_C.invMass * impulse) * side1.Jv;
    pC.a -= m_C.invI * impulse * side1.JwReference;
    pD.c -= (m_D.invMass * impulse) * JvBD;
    pD.a -= m_D.invI * impulse * m_ratio * side2.JwReference;
    // The gear's own error never keeps the island from counting as solved.
    return true;
}

void b2GearJoint::Dump()
{
    DumpHeader("b2GearJointDef");
    // The source joints are written as indices into joints[], so the dumped text needs those
    // entries to be created before the gear.
    b2Log("  jd.joint1 = joints[%d];\n", m_joint1->m_index);
    b2Log("  jd.joint2 = joints[%d];\n", m_joint2->m_index);
    DumpFloat("ratio", m_ratio);
    DumpFooter();
}
