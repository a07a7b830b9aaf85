/*
 * Keeps two frame origins between a minimum and a maximum distance by giving the solver at most
 * one row along the line that joins them. The setters write the joint's settings, and the
 * constraint made by createConstraint holds a reference to those settings, so a changed bound,
 * spring or flag is picked up the next time rows are built. The measured distance comes back
 * through the same constraint.
 */
#include "Kits/Physics3D/DistanceJoint.h"

#include <cmath>

#include "Kits/Physics3D/KitConstraint.h"

namespace physics3d
{
namespace
{
class DistanceConstraint : public KitConstraint
{
public:
    DistanceConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0, const btTransform& frame1,
                       const DistanceJoint::Settings& settings)
        : KitConstraint(body0, body1, frame0, frame1), m_Settings(settings)
    {
    }
    btScalar distance() const { return (worldFrame(1).getOrigin() - worldFrame(0).getOrigin()).length(); }

private:
    void buildRows(ConstraintRows& rows) const override
    {
        // The unit vector n below points from frame 0's origin to frame 1's, so motion along it
        // lengthens the joint and motion along -n shortens it.
        btVector3 p0, p1, r0, r1;
        anchors(p0, p1, r0, r1);
        const btVector3 offset = p1 - p0;
        const btScalar length = offset.length();
        if (length < btScalar(1e-6))
            return;  // no direction to push along
        const btVector3 n = offset / length;
        // With bounds 1 and 3 the midpoint is 2: a length of 2.5 picks the maximum with error
        // -0.5, and 1.2 picks the minimum with error -0.2. With only the maximum enabled, a length
        // at or below the midpoint adds no row.
        const uint16_t flags = m_Settings.flags;
        const bool spring = flags & kDistanceSpringEnabled;
        const btScalar k = spring ? m_Settings.stiffness : 0, d = spring ? m_Settings.damping : 0;
        // One row: the bound nearer to being crossed.
        if ((flags & kDistanceMaxEnabled) && length > (m_Settings.minDistance + m_Settings.maxDistance) / 2)
            limit(rows, rows.linear(n, r0, r1), length - m_Settings.maxDistance, spring, k, d);
        else if (flags & kDistanceMinEnabled)
            limit(rows, rows.linear(-n, r0, r1), m_Settings.minDistance - length, spring, k, d);
    }
    // The error is how far the length is past its bound: positive once crossed, negative inside.
    // Each caller passes a row whose direction makes the error grow, which lets both bounds share
    // this code.
    static void limit(ConstraintRows& rows, ConstraintRow& row, btScalar error, bool spring, btScalar k, btScalar d)
    {
        if (!spring)
            return rows.upperLimit(row, error, JointLimitParameters());
        // A spring acts only past the bound; inside it the row is inert.
        if (error <= 0 || !rows.drive(row, error, 0, k, d, SIMD_INFINITY))
            row.lower = row.upper = 0;
        // Zero as the upper value leaves the row one sense to act in, so the spring stays
        // one-sided like the bound it replaces.
        row.upper = 0;
    }

    // Refers to the joint's own member, so the joint must outlive this constraint.
    const DistanceJoint::Settings& m_Settings;
};
} // namespace

DistanceJoint* DistanceJointCreate(Physics&, RigidActor* actor0, const Pose& localFrame0, RigidActor* actor1,
                                   const Pose& localFrame1)
{
    return Joint::make<DistanceJoint>("DistanceJointCreate", actor0, localFrame0, actor1, localFrame1);
}

KitConstraint* DistanceJoint::createConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                               const btTransform& frame1)
{
    return new DistanceConstraint(body0, body1, frame0, frame1, m_Settings);
}

float DistanceJoint::getDistance() const
{
    // The cast relies on createConstraint, which makes no other kind of constraint for this joint.
    // A result of zero can also mean that there is no constraint.
    const auto* distance = static_cast<const DistanceConstraint*>(constraint());
    return distance ? float(distance->distance()) : 0.0f;
}

void DistanceJoint::setNonNegative(float& field, float value, const char* message)
{
    // Written as a negated comparison so that a NaN fails too; a refused value leaves the field as
    // it was.
    if (!(value >= 0.0f))
        return PHYSICS3D_INVALID_PARAMETER(message);
    field = value;
}

void DistanceJoint::setMinDistance(float distance)
{
    setNonNegative(m_Settings.minDistance, distance, "DistanceJoint::setMinDistance: must be at least zero");
}

void DistanceJoint::setMaxDistance(float distance)
{
    setNonNegative(m_Settings.maxDistance, distance, "DistanceJoint::setMaxDistance: must be at least zero");
}

void DistanceJoint::setTolerance(float tolerance)
{
    setNonNegative(m_Settings.tolerance, tolerance, "DistanceJoint::setTolerance: must be at least zero");
}

void DistanceJoint::setStiffness(float stiffness)
{
    setNonNegative(m_Settings.stiffness, stiffness, "DistanceJoint::setStiffness: must be at least zero");
}

void DistanceJoint::setDamping(float damping)
{
    setNonNegative(m_Settings.damping, damping, "DistanceJoint::setDamping: must be at least zero");
}

void DistanceJoint::setDistanceJointFlag(DistanceJointFlag flag, bool value)
{
    m_Settings.flags = value ? uint16_t(m_Settings.flags | flag) : uint16_t(m_Settings.flags & ~flag);
}
} // namespace physics3d
