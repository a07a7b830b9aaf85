// Manifolds of polygon pairs: separating axes, then clipping the incident
// edge against the reference face's sides.
#include "Runtime/Physics2D/World/Collision.h"
#include "Runtime/Physics2D/World/PolygonShape.h"

namespace
{
// The face of poly1 along whose normal poly2 is farthest out, and that
// separation (the first of equal values).
float FindMaxSeparation(int* edgeIndex, const b2PolygonShape* poly1, const b2Transform& xf1,
                        const b2PolygonShape* poly2, const b2Transform& xf2)
{
    // Each face's separation is that of poly2's deepest vertex along its normal. Working in
    // poly2's frame means that only one normal and one vertex are transformed per face of poly1,
    // and none of poly2's. For two boxes of half-width 0.5 whose centres are 0.9 apart in x, the
    // facing side gives 0.9 - 0.5 - 0.5 = -0.1 and wins over the others.
    const int count1 = poly1->m_count;
    const int count2 = poly2->m_count;
    const b2Transform xf = b2MulT(xf2, xf1); // poly1's frame into poly2's

    int bestIndex = 0;
    float maxSeparation = -3.402823466e+38f;
    for (int i = 0; i < count1; ++i)
    {
        const b2Vec2 n = b2Mul(xf.q, poly1->m_normals[i]);
        const b2Vec2 v1 = b2Mul(xf, poly1->m_vertices[i]);
        float si = 3.402823466e+38f;
        for (int j = 0; j < count2; ++j)
        {
            const float sij = b2Dot(n, poly2->m_vertices[j] - v1);
            if (sij < si)
                si = sij;
        }
        if (si > maxSeparation)
        {
            maxSeparation = si;
            bestIndex = i;
        }
    }
    *edgeIndex = bestIndex;
    return maxSeparation;
}

// The face of poly2 most opposed to poly1's reference face, as two world
// points with their features.
void FindIncidentEdge(b2ClipVertex c[2], const b2PolygonShape* poly1, const b2Transform& xf1, int edge1,
                      const b2PolygonShape* poly2, const b2Transform& xf2)
{
    // The normals are compared in poly1's frame, where only the rotation matters; the two end
    // points are then returned in world space.
    const b2Vec2 referenceNormal = poly1->m_normals[edge1];
    const b2Rot toReference = b2MulT(xf1.q, xf2.q); // poly2's frame into poly1's
    const int count2 = poly2->m_count;

    int index = 0;
    float minDot = 3.402823466e+38f;
    for (int i = 0; i < count2; ++i)
    {
        const float dot = b2Dot(referenceNormal, b2Mul(toReference, poly2->m_normals[i]));
        if (dot < minDot)
        {
            minDot = dot;
            index = i;
        }
    }

    const int i1 = index;
    const int i2 = i1 + 1 < count2 ? i1 + 1 : 0;
    c[0].v = b2Mul(xf2, poly2->m_vertices[i1]);
    // Ids are written as if poly1 were shape A. When the reference is really polygon B,
    // b2CollidePolygons swaps them afterwards.
    c[0].id.cf.indexA = static_cast<uint8_t>(edge1);
    c[0].id.cf.indexB = static_cast<uint8_t>(i1);
    c[0].id.cf.typeA = b2ContactFeature::e_face;
    c[0].id.cf.typeB = b2ContactFeature::e_vertex;
    c[1].v = b2Mul(xf2, poly2->m_vertices[i2]);
    c[1].id.cf.indexA = static_cast<uint8_t>(edge1);
    c[1].id.cf.indexB = static_cast<uint8_t>(i2);
    c[1].id.cf.typeA = b2ContactFeature::e_face;
    c[1].id.cf.typeB = b2ContactFeature::e_vertex;
}
} // namespace

// Looks for a separating face on both polygons, takes the one with the greater separation as the
// reference, and clips the other polygon's most opposed edge against it. From the choice of
// reference on, poly1 is the reference and poly2 the incident polygon, whichever of A and B they
// are. As the type is set before clipping, a manifold with no points may still have a new type.
void b2CollidePolygons(b2Manifold* manifold, const b2PolygonShape* polygonA, const b2Transform& xfA,
                       const b2PolygonShape* polygonB, const b2Transform& xfB)
{
    manifold->pointCount = 0;
    const float totalRadius = polygonA->m_radius + polygonB->m_radius;

    int edgeA = 0;
    const float separationA = FindMaxSeparation(&edgeA, polygonA, xfA, polygonB, xfB);
    if (separationA > totalRadius)
        return;

    int edgeB = 0;
    const float separationB = FindMaxSeparation(&edgeB, polygonB, xfB, polygonA, xfA);
    if (separationB > totalRadius)
        return;

    // A is the reference unless B is clearly better, so nearly equal
    // separations do not flip the reference from step to step.
    const b2PolygonShape* poly1;
    const b2PolygonShape* poly2;
    b2Transform xf1, xf2;
    int edge1;
    bool flip;
    const float tolerance = 0.1f * b2LinearSlop;
    if (separationB > separationA + tolerance)
    {
        poly1 = polygonB;
        poly2 = polygonA;
        xf1 = xfB;
        xf2 = xfA;
        edge1 = edgeB;
        manifold->type = b2Manifold::e_faceB;
        flip = true;
    }
    else
    {
        poly1 = polygonA;
        poly2 = polygonB;
        xf1 = xfA;
        xf2 = xfB;
        edge1 = edgeA;
        manifold->type = b2Manifold::e_faceA;
        flip = false;
    }

    b2ClipVertex incidentEdge[2];
    FindIncidentEdge(incidentEdge, poly1, xf1, edge1, poly2, xf2);

    const int count1 = poly1->m_count;
    const int iv1 = edge1;
    const int iv2 = edge1 + 1 < count1 ? edge1 + 1 : 0;
    b2Vec2 v11 = poly1->m_vertices[iv1];
    b2Vec2 v12 = poly1->m_vertices[iv2];

    b2Vec2 localTangent = v12 - v11;
    localTangent.Normalize();
    // The outward normal, given counter-clockwise vertices.
    const b2Vec2 localNormal = b2Cross(localTangent, 1.0f);
    const b2Vec2 planePoint = 0.5f * (v11 + v12);

    const b2Vec2 tangent = b2Mul(xf1.q, localTangent);
    const b2Vec2 normal = b2Cross(tangent, 1.0f);
    // From here v11 and v12 are world points; the local tangent and plane point above had to be
    // taken first.
    v11 = b2Mul(xf1, v11);
    v12 = b2Mul(xf1, v12);

    const float frontOffset = b2Dot(normal, v11);
    // The side planes are moved outwards by the summed radii, so contacts just past a corner
    // survive. A face from 0 to 2 along the tangent with a total radius of 0.02 keeps points from
    // -0.02 to 2.02.
    const float sideOffset1 = -b2Dot(tangent, v11) + totalRadius;
    const float sideOffset2 = b2Dot(tangent, v12) + totalRadius;

    // Clip the incident edge to the reference face's extent.
    b2ClipVertex clipPoints1[2];
    if (b2ClipSegmentToLine(clipPoints1, incidentEdge, -tangent, sideOffset1, iv1) < 2)
        return;
    b2ClipVertex clipPoints2[2];
    if (b2ClipSegmentToLine(clipPoints2, clipPoints1, tangent, sideOffset2, iv2) < 2)
        return;

    // Stored in the reference polygon's frame, so the manifold can be placed again from new
    // transforms without clipping.
    manifold->localNormal = localNormal;
    manifold->localPoint = planePoint;

    int pointCount = 0;
    for (int i = 0; i < b2MaxManifoldPoints; ++i)
    {
        // Clipping only limits the points sideways; this drops those too far in front of the face,
        // so one or both may go.
        const float separation = b2Dot(normal, clipPoints2[i].v) - frontOffset;
        if (separation > totalRadius)
            continue;
        b2ManifoldPoint* point = manifold->points + pointCount;
        // Incident points are stored in poly2's frame, as both face types expect.
        point->localPoint = b2MulT(xf2, clipPoints2[i].v);
        point->id = clipPoints2[i].id;
        if (flip)
            point->id.cf = b2SwapFeatures(point->id.cf);
        ++pointCount;
    }
    manifold->pointCount = pointCount;
}
