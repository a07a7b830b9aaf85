/*
 * Welds two frames together by locking three linear and three angular rows, all along frame 0's
 * world axes. The errors are measured again from the current frames each time the solver asks for
 * rows, so nothing is stored between steps.
 */
#include "Kits/Physics3D/FixedJoint.h"

#include "Kits/Physics3D/KitConstraint.h"

namespace physics3d
{
namespace
{
// The origins held together and the frames turned alike: six locked rows.
class LockedConstraint : public KitConstraint
{
public:
    using KitConstraint::KitConstraint;

private:
    void buildRows(ConstraintRows& rows) const override
    {
        btVector3 p0, p1, r0, r1;
        anchors(p0, p1, r0, r1);
        const btMatrix3x3 axes = worldFrame(0).getBasis();
        // Turned into frame 0's axes, so that component i is the error along column i, the
        // direction of the row it is paired with.
        const btVector3 offset = axes.transpose() * (p1 - p0);
        // The rotation from frame 0 to frame 1, seen in frame 0; its vector is zero when the
        // frames are aligned.
        const btVector3 turn = RotationVector(worldFrame(0).getRotation().inverse() * worldFrame(1).getRotation());
        for (int i = 0; i < 3; ++i)
            rows.lock(rows.linear(axes.getColumn(i), r0, r1), offset[i]);
        for (int i = 0; i < 3; ++i)
            rows.lock(rows.angular(axes.getColumn(i)), turn[i]);
    }
};
} // namespace

FixedJoint* FixedJointCreate(Physics&, RigidActor* actor0, const Pose& localFrame0, RigidActor* actor1,
                             const Pose& localFrame1)
{
    return Joint::make<FixedJoint>("FixedJointCreate", actor0, localFrame0, actor1, localFrame1);
}

KitConstraint* FixedJoint::createConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                            const btTransform& frame1)
{
    return new LockedConstraint(body0, body1, frame0, frame1);
}
} // namespace physics3d
