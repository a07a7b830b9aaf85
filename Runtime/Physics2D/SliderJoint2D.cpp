/*
 * Builds a prismatic world joint that lets two bodies slide along one axis, with an optional motor
 * and limits. The fields are loaded, brought into range, and read when CreateWorldJoint fills the
 * joint definition. DestroyWorldJoint can save the joint's reference angle in m_Reference, and the
 * next CreateWorldJoint uses it, so a rebuild keeps the same rest rotation.
 */
#include "Runtime/Physics2D/SliderJoint2D.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/World/PrismaticJoint.h"

void SliderJoint2D::RegisterClass()
{
    RegisterClassAfterBase<SliderJoint2D, AnchoredJoint2D>("SliderJoint2D", false);
}

template<class TransferFunction>
void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_Angle, "m_Angle");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Version 1 measured the angle from the vertical; up to version 2
        // the motor ran in degrees per second.
        if (transfer.IsVersionSmallerOrEqual(1))
            m_Angle -= 90.0f;
        if (transfer.IsVersionSmallerOrEqual(2))
            m_Motor.m_MotorSpeed *= joint2d_types::kDegreesToRadians;
    }
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(SliderJoint2D)

void SliderJoint2D::ResetToDefaults()
{
    AnchoredJoint2D::ResetToDefaults();
    m_Angle = 0.0f;
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_TranslationLimits = JointTranslationLimits2D();
}

void SliderJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Angle = joint2d_types::ClampLimit(m_Angle);
    m_Motor.CheckConsistency();
    m_TranslationLimits.CheckConsistency();
}

void SliderJoint2D::CreateWorldJoint()
{
    b2PrismaticJointDef def;
    // Without usable anchors no joint is made.
    if (!GetScaledAnchors(def.localAnchorA, def.localAnchorB))
        return;
    const float angle = m_Angle * joint2d_types::kDegreesToRadians;
    def.localAxisA = b2Vec2(std::cos(angle), std::sin(angle));
    // Measuring afresh on a rebuild would accept any rotation error of the moment as the new rest
    // angle.
    def.referenceAngle = m_Reference.valid ? m_Reference.angle : GetRelativeAngle();
    def.enableLimit = m_UseLimits;
    // The library needs lower <= upper, so limits entered as 5 and -1 are used as -1 and 5; the
    // fields keep their order.
    def.lowerTranslation = std::min(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    def.upperTranslation = std::max(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    def.enableMotor = m_UseMotor;
    def.maxMotorForce = m_Motor.m_MaximumMotorForce;
    def.motorSpeed = m_Motor.m_MotorSpeed;
    CreateWorldJointWithDef(def);
}

void SliderJoint2D::DestroyWorldJoint(bool forgetState)
{
    // The angle is read from the living joint, so this has to happen before the base class
    // destroys it. With no joint, an angle kept earlier stays valid.
    if (forgetState)
        m_Reference.valid = false;
    else if (const auto* joint = static_cast<const b2PrismaticJoint*>(GetWorldJoint()))
        m_Reference.Keep(joint->GetReferenceAngle());
    AnchoredJoint2D::DestroyWorldJoint(forgetState);
}
