#pragma once
// BoxCollider (class 65): a box of full size m_Size around m_Center in the
// game object's local space, as a kit box in world scale. Mirroring never
// flips it; a zero scale keeps a half extent of 2^-23.
// Threading: main thread.
#include "Runtime/Physics/PrimitiveCollider.h"

class BoxCollider : public PrimitiveCollider
{
public:
    static constexpr int kClassID = 65;

    using PrimitiveCollider::PrimitiveCollider;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    // Size (1, 1, 1), centre (0, 0, 0).
    void ResetToDefaults() override;
    // Fits the box to the game object's renderer, when it has one.
    void ResetUsingContext() override;

    const Vector3f& GetSize() const { return m_Size; }
    // With a shape, rebuilds its geometry and the body's mass properties.
    void SetSize(const Vector3f& size);
    // |scale x size / 2| per axis, at least 2^-23.
    Vector3f GetScaledHalfExtents(const Vector3f& factor) const;

protected:
    physics3d::Geometry ComputeGeometry(const Vector3f& factor) const override;

private:
    Vector3f m_Size = Vector3f::one;  // metres, full size
};
