/*
 * Builds one of two world joints from the same anchors and the same stored distance: a rope joint
 * that takes it as its maximum length, or a distance joint that takes it as its fixed length.
 * CheckConsistency keeps the distance above zero before CreateWorldJoint uses it.
 */
#include "Runtime/Physics2D/DistanceJoint2D.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/World/DistanceJoint.h"
#include "Runtime/Physics2D/World/RopeJoint.h"

namespace distance_joint2d
{
constexpr float kMinDistance = 0.005f;
} // namespace distance_joint2d

void DistanceJoint2D::RegisterClass()
{
    RegisterClassAfterBase<DistanceJoint2D, AnchoredJoint2D>("DistanceJoint2D", false);
}

template<class TransferFunction>
void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
    transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(DistanceJoint2D)

void DistanceJoint2D::ResetToDefaults()
{
    AnchoredJoint2D::ResetToDefaults();
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    // The lower bound keeps the joint from getting a zero length: a stored 0 becomes 0.005.
    m_Distance = joint2d_types::ClampLimit(m_Distance, distance_joint2d::kMinDistance);
}

void DistanceJoint2D::CreateWorldJoint()
{
    if (m_MaxDistanceOnly)
    {
        b2RopeJointDef def;
        // Without usable anchors no world joint is made, in this branch or the one below.
        if (!GetScaledAnchors(def.localAnchorA, def.localAnchorB))
            return;
        def.maxLength = m_Distance;
        CreateWorldJointWithDef(def);
        return;
    }
    b2DistanceJointDef def;
    if (!GetScaledAnchors(def.localAnchorA, def.localAnchorB))
        return;
    def.length = m_Distance;
    // Zero frequency makes the distance joint a rigid constraint instead of a spring, so the
    // damping ratio has no effect.
    def.frequencyHz = 0.0f;
    def.dampingRatio = 1.0f;
    CreateWorldJointWithDef(def);
}
