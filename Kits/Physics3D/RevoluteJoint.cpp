/*
 * Joins two bodies by a hinge that turns about the x axis of its frames, with an optional angle
 * limit and drive. The joint owns the settings and its constraint reads them through references
 * whenever it builds its rows, so a setter takes effect at the next build without a new
 * constraint. Rejected values are reported and leave the old setting in place.
 */
#include "Kits/Physics3D/RevoluteJoint.h"

#include <cmath>

#include "Kits/Physics3D/KitConstraint.h"

namespace physics3d
{
namespace
{
// The origins held together, frame 1's x axis held on frame 0's, the
// angle about it kept within the limit (held from the contact distance
// in, so a hard turn stops at the bound) and driven at a speed.
class HingeConstraint : public KitConstraint
{
public:
    // Refers to the joint's own fields, which therefore have to outlive the constraint.
    struct Settings
    {
        const JointAngularLimitPair& limit;
        const float& driveVelocity;
        const float& driveForceLimit;
        const uint16_t& flags;
    };
    HingeConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0, const btTransform& frame1,
                    const Settings& settings)
        : KitConstraint(body0, body1, frame0, frame1), m_Settings(settings)
    {
    }
    btScalar angle() const { return angles().twist; }

private:
    SwingTwist angles() const
    {
        // Frame 1's rotation as seen from frame 0, so turning both bodies together leaves the
        // angles unchanged.
        return SplitSwingTwist(worldFrame(0).getRotation().inverse() * worldFrame(1).getRotation());
    }
    void buildRows(ConstraintRows& rows) const override
    {
        btVector3 p0, p1, r0, r1;
        anchors(p0, p1, r0, r1);
        const btMatrix3x3 axes = worldFrame(0).getBasis();
        // The transpose of a rotation is its inverse: it brings the world-space gap into frame 0's
        // axes, so offset[i] belongs to the row along column i.
        const btVector3 offset = axes.transpose() * (p1 - p0);
        for (int i = 0; i < 3; ++i)
            rows.lock(rows.linear(axes.getColumn(i), r0, r1), offset[i]);
        const SwingTwist now = angles();
        // Swing about y and z is locked, while twist about x stays free for the hinge to turn.
        rows.lock(rows.angular(axes.getColumn(1)), now.swingY);
        rows.lock(rows.angular(axes.getColumn(2)), now.swingZ);
        const btVector3 axis = worldFrame(1).getBasis().getColumn(0);
        if (m_Settings.flags & kRevoluteLimitEnabled)
            rows.limitPair(axis, now.twist, m_Settings.limit);
        if (m_Settings.flags & kRevoluteDriveEnabled)
        {
            // Actor 0 turns forwards: frame 1 turns backwards relative to it.
            ConstraintRow& row = rows.angular(axis);
            row.target = -m_Settings.driveVelocity;
            // Dividing by m_Fps turns the force limit into a bound for one step: 120 at 60 steps a
            // second gives -2 to 2. The fmin caps an infinite limit at Bullet's largest finite
            // value.
            const btScalar limit = std::fmin(m_Settings.driveForceLimit / m_Fps, SIMD_INFINITY);
            row.lower = -limit;
            row.upper = limit;
        }
    }

    Settings m_Settings;
};
} // namespace

RevoluteJoint* RevoluteJointCreate(Physics&, RigidActor* actor0, const Pose& localFrame0, RigidActor* actor1,
                                   const Pose& localFrame1)
{
    return Joint::make<RevoluteJoint>("RevoluteJointCreate", actor0, localFrame0, actor1, localFrame1);
}

KitConstraint* RevoluteJoint::createConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                               const btTransform& frame1)
{
    return new HingeConstraint(body0, body1, frame0, frame1, {m_Limit, m_DriveVelocity, m_DriveForceLimit, m_RevoluteFlags});
}

float RevoluteJoint::getAngle() const
{
    // The cast relies on createConstraint making no other kind of constraint. Null stays null
    // through it and gives angle 0.
    const auto* hinge = static_cast<const HingeConstraint*>(constraint());
    return hinge ? float(hinge->angle()) : 0.0f;
}

void RevoluteJoint::setLimit(const JointAngularLimitPair& limit)
{
    const float turn = 6.2831855f;
    // Negated comparisons make NaN fail as well. Equal bounds pass, but a full turn either way
    // does not.
    if (!(limit.lower <= limit.upper) || !(limit.lower > -turn) || !(limit.upper < turn) || !(limit.contactDistance >= 0))
        return PHYSICS3D_INVALID_PARAMETER("RevoluteJoint::setLimit: lower <= upper within a turn each way");
    m_Limit = limit;
}

void RevoluteJoint::setDriveVelocity(float velocity)
{
    if (!IsFinite(velocity))
        return PHYSICS3D_INVALID_PARAMETER("RevoluteJoint::setDriveVelocity: not finite");
    m_DriveVelocity = velocity;
}

void RevoluteJoint::setDriveForceLimit(float limit)
{
    // Infinity passes here and is capped when the drive row is built; NaN is refused.
    if (!(limit >= 0.0f))
        return PHYSICS3D_INVALID_PARAMETER("RevoluteJoint::setDriveForceLimit: must be at least zero");
    m_DriveForceLimit = limit;
}

void RevoluteJoint::setRevoluteJointFlag(RevoluteJointFlag flag, bool value)
{
    m_RevoluteFlags = value ? uint16_t(m_RevoluteFlags | flag) : uint16_t(m_RevoluteFlags & ~flag);
}
} // namespace physics3d
