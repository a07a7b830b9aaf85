/*
 * Builds one circle fixture from a radius and an offset. CreateShapes places the centre with the
 * base class's relative matrix but takes the radius from the world scale, since a circle cannot
 * follow uneven scaling. The radius is held within its limits both as a stored field and again
 * after scaling.
 */
#include "Runtime/Physics2D/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/RendererBoundsQueries.h"

void CircleCollider2D::RegisterClass()
{
    RegisterClassAfterBase<CircleCollider2D, Collider2D>("CircleCollider2D", false);
}

template<class TransferFunction>
void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(CircleCollider2D)

void CircleCollider2D::ResetToDefaults()
{
    Collider2D::ResetToDefaults();
    m_Radius = 0.5f;
}

void CircleCollider2D::ResetUsingContext()
{
    AABB bounds;
    if (!GetGameObject() || !GetRendererBoundsInLocalSpace(*GetGameObject(), bounds))
        return;
    // The larger half size wins, so extents of (2, 1) give a radius of 2.
    m_Radius = std::clamp(std::max(bounds.m_Extent.x, bounds.m_Extent.y), kMinRadius, kMaxRadius);
    m_Offset = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
}

void CircleCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    m_Radius = std::clamp(m_Radius, kMinRadius, kMaxRadius);
}

void CircleCollider2D::CreateShapes(Rigidbody2D* excluded)
{
    if (!IsBuildable())
        return;
    Matrix4x4f relative;
    b2Body* body = ComputeBodyRelativeTransform(excluded, relative);
    // The matrix already holds scale and rotation, so the offset is scaled with the object.
    const Vector3f centre = relative.MultiplyPoint3(Vector3f(m_Offset.x, m_Offset.y, 0.0f));
    const Vector3f scale = static_cast<Transform*>(GetGameObject()->QueryTransform())->GetWorldScaleLossy();
    // The absolute values keep a mirrored object from giving a negative radius: 0.5 at scale (-3,
    // 2) becomes 1.5. A scale of 0 ends at the minimum, so a fixture can still be made.
    const float radius = std::max(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y)), kMinRadius);
    b2CircleShape shape;
    shape.m_p = b2Vec2(centre.x, centre.y);
    // Scaling can pass the upper limit even when the field does not: 1e6 at scale 2 is cut back to
    // 1e6.
    shape.m_radius = std::clamp(radius, kMinRadius, kMaxRadius);
    b2FixtureDef def = DefaultFixtureDef(shape);
    CreateFixtures(relative, def, *body);
}
