#pragma once
// CharacterJoint: the ragdoll joint. A ball and socket whose twist about
// m_Axis stays between a low and a high angle and whose swing away from
// it stays inside two angles, about m_SwingAxis (swing 1) and about the
// third axis (swing 2); a swing limit of 0 locks that swing. The kit joint
// is six-axis with the linear axes locked and the angular ones limited; an
// existing one is kept and re-set on every awake.
// Threading: main thread.
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/SoftJointLimit.h"

namespace Kyvex
{
class CharacterJoint : public Joint
{
public:
    static constexpr int kClassID = 144;
    using Joint::Joint;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    void ResetToDefaults() override;
    // Twist limits ordered and ranged, swing limits ranged, springs and
    // projection tolerances clamped.
    void CheckConsistency() override;
    // The frame's x axis is the twist axis, its y axis the swing axis.
    void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;

    void SetSwingAxis(const Vector3f& axis);
    // Each stores the normalized record and updates the kit joint.
    void SetLowTwistLimit(const SoftJointLimit& limit);
    void SetHighTwistLimit(const SoftJointLimit& limit);
    void SetSwing1Limit(const SoftJointLimit& limit);
    void SetSwing2Limit(const SoftJointLimit& limit);
    void SetTwistLimitSpring(const SoftJointLimitSpring& spring);
    void SetSwingLimitSpring(const SoftJointLimitSpring& spring);

    Vector3f m_SwingAxis{0.0f, 1.0f, 0.0f};
    SoftJointLimitSpring m_TwistLimitSpring;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimitSpring m_SwingLimitSpring;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    bool m_EnableProjection = false;
    float m_ProjectionDistance = 0.0f;  // m
    float m_ProjectionAngle = 0.0f;     // degrees

protected:
    void Create() override;

private:
    template<class TransferFunction>
    void TransferLimits(TransferFunction& transfer);
    void SetTwistBound(bool upper, const SoftJointLimit& limit);
    void SetSwingBound(bool swing1, const SoftJointLimit& limit);
};
} // namespace Kyvex
