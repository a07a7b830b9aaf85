#pragma once
// ConfigurableJoint: the kit's six-axis joint almost as it is. Each linear
// axis and twist (X), swing 1 (Y) and swing 2 (Z) is locked, limited or
// free; one linear limit, a twist pair and a swing cone with their
// springs; linear, twist, swing and slerp drives towards a target pose and
// velocities; projection (stored); the frame's axes optionally given in
// world space; and optionally the connected body as the kit's first actor
// (m_SwapBodies), each frame then written straight to its body's index.
// An existing kit joint is kept and re-set on every awake.
// Threading: main thread.
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/SoftJointLimit.h"

struct JointDrive
{
    enum Mode : int
    {
        kPosition = 1,  // the spring acts
        kVelocity = 2,  // the damper acts
    };
    int mode = 0;
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = 3.4028235e38f;
    static const char* GetTypeString() { return "JointDrive"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

namespace Kyvex
{
class ConfigurableJoint : public Joint
{
public:
    static constexpr int kClassID = 153;
    using Joint::Joint;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    void ResetToDefaults() override;
    // Limits, springs, drives, tolerances and targets into range; motions
    // outside 0..2 are clamped (logged).
    void CheckConsistency() override;
    void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void SetSecondaryAxis(const Vector3f& axis);

    int m_XMotion = 2, m_YMotion = 2, m_ZMotion = 2;  // 0 locked, 1 limited, 2 free
    int m_AngularXMotion = 2, m_AngularYMotion = 2, m_AngularZMotion = 2;
    SoftJointLimitSpring m_LinearLimitSpring;
    SoftJointLimit m_LinearLimit;  // metres; 0 is no limit
    SoftJointLimitSpring m_AngularXLimitSpring;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimitSpring m_AngularYZLimitSpring;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    JointDrive m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
    int m_ProjectionMode = 0;  // 1 = on
    float m_ProjectionDistance = 0.1f;  // m
    float m_ProjectionAngle = 180.0f;   // degrees
    int m_RotationDriveMode = 0;        // 0 twist and swing, else slerp
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    Vector3f m_TargetPosition = Vector3f::zero;
    Quaternionf m_TargetRotation = Quaternionf::identity();
    Vector3f m_TargetVelocity = Vector3f::zero;
    Vector3f m_TargetAngularVelocity = Vector3f::zero;  // rad/s
    Vector3f m_SecondaryAxis{0.0f, 1.0f, 0.0f};

protected:
    void Create() override;

private:
    template<class TransferFunction>
    void TransferLimits(TransferFunction& transfer);
    void ApplySettings();
};
} // namespace Kyvex
