/*
 * Holds a capsule as radius, full height, axis and centre, and derives a shape geometry, a world
 * pose and bounds from them. The geometry carries scaled sizes but no direction, since the kit's
 * capsule lies along X; the pose adds the turn onto the chosen axis. A changed axis therefore
 * needs TransformChanged as well as PushGeometry. The calculations read the axis through GetAxis,
 * not from m_Direction.
 */
#include "Runtime/Physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "Kits/Physics3D/Shape.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/RendererBoundsQueries.h"

namespace
{
constexpr UInt32 kSettingMetaFlag = 0x800;
constexpr float kMinSize = 1e-5f;
constexpr float kHalfSqrt2 = 0.70710677f;

// Turns the kit's X axis onto the capsule's axis.
Quaternionf AxisRotation(int axis)
{
    // These quarter turns carry +X to -Y and to -Z; a capsule is the same from both ends, so the
    // sign makes no difference.
    switch (axis)
    {
        case 1: return Quaternionf(0.0f, 0.0f, -kHalfSqrt2, kHalfSqrt2);
        case 2: return Quaternionf(0.0f, kHalfSqrt2, 0.0f, kHalfSqrt2);
        default: return Quaternionf::identity();
    }
}
} // namespace

void CapsuleCollider::RegisterClass()
{
    RegisterClassAfterBase<CapsuleCollider, Collider>("CapsuleCollider", false);
}

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kSettingMetaFlag);
    transfer.Transfer(m_Height, "m_Height", kSettingMetaFlag);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center", kVectorNodeFlag);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(CapsuleCollider)

void CapsuleCollider::ResetToDefaults()
{
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f::zero;
}

void CapsuleCollider::ResetUsingContext()
{
    // Upright first, so that the sizes below build the upright geometry.
    m_Direction = 1;
    AABB bounds;
    if (GetGameObject() && GetRendererBoundsInLocalSpace(*GetGameObject(), bounds))
    {
        SetRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.z));
        SetHeight(bounds.m_Extent.y * 2.0f);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1.0f);
        SetCenter(Vector3f::zero);
    }
    // The axis was set directly, without a setter, so the pose is refreshed here once the sizes
    // and centre are in.
    TransformChanged(kOwnPropertyChanged);
}

void CapsuleCollider::AwakeAfterLoad(int mode)
{
    // They differ only for a value outside 0 to 2. The stored value is left alone: 5 is logged and
    // treated as X.
    if (GetAxis() != m_Direction)
        ObjectLogError(ObjectFormat("CapsuleCollider direction %d is not 0 (X), 1 (Y) or 2 (Z); the X axis is used.",
                                    m_Direction),
                       GetInstanceID());
    // Transfer fills the fields without the setters, so an existing shape has to be given them
    // here.
    if (m_Shape)
    {
        PushGeometry();
        SetCenter(m_Center);
        // A changed axis reaches the pose and the body's mass.
        TransformChanged(kOwnPropertyChanged);
    }
    Collider::AwakeAfterLoad(mode);
}

int CapsuleCollider::GetAxis() const
{
    return m_Direction >= 0 && m_Direction <= 2 ? m_Direction : 0;
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    PushGeometry();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    PushGeometry();
}

void CapsuleCollider::GetScaledRadiusAndHeight(const Vector3f& factor, float& radius, float& halfHeight) const
{
    const Vector3f scale = ScaledWorldScale(factor);
    const int d = GetAxis();
    const float r = m_Radius * std::max(std::fabs(scale[(d + 1) % 3]), std::fabs(scale[(d + 2) % 3]));
    // The height includes both round ends, so two radii come off. With radius 0.5, height 2, axis
    // Y and scale (1, 3, 2), r is 1 and the length 6 - 2 = 4, half of it 2. A height of two radii
    // or less leaves kMinSize, nearly a sphere.
    const float length = std::max(std::fabs(m_Height * scale[d]), kMinSize) - 2.0f * r;
    radius = std::max(r, kMinSize);
    halfHeight = std::max(length, kMinSize) * 0.5f;
}

void CapsuleCollider::GetGlobalPoseMatrix(const Transform& transform, Matrix4x4f& out) const
{
    out.SetTR(transform.TransformPoint(m_Center), transform.GetRotation() * AxisRotation(GetAxis()));
}

Matrix4x4f CapsuleCollider::CalculateWorldMatrix() const
{
    Matrix4x4f world;
    GetGlobalPoseMatrix(GetTransform(), world);
    return world;
}

AABB CapsuleCollider::GetBounds() const
{
    if (!m_Shape)
        return Collider::GetBounds();
    const physics3d::Geometry& geometry = m_Shape->getGeometry();
    Vector3f axis = Vector3f::zero;
    axis[GetAxis()] = geometry.halfHeight;
    // Abs keeps the extents positive whichever way the axis points: a turned half segment of (1.2,
    // -1.6, 0) with radius 1 gives (2.2, 2.6, 1).
    const Vector3f turned = Abs(GetTransform().TransformDirection(axis));
    return AABB(GetTransform().TransformPoint(m_Center),
                Vector3f(geometry.radius, geometry.radius, geometry.radius) + turned);
}

physics3d::Geometry CapsuleCollider::ComputeGeometry(const Vector3f& factor) const
{
    float radius, halfHeight;
    GetScaledRadiusAndHeight(factor, radius, halfHeight);
    return physics3d::Geometry::Capsule(radius, halfHeight);
}
