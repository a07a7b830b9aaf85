/*
 * Builds a Box2D revolute joint from the serialized motor and limit fields, converting degrees to
 * radians. RecreateWorldJoint in the base drives it: DestroyWorldJoint saves the old joint's
 * reference angle, then CreateWorldJoint puts it into the new definition. CreateWorldJointWithDef
 * adds the bodies last.
 */
#include "Runtime/Physics2D/HingeJoint2D.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/World/RevoluteJoint.h"

void HingeJoint2D::RegisterClass()
{
    RegisterClassAfterBase<HingeJoint2D, AnchoredJoint2D>("HingeJoint2D", false);
}

template<class TransferFunction>
void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_AngleLimits, "m_AngleLimits");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(HingeJoint2D)

void HingeJoint2D::ResetToDefaults()
{
    AnchoredJoint2D::ResetToDefaults();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_AngleLimits = JointAngleLimits2D();
}

void HingeJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Motor.CheckConsistency();
    m_AngleLimits.CheckConsistency();
}

void HingeJoint2D::CreateWorldJoint()
{
    using joint2d_types::kDegreesToRadians;
    b2RevoluteJointDef def;
    if (!GetScaledAnchors(def.localAnchorA, def.localAnchorB))
        return;
    def.enableMotor = m_UseMotor;
    def.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    def.enableLimit = m_UseLimits;
    const float a = m_AngleLimits.m_LowerAngle * kDegreesToRadians;
    const float b = m_AngleLimits.m_UpperAngle * kDegreesToRadians;
    // The stored limits may come in either order, but Box2D expects lower <= upper: 90 and -30
    // become the range -30 to 90.
    def.lowerAngle = std::min(a, b);
    def.upperAngle = std::max(a, b);
    // A kept angle wins over the current pose, so a rebuild does not move the zero of the limits.
    // If the hinge was first built at 0 and is rebuilt while turned by 0.5 rad, the reference
    // stays 0.
    def.referenceAngle = m_Reference.valid ? m_Reference.angle : GetRelativeAngle();
    CreateWorldJointWithDef(def);
}

void HingeJoint2D::DestroyWorldJoint(bool forgetState)
{
    // This has to run before the base call, which frees the joint being read. With no joint, an
    // angle kept earlier stays valid.
    if (forgetState)
        m_Reference.valid = false;
    else if (const auto* joint = static_cast<const b2RevoluteJoint*>(GetWorldJoint()))
        m_Reference.Keep(joint->GetReferenceAngle());
    AnchoredJoint2D::DestroyWorldJoint(forgetState);
}
