#pragma once
// HingeJoint2D: a pin at the anchors about which the bodies turn, with an
// optional motor (degrees per second) and angle limits (degrees, either
// order). The rest angle it was first built with is kept across rebuilds
// unless the component is destroyed.
// Threading: main thread, never while the world steps.
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Joint2DTypes.h"

class HingeJoint2D : public AnchoredJoint2D
{
public:
    static constexpr int kClassID = 233;

    HingeJoint2D(MemLabelIdentifier label, int mode) : AnchoredJoint2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void CreateWorldJoint() override;
    void DestroyWorldJoint(bool forgetState) override;

    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointAngleLimits2D m_AngleLimits;

private:
    KeptReferenceAngle m_Reference;  // not serialized
};
