#pragma once
// The 2D world library's collision records: boxes, ray-cast input and
// output, contact feature ids, contact manifolds and their world-space form,
// and the narrow-phase routines that compute a manifold for each supported
// pair of shape types.

#include <cstdint>

#include "Runtime/Physics2D/World/Math.h"

class b2Shape;
class b2CircleShape;
class b2EdgeShape;
class b2PolygonShape;

constexpr uint8_t b2_nullFeature = UINT8_MAX;

// The features of two shapes that meet at a contact point. Compared as one
// 32-bit key, so the solver can carry a point's impulses from step to step.
struct b2ContactFeature
{
    enum Type : uint8_t
    {
        e_vertex = 0,
        e_face = 1
    };

    uint8_t indexA; // vertex or face index on shape A
    uint8_t indexB; // vertex or face index on shape B
    uint8_t typeA;  // Type
    uint8_t typeB;  // Type
};

union b2ContactId
{
    b2ContactFeature cf;
    uint32_t key;
};

// The same features seen with the shapes exchanged.
inline b2ContactFeature b2SwapFeatures(const b2ContactFeature& cf)
{
    return b2ContactFeature{cf.indexB, cf.indexA, cf.typeB, cf.typeA};
}

// One contact point: its position in the local frame that the manifold
// type names, and the impulses the solver keeps for it.
struct b2ManifoldPoint
{
    b2Vec2 localPoint;
    float normalImpulse;
    float tangentImpulse;
    b2ContactId id;
};

// Up to two contact points between two shapes, in their local frames:
// - circles: localPoint = centre of circle A (A's frame), point 0's local
//   point = centre of circle B (B's frame), localNormal unused (0, 0);
// - faceA: localNormal and localPoint = the reference face of A (A's frame),
//   each point = the incident point in B's frame;
// - faceB: the same with A and B exchanged.
struct b2Manifold
{
    enum Type
    {
        e_circles = 0,
        e_faceA = 1,
        e_faceB = 2
    };

    b2ManifoldPoint points[b2MaxManifoldPoints];
    b2Vec2 localNormal;
    b2Vec2 localPoint;
    Type type;
    int pointCount; // 0 to 2
};

// A manifold in world space: the normal from A to B, each point midway
// between the two surfaces, and each separation (negative when penetrating).
struct b2WorldManifold
{
    // Does nothing for a manifold without points.
    void Initialize(const b2Manifold* manifold, const b2Transform& xfA, float radiusA, const b2Transform& xfB,
                    float radiusB);

    b2Vec2 normal;
    b2Vec2 points[b2MaxManifoldPoints];
    float separations[b2MaxManifoldPoints];

private:
    // The points of a face manifold, with normal already set to the
    // reference face's world normal.
    void SetFacePoints(const b2Manifold* manifold, const b2Vec2& planePoint, float referenceRadius,
                       const b2Transform& incidentTransform, float incidentRadius);
};

// Ray p1 + t (p2 - p1), t in [0, maxFraction].
struct b2RayCastInput
{
    b2Vec2 p1, p2;
    float maxFraction;
};

// Where a ray hit: the unit normal (world space) and the fraction.
struct b2RayCastOutput
{
    b2Vec2 normal;
    float fraction;
};

// Axis-aligned box.
struct b2AABB
{
    b2Vec2 lowerBound;
    b2Vec2 upperBound;

    bool IsValid() const
    {
        const b2Vec2 d = upperBound - lowerBound;
        return d.x >= 0.0f && d.y >= 0.0f && lowerBound.IsValid() && upperBound.IsValid();
    }
    b2Vec2 GetCenter() const { return 0.5f * (lowerBound + upperBound); }
    b2Vec2 GetExtents() const { return 0.5f * (upperBound - lowerBound); }
    // 2 x (width + height): stands for the box's size in the tree's costs.
    float GetPerimeter() const
    {
        return 2.0f * ((upperBound.x - lowerBound.x) + (upperBound.y - lowerBound.y));
    }
    void Combine(const b2AABB& a, const b2AABB& b)
    {
        lowerBound = b2Min(a.lowerBound, b.lowerBound);
        upperBound = b2Max(a.upperBound, b.upperBound);
    }
    bool Contains(const b2AABB& box) const
    {
        return lowerBound.x <= box.lowerBound.x && lowerBound.y <= box.lowerBound.y &&
               box.upperBound.x <= upperBound.x && box.upperBound.y <= upperBound.y;
    }
};

// Boxes that only touch overlap: they are apart only when one's lower bound
// exceeds the other's upper bound on some axis.
inline bool b2TestOverlap(const b2AABB& a, const b2AABB& b)
{
    const b2Vec2 d1 = b.lowerBound - a.upperBound;
    const b2Vec2 d2 = a.lowerBound - b.upperBound;
    if (d1.x > 0.0f || d1.y > 0.0f)
        return false;
    if (d2.x > 0.0f || d2.y > 0.0f)
        return false;
    return true;
}

// An end of a segment being clipped, with the features it came from.
struct b2ClipVertex
{
    b2Vec2 v;
    b2ContactId id;
};

// Clips the segment vIn against the half-plane normal . p <= offset; a new
// point made at the crossing gets the id (vertexIndexA, vIn[0]'s index B,
// vertex, face). Returns the number of points written to vOut (0 to 2).
int b2ClipSegmentToLine(b2ClipVertex vOut[2], const b2ClipVertex vIn[2], const b2Vec2& normal, float offset,
                        int vertexIndexA);

// Manifold routines: each sets the point count to 0 first and leaves it
// there when the shapes do not touch.
void b2CollideCircles(b2Manifold* manifold, const b2CircleShape* circleA, const b2Transform& xfA,
                      const b2CircleShape* circleB, const b2Transform& xfB);
void b2CollidePolygonAndCircle(b2Manifold* manifold, const b2PolygonShape* polygonA, const b2Transform& xfA,
                               const b2CircleShape* circleB, const b2Transform& xfB);
void b2CollidePolygons(b2Manifold* manifold, const b2PolygonShape* polygonA, const b2Transform& xfA,
                       const b2PolygonShape* polygonB, const b2Transform& xfB);
void b2CollideEdgeAndCircle(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                            const b2CircleShape* circleB, const b2Transform& xfB);
void b2CollideEdgeAndPolygon(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                             const b2PolygonShape* polygonB, const b2Transform& xfB);

// Exact overlap of two shape children (a distance query with radii).
bool b2TestOverlap(const b2Shape* shapeA, int indexA, const b2Shape* shapeB, int indexB, const b2Transform& xfA,
                   const b2Transform& xfB);
