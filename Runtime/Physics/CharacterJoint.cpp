/*
 * Drives a six-axis kit joint whose positions are locked and whose twist and two swings are
 * limited by the stored settings. Each limit or spring setter first normalises and stores its
 * value, then pushes it to the kit joint if there is one, so settings can be changed before the
 * joint exists. Create makes the joint and runs the same setters over the stored values. Twist
 * bounds share one kit limit pair and swing bounds one cone, so a setter reads the current limit,
 * changes its part and writes it back.
 */
#include "Runtime/Physics/CharacterJoint.h"

#include <algorithm>
#include <type_traits>

#include "Kits/Physics3D/D6Joint.h"
#include "Runtime/Foundation/Math/Directions.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace Kyvex
{
void CharacterJoint::RegisterClass()
{
    RegisterClassAfterBase<CharacterJoint, Joint>("CharacterJoint", false);
}

template<class TransferFunction>
void CharacterJoint::TransferLimits(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Older data kept a spring in each limit record.
        if (transfer.IsVersion(1))
        {
            // Each pair of old records is reduced to two plain limits and one shared spring. The
            // return below keeps the newer field names from being read as well.
            SoftJointLimitOld low, high, swing1, swing2;
            transfer.Transfer(low, "m_LowTwistLimit");
            transfer.Transfer(high, "m_HighTwistLimit");
            transfer.Transfer(swing1, "m_Swing1Limit");
            transfer.Transfer(swing2, "m_Swing2Limit");
            ConvertOldLimits(low, high, m_TwistLimitSpring, m_LowTwistLimit, m_HighTwistLimit);
            ConvertOldLimits(swing1, swing2, m_SwingLimitSpring, m_Swing1Limit, m_Swing2Limit);
            return;
        }
    }
    transfer.Transfer(m_TwistLimitSpring, "m_TwistLimitSpring");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_SwingLimitSpring, "m_SwingLimitSpring");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
}

template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // Calls the Component transfer and then the joint's pieces one by one, because this class
    // places its own fields between them. The order is part of the stored layout.
    Component::Transfer(transfer);
    TransferConnectedBody(transfer);
    TransferAnchors(transfer, true);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis", kVectorNodeFlag);
    TransferLimits(transfer);
    transfer.Transfer(m_EnableProjection, "m_EnableProjection");
    transfer.Align();
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    TransferTail(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(CharacterJoint)

void CharacterJoint::ResetToDefaults()
{
    Joint::ResetToDefaults();
    m_TwistLimitSpring = m_SwingLimitSpring = SoftJointLimitSpring();
    m_LowTwistLimit = {-20.0f, 0.0f, 0.0f};
    m_HighTwistLimit = {70.0f, 0.0f, 0.0f};
    m_Swing1Limit = m_Swing2Limit = {40.0f, 0.0f, 0.0f};
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
}

void CharacterJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    // The order matters: the low bound is checked against the high one as stored, then the high
    // bound against the low one already corrected.
    m_LowTwistLimit = NormalizeTwistLimit(m_LowTwistLimit, m_HighTwistLimit, TwistSide::kLow);
    m_HighTwistLimit = NormalizeTwistLimit(m_LowTwistLimit, m_HighTwistLimit, TwistSide::kHigh);
    m_Swing1Limit = NormalizeSwingLimit(m_Swing1Limit);
    m_Swing2Limit = NormalizeSwingLimit(m_Swing2Limit);
    m_TwistLimitSpring = m_TwistLimitSpring.Clamped();
    m_SwingLimitSpring = m_SwingLimitSpring.Clamped();
    // Negative distances become 0 and an infinite one becomes a finite number.
    m_ProjectionDistance = std::clamp(m_ProjectionDistance, 0.0f, 3.4028233e38f);
    m_ProjectionAngle = std::clamp(m_ProjectionAngle, 0.0f, 180.0f);
}

void CharacterJoint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    const Transform& transform = OwnTransform();
    // An axis shorter than about 0.003 has no dependable direction, so local X replaces it:
    // (0.003, 0, 0) has a squared length of 0.000009, below the 0.00001 threshold.
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    normal = m_SwingAxis;
    // Done in local space with the twist axis first, so the swing axis is the one adjusted to be
    // perpendicular.
    OrthoNormalize(axis, normal);
    anchor = transform.TransformPoint(m_Anchor);
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    UpdateFrames(kFrameRotations);
}

// Changes one bound and keeps the other, along with the spring values, as the kit has them. Does
// nothing before Create has made the joint.
void CharacterJoint::SetTwistBound(bool upper, const SoftJointLimit& limit)
{
    if (!m_Joint)
        return;
    auto* d6 = static_cast<physics3d::D6Joint*>(m_Joint);
    physics3d::JointAngularLimitPair pair = d6->getTwistLimit();
    pair.restitution = limit.bounciness;
    (upper ? pair.upper : pair.lower) = JointRadians(limit.limit);
    // The pair has a single contact distance, taken from the low limit even when the high one is
    // being set. It depends on the span, so it is recomputed for either bound.
    pair.contactDistance = JointContactDistance(m_LowTwistLimit.contactDistance, pair.upper - pair.lower, pair.restitution);
    // Freed first, since an earlier call may have locked the axis. Equal bounds leave no room to
    // twist, and the axis is then locked below.
    d6->setMotion(physics3d::kD6Twist, physics3d::kD6Limited);
    d6->setTwistLimit(pair);
    if (pair.upper == pair.lower)
        d6->setMotion(physics3d::kD6Twist, physics3d::kD6Locked);
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    m_LowTwistLimit = NormalizeTwistLimit(limit, m_HighTwistLimit, TwistSide::kLow);
    SetTwistBound(false, m_LowTwistLimit);
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = NormalizeTwistLimit(m_LowTwistLimit, limit, TwistSide::kHigh);
    SetTwistBound(true, m_HighTwistLimit);
}

// Zero degrees means a locked axis, not a zero-width cone. The cone gets a quarter turn on that
// side instead: swing 1 at 0 and swing 2 at 40 give angles of 1.571 and 0.698, with swing 1
// locked.
void CharacterJoint::SetSwingBound(bool swing1, const SoftJointLimit& limit)
{
    if (!m_Joint)
        return;
    auto* d6 = static_cast<physics3d::D6Joint*>(m_Joint);
    physics3d::JointLimitCone cone = d6->getSwingLimit();
    cone.restitution = limit.bounciness;
    (swing1 ? cone.yAngle : cone.zAngle) = limit.limit == 0.0f ? 1.5707964f : JointRadians(limit.limit);
    // The narrower side sets the scale. Restitution and contact distance are shared by both
    // swings, so the bound set last decides them; in Create that is swing 2.
    cone.contactDistance = JointContactDistance(limit.contactDistance, std::min(cone.yAngle, cone.zAngle), cone.restitution);
    const physics3d::D6Axis axis = swing1 ? physics3d::kD6Swing1 : physics3d::kD6Swing2;
    d6->setMotion(axis, physics3d::kD6Limited);
    d6->setSwingLimit(cone);
    if (limit.limit == 0.0f)
        d6->setMotion(axis, physics3d::kD6Locked);
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = NormalizeSwingLimit(limit);
    SetSwingBound(true, m_Swing1Limit);
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = NormalizeSwingLimit(limit);
    SetSwingBound(false, m_Swing2Limit);
}

void CharacterJoint::SetTwistLimitSpring(const SoftJointLimitSpring& spring)
{
    m_TwistLimitSpring = spring.Clamped();
    if (!m_Joint)
        return;
    auto* d6 = static_cast<physics3d::D6Joint*>(m_Joint);
    physics3d::JointAngularLimitPair pair = d6->getTwistLimit();
    pair.stiffness = m_TwistLimitSpring.spring;
    pair.damping = m_TwistLimitSpring.damper;
    // Recomputed from the present span, while the bounds and restitution stay as the limit setters
    // left them.
    pair.contactDistance = JointContactDistance(m_LowTwistLimit.contactDistance, pair.upper - pair.lower, pair.restitution);
    d6->setTwistLimit(pair);
}

void CharacterJoint::SetSwingLimitSpring(const SoftJointLimitSpring& spring)
{
    m_SwingLimitSpring = spring.Clamped();
    if (!m_Joint)
        return;
    auto* d6 = static_cast<physics3d::D6Joint*>(m_Joint);
    physics3d::JointLimitCone cone = d6->getSwingLimit();
    cone.stiffness = m_SwingLimitSpring.spring;
    cone.damping = m_SwingLimitSpring.damper;
    d6->setSwingLimit(cone);
}

void CharacterJoint::Create()
{
    // Without a kit joint nothing below may run; the settings stay stored for a later attempt.
    if (!MakeKitJoint(&KitCreate<physics3d::D6JointCreate>))
        return;
    auto* d6 = static_cast<physics3d::D6Joint*>(m_Joint);
    for (physics3d::D6Axis axis : {physics3d::kD6X, physics3d::kD6Y, physics3d::kD6Z})
        d6->setMotion(axis, physics3d::kD6Locked);
    // All three angular axes start out limited; the setters below lock those whose range is empty.
    for (physics3d::D6Axis axis : {physics3d::kD6Twist, physics3d::kD6Swing1, physics3d::kD6Swing2})
        d6->setMotion(axis, physics3d::kD6Limited);
    d6->setProjectionLinearTolerance(m_ProjectionDistance);
    d6->setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
    d6->setConstraintFlag(physics3d::kConstraintProjection, m_EnableProjection);
    // The low bound is first applied against the new joint's initial upper bound, and the high one
    // then completes the pair. The twist spring follows both, so its contact distance comes from
    // the final span.
    SetLowTwistLimit(m_LowTwistLimit);
    SetHighTwistLimit(m_HighTwistLimit);
    SetSwing1Limit(m_Swing1Limit);
    SetSwing2Limit(m_Swing2Limit);
    SetTwistLimitSpring(m_TwistLimitSpring);
    SetSwingLimitSpring(m_SwingLimitSpring);
    FinalizeCreate(0);
}
} // namespace Kyvex
