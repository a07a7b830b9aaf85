#pragma once
// SpringJoint2D: a soft distance joint; the anchors spring back towards m_Distance
// apart with the given frequency and damping ratio.
// Threading: main thread, never while the world steps.
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Joint2DTypes.h"

class SpringJoint2D : public AnchoredJoint2D
{
public:
    static constexpr int kClassID = 231;

    SpringJoint2D(MemLabelIdentifier label, int mode) : AnchoredJoint2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void CreateWorldJoint() override;

    float m_Distance = 1.0f;      // [0.005, 1e6]
    float m_DampingRatio = 0.0f;  // [0, 1]
    float m_Frequency = 1.0f;     // Hz, [0, 1e6]
};
