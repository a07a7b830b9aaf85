#pragma once
// EdgeCollider2D: one open chain of line segments through m_Points (collider
// space, m_Offset added), made one chain fixture in the space of the body it
// attaches to. Points that the Transform brings within 0.00005025 (squared)
// of the previous kept point are dropped; fewer than two distinct points
// leave the collider without a fixture (shape status 1).
// Threading: main thread.
#include <vector>

#include "Runtime/Physics2D/Collider2D.h"

class EdgeCollider2D : public Collider2D
{
public:
    static constexpr int kClassID = 68;
    // Squared distance (world units) below which two chain points are one.
    static constexpr float kMinPointDistanceSquared = 0.00005025f;

    EdgeCollider2D(MemLabelIdentifier label, int mode) : Collider2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;  // (-0.5, 0) and (0.5, 0)
    // Spans the renderer's local bounds horizontally through their centre;
    // too narrow bounds restore the default points.
    void ResetUsingContext() override;
    void CreateShapes(Rigidbody2D* excluded) override;

    // False and no change for fewer than 2 points; else replaces the points
    // and rebuilds keeping contacts.
    bool SetPoints(const Vector2f* points, int count);
    const std::vector<Vector2f>& GetPoints() const { return m_Points; }

private:
    std::vector<Vector2f> m_Points;  // collider space
};
