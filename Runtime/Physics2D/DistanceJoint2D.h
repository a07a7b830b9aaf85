#pragma once
// DistanceJoint2D: holds the anchors m_Distance apart rigidly or, with
// m_MaxDistanceOnly, at most that far apart (a rope).
// Threading: main thread, never while the world steps.
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Joint2DTypes.h"

class DistanceJoint2D : public AnchoredJoint2D
{
public:
    static constexpr int kClassID = 232;

    DistanceJoint2D(MemLabelIdentifier label, int mode) : AnchoredJoint2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void CreateWorldJoint() override;

    float m_Distance = 1.0f;         // [0.005, 1e6]
    bool m_MaxDistanceOnly = false;  // a rope: only pulls
};
