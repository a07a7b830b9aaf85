#include "Kits/Physics3D/FixedJoint.h"

#include "BulletDynamics/ConstraintSolver/btFixedConstraint.h"

namespace physics3d
{
FixedJoint* FixedJointCreate(Physics&, RigidActor* actor0, const Pose& localFrame0, RigidActor* actor1,
                             const Pose& localFrame1)
{
    return Joint::make<FixedJoint>("FixedJointCreate", actor0, localFrame0, actor1, localFrame1);
}

btTypedConstraint* FixedJoint::createConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                                const btTransform& frame1)
{
    return new btFixedConstraint(body0, body1, frame0, frame1);
}

void FixedJoint::setConstraintFrames(const btTransform& frame0, const btTransform& frame1)
{
    static_cast<btFixedConstraint*>(constraint())->setFrames(frame0, frame1);
}
} // namespace physics3d
