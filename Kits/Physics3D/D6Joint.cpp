/*
 * Turns a joint's settings into solver rows: locks and limits on the three linear axes, then on
 * twist and swing, then drives towards a goal pose and velocity. The setters check their input and
 * store it in m_Settings; a rejected call leaves the old values in place. The constraint refers to
 * those same settings instead of copying them, so a change is picked up the next time rows are
 * built. Angles are read the other way, from the constraint's current frames.
 */
#include "Kits/Physics3D/D6Joint.h"

#include <cmath>

#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/KitConstraint.h"

namespace physics3d
{
namespace
{
// A force limit or a target velocity alone does not make a drive active; with neither stiffness
// nor damping it gets no row.
bool DriveActive(const D6JointDrive& drive)
{
    return drive.stiffness > 0 || drive.damping > 0;
}

class SixAxisConstraint : public KitConstraint
{
public:
    SixAxisConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0, const btTransform& frame1,
                      const D6Joint::Settings& settings)
        : KitConstraint(body0, body1, frame0, frame1), m_Settings(settings)
    {
    }
    SwingTwist angles() const
    {
        // Frame 1's rotation as seen from frame 0, so turning both bodies together changes no
        // angle.
        return SplitSwingTwist(worldFrame(0).getRotation().inverse() * worldFrame(1).getRotation());
    }

private:
    void buildRows(ConstraintRows& rows) const override
    {
        linearRows(rows);
        angularRows(rows);
        driveRows(rows);
    }

    D6Motion motion(D6Axis axis) const { return m_Settings.motions[axis]; }

    // Each locked axis gets its own row, but all limited axes share one: their offsets add up to a
    // single vector whose length is limited. One limited axis thus gives a slab, two a disc and
    // three a ball. Offsets of 3 and 4 on two limited axes make a radius of 5, which is 0.5 past a
    // limit of 4.5.
    void linearRows(ConstraintRows& rows) const
    {
        btVector3 p0, p1, r0, r1;
        anchors(p0, p1, r0, r1);
        const btMatrix3x3 axes = worldFrame(0).getBasis();
        // The basis is a pure rotation, so its transpose is its inverse.
        const btVector3 offset = axes.transpose() * (p1 - p0);  // in frame 0
        btVector3 limited(0, 0, 0);
        for (int i = 0; i < 3; ++i)
        {
            if (motion(D6Axis(i)) == kD6Locked)
                rows.lock(rows.linear(axes.getColumn(i), r0, r1), offset[i]);
            else if (motion(D6Axis(i)) == kD6Limited)
                limited += axes.getColumn(i) * offset[i];
        }
        const JointLinearLimit& limit = m_Settings.linearLimit;
        const btScalar radius = limited.length();
        // The first test keeps the division below away from zero, where the offset has no
        // direction. The second adds the row early: with a limit of 2 and a contactDistance of 0.1
        // it appears beyond 1.9, and its error stays negative until 2 is passed.
        if (radius > btScalar(1e-6) && radius > limit.value - limit.contactDistance)
            rows.upperLimit(rows.linear(limited / radius, r0, r1), radius - limit.value, limit);
    }

    void angularRows(ConstraintRows& rows) const
    {
        const SwingTwist now = angles();
        const btTransform frame0 = worldFrame(0);
        // Twist turns about frame 1's own X axis, whereas the swings below turn about frame 0's Y
        // and Z.
        const btVector3 twistAxis = worldFrame(1).getBasis().getColumn(0);
        if (motion(kD6Twist) == kD6Locked)
            rows.lock(rows.angular(twistAxis), now.twist);
        else if (motion(kD6Twist) == kD6Limited)
            rows.limitPair(twistAxis, now.twist, m_Settings.twistLimit);
        const btVector3 axisY = frame0.getBasis().getColumn(1), axisZ = frame0.getBasis().getColumn(2);
        const D6Motion swingY = motion(kD6Swing1), swingZ = motion(kD6Swing2);
        if (swingY == kD6Locked)
            rows.lock(rows.angular(axisY), now.swingY);
        if (swingZ == kD6Locked)
            rows.lock(rows.angular(axisZ), now.swingZ);
        const JointLimitCone& cone = m_Settings.swingLimit;
        // Only when both swings are limited do they share the ellipse. If the other one is locked
        // or free, the limited swing gets a plain range of its own.
        if (swingY == kD6Limited && swingZ == kD6Limited)
            this->cone(rows, frame0, now, cone);
        else if (swingY == kD6Limited)
            rows.limitPair(axisY, now.swingY, Symmetric(cone.yAngle, cone));
        else if (swingZ == kD6Limited)
            rows.limitPair(axisZ, now.swingZ, Symmetric(cone.zAngle, cone));
    }

    static JointAngularLimitPair Symmetric(btScalar angle, const JointLimitParameters& parameters)
    {
        JointAngularLimitPair limit;
        // Copies only the parameters that both limit types inherit; the angles are set afterwards,
        // so 0.5 becomes the range -0.5 to 0.5.
        static_cast<JointLimitParameters&>(limit) = parameters;
        limit.upper = float(angle);
        limit.lower = -float(angle);
        return limit;
    }

    // The ellipse (swingY / yAngle)^2 + (swingZ / zAngle)^2 <= 1, held
    // along the swing's own direction.
    static void cone(ConstraintRows& rows, const btTransform& frame0, const SwingTwist& now, const JointLimitCone& cone)
    {
        const btScalar angle = std::sqrt(now.swingY * now.swingY + now.swingZ * now.swingZ);
        // With no swing there is no direction to divide out, and the middle of the ellipse is
        // within the limit anyway.
        if (angle < btScalar(1e-6))
            return;
        const btScalar y = now.swingY / angle, z = now.swingZ / angle;
        // Distance from the centre to the ellipse along the current swing direction. With yAngle
        // 0.6 and zAngle 0.8, a swing of exactly (0.6, 0.8) has angle 1 and direction (0.6, 0.8),
        // so the boundary is 1 / sqrt(2), about 0.707. Each swing alone is at its limit, yet
        // together they are 0.293 past it.
        const btScalar boundary = 1 / std::sqrt((y / cone.yAngle) * (y / cone.yAngle) + (z / cone.zAngle) * (z / cone.zAngle));
        const btVector3 axis = frame0.getBasis() * btVector3(0, y, z);
        // A larger contactDistance or reach brings the row in at a smaller angle, before the
        // boundary is met.
        if (angle <= boundary - cone.contactDistance - rows.reach(axis))
            return;
        rows.upperLimit(rows.angular(axis), angle - boundary, cone);
    }

    void driveRows(ConstraintRows& rows) const
    {
        btVector3 p0, p1, r0, r1;
        anchors(p0, p1, r0, r1);
        const btTransform frame0 = worldFrame(0);
        const btMatrix3x3 axes = frame0.getBasis();
        // The drive pose is given in frame 0, so the goal moves along with body 0.
        const btTransform goal = frame0 * ToBullet(m_Settings.drivePose);
        const btVector3 linearError = axes.transpose() * (p1 - goal.getOrigin());
        const btVector3 linearSpeed = ToBullet(m_Settings.driveLinear);
        for (int i = 0; i < 3; ++i)
        {
            const D6JointDrive& drive = m_Settings.drives[i];
            // A locked axis already has a row holding it at zero; a drive there would pull against
            // the lock.
            if (motion(D6Axis(i)) != kD6Locked && DriveActive(drive))
                rows.drive(rows.linear(axes.getColumn(i), r0, r1), linearError[i], linearSpeed[i], drive.stiffness,
                           drive.damping, drive.forceLimit);
        }
        // The world rotation that leads from the goal to frame 1: current relative to goal, the
        // same sense as linearError. The lambda below takes its part along each driven axis.
        const btVector3 angularError = RotationVector(worldFrame(1).getRotation() * goal.getRotation().inverse());
        // The target angular velocity is given in frame 0's axes and is turned to world axes here,
        // to match the axes it is dotted with.
        const btVector3 angularSpeed = axes * ToBullet(m_Settings.driveAngular);
        auto angularDrive = [&](const btVector3& axis, const D6JointDrive& drive) {
            rows.drive(rows.angular(axis), angularError.dot(axis), angularSpeed.dot(axis), drive.stiffness, drive.damping,
                       drive.forceLimit);
        };
        const D6JointDrive& slerp = m_Settings.drives[kD6DriveSlerp];
        // An active slerp drive replaces the twist and swing drives: it drives all three axes of
        // frame 0 and returns before they are looked at.
        if (DriveActive(slerp))
        {
            for (int i = 0; i < 3; ++i)
                angularDrive(axes.getColumn(i), slerp);
            return;
        }
        const D6JointDrive& twist = m_Settings.drives[kD6DriveTwist];
        if (motion(kD6Twist) != kD6Locked && DriveActive(twist))
            angularDrive(worldFrame(1).getBasis().getColumn(0), twist);
        const D6JointDrive& swing = m_Settings.drives[kD6DriveSwing];
        if (DriveActive(swing))
        {
            // One swing drive serves both swing axes, but each is skipped on its own when locked.
            if (motion(kD6Swing1) != kD6Locked)
                angularDrive(axes.getColumn(1), swing);
            if (motion(kD6Swing2) != kD6Locked)
                angularDrive(axes.getColumn(2), swing);
        }
    }

    // Refers to the joint's own settings, so the joint must outlive this constraint.
    const D6Joint::Settings& m_Settings;
};

bool ValidLimitParameters(const JointLimitParameters& p)
{
    // Written as comparisons that must hold, so a NaN in any of these fields fails too.
    return p.stiffness >= 0 && p.damping >= 0 && p.contactDistance >= 0 && p.restitution >= 0 && p.restitution <= 1;
}
} // namespace

D6Joint* D6JointCreate(Physics&, RigidActor* actor0, const Pose& localFrame0, RigidActor* actor1, const Pose& localFrame1)
{
    return Joint::make<D6Joint>("D6JointCreate", actor0, localFrame0, actor1, localFrame1);
}

KitConstraint* D6Joint::createConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                         const btTransform& frame1)
{
    return new SixAxisConstraint(body0, body1, frame0, frame1, m_Settings);
}

void D6Joint::setMotion(D6Axis axis, D6Motion motion)
{
    // The bounds check protects the array index below; it relies on kD6Swing2 and kD6Free being
    // the highest values of their enums.
    if (axis > kD6Swing2 || motion > kD6Free)
        return PHYSICS3D_INVALID_PARAMETER("D6Joint::setMotion: no such axis or motion");
    m_Settings.motions[axis] = motion;
}

void D6Joint::setLinearLimit(const JointLinearLimit& limit)
{
    // The negated form also rejects NaN, which a plain "value < 0" would let through.
    if (!(limit.value >= 0) || !ValidLimitParameters(limit))
        return PHYSICS3D_INVALID_PARAMETER("D6Joint::setLinearLimit: invalid limit");
    m_Settings.linearLimit = limit;
}

void D6Joint::setTwistLimit(const JointAngularLimitPair& limit)
{
    const float turn = 6.2831855f;
    // Equal bounds are allowed and leave a single permitted angle; both must lie strictly within
    // one full turn either way.
    if (!(limit.lower <= limit.upper) || !(limit.lower > -turn) || !(limit.upper < turn) || !ValidLimitParameters(limit))
        return PHYSICS3D_INVALID_PARAMETER("D6Joint::setTwistLimit: invalid limit");
    m_Settings.twistLimit = limit;
}

void D6Joint::setSwingLimit(const JointLimitCone& limit)
{
    const float pi = 3.1415927f;
    // Zero is refused because the cone divides by both angles.
    if (!(limit.yAngle > 0 && limit.yAngle < pi) || !(limit.zAngle > 0 && limit.zAngle < pi) || !ValidLimitParameters(limit))
        return PHYSICS3D_INVALID_PARAMETER("D6Joint::setSwingLimit: invalid cone");
    m_Settings.swingLimit = limit;
}

void D6Joint::setDrive(D6Drive index, const D6JointDrive& drive)
{
    if (index > kD6DriveSlerp || !(drive.stiffness >= 0) || !(drive.damping >= 0) || !(drive.forceLimit >= 0))
        return PHYSICS3D_INVALID_PARAMETER("D6Joint::setDrive: invalid drive");
    m_Settings.drives[index] = drive;
}

void D6Joint::setDrivePosition(const Pose& pose)
{
    if (!IsValid(pose))
        return PHYSICS3D_INVALID_PARAMETER("D6Joint::setDrivePosition: invalid pose");
    m_Settings.drivePose = pose;
}

void D6Joint::setDriveVelocity(const Vec3& linear, const Vec3& angular)
{
    // Both vectors are checked before either is stored, so a bad one never leaves half an update.
    if (!IsFinite(linear) || !IsFinite(angular))
        return PHYSICS3D_INVALID_PARAMETER("D6Joint::setDriveVelocity: not finite");
    m_Settings.driveLinear = linear;
    m_Settings.driveAngular = angular;
}

void D6Joint::getDriveVelocity(Vec3& linear, Vec3& angular) const
{
    linear = m_Settings.driveLinear;
    angular = m_Settings.driveAngular;
}

void D6Joint::angles(float& twist, float& swingY, float& swingZ) const
{
    // The cast holds because createConstraint makes no other type. Without a constraint the angles
    // come from a default SwingTwist.
    const auto* sixAxis = static_cast<const SixAxisConstraint*>(constraint());
    const SwingTwist now = sixAxis ? sixAxis->angles() : SwingTwist();
    twist = float(now.twist);
    swingY = float(now.swingY);
    swingZ = float(now.swingZ);
}

float D6Joint::getTwist() const
{
    float twist, y, z;
    angles(twist, y, z);
    return twist;
}

float D6Joint::getSwingYAngle() const
{
    float twist, y, z;
    angles(twist, y, z);
    return y;
}

float D6Joint::getSwingZAngle() const
{
    float twist, y, z;
    angles(twist, y, z);
    return z;
}
} // namespace physics3d
