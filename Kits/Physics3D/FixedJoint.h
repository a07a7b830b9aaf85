#pragma once
// A joint that holds the two frames together: no relative motion.
// Threading: as Joint.
#include "Kits/Physics3D/Joint.h"

namespace physics3d
{
class Physics;

class FixedJoint : public Joint
{
private:
    friend class Joint;
    using Joint::Joint;
    KitConstraint* createConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                    const btTransform& frame1) override;
};

// Null (reported) when the two actors are the same or both are null.
FixedJoint* FixedJointCreate(Physics& physics, RigidActor* actor0, const Pose& localFrame0, RigidActor* actor1,
                             const Pose& localFrame1);
} // namespace physics3d
