/*
 * Turns the stored suspension and motor settings into a wheel joint in the physics world. Reset,
 * consistency check and transfer each run the base class part first, then the fields of this
 * class.
 */
#include "Runtime/Physics2D/WheelJoint2D.h"

#include <cmath>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/World/WheelJoint.h"

void WheelJoint2D::RegisterClass()
{
    RegisterClassAfterBase<WheelJoint2D, AnchoredJoint2D>("WheelJoint2D", false);
}

template<class TransferFunction>
void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_Suspension, "m_Suspension");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    // Pads after the one-byte bool, so that m_Motor starts aligned.
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(WheelJoint2D)

void WheelJoint2D::ResetToDefaults()
{
    AnchoredJoint2D::ResetToDefaults();
    m_Suspension = JointSuspension2D();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
}

void WheelJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Suspension.CheckConsistency();
    m_Motor.CheckConsistency();
}

void WheelJoint2D::CreateWorldJoint()
{
    using joint2d_types::kPi;
    b2WheelJointDef def;
    // Also fills both anchors of def; nothing is built if that fails.
    if (!GetConnectedRigidbody() || !GetScaledAnchors(def.localAnchorA, def.localAnchorB))
        return;
    // 90 degrees gives pi / 2 and an axis of about (0, 1), an upright suspension.
    const float angle = m_Suspension.m_Angle / 360.0f * 2.0f * kPi;
    def.localAxisA = b2Vec2(std::cos(angle), std::sin(angle));
    def.enableMotor = m_UseMotor;
    // 360 degrees per second become 6.283 rad/s.
    def.motorSpeed = m_Motor.m_MotorSpeed * joint2d_types::kDegreesToRadians;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    def.frequencyHz = m_Suspension.m_Frequency;
    def.dampingRatio = m_Suspension.m_DampingRatio;
    CreateWorldJointWithDef(def);
}
