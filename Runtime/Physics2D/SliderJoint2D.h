#pragma once
// SliderJoint2D: lets the connected body slide along an axis at m_Angle
// (degrees, in the own body's space), with an optional motor (units per
// second) and translation limits. Keeps its rest angle like the hinge.
// Threading: main thread, never while the world steps.
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Joint2DTypes.h"

class SliderJoint2D : public AnchoredJoint2D
{
public:
    static constexpr int kClassID = 234;

    SliderJoint2D(MemLabelIdentifier label, int mode) : AnchoredJoint2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void CreateWorldJoint() override;
    void DestroyWorldJoint(bool forgetState) override;

    float m_Angle = 0.0f;  // degrees, [-1e6, 1e6]
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointTranslationLimits2D m_TranslationLimits;

private:
    KeptReferenceAngle m_Reference;  // not serialized
};
