/*
 * Turns the stored limits, motor and spring of a hinge into settings of a kit joint. Create picks
 * the kind of kit joint, replaces the old one and then runs ApplyLimits and either ApplySpring or
 * ApplyMotor. Those helpers cast m_Joint without a check, so m_UseD6 must match the joint that
 * m_Joint points to. CheckConsistency puts the stored values into the order and ranges that the
 * helpers build on.
 */
#include "Runtime/Physics/HingeJoint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

#include "Kits/Physics3D/D6Joint.h"
#include "Kits/Physics3D/RevoluteJoint.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SoftJointLimit.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace
{
namespace hinge_joint
{
// One step under FLT_MAX, so that clamping to it also turns an infinite setting into a finite one.
constexpr float kLargestBelowMax = 3.4028233e38f;
} // namespace hinge_joint
} // namespace

template<class TransferFunction>
void JointLimits::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min", 0x800);
    transfer.Transfer(max, "max", 0x800);
    transfer.Transfer(bounciness, "bounciness", 0x800);
    // The fallback is compiled only for SafeReadTransfer, the reader that can tell whether a field
    // was found. The test has to come directly after the bounciness transfer, because it asks
    // about the last field.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Older data kept a bounce for each end.
        if (!transfer.DidReadLastField())
        {
            float minBounce = 0.0f, maxBounce = 0.0f;
            transfer.Transfer(minBounce, "minBounce");
            transfer.Transfer(maxBounce, "maxBounce");
            // The livelier end wins: bounces of 0.2 and 0.5 load as a bounciness of 0.5.
            bounciness = std::max(minBounce, maxBounce);
        }
    }
    transfer.Transfer(bounceMinVelocity, "bounceMinVelocity", 0x800);
    transfer.Transfer(contactDistance, "contactDistance", 0x800);
}

template<class TransferFunction>
void JointMotor::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetVelocity, "targetVelocity", 0x800);
    transfer.Transfer(force, "force");
    transfer.Transfer(freeSpin, "freeSpin", 0x100);
}

namespace Kyvex
{
void HingeJoint::RegisterClass()
{
    RegisterClassAfterBase<HingeJoint, Joint>("HingeJoint", false);
}

// The order of these calls is the order of the stored fields, with an Align after each bool that
// stands before a struct. m_UseD6 is not stored, since Create derives it from the other flags.
template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    TransferConnectedBody(transfer);
    TransferAnchors(transfer, true);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferTail(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(HingeJoint)

void HingeJoint::CheckConsistency()
{
    using hinge_joint::kLargestBelowMax;
    Joint::CheckConsistency();
    // A negative target velocity turns the motor the other way; only its
    // force has no sign.
    m_Motor.targetVelocity = std::clamp(m_Motor.targetVelocity, -kLargestBelowMax, kLargestBelowMax);
    m_Motor.force = std::clamp(m_Motor.force, 0.0f, kLargestBelowMax);
    m_Limits.min = std::clamp(m_Limits.min, -kLargestBelowMax, kLargestBelowMax);
    m_Limits.max = std::clamp(m_Limits.max, -kLargestBelowMax, kLargestBelowMax);
    // Swapped ends are exchanged, not rejected: a min of 90 and a max of -45 become -45 and 90.
    // ApplyLimits needs this order, as its range must not be negative.
    if (m_Limits.max < m_Limits.min)
        std::swap(m_Limits.min, m_Limits.max);
    for (float* value : {&m_Limits.bounciness, &m_Limits.bounceMinVelocity, &m_Limits.contactDistance})
        *value = std::clamp(*value, 0.0f, kLargestBelowMax);
    m_Spring.Clamp();
}

void HingeJoint::WakeActors()
{
    physics3d::RigidActor* actors[2];
    m_Joint->getActors(actors[0], actors[1]);
    for (physics3d::RigidActor* actor : actors)
        WakeUpActor(actor);
}

void HingeJoint::Create()
{
    // With both spring and motor on, the motor wins and the spring values go unused. The flag is
    // set before the kit joint is made because the creation function and the casts below depend on
    // it.
    m_UseD6 = m_UseSpring && !m_UseMotor;
    physics3d::Pose poses[2];
    physics3d::RigidActor* oldActors[2] = {nullptr, nullptr};
    if (m_Joint)
    {
        // Frames and actors have to be read before the release. The pointer is then cleared
        // because MakeKitJoint keeps any joint it finds in m_Joint and would not build a new one.
        poses[0] = m_Joint->getLocalPose(0);
        poses[1] = m_Joint->getLocalPose(1);
        m_Joint->getActors(oldActors[0], oldActors[1]);
        m_Joint->release();
        m_Joint = nullptr;
    }
    if (!MakeKitJoint(m_UseD6 ? &KitCreate<physics3d::D6JointCreate> : &KitCreate<physics3d::RevoluteJointCreate>))
        return;
    // The new kit joint is made between the bodies as they are now; frames
    // carried over from a joint between other actors would be read in the
    // wrong bodies' spaces, so they are computed afresh.
    physics3d::RigidActor* actors[2];
    m_Joint->getActors(actors[0], actors[1]);
    // On a first creation oldActors holds two nulls, so the own actor always differs and the
    // frames are computed.
    if (actors[0] != oldActors[0] || actors[1] != oldActors[1])
        m_FramesSetUp = false;
    if (m_UseD6)
    {
        auto* d6 = static_cast<physics3d::D6Joint*>(m_Joint);
        d6->setMotion(physics3d::kD6Twist, m_UseLimits ? physics3d::kD6Limited : physics3d::kD6Free);
    }
    else
        static_cast<physics3d::RevoluteJoint*>(m_Joint)->setRevoluteJointFlag(physics3d::kRevoluteLimitEnabled, m_UseLimits);
    if (m_UseLimits)
        ApplyLimits();
    if (m_UseD6)
        ApplySpring();
    else
    {
        auto* revolute = static_cast<physics3d::RevoluteJoint*>(m_Joint);
        revolute->setRevoluteJointFlag(physics3d::kRevoluteDriveEnabled, m_UseMotor);
        ApplyMotor();
    }
    // Restores the carried frames ahead of FinalizeCreate, which leaves them alone while
    // m_FramesSetUp is true and the actors match. The hinge thus keeps its zero angle when it is
    // rebuilt in a turned position.
    m_Joint->setLocalPose(0, poses[0]);
    m_Joint->setLocalPose(1, poses[1]);
    WakeActors();
    FinalizeCreate(0);
}

void HingeJoint::ApplyLimits()
{
    const auto Radians = JointRadians;
    // Limits of -30 and 90 degrees give an upper of about 0.524 and a lower of about -1.571
    // radians. A min of -200 is first cut to -177.
    const float lo = std::clamp(m_Limits.min, -177.0f, 177.0f), hi = std::clamp(m_Limits.max, -177.0f, 177.0f);
    physics3d::JointAngularLimitPair pair;
    pair.upper = -Radians(lo);
    pair.lower = -Radians(hi);
    const float range = Radians(hi) - Radians(lo);
    // std::clamp requires its low bound not to exceed its high one, so this line depends on min <=
    // max.
    const float d = std::clamp(Radians(m_Limits.contactDistance), 0.0f, range);
    // CheckConsistency sets no practical upper bound on bounciness, so it is capped at 1 here.
    pair.restitution = std::min(m_Limits.bounciness, 1.0f);
    pair.bounceThreshold = m_Limits.bounceMinVelocity;
    const float c = m_Limits.contactDistance > 0.0f ? d : std::min(0.1f, 0.49f * range);
    pair.contactDistance = m_Limits.bounciness > 0.0f ? 1e-5f : std::max(c, 0.2f);
    if (m_UseD6)
    {
        auto* d6 = static_cast<physics3d::D6Joint*>(m_Joint);
        d6->setMotion(physics3d::kD6Twist, physics3d::kD6Limited);
        d6->setTwistLimit(pair);
        // Equal limits, such as the default 0 and 0, leave no travel, so the twist is locked
        // instead of limited.
        if (m_Limits.min == m_Limits.max)
            d6->setMotion(physics3d::kD6Twist, physics3d::kD6Locked);
    }
    else
        static_cast<physics3d::RevoluteJoint*>(m_Joint)->setLimit(pair);
}

void HingeJoint::ApplySpring()
{
    auto* d6 = static_cast<physics3d::D6Joint*>(m_Joint);
    physics3d::D6JointDrive drive;
    drive.stiffness = m_Spring.spring;
    drive.damping = m_Spring.damper;
    drive.forceLimit = FLT_MAX;
    d6->setDrive(physics3d::kD6DriveTwist, drive);
    // The drive's pose is the connected side's frame relative to the
    // body's, the inverse of the hinge angle: the limits are negated for
    // the same reason, and the motor turns the body the same way. Unnegated
    // a target turned the body the other way, out of limits around it.
    const float t = -JointRadians(m_Spring.targetPosition);
    physics3d::Pose target;
    // A quaternion about the x axis, built from half the angle. A target of 90 degrees gives t of
    // about -1.571 and a rotation of about (-0.707, 0, 0, 0.707).
    target.q = {std::sin(t / 2.0f), 0.0f, 0.0f, std::cos(t / 2.0f)};
    d6->setDrivePosition(target);
}

// Runs for each revolute joint, even with the motor off; the drive flag set in Create decides
// whether these values act. A target of 180 degrees per second is passed as about 3.14 radians per
// second.
void HingeJoint::ApplyMotor()
{
    auto* revolute = static_cast<physics3d::RevoluteJoint*>(m_Joint);
    revolute->setDriveVelocity(JointRadians(m_Motor.targetVelocity));
    revolute->setDriveForceLimit(m_Motor.force);
    revolute->setRevoluteJointFlag(physics3d::kRevoluteDriveFreeSpin, m_Motor.freeSpin != 0);
}
} // namespace Kyvex
