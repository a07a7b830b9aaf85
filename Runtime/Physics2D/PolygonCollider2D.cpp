/*
 * Turns closed outlines into convex Box2D polygons and attaches them as fixtures. CreateShapes
 * gets the target body and the matrix into its space, DecomposePaths transforms, tessellates and
 * filters the paths, and the surviving pieces go to CreateFixtures together. The shape status
 * records when pieces were dropped or nothing was built. The other methods only edit the stored
 * paths; of these, CreatePrimitive alone can trigger a rebuild, and only on request.
 */
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include <cmath>

#include "Kits/Tessellator/Tessellator.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/PolygonShapeValidation.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Physics2D/World/Settings.h"
#include "Runtime/Renderers/RendererBoundsQueries.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Sprites/Sprite.h"

namespace polygon_collider
{
// One number serves as the tessellator's polygon size, the stride through its element list and the
// size of the local piece array, so these have to change together, and it may not exceed Box2D's
// vertex limit.
constexpr int kPieceSize = b2MaxPolygonVertices;
constexpr float kLargestSquaredCoordinate = 1e12f;
constexpr int kSpriteRendererClassID = 212;
// The outline generator's settings for a collider fitted to its sprite.
constexpr int kOutlineAlphaThreshold = 200;
constexpr int kOutlineHoleDetection = 1;
constexpr float kOutlineDetail = 0.25f;

// The path in body space, consecutive near-duplicates welded; empty when a
// point is not finite or lies farther than 10^6 from the origin.
std::vector<b2Vec2> TransformPath(const Polygon2DPaths::Path& path, const Vector2f& offset, const Matrix4x4f& relative)
{
    std::vector<b2Vec2> out;
    out.reserve(path.size());
    for (const Vector2f& p : path)
    {
        // The offset is added before the matrix, so it turns and scales along with the collider.
        const Vector3f v = relative.MultiplyPoint3(Vector3f(p.x + offset.x, p.y + offset.y, 0.0f));
        // One bad point discards the whole path, not just that point.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) ||
            v.x * v.x + v.y * v.y + v.z * v.z > kLargestSquaredCoordinate)
            return {};
        const b2Vec2 q(v.x, v.y);
        // The comparison is with the last point kept, not the last one read, so slow drift still
        // leaves points. For x = 0, 0.004 and 0.008 the second is dropped (0.000016) and the third
        // kept (0.000064 from the first).
        if (out.empty() || b2DistanceSquared(out.back(), q) > PolygonCollider2D::kWeldDistanceSquared)
            out.push_back(q);
    }
    return out;
}

// Owns a tessellator for one build.
struct TessellatorHandle
{
    // The arrays returned by the tessGet calls belong to the tessellator, so this handle has to
    // live until the last piece has been read.
    TESStesselator* tess = tessNewTess(nullptr);
    ~TessellatorHandle() { tessDeleteTess(tess); }
};
} // namespace polygon_collider

void PolygonCollider2D::RegisterClass()
{
    RegisterClassAfterBase<PolygonCollider2D, Collider2D>("PolygonCollider2D", false);
}

void PolygonCollider2D::InitializeClass()
{
    RegisterFieldRename("PolygonCollider2D", "m_Poly", "m_Points");
}

template<class TransferFunction>
void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(PolygonCollider2D)

void PolygonCollider2D::ResetToDefaults()
{
    Collider2D::ResetToDefaults();
    CreatePrimitive(5, false, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void PolygonCollider2D::SetPaths(std::vector<Polygon2DPaths::Path> paths)
{
    // Stores the paths without calling Recreate; a caller that wants new fixtures has to rebuild
    // separately.
    m_Points.SetPaths(std::move(paths));
}

void PolygonCollider2D::CreatePrimitive(int sides, bool rebuild, const Vector2f& radii, const Vector2f& centre)
{
    Polygon2DPaths::Path path;
    for (int k = 0; k < sides; ++k)
    {
        // Sine goes to x and cosine to y, so k = 0 lands at the top and the angle runs clockwise:
        // with five sides and radius 1, k = 1 is 72 degrees, about (0.951, 0.309).
        const float angle = 2.0f * 3.14159265358979f * float(k) / float(sides);
        path.emplace_back(centre.x + radii.x * std::sin(angle), centre.y + radii.y * std::cos(angle));
    }
    m_Points.SetPaths({std::move(path)});
    if (rebuild)
        Recreate(true, nullptr);
}

// Tries the sprite outline, then the renderer bounds, then the default pentagon. Without a game
// object the paths stay as they are, and no branch rebuilds fixtures.
void PolygonCollider2D::ResetUsingContext()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    if (!gameObject)
        return;
    auto* spriteRenderer =
        static_cast<SpriteRenderer*>(gameObject->QueryComponentExact(polygon_collider::kSpriteRendererClassID));
    if (Sprite* sprite = spriteRenderer ? spriteRenderer->GetSpriteObject() : nullptr)
    {
        Polygon2DPaths outline;
        outline.GenerateFromSprite(*sprite, polygon_collider::kOutlineAlphaThreshold,
                                   polygon_collider::kOutlineHoleDetection, polygon_collider::kOutlineDetail,
                                   Vector2f(0.0f, 0.0f));
        if (outline.GetPathCount() > 0)
        {
            m_Points = std::move(outline);
            return;
        }
    }
    AABB bounds;
    if (!GetRendererBoundsInLocalSpace(*gameObject, bounds))
    {
        CreatePrimitive(5, false, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        return;
    }
    // The larger half-size becomes the radius on both axes, so extents of 2 and 0.5 give a radius
    // of 2.
    float r = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
    // Written as a negation so that NaN is caught as well as zero.
    if (!(r > 0.0f))
        r = 1.0f;
    CreatePrimitive(5, false, Vector2f(r, r), Vector2f(bounds.m_Center.x, bounds.m_Center.y));
}

std::vector<b2PolygonShape> PolygonCollider2D::DecomposePaths(const Matrix4x4f& relative)
{
    polygon_collider::TessellatorHandle handle;
    int added = 0;
    // GetPaths is virtual, so a derived class can feed its own paths through the same
    // decomposition.
    for (const Polygon2DPaths::Path& path : GetPaths())
    {
        if (path.size() < 3)
            continue;
        const std::vector<b2Vec2> points = polygon_collider::TransformPath(path, m_Offset, relative);
        // libtess2 copies the vertices here, so the local vector may die at the end of each
        // iteration. Two floats are read per point, with the size of b2Vec2 as stride.
        tessAddContour(handle.tess, 2, points.data(), sizeof(b2Vec2), int(points.size()));
        ++added;
    }
    if (added == 0 || !handle.tess)
        return {};
    // Under the odd rule a region enclosed twice is empty, so a square drawn inside another one
    // cuts a hole.
    tessTesselate(handle.tess, TESS_WINDING_ODD, TESS_POLYGONS, polygon_collider::kPieceSize, 2, nullptr);
    const int elementCount = tessGetElementCount(handle.tess);
    const TESSindex* elements = tessGetElements(handle.tess);
    const TESSreal* vertices = tessGetVertices(handle.tess);
    std::vector<b2PolygonShape> shapes;
    // Dropped pieces only lower the number, so the element count is an upper bound.
    shapes.reserve(size_t(elementCount));
    for (int e = 0; e < elementCount; ++e)
    {
        b2Vec2 piece[polygon_collider::kPieceSize];
        int count = 0;
        for (int k = 0; k < polygon_collider::kPieceSize; ++k)
        {
            const TESSindex index = elements[e * polygon_collider::kPieceSize + k];
            // Elements have a fixed length; one with fewer vertices is padded with -1, which ends
            // the piece.
            if (index == -1)
                break;
            const b2Vec2 v(vertices[index * 2], vertices[index * 2 + 1]);
            if (count == 0 || b2DistanceSquared(piece[count - 1], v) > kWeldDistanceSquared)
                piece[count++] = v;
        }
        // Checked before Set, which expects points that form a proper hull. A rejected piece is
        // noted in the status and the loop goes on with the rest.
        if (count < 3 || !IsValidPolygonShape(piece, count))
        {
            SetShapeStatus(kSomePiecesDropped);
            continue;
        }
        b2PolygonShape& shape = shapes.emplace_back();
        shape.m_radius = b2PolygonRadius;
        shape.Set(piece, count);
    }
    return shapes;
}

void PolygonCollider2D::CreateShapes(Rigidbody2D* excluded)
{
    if (!IsBuildable())
        return;
    const std::vector<Polygon2DPaths::Path>& paths = GetPaths();
    // An empty list or a first path of fewer than three points ends the build, whatever the later
    // paths hold.
    if (paths.empty() || paths.front().size() < 3)
    {
        SetShapeStatus(kNoShape);
        return;
    }
    Matrix4x4f relative;
    b2Body* body = ComputeBodyRelativeTransform(excluded, relative);
    const std::vector<b2PolygonShape> pieces = DecomposePaths(relative);
    if (pieces.empty())
    {
        SetShapeStatus(kNoShape);
        return;
    }
    // These pointers refer to elements of pieces, which must stay unmodified and in scope until
    // CreateFixtures returns.
    std::vector<const b2Shape*> shapes;
    for (const b2PolygonShape& piece : pieces)
        shapes.push_back(&piece);
    b2FixtureDef def = DefaultFixtureDef(*shapes.front());
    CreateFixtures(relative, def, *body, &shapes);
}
