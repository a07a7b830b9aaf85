#pragma once
// PolygonCollider2D: a solid area from one or more closed paths (collider
// space, m_Offset added). The paths, moved into the space of the body the
// collider attaches to, are tessellated under the odd winding rule (so
// overlaps are holes and the winding direction does not matter) into convex
// pieces of at most 8 vertices, one fixture each. A build that makes no
// piece leaves no fixture (shape status 1); one that drops a degenerate
// piece keeps the others (shape status 2).
// Threading: main thread.
#include <vector>

#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Sprites/Polygon2DPaths.h"

class b2PolygonShape;

class PolygonCollider2D : public Collider2D
{
public:
    static constexpr int kClassID = 60;
    // Squared distance (world units) below which consecutive path points weld.
    static constexpr float kWeldDistanceSquared = 0.000025f;

    PolygonCollider2D(MemLabelIdentifier label, int mode) : Collider2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();  // data stored as "m_Poly" reads into m_Points

    void ResetToDefaults() override;  // the pentagon of radius 1 around (0, 0)
    // The sprite renderer's outline when it has one, else a pentagon in the
    // renderer's local bounds, else the default pentagon.
    void ResetUsingContext() override;
    void CreateShapes(Rigidbody2D* excluded) override;
    virtual const std::vector<Polygon2DPaths::Path>& GetPaths() const { return m_Points.GetPaths(); }
    void SetPaths(std::vector<Polygon2DPaths::Path> paths);

    // One path of `sides` points around `centre` with radii `radii`, the first
    // straight above the centre, then clockwise; rebuilds when asked.
    void CreatePrimitive(int sides, bool rebuild, const Vector2f& radii, const Vector2f& centre);

private:
    // The convex pieces of all paths, in body space.
    std::vector<b2PolygonShape> DecomposePaths(const Matrix4x4f& relative);

    Polygon2DPaths m_Points;
};
