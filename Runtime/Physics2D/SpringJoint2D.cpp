/*
 * Stores a spring joint's length, damping and frequency, clamps them, and copies them into a Box2D
 * distance joint definition that the base class turns into the live joint.
 */
#include "Runtime/Physics2D/SpringJoint2D.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/World/DistanceJoint.h"

namespace spring_joint2d
{
constexpr float kMinDistance = 0.005f;
} // namespace spring_joint2d

void SpringJoint2D::RegisterClass()
{
    RegisterClassAfterBase<SpringJoint2D, AnchoredJoint2D>("SpringJoint2D", false);
}

template<class TransferFunction>
void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(SpringJoint2D)

void SpringJoint2D::ResetToDefaults()
{
    AnchoredJoint2D::ResetToDefaults();
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    m_Frequency = 1.0f;
}

void SpringJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    // CreateWorldJoint copies these fields without checking them, so the ranges hold only once
    // this has run. The floor on the distance keeps the joint from getting a zero length, which
    // leaves a distance joint without a direction.
    m_Distance = joint2d_types::ClampLimit(m_Distance, spring_joint2d::kMinDistance);
    m_DampingRatio = std::clamp(m_DampingRatio, 0.0f, 1.0f);
    m_Frequency = joint2d_types::ClampLimit(m_Frequency, 0.0f);
}

void SpringJoint2D::CreateWorldJoint()
{
    b2DistanceJointDef def;
    // Without usable anchors no joint is made at all.
    if (!GetScaledAnchors(def.localAnchorA, def.localAnchorB))
        return;
    def.length = m_Distance;
    def.frequencyHz = m_Frequency;
    def.dampingRatio = m_DampingRatio;
    CreateWorldJointWithDef(def);
}
