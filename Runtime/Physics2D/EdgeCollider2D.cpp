/*
 * Turns a list of collider-space points into a single chain fixture on the body the collider
 * belongs to. The points come from storage, from SetPoints or from the renderer's bounds, and
 * CreateShapes moves them into body space, thins out near duplicates and builds the chain. A list
 * that cannot form a segment ends in a shape status instead of a fixture.
 */
#include "Runtime/Physics2D/EdgeCollider2D.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/World/ChainShape.h"
#include "Runtime/Physics2D/World/Settings.h"
#include "Runtime/Renderers/RendererBoundsQueries.h"

namespace edge_collider
{
// A plain length, compared with half the bounds' width, although the point distance limit has the
// same number as a squared length.
constexpr float kMinHalfWidth = 0.00005025f;

const std::vector<Vector2f>& DefaultPoints()
{
    static const std::vector<Vector2f> points = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
    return points;
}
} // namespace edge_collider

void EdgeCollider2D::RegisterClass()
{
    RegisterClassAfterBase<EdgeCollider2D, Collider2D>("EdgeCollider2D", false);
}

template<class TransferFunction>
void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(EdgeCollider2D)

void EdgeCollider2D::ResetToDefaults()
{
    Collider2D::ResetToDefaults();
    m_Points = edge_collider::DefaultPoints();
}

void EdgeCollider2D::ResetUsingContext()
{
    AABB bounds;
    // Without a game object or renderer bounds the current points stay as they are.
    if (!GetGameObject() || !GetRendererBoundsInLocalSpace(*GetGameObject(), bounds))
        return;
    const Vector3f& c = bounds.m_Center;
    const float e = bounds.m_Extent.x;
    if (e >= edge_collider::kMinHalfWidth)
    {
        const Vector2f points[2] = {Vector2f(c.x - e, c.y), Vector2f(c.x + e, c.y)};
        SetPoints(points, 2);
    }
    else
    {
        SetPoints(edge_collider::DefaultPoints().data(), 2);
    }
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, int count)
{
    if (count < 2 || !points)
        return false;
    // The new points must be in place before Recreate, because CreateShapes reads m_Points. The
    // source must not point into m_Points itself, which vector::assign does not allow.
    m_Points.assign(points, points + count);
    Recreate(true, nullptr);
    return true;
}

void EdgeCollider2D::CreateShapes(Rigidbody2D* excluded)
{
    if (!IsBuildable())
        return;
    if (m_Points.size() <= 1)
    {
        SetShapeStatus(kNoShape);
        return;
    }
    Matrix4x4f relative;
    b2Body* body = ComputeBodyRelativeTransform(excluded, relative);
    std::vector<b2Vec2> chain;
    chain.reserve(m_Points.size());
    for (const Vector2f& p : m_Points)
    {
        // The offset is added before the matrix is applied, so it is scaled and rotated along with
        // the point.
        const Vector3f q = relative.MultiplyPoint3(Vector3f(p.x + m_Offset.x, p.y + m_Offset.y, 0.0f));
        const b2Vec2 point(q.x, q.y);
        // The distance is measured from the last kept point, not the last one read. The limit is
        // about 0.0071 unsquared, so of points at x = 0, 0.005 and 0.010 the second is dropped
        // (0.000025) and the third is kept (0.0001).
        if (chain.empty() || b2DistanceSquared(chain.back(), point) > kMinPointDistanceSquared)
            chain.push_back(point);
    }
    // CreateChain asserts on fewer than two vertices and on neighbours that are too close, so the
    // thinned list is checked before it gets there.
    bool usable = chain.size() >= 2;
    for (size_t i = 1; i < chain.size() && usable; ++i)
        usable = b2DistanceSquared(chain[i - 1], chain[i]) >= kMinPointDistanceSquared;
    if (!usable)
    {
        SetShapeStatus(kNoShape);
        return;
    }
    b2ChainShape shape;
    shape.m_radius = b2PolygonRadius;
    shape.CreateChain(chain.data(), int(chain.size()));
    b2FixtureDef def = DefaultFixtureDef(shape);
    CreateFixtures(relative, def, *body);
}
