#pragma once
// What the box, sphere and capsule colliders share: a centre offset in the
// game object's local space (scaled by the Transform), kit geometry built
// from their size fields and the Transform's world scale, and a shape that
// follows the Transform's position, rotation and scale. Not a class of its
// own for the object model: the three derive from Collider (56) there.
// Threading: main thread.
#include "Runtime/Physics/Collider.h"

class PrimitiveCollider : public Collider
{
public:
    using Collider::Collider;

    // Pushes the stored fields into an existing shape, then the base awake.
    void AwakeAfterLoad(int mode) override;
    void Create(const Rigidbody* ignored) override;
    void ScaleChanged() override;
    // The centre taken through the Transform, with the Transform's rotation.
    void GetGlobalPoseMatrix(const Transform& transform, Matrix4x4f& out) const override;
    // Re-parenting (base), then scale, placement and the body's mass.
    void TransformChanged(unsigned changeMask) override;

    const Vector3f& GetCenter() const { return m_Center; }
    // With a shape, moves it and updates the body's mass properties.
    void SetCenter(const Vector3f& center);

    // The kit geometry for the Transform's lossy world scale times factor
    // (trees on terrains stretch their prefabs' colliders by it).
    virtual physics3d::Geometry ComputeGeometry(const Vector3f& factor) const = 0;

protected:
    // The Transform's lossy world scale times factor, per axis.
    Vector3f ScaledWorldScale(const Vector3f& factor) const;
    // With a shape: its geometry from the current fields, then the body's
    // mass properties.
    void PushGeometry();

    Vector3f m_Center = Vector3f::zero;
};
