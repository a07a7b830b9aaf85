#pragma once
// The six-axis joint: each of X, Y, Z (along frame 0's axes), twist
// (about frame 1's x axis), swing 1 (about frame 0's y axis) and swing 2
// (about its z axis) is locked, limited or free. Limited linear axes keep
// frame 1's origin within a radius of frame 0's; a limited twist stays in
// its angle pair; limited swings stay inside an elliptical cone. Drives
// pull frame 1 towards the drive pose (in frame 0) and its velocities:
// along X, Y, Z, and either about the swing and twist axes or about all
// three at once (slerp, which wins when its drive has any stiffness or
// damping). Solved by the kit's own rows: the relative rotation splits as
// swing * twist.
// Threading: as Joint.
#include "Kits/Physics3D/Joint.h"

namespace physics3d
{
class Physics;

enum D6Axis : uint32_t
{
    kD6X = 0, kD6Y = 1, kD6Z = 2, kD6Twist = 3, kD6Swing1 = 4, kD6Swing2 = 5,
};

enum D6Motion : uint32_t
{
    kD6Locked = 0, kD6Limited = 1, kD6Free = 2,
};

enum D6Drive : uint32_t
{
    kD6DriveX = 0, kD6DriveY = 1, kD6DriveZ = 2, kD6DriveSwing = 3, kD6DriveTwist = 4, kD6DriveSlerp = 5,
};

class D6Joint : public Joint
{
public:
    void setMotion(D6Axis axis, D6Motion motion);
    D6Motion getMotion(D6Axis axis) const { return m_Settings.motions[axis]; }
    void setLinearLimit(const JointLinearLimit& limit);  // value >= 0
    JointLinearLimit getLinearLimit() const { return m_Settings.linearLimit; }
    void setTwistLimit(const JointAngularLimitPair& limit);  // lower <= upper within (-2 pi, 2 pi)
    JointAngularLimitPair getTwistLimit() const { return m_Settings.twistLimit; }
    void setSwingLimit(const JointLimitCone& limit);  // each angle in (0, pi)
    JointLimitCone getSwingLimit() const { return m_Settings.swingLimit; }
    void setDrive(D6Drive index, const D6JointDrive& drive);  // each value >= 0
    D6JointDrive getDrive(D6Drive index) const { return m_Settings.drives[index]; }
    void setDrivePosition(const Pose& pose);  // frame 1 in frame 0
    Pose getDrivePosition() const { return m_Settings.drivePose; }
    // Frame 1's velocities relative to frame 0, in frame 0's axes.
    void setDriveVelocity(const Vec3& linear, const Vec3& angular);
    void getDriveVelocity(Vec3& linear, Vec3& angular) const;
    // Stored only: how far the joint may drift before projection.
    void setProjectionLinearTolerance(float tolerance) { m_ProjectionLinear = tolerance; }
    float getProjectionLinearTolerance() const { return m_ProjectionLinear; }
    void setProjectionAngularTolerance(float tolerance) { m_ProjectionAngular = tolerance; }
    float getProjectionAngularTolerance() const { return m_ProjectionAngular; }
    // Twist and the two swing angles of frame 1 relative to frame 0 now.
    float getTwist() const;
    float getSwingYAngle() const;
    float getSwingZAngle() const;

    struct Settings
    {
        D6Motion motions[6] = {kD6Locked, kD6Locked, kD6Locked, kD6Locked, kD6Locked, kD6Locked};
        JointLinearLimit linearLimit;
        JointAngularLimitPair twistLimit;
        JointLimitCone swingLimit;
        D6JointDrive drives[6];
        Pose drivePose;
        Vec3 driveLinear, driveAngular;
    };

private:
    friend class Joint;
    using Joint::Joint;
    KitConstraint* createConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                    const btTransform& frame1) override;
    void angles(float& twist, float& swingY, float& swingZ) const;

    Settings m_Settings;
    float m_ProjectionLinear = 1e10f;      // m
    float m_ProjectionAngular = 3.1415927f;  // rad
};

// Null (reported) when the two actors are the same or both are null.
D6Joint* D6JointCreate(Physics& physics, RigidActor* actor0, const Pose& localFrame0, RigidActor* actor1,
                       const Pose& localFrame1);
} // namespace physics3d
