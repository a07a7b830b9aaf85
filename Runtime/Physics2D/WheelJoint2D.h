#pragma once
// WheelJoint2D: a wheel on a sprung suspension axis (m_Angle of the
// suspension, in the own body's space) with an optional motor (degrees per
// second). It needs a connected body: without one it builds nothing.
// Threading: main thread, never while the world steps.
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Joint2DTypes.h"

class WheelJoint2D : public AnchoredJoint2D
{
public:
    static constexpr int kClassID = 235;

    WheelJoint2D(MemLabelIdentifier label, int mode) : AnchoredJoint2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void CreateWorldJoint() override;

    JointSuspension2D m_Suspension;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
};
