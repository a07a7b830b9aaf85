#pragma once
// A hinge: actor 1's frame turns about the x axis of actor 0's frame,
// their origins held together. The angle is how far frame 1 has turned
// about that axis relative to frame 0 (radians, right-handed), kept within
// the limit pair when kRevoluteLimitEnabled is set. The drive turns actor
// 0 relative to actor 1 at the drive velocity (rad/s) with at most the
// drive force limit (N m) when kRevoluteDriveEnabled is set.
// Threading: as Joint.
#include "Kits/Physics3D/Joint.h"

namespace physics3d
{
class Physics;

enum RevoluteJointFlag : uint16_t
{
    kRevoluteLimitEnabled = 1,
    kRevoluteDriveEnabled = 2,
    kRevoluteDriveFreeSpin = 4,  // stored only
};

class RevoluteJoint : public Joint
{
public:
    float getAngle() const;
    void setLimit(const JointAngularLimitPair& limit);  // lower <= upper, both within (-2 pi, 2 pi)
    JointAngularLimitPair getLimit() const { return m_Limit; }
    void setDriveVelocity(float velocity);
    float getDriveVelocity() const { return m_DriveVelocity; }
    void setDriveForceLimit(float limit);  // >= 0
    float getDriveForceLimit() const { return m_DriveForceLimit; }
    void setRevoluteJointFlag(RevoluteJointFlag flag, bool value);
    uint16_t getRevoluteJointFlags() const { return m_RevoluteFlags; }

private:
    friend class Joint;
    using Joint::Joint;
    KitConstraint* createConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                    const btTransform& frame1) override;

    JointAngularLimitPair m_Limit;
    float m_DriveVelocity = 0.0f;
    float m_DriveForceLimit = FLT_MAX;
    uint16_t m_RevoluteFlags = 0;
};

// Null (reported) when the two actors are the same or both are null.
RevoluteJoint* RevoluteJointCreate(Physics& physics, RigidActor* actor0, const Pose& localFrame0, RigidActor* actor1,
                                   const Pose& localFrame1);
} // namespace physics3d
