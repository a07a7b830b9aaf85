#pragma once
// CircleCollider2D: a circle of m_Radius around m_Offset, made one circle
// fixture on the body it attaches to; the radius is scaled by the larger
// absolute axis of the Transform's world scale. A circle never fails.
// Threading: main thread.
#include "Runtime/Physics2D/Collider2D.h"

class CircleCollider2D : public Collider2D
{
public:
    static constexpr int kClassID = 58;
    static constexpr float kMinRadius = 1e-4f;
    static constexpr float kMaxRadius = 1e6f;

    CircleCollider2D(MemLabelIdentifier label, int mode) : Collider2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void CheckConsistency() override;
    void ResetToDefaults() override;
    // Fits the shape to the game object's renderer, when it has one; the
    // fixtures are not rebuilt by it.
    void ResetUsingContext() override;
    void CreateShapes(Rigidbody2D* excluded) override;

    float m_Radius = 0.5f;  // collider space, [1e-4, 1e6]
};
