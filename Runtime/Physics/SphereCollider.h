#pragma once
// SphereCollider (class 135): a sphere of m_Radius around m_Center in the
// game object's local space; in world scale its radius grows with the
// largest scale component.
// Threading: main thread.
#include "Runtime/Physics/PrimitiveCollider.h"

class SphereCollider : public PrimitiveCollider
{
public:
    static constexpr int kClassID = 135;

    using PrimitiveCollider::PrimitiveCollider;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    // Radius 0.5, centre (0, 0, 0).
    void ResetToDefaults() override;
    // Fits the sphere to the game object's renderer, when it has one.
    void ResetUsingContext() override;
    // With a shape: the world centre, the scaled radius on every axis.
    AABB GetBounds() const override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    // |radius x the largest |scale| component|, at least 1e-5.
    float GetScaledRadius(const Vector3f& factor) const;
    Vector3f GetWorldCenter() const;

protected:
    physics3d::Geometry ComputeGeometry(const Vector3f& factor) const override;

private:
    float m_Radius = 0.5f;  // metres
};
