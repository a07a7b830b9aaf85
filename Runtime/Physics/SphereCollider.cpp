/*
 * Keeps a local-space radius and centre and turns them into the kit's sphere geometry and world
 * bounds. Edits to the radius go through SetRadius, which stores the value and then pushes new
 * geometry, while ComputeGeometry supplies the scaled sphere. A sphere cannot stretch unevenly, so
 * the largest scale component decides its size.
 */
#include "Runtime/Physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "Kits/Physics3D/Shape.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/RendererBoundsQueries.h"

namespace
{
constexpr UInt32 kSettingMetaFlag = 0x800;
constexpr float kMinRadius = 1e-5f;
} // namespace

void SphereCollider::RegisterClass()
{
    RegisterClassAfterBase<SphereCollider, Collider>("SphereCollider", false);
}

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kSettingMetaFlag);
    transfer.Transfer(m_Center, "m_Center", kVectorNodeFlag);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(SphereCollider)

void SphereCollider::ResetToDefaults()
{
    // Only the fields are written here; no geometry is pushed, unlike in ResetUsingContext.
    m_Radius = 0.5f;
    m_Center = Vector3f::zero;
}

void SphereCollider::ResetUsingContext()
{
    AABB bounds;
    if (GetGameObject() && GetRendererBoundsInLocalSpace(*GetGameObject(), bounds))
    {
        // The extents are half sizes, so the largest one reaches the faces of the longest axis:
        // (1, 2, 0.5) gives radius 2. Corners of the box can still stick out.
        SetRadius(std::max({bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z}));
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f::zero);
}

AABB SphereCollider::GetBounds() const
{
    if (!m_Shape)
        return Collider::GetBounds();
    // The radius comes from the shape, so it is the scaled one the kit holds, not m_Radius.
    const float radius = m_Shape->getGeometry().radius;
    return AABB(GetWorldCenter(), Vector3f(radius, radius, radius));
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    PushGeometry();
}

float SphereCollider::GetScaledRadius(const Vector3f& factor) const
{
    // Absolute values let a mirrored axis count by its size: radius 0.5 at scale (1, -3, 2) gives
    // 1.5. The lower bound keeps a zero radius or zero scale from producing an empty sphere.
    const Vector3f scale = Abs(ScaledWorldScale(factor));
    return std::max(std::fabs(m_Radius * std::max({scale.x, scale.y, scale.z})), kMinRadius);
}

Vector3f SphereCollider::GetWorldCenter() const
{
    return GetTransform().TransformPoint(m_Center);
}

physics3d::Geometry SphereCollider::ComputeGeometry(const Vector3f& factor) const
{
    return physics3d::Geometry::Sphere(GetScaledRadius(factor));
}
