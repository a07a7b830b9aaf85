/*
 * Stores the settings of a six-axis joint, brings them into range and hands them to the kit's D6
 * joint. Serialized or default values land in the public fields, CheckConsistency limits them, and
 * Create makes the kit joint before ApplySettings pushes motions, limits, drives, targets and
 * projection into it. ApplySettings sets the motions first and then locks limited axes whose limit
 * leaves no room, so that order matters. Data of version 1 is converted while it is being read.
 */
#include "Runtime/Physics/ConfigurableJoint.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "Kits/Physics3D/D6Joint.h"
#include "Runtime/Foundation/Math/Directions.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace
{
namespace configurable_joint
{
// One float step below 3.4028235e38, the default of JointDrive's maximumForce. CheckConsistency
// therefore lowers an untouched default to this value.
constexpr float kLargestBelowMax = 3.4028233e38f;

// NaN is tested first because std::clamp would hand it back; it becomes the positive bound.
// Infinities end at the bound of their sign.
float ClampedValue(float value)
{
    return std::isnan(value) ? kLargestBelowMax : std::clamp(value, -kLargestBelowMax, kLargestBelowMax);
}

Vector3f Clamped(const Vector3f& v)
{
    return Vector3f(ClampedValue(v.x), ClampedValue(v.y), ClampedValue(v.z));
}

float NonNegative(float value)
{
    return std::clamp(value, 0.0f, kLargestBelowMax);
}

// The mode bits choose which terms act: mode 1 with spring 100 and damper 5 gives stiffness 100
// and damping 0, mode 3 gives both. The default mode 0 gives neither, though the force limit is
// still passed on.
physics3d::D6JointDrive KitDrive(const JointDrive& drive)
{
    physics3d::D6JointDrive kit;
    kit.stiffness = (drive.mode & JointDrive::kPosition) ? drive.positionSpring : 0.0f;
    kit.damping = (drive.mode & JointDrive::kVelocity) ? drive.positionDamper : 0.0f;
    kit.forceLimit = drive.maximumForce;
    return kit;
}

// Clamps again because the motion fields are public and can change after CheckConsistency. The
// cast relies on the kit numbering its motions 0 to 2 in the same order as the fields.
physics3d::D6Motion KitMotion(int motion)
{
    return physics3d::D6Motion(std::clamp(motion, 0, 2));
}
} // namespace configurable_joint
} // namespace

template<class TransferFunction>
void JointDrive::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(mode, "mode", 0x800);
    transfer.Transfer(positionSpring, "positionSpring", 0x800);
    transfer.Transfer(positionDamper, "positionDamper", 0x800);
    transfer.Transfer(maximumForce, "maximumForce", 0x800);
    // Runs after the fields are read, since it tests the mode and replaces the force just loaded.
    // Only mode 1 exactly qualifies; mode 3 keeps its stored limit.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Older position-only drives had no force limit.
        if (transfer.IsVersion(1) && mode == kPosition)
            maximumForce = 3.4028235e38f;
    }
}

namespace Kyvex
{
void ConfigurableJoint::RegisterClass()
{
    RegisterClassAfterBase<ConfigurableJoint, Joint>("ConfigurableJoint", false);
}

template<class TransferFunction>
void ConfigurableJoint::TransferLimits(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Older data kept a spring in each limit record.
        if (transfer.IsVersion(1))
        {
            // The old records use the same field names as the new ones but have a different
            // layout, so they are read into temporaries and split into springs and limits.
            SoftJointLimitOld linear, low, high, y, z;
            transfer.Transfer(linear, "m_LinearLimit");
            transfer.Transfer(low, "m_LowAngularXLimit");
            transfer.Transfer(high, "m_HighAngularXLimit");
            transfer.Transfer(y, "m_AngularYLimit");
            transfer.Transfer(z, "m_AngularZLimit");
            m_LinearLimitSpring = {linear.spring, linear.damper};
            // A contact distance of 0 counts as unset, and ApplySettings then picks its own.
            m_LinearLimit = {linear.limit, linear.bounciness, 0.0f};
            // The low and high twist limits end up sharing one spring, and so do the two swing
            // limits.
            ConvertOldLimits(low, high, m_AngularXLimitSpring, m_LowAngularXLimit, m_HighAngularXLimit);
            ConvertOldLimits(y, z, m_AngularYZLimitSpring, m_AngularYLimit, m_AngularZLimit);
            // Leaves before the current layout below is read over the converted values.
            return;
        }
    }
    transfer.Transfer(m_LinearLimitSpring, "m_LinearLimitSpring");
    transfer.Transfer(m_LinearLimit, "m_LinearLimit");
    transfer.Transfer(m_AngularXLimitSpring, "m_AngularXLimitSpring");
    transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
    transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
    transfer.Transfer(m_AngularYZLimitSpring, "m_AngularYZLimitSpring");
    transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
    transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
}

template<class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // The shared joint fields are transferred in pieces, so this class's own fields sit between
    // the anchors and the tail. Keep the order of these calls and their names in step with stored
    // data.
    Component::Transfer(transfer);
    TransferConnectedBody(transfer);
    TransferAnchors(transfer, true);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis", kVectorNodeFlag);
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    TransferLimits(transfer);
    transfer.Transfer(m_TargetPosition, "m_TargetPosition", kVectorNodeFlag);
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity", kVectorNodeFlag);
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation", kVectorNodeFlag);
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity", kVectorNodeFlag);
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    // The two bools before this are single bytes; aligning here sets the position for the tail.
    transfer.Align();
    TransferTail(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ConfigurableJoint)

void ConfigurableJoint::ResetToDefaults()
{
    Joint::ResetToDefaults();
    // All axes start free, so the limits have no effect until a motion is set to 1. These defaults
    // repeat the member initializers in the header; change both together.
    m_XMotion = m_YMotion = m_ZMotion = m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
    m_LinearLimitSpring = m_AngularXLimitSpring = m_AngularYZLimitSpring = SoftJointLimitSpring();
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = m_SwapBodies = false;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f::zero;
    m_TargetRotation = Quaternionf::identity();
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
}

void ConfigurableJoint::CheckConsistency()
{
    using namespace configurable_joint;
    Joint::CheckConsistency();
    for (int* motion : {&m_XMotion, &m_YMotion, &m_ZMotion, &m_AngularXMotion, &m_AngularYMotion, &m_AngularZMotion})
        if (*motion < 0 || *motion > 2)
        {
            // Logged before the clamp, so the message shows the stored value: -1 becomes 0
            // (locked), 7 becomes 2 (free).
            ObjectLogError("A joint motion of " + std::to_string(*motion) + " is not locked (0), limited (1) or free (2); clamped.",
                             GetInstanceID());
            *motion = std::clamp(*motion, 0, 2);
        }
    // Exactly 0 is kept because ApplySettings takes it as a request to lock limited axes. Anything
    // else, negatives included, becomes at least 0.001.
    if (m_LinearLimit.limit != 0.0f)
        m_LinearLimit.limit = std::clamp(m_LinearLimit.limit, 0.001f, kLargestBelowMax);
    m_LinearLimit.bounciness = std::clamp(m_LinearLimit.bounciness, 0.0f, 1.0f);
    m_LinearLimit.contactDistance = NonNegative(m_LinearLimit.contactDistance);
    // The high side is computed from the low limit just written, so these two lines can't be
    // swapped.
    m_LowAngularXLimit = NormalizeTwistLimit(m_LowAngularXLimit, m_HighAngularXLimit, TwistSide::kLow);
    m_HighAngularXLimit = NormalizeTwistLimit(m_LowAngularXLimit, m_HighAngularXLimit, TwistSide::kHigh);
    m_AngularYLimit = NormalizeSwingLimit(m_AngularYLimit);
    m_AngularZLimit = NormalizeSwingLimit(m_AngularZLimit);
    for (SoftJointLimitSpring* spring : {&m_LinearLimitSpring, &m_AngularXLimitSpring, &m_AngularYZLimitSpring})
        *spring = spring->Clamped();
    for (JointDrive* drive : {&m_XDrive, &m_YDrive, &m_ZDrive, &m_AngularYZDrive, &m_AngularXDrive, &m_SlerpDrive})
    {
        drive->positionSpring = NonNegative(drive->positionSpring);
        drive->positionDamper = NonNegative(drive->positionDamper);
        drive->maximumForce = NonNegative(drive->maximumForce);
    }
    m_ProjectionDistance = NonNegative(m_ProjectionDistance);
    m_ProjectionAngle = std::clamp(m_ProjectionAngle, 0.0f, 180.0f);
    m_TargetPosition = Clamped(m_TargetPosition);
    m_TargetVelocity = Clamped(m_TargetVelocity);
    m_TargetAngularVelocity = Clamped(m_TargetAngularVelocity);
    // One non-finite component discards the whole rotation, as the other three mean nothing
    // without it.
    const Quaternionf& q = m_TargetRotation;
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        m_TargetRotation = Quaternionf::identity();
}

// Yields a unit axis with a normal perpendicular to it: axis (2, 0, 0) with secondary axis (1, 1,
// 0) gives (1, 0, 0) and (0, 1, 0). m_ConfiguredInWorldSpace affects the two directions only; the
// anchor is local to the transform in either case.
void ConfigurableJoint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    const Transform& transform = OwnTransform();
    // An axis shorter than about 0.003 has no dependable direction to normalize, so X takes its
    // place.
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    normal = m_SecondaryAxis;
    OrthoNormalize(axis, normal);
    anchor = transform.TransformPoint(m_Anchor);
    if (m_ConfiguredInWorldSpace)
        return;
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    // Rotations are enough, since the secondary axis has no part in the anchor. The field is
    // written first because CalculateWorldFrame reads it.
    UpdateFrames(kFrameRotations);
}

void ConfigurableJoint::ApplySettings()
{
    using namespace configurable_joint;
    using physics3d::D6Joint;
    // The unchecked cast needs a live D6 joint in m_Joint; Create calls this only after
    // MakeKitJoint has succeeded.
    auto* d6 = static_cast<D6Joint*>(m_Joint);
    const physics3d::D6Axis linearAxes[] = {physics3d::kD6X, physics3d::kD6Y, physics3d::kD6Z};
    const int linearMotions[] = {m_XMotion, m_YMotion, m_ZMotion};
    for (int i = 0; i < 3; ++i)
        d6->setMotion(linearAxes[i], KitMotion(linearMotions[i]));
    d6->setMotion(physics3d::kD6Swing1, KitMotion(m_AngularYMotion));
    d6->setMotion(physics3d::kD6Swing2, KitMotion(m_AngularZMotion));
    d6->setMotion(physics3d::kD6Twist, KitMotion(m_AngularXMotion));

    // With a limit of 0 no linear limit is set, and limited axes are locked instead: motions 1, 2,
    // 0 end up locked, free, locked.
    if (m_LinearLimit.limit == 0.0f)
    {
        for (int i = 0; i < 3; ++i)
            if (linearMotions[i] == 1)
                d6->setMotion(linearAxes[i], physics3d::kD6Locked);
    }
    else
    {
        physics3d::JointLinearLimit linear;
        linear.value = m_LinearLimit.limit;
        linear.restitution = m_LinearLimit.bounciness;
        linear.stiffness = m_LinearLimitSpring.spring;
        linear.damping = m_LinearLimitSpring.damper;
        // A bouncy limit gets a tiny contact distance. Otherwise 0.2 is the floor: 0 and 0.05 both
        // end up as 0.2, while 0.5 stays.
        const float c = m_LinearLimit.contactDistance > 0.0f ? m_LinearLimit.contactDistance : 0.01f;
        linear.contactDistance = m_LinearLimit.bounciness > 0.0f ? 1e-5f : std::max(c, 0.2f);
        d6->setLinearLimit(linear);
    }

    physics3d::JointLimitCone cone;
    // A zero angle is replaced by a quarter turn so the cone stays open; if that axis is limited,
    // it is locked further down.
    cone.yAngle = m_AngularYLimit.limit == 0.0f ? 1.5707964f : JointRadians(m_AngularYLimit.limit);
    cone.zAngle = m_AngularZLimit.limit == 0.0f ? 1.5707964f : JointRadians(m_AngularZLimit.limit);
    // The cone holds a single restitution and contact distance, and both come from the Y limit.
    cone.restitution = m_AngularYLimit.bounciness;
    cone.bounceThreshold = 0.5f;
    cone.stiffness = m_AngularYZLimitSpring.spring;
    cone.damping = m_AngularYZLimitSpring.damper;
    // Measured against the narrower of the two angles: with Y at 0 and Z at 30 degrees, that is
    // Z's 0.52 rad, not the 1.57 put in for Y.
    cone.contactDistance =
        JointContactDistance(m_AngularYLimit.contactDistance, std::min(cone.yAngle, cone.zAngle), cone.restitution);
    d6->setSwingLimit(cone);
    // Has to follow the setMotion calls above, whose limited setting it overrides. A free axis
    // stays free even with a limit of 0.
    if (m_AngularYLimit.limit == 0.0f && m_AngularYMotion == 1)
        d6->setMotion(physics3d::kD6Swing1, physics3d::kD6Locked);
    if (m_AngularZLimit.limit == 0.0f && m_AngularZMotion == 1)
        d6->setMotion(physics3d::kD6Swing2, physics3d::kD6Locked);

    physics3d::JointAngularLimitPair twist;
    twist.lower = JointRadians(m_LowAngularXLimit.limit);
    twist.upper = JointRadians(m_HighAngularXLimit.limit);
    // Must not be negative, because std::clamp below requires its upper bound to be at least 0;
    // the low limit may not lie above the high one.
    const float range = twist.upper - twist.lower;
    twist.restitution = m_LowAngularXLimit.bounciness;
    twist.bounceThreshold = 0.5f;
    twist.stiffness = m_AngularXLimitSpring.spring;
    twist.damping = m_AngularXLimitSpring.damper;
    // A given distance is converted to radians and capped at the range. An unset one takes 0.1 or
    // 49% of the range, whichever is smaller: -20 to 20 degrees is 0.70 rad, so 0.1, which the 0.2
    // floor below then raises.
    const float c = m_LowAngularXLimit.contactDistance > 0.0f
                        ? std::clamp(JointRadians(m_LowAngularXLimit.contactDistance), 0.0f, range)
                        : std::min(0.1f, 0.49f * range);
    twist.contactDistance = twist.restitution > 0.0f ? 1e-5f : std::max(c, 0.2f);
    d6->setTwistLimit(twist);
    // Equal ends leave no room to turn, so a limited twist is locked.
    if (m_LowAngularXLimit.limit == m_HighAngularXLimit.limit && m_AngularXMotion == 1)
        d6->setMotion(physics3d::kD6Twist, physics3d::kD6Locked);

    d6->setDrive(physics3d::kD6DriveX, KitDrive(m_XDrive));
    d6->setDrive(physics3d::kD6DriveY, KitDrive(m_YDrive));
    d6->setDrive(physics3d::kD6DriveZ, KitDrive(m_ZDrive));
    // Only the drives of the chosen mode are handed over: slerp alone, or twist from X and swing
    // from the shared YZ drive.
    if (m_RotationDriveMode != 0)
        d6->setDrive(physics3d::kD6DriveSlerp, KitDrive(m_SlerpDrive));
    else
    {
        d6->setDrive(physics3d::kD6DriveTwist, KitDrive(m_AngularXDrive));
        d6->setDrive(physics3d::kD6DriveSwing, KitDrive(m_AngularYZDrive));
    }
    physics3d::Pose target;
    target.q = {m_TargetRotation.x, m_TargetRotation.y, m_TargetRotation.z, m_TargetRotation.w};
    target.p = {m_TargetPosition.x, m_TargetPosition.y, m_TargetPosition.z};
    d6->setDrivePosition(target);
    d6->setDriveVelocity({m_TargetVelocity.x, m_TargetVelocity.y, m_TargetVelocity.z},
                         {m_TargetAngularVelocity.x, m_TargetAngularVelocity.y, m_TargetAngularVelocity.z});
    // Both tolerances are set even when projection is off; only mode 1 turns the flag on.
    d6->setProjectionLinearTolerance(m_ProjectionDistance);
    d6->setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
    d6->setConstraintFlag(physics3d::kConstraintProjection, m_ProjectionMode == 1);
}

void ConfigurableJoint::Create()
{
    if (!MakeKitJoint(&KitCreate<physics3d::D6JointCreate>))
        return;
    // Settings go in while m_Joint is known to exist, and before FinalizeCreate completes the
    // joint.
    ApplySettings();
    FinalizeCreate(m_SwapBodies ? 1 : 0);
}
} // namespace Kyvex
