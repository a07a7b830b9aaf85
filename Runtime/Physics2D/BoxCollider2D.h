#pragma once
// BoxCollider2D: a rectangle of m_Size around m_Offset in collider space,
// made one polygon fixture in the space of the body it attaches to (so the
// Transform's scale and rotation relative to the body shape it). A box
// whose corners collapse (a scale of 0) gets no fixture and shape status 1.
// Threading: main thread.
#include "Runtime/Physics2D/Collider2D.h"

class BoxCollider2D : public Collider2D
{
public:
    static constexpr int kClassID = 61;
    static constexpr float kMinSize = 1e-4f;

    BoxCollider2D(MemLabelIdentifier label, int mode) : Collider2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void CheckConsistency() override;
    void ResetToDefaults() override;
    // Fits the shape to the game object's renderer, when it has one; the
    // fixtures are not rebuilt by it.
    void ResetUsingContext() override;
    void CreateShapes(Rigidbody2D* excluded) override;

    Vector2f m_Size = Vector2f(1.0f, 1.0f);  // collider space, each >= 1e-4
};
