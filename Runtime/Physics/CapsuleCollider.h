#pragma once
// CapsuleCollider (class 136): a capsule of m_Radius and full length
// m_Height (caps included) along the local axis m_Direction (0 X, 1 Y, 2 Z)
// around m_Center. The kit's capsule lies along its X axis, so the shape is
// turned onto the chosen axis. A stored direction outside 0-2 is used as 0.
// Threading: main thread.
#include "Runtime/Physics/PrimitiveCollider.h"

class CapsuleCollider : public PrimitiveCollider
{
public:
    static constexpr int kClassID = 136;

    using PrimitiveCollider::PrimitiveCollider;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    // Radius 0.5, height 1, direction 1 (Y), centre (0, 0, 0).
    void ResetToDefaults() override;
    // Fits the capsule to the game object's renderer (upright), when it has one.
    void ResetUsingContext() override;
    // Logs a stored direction outside 0-2, which is used as 0.
    void AwakeAfterLoad(int mode) override;
    void GetGlobalPoseMatrix(const Transform& transform, Matrix4x4f& out) const override;
    // With a shape: the world centre, grown by the radius and the turned
    // half height.
    AABB GetBounds() const override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    // The axis the capsule lies along: m_Direction, or 0 outside 0-2.
    int GetAxis() const;
    // The kit capsule's radius and half height (of the part between the
    // caps) in world scale; each at least 1e-5, the caps never overlap.
    void GetScaledRadiusAndHeight(const Vector3f& factor, float& radius, float& halfHeight) const;
    // The capsule's world translation-rotation matrix.
    Matrix4x4f CalculateWorldMatrix() const;

protected:
    physics3d::Geometry ComputeGeometry(const Vector3f& factor) const override;

private:
    float m_Radius = 0.5f;  // metres
    float m_Height = 1.0f;  // metres, caps included
    SInt32 m_Direction = 1;
};
