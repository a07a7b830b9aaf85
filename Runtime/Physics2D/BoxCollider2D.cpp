/*
 * Builds a four-cornered polygon from a size and an offset and hands it to the base class as one
 * fixture. CreateShapes maps the corners into the space of the chosen body, checks them, and calls
 * CreateFixtures. The size must already have passed CheckConsistency, which keeps both sides
 * positive.
 */
#include "Runtime/Physics2D/BoxCollider2D.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/PolygonShapeValidation.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Physics2D/World/Settings.h"
#include "Runtime/Renderers/RendererBoundsQueries.h"

namespace
{
constexpr UInt32 kBoxSizeMetaFlag = 0x200000;
}

void BoxCollider2D::RegisterClass()
{
    RegisterClassAfterBase<BoxCollider2D, Collider2D>("BoxCollider2D", false);
}

template<class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size", kBoxSizeMetaFlag);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(BoxCollider2D)

void BoxCollider2D::ResetToDefaults()
{
    Collider2D::ResetToDefaults();
    m_Size = Vector2f(1.0f, 1.0f);
}

void BoxCollider2D::ResetUsingContext()
{
    AABB bounds;
    if (!GetGameObject() || !GetRendererBoundsInLocalSpace(*GetGameObject(), bounds))
        return;
    // Extents are half sizes, so an extent of 0.5 gives a side of 1.
    m_Size = Vector2f(2.0f * bounds.m_Extent.x, 2.0f * bounds.m_Extent.y);
    m_Offset = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
}

void BoxCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    // Tested before the clamp because std::max(NaN, kMinSize) returns the NaN. One bad side resets
    // both.
    if (!std::isfinite(m_Size.x) || !std::isfinite(m_Size.y))
    {
        m_Size = Vector2f(1.0f, 1.0f);
        return;
    }
    // A negative side is raised to the minimum, not mirrored: -2 becomes 0.0001.
    m_Size = Vector2f(std::max(m_Size.x, kMinSize), std::max(m_Size.y, kMinSize));
}

void BoxCollider2D::CreateShapes(Rigidbody2D* excluded)
{
    if (!IsBuildable())
        return;
    Matrix4x4f relative;
    b2Body* body = ComputeBodyRelativeTransform(excluded, relative);
    const float hx = m_Size.x * 0.5f;
    const float hy = m_Size.y * 0.5f;
    const Vector2f& o = m_Offset;
    // Counter-clockwise from the lower left: size (2, 1) at offset (1, 0) gives (0, -0.5), (2,
    // -0.5), (2, 0.5), (0, 0.5).
    const Vector2f corners[4] = {{o.x - hx, o.y - hy}, {o.x + hx, o.y - hy}, {o.x + hx, o.y + hy}, {o.x - hx, o.y + hy}};
    b2Vec2 points[4];
    for (int i = 0; i < 4; ++i)
    {
        // Dropping z projects a box tilted out of the plane back onto it.
        const Vector3f corner = relative.MultiplyPoint3(Vector3f(corners[i].x, corners[i].y, 0.0f));
        points[i] = b2Vec2(corner.x, corner.y);
    }
    // Set needs a real polygon, so collapsed corners stop here. The status stays until
    // DestroyFixtures resets it.
    if (!IsValidPolygonShape(points, 4))
    {
        SetShapeStatus(kNoShape);
        return;
    }
    b2PolygonShape shape;
    shape.m_radius = b2PolygonRadius;
    shape.Set(points, 4);
    // The definition only points at the local shape, which must live until CreateFixtures returns.
    b2FixtureDef def = DefaultFixtureDef(shape);
    CreateFixtures(relative, def, *body);
}
