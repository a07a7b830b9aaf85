// Manifolds of an edge against a circle and against a polygon. Both use the
// edge's ghost vertices so that shapes slide over a chain without catching
// on its inner corners: a neighbour segment owns the contacts in its region.
#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/Collision.h"
#include "Runtime/Physics2D/World/EdgeShape.h"
#include "Runtime/Physics2D/World/PolygonShape.h"

// Sorts the circle's centre by its projection on the edge: beyond vertex 1, beyond vertex 2 or
// over the face, and gives at most one point. Each region first tests the distance against the
// summed radii; a vertex region then yields to a neighbour segment if there is one. The face
// normal is turned towards the centre, so the edge collides on both sides. Early returns leave the
// point count at 0, and the other fields then mean nothing.
void b2CollideEdgeAndCircle(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                            const b2CircleShape* circleB, const b2Transform& xfB)
{
    manifold->pointCount = 0;

    // The circle's centre in the edge's frame.
    const b2Vec2 Q = b2MulT(xfA, b2Mul(xfB, circleB->m_p));
    const b2Vec2 A = edgeA->m_vertex1;
    const b2Vec2 B = edgeA->m_vertex2;
    const b2Vec2 e = B - A;

    // Barycentric coordinates of Q's projection.
    const float u = b2Dot(e, B - Q);
    // u and v are scaled by e . e and add up to it. With A = (0, 0), B = (4, 0) and Q = (1, 0.5),
    // u = 12 and v = 4, so the face branch gets P = (12 A + 4 B) / 16 = (1, 0).
    const float v = b2Dot(e, Q - A);
    const float radius = edgeA->m_radius + circleB->m_radius;

    b2ContactFeature cf;
    cf.indexB = 0;
    cf.typeB = b2ContactFeature::e_vertex;

    // A vertex contact is stored as a circle pair: b2WorldManifold derives its normal from the two
    // centres, so the local normal stays zero.
    auto setVertexContact = [&](const b2Vec2& P, uint8_t vertexIndex) {
        cf.indexA = vertexIndex;
        cf.typeA = b2ContactFeature::e_vertex;
        manifold->type = b2Manifold::e_circles;
        manifold->localNormal.SetZero();
        manifold->localPoint = P;
    };

    // A zero-length edge gives v = 0 and ends here, so the face branch never divides by a zero e .
    // e.
    if (v <= 0.0f)
    {
        // Region of vertex 1.
        if (b2DistanceSquared(Q, A) > radius * radius)
            return;
        // The previous segment owns the region beyond vertex 1.
        if (edgeA->m_hasVertex0 && b2Dot(A - edgeA->m_vertex0, A - Q) > 0.0f)
            return;
        setVertexContact(A, 0);
    }
    else if (u <= 0.0f)
    {
        // Region of vertex 2.
        if (b2DistanceSquared(Q, B) > radius * radius)
            return;
        // The next segment owns the region beyond vertex 2.
        if (edgeA->m_hasVertex3 && b2Dot(edgeA->m_vertex3 - B, Q - B) > 0.0f)
            return;
        setVertexContact(B, 1);
    }
    else
    {
        // Region of the face.
        const b2Vec2 P = (1.0f / b2Dot(e, e)) * (u * A + v * B);
        if (b2DistanceSquared(Q, P) > radius * radius)
            return;
        // Starts from the perpendicular on the left of A to B and turns it towards Q; a centre
        // exactly on the line keeps the left one.
        b2Vec2 n(-e.y, e.x);
        if (b2Dot(n, Q - A) < 0.0f)
            n = -n;
        n.Normalize();
        cf.indexA = 0;
        cf.typeA = b2ContactFeature::e_face;
        manifold->type = b2Manifold::e_faceA;
        manifold->localNormal = n;
        manifold->localPoint = A;
    }

    manifold->pointCount = 1;
    manifold->points[0].id.key = 0;
    manifold->points[0].id.cf = cf;
    manifold->points[0].localPoint = circleB->m_p;
}

namespace
{
// A candidate separating axis. e_unknown means that no polygon face qualified; index is then -1
// and the caller must fall back on the edge's axis.
struct EdgePolygonAxis
{
    enum Type
    {
        e_unknown,
        e_edgeA,
        e_edgeB
    };

    Type type;
    // The polygon's face for e_edgeB; for e_edgeA, 0 on the front and 1 on the back.
    int index;
    float separation;
};

// The reference face of the clipping, in the edge's frame.
struct ReferenceFace
{
    // i1 and i2 label the points that clipping creates. v1 to v2 must run with normal on its
    // right, because the side planes are derived from normal alone.
    int i1, i2;
    b2Vec2 v1, v2;
    b2Vec2 normal;
    // Points along the face, outwards past v1: clipping keeps p where sideNormal1 . p <=
    // sideOffset1. The second pair does the same past v2.
    b2Vec2 sideNormal1;
    float sideOffset1;
    b2Vec2 sideNormal2;
    float sideOffset2;
};

// The polygon in the edge's frame.
struct TempPolygon
{
    b2Vec2 vertices[b2MaxPolygonVertices];
    b2Vec2 normals[b2MaxPolygonVertices];
    int count;
};

// Which side of the edge the polygon is on, the collision normal and the
// limits within which a polygon face's normal is accepted, from the edge's
// neighbours and their convexity.
struct EdgeSide
{
    bool front;
    b2Vec2 normal;
    // On the front, lowerLimit bounds normals that lean towards vertex 1 and upperLimit those
    // towards vertex 2; on the back the ends are exchanged. A limit equal to normal admits only
    // nearly parallel faces there, one equal to -normal admits that whole half.
    b2Vec2 lowerLimit;
    b2Vec2 upperLimit;
};

// The front is on the right of v1 to v2: an edge along (1, 0) has normal1 = (0, -1). The
// centroid's signed distances to the lines of this edge and its neighbours pick the side, and each
// corner's convexity decides how these tests combine.
EdgeSide ChooseSide(const b2EdgeShape* edge, const b2Vec2& centroid)
{
    const b2Vec2 v0 = edge->m_vertex0;
    const b2Vec2 v1 = edge->m_vertex1;
    const b2Vec2 v2 = edge->m_vertex2;
    const b2Vec2 v3 = edge->m_vertex3;
    const bool hasVertex0 = edge->m_hasVertex0;
    const bool hasVertex3 = edge->m_hasVertex3;

    b2Vec2 edge1 = v2 - v1;
    edge1.Normalize();
    const b2Vec2 normal1(edge1.y, -edge1.x);
    const float offset1 = b2Dot(normal1, centroid - v1);

    b2Vec2 normal0(0.0f, 0.0f), normal2(0.0f, 0.0f);
    float offset0 = 0.0f, offset2 = 0.0f;
    bool convex1 = false, convex2 = false;
    if (hasVertex0)
    {
        b2Vec2 edge0 = v1 - v0;
        edge0.Normalize();
        normal0.Set(edge0.y, -edge0.x);
        // With the front on the right, a left turn is convex seen from the front. A straight joint
        // counts as convex here but not at vertex 2, where the test is strict.
        convex1 = b2Cross(edge0, edge1) >= 0.0f;
        offset0 = b2Dot(normal0, centroid - v0);
    }
    if (hasVertex3)
    {
        b2Vec2 edge2 = v3 - v2;
        edge2.Normalize();
        normal2.Set(edge2.y, -edge2.x);
        convex2 = b2Cross(edge1, edge2) > 0.0f;
        offset2 = b2Dot(normal2, centroid - v2);
    }

    auto side = [](bool front, const b2Vec2& n, const b2Vec2& lower, const b2Vec2& upper) {
        return EdgeSide{front, n, lower, upper};
    };
    // A missing neighbour leaves its offset at 0 and its flag true, so in0 and in2 may be read
    // only in branches where that neighbour exists.
    const bool in0 = offset0 >= 0.0f, in1 = offset1 >= 0.0f, in2 = offset2 >= 0.0f;

    if (hasVertex0 && hasVertex3)
    {
        if (convex1 && convex2)
        {
            // Around two convex corners, being in front of one of the three lines is enough, and
            // normals may lean as far as either neighbour's.
            if (in0 || in1 || in2)
                return side(true, normal1, normal0, normal2);
            return side(false, -normal1, -normal1, -normal1);
        }
        if (convex1)
        {
            if (in0 || (in1 && in2))
                return side(true, normal1, normal0, normal1);
            // From behind, the concave corner at vertex 2 is convex, so normals may lean to
            // -normal2 there, while vertex 1 admits nothing beyond -normal1.
            return side(false, -normal1, -normal2, -normal1);
        }
        if (convex2)
        {
            if (in2 || (in0 && in1))
                return side(true, normal1, normal1, normal2);
            return side(false, -normal1, -normal1, -normal0);
        }
        if (in0 && in1 && in2)
            return side(true, normal1, normal1, normal1);
        return side(false, -normal1, -normal2, -normal0);
    }
    if (hasVertex0)
    {
        if (convex1)
        {
            // Vertex 2 is a free end here, so the limit opposite to the collision normal lets
            // faces lean past it without restriction.
            if (in0 || in1)
                return side(true, normal1, normal0, -normal1);
            return side(false, -normal1, normal1, -normal1);
        }
        if (in0 && in1)
            return side(true, normal1, normal1, -normal1);
        return side(false, -normal1, normal1, -normal0);
    }
    if (hasVertex3)
    {
        if (convex2)
        {
            if (in1 || in2)
                return side(true, normal1, -normal1, normal2);
            return side(false, -normal1, -normal1, normal1);
        }
        if (in1 && in2)
            return side(true, normal1, -normal1, normal1);
        return side(false, -normal1, -normal2, normal1);
    }
    // With no neighbours both ends are free, and only the centroid's side of the line matters.
    if (in1)
        return side(true, normal1, -normal1, -normal1);
    return side(false, -normal1, normal1, normal1);
}

// The distance of the polygon's deepest vertex along the collision normal, measured from the
// edge's line: vertices at 0.3 and -0.02 give -0.02.
EdgePolygonAxis ComputeEdgeSeparation(const TempPolygon& polygon, const EdgeSide& side, const b2Vec2& v1)
{
    EdgePolygonAxis axis;
    axis.type = EdgePolygonAxis::e_edgeA;
    axis.index = side.front ? 0 : 1;
    axis.separation = 3.402823466e+38f;
    for (int i = 0; i < polygon.count; ++i)
    {
        const float s = b2Dot(side.normal, polygon.vertices[i] - v1);
        if (s < axis.separation)
            axis.separation = s;
    }
    return axis;
}

// For each polygon face, takes the distance of the nearer edge end outside that face, and keeps
// the accepted face where this is greatest. The result stays e_unknown if the limits reject every
// face.
EdgePolygonAxis ComputePolygonSeparation(const TempPolygon& polygon, const EdgeSide& side, const b2Vec2& v1,
                                         const b2Vec2& v2, float radius)
{
    EdgePolygonAxis axis;
    axis.type = EdgePolygonAxis::e_unknown;
    axis.index = -1;
    axis.separation = -3.402823466e+38f;

    const b2Vec2 perp(-side.normal.y, side.normal.x);
    for (int i = 0; i < polygon.count; ++i)
    {
        const b2Vec2 n = -polygon.normals[i];
        const float s1 = b2Dot(n, polygon.vertices[i] - v1);
        const float s2 = b2Dot(n, polygon.vertices[i] - v2);
        const float s = s1 < s2 ? s1 : s2;
        // Tested before the limits: a face that belongs to a neighbour segment may not supply the
        // contact normal, but it can still prove that the shapes are apart.
        if (s > radius)
        {
            // No contact along this axis.
            axis.type = EdgePolygonAxis::e_edgeB;
            axis.index = i;
            axis.separation = s;
            return axis;
        }

        // Faces whose normals point outside the accepted range belong to
        // the neighbour segments.
        if (b2Dot(n, perp) >= 0.0f)
        {
            // Rejects n when it turns further from the collision normal than the limit does. If
            // the limit is the collision normal itself, n . normal must be at least 1 -
            // b2AngularSlop.
            if (b2Dot(n - side.upperLimit, side.normal) < -b2AngularSlop)
                continue;
        }
        else if (b2Dot(n - side.lowerLimit, side.normal) < -b2AngularSlop)
        {
            continue;
        }

        if (s > axis.separation)
        {
            axis.type = EdgePolygonAxis::e_edgeB;
            axis.index = i;
            axis.separation = s;
        }
    }
    return axis;
}
} // namespace

// Picks the edge or a polygon face as the reference, clips the other shape's facing segment to its
// extent and keeps the points within the radius. The type is written before clipping, so it can
// change even when no contact results; only the point count tells whether there is one.
void b2CollideEdgeAndPolygon(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                             const b2PolygonShape* polygonB, const b2Transform& xfB)
{
    manifold->pointCount = 0;

    // Work in the edge's frame.
    const b2Transform xf = b2MulT(xfA, xfB);
    const b2Vec2 centroidB = b2Mul(xf, polygonB->m_centroid);
    const b2Vec2 v1 = edgeA->m_vertex1;
    const b2Vec2 v2 = edgeA->m_vertex2;
    const EdgeSide side = ChooseSide(edgeA, centroidB);

    TempPolygon polygon;
    polygon.count = polygonB->m_count;
    for (int i = 0; i < polygon.count; ++i)
    {
        polygon.vertices[i] = b2Mul(xf, polygonB->m_vertices[i]);
        polygon.normals[i] = b2Mul(xf.q, polygonB->m_normals[i]);
    }

    const float radius = 2.0f * b2PolygonRadius;

    const EdgePolygonAxis edgeAxis = ComputeEdgeSeparation(polygon, side, v1);
    if (edgeAxis.separation > radius)
        return;

    const EdgePolygonAxis polygonAxis = ComputePolygonSeparation(polygon, side, v1, v2, radius);
    if (polygonAxis.type != EdgePolygonAxis::e_unknown && polygonAxis.separation > radius)
        return;

    // Prefer the edge axis unless the polygon's is clearly better.
    const float relativeTolerance = 0.98f;
    const float absoluteTolerance = 0.001f;
    // An edge separation of -0.01 gives a threshold of -0.0098 + 0.001 = -0.0088, which the
    // polygon's must exceed. The margin keeps nearly equal axes from swapping the reference
    // between steps.
    const bool polygonPrimary = polygonAxis.type != EdgePolygonAxis::e_unknown &&
                                polygonAxis.separation > relativeTolerance * edgeAxis.separation + absoluteTolerance;

    b2ClipVertex incidentEdge[2];
    ReferenceFace rf;
    if (!polygonPrimary)
    {
        manifold->type = b2Manifold::e_faceA;

        // The polygon face most opposed to the collision normal.
        int bestIndex = 0;
        float bestValue = b2Dot(side.normal, polygon.normals[0]);
        for (int i = 1; i < polygon.count; ++i)
        {
            const float value = b2Dot(side.normal, polygon.normals[i]);
            if (value < bestValue)
            {
                bestValue = value;
                bestIndex = i;
            }
        }
        const int i1 = bestIndex;
        const int i2 = i1 + 1 < polygon.count ? i1 + 1 : 0;
        incidentEdge[0].v = polygon.vertices[i1];
        incidentEdge[0].id.cf = {0, static_cast<uint8_t>(i1), b2ContactFeature::e_face, b2ContactFeature::e_vertex};
        incidentEdge[1].v = polygon.vertices[i2];
        incidentEdge[1].id.cf = {0, static_cast<uint8_t>(i2), b2ContactFeature::e_face, b2ContactFeature::e_vertex};

        // The edge's face on the polygon's side (the collision normal is
        // normal1 on the front, -normal1 on the back).
        rf.normal = side.normal;
        if (side.front)
        {
            rf.i1 = 0;
            rf.i2 = 1;
            rf.v1 = v1;
            rf.v2 = v2;
        }
        else
        {
            // The ends are exchanged along with the normal. For an edge from (0, 0) to (2, 0) seen
            // from behind, the side planes then keep x from 0 to 2; in the front order they would
            // keep nothing.
            rf.i1 = 1;
            rf.i2 = 0;
            rf.v1 = v2;
            rf.v2 = v1;
        }
    }
    else
    {
        manifold->type = b2Manifold::e_faceB;

        const uint8_t face = static_cast<uint8_t>(polygonAxis.index);
        incidentEdge[0].v = v1;
        incidentEdge[0].id.cf = {0, face, b2ContactFeature::e_vertex, b2ContactFeature::e_face};
        incidentEdge[1].v = v2;
        incidentEdge[1].id.cf = {0, face, b2ContactFeature::e_vertex, b2ContactFeature::e_face};

        rf.i1 = polygonAxis.index;
        rf.i2 = rf.i1 + 1 < polygon.count ? rf.i1 + 1 : 0;
        rf.v1 = polygon.vertices[rf.i1];
        rf.v2 = polygon.vertices[rf.i2];
        rf.normal = polygon.normals[rf.i1];
    }

    rf.sideNormal1.Set(rf.normal.y, -rf.normal.x);
    rf.sideNormal2 = -rf.sideNormal1;
    rf.sideOffset1 = b2Dot(rf.sideNormal1, rf.v1);
    rf.sideOffset2 = b2Dot(rf.sideNormal2, rf.v2);

    // Clip the incident edge to the reference face's extent.
    b2ClipVertex clipPoints1[2];
    // Fewer than two points means that the segment lies outside this side plane or only touches it
    // with one end, and no contact is reported.
    if (b2ClipSegmentToLine(clipPoints1, incidentEdge, rf.sideNormal1, rf.sideOffset1, rf.i1) < b2MaxManifoldPoints)
        return;
    b2ClipVertex clipPoints2[2];
    if (b2ClipSegmentToLine(clipPoints2, clipPoints1, rf.sideNormal2, rf.sideOffset2, rf.i2) < b2MaxManifoldPoints)
        return;

    if (!polygonPrimary)
    {
        manifold->localNormal = rf.normal;
        manifold->localPoint = rf.v1;
    }
    else
    {
        // rf holds the polygon's face in the edge's frame, but a faceB manifold needs it in the
        // polygon's own, so the untransformed data is stored.
        manifold->localNormal = polygonB->m_normals[rf.i1];
        manifold->localPoint = polygonB->m_vertices[rf.i1];
    }

    int pointCount = 0;
    for (int i = 0; i < b2MaxManifoldPoints; ++i)
    {
        const float separation = b2Dot(rf.normal, clipPoints2[i].v - rf.v1);
        if (separation > radius)
            continue;
        // Kept points are packed from slot 0. Only position and id are written here; the impulses
        // are left as they were.
        b2ManifoldPoint* point = manifold->points + pointCount;
        if (!polygonPrimary)
        {
            // The incident point lies on the polygon, so it goes back from the edge's frame to the
            // polygon's.
            point->localPoint = b2MulT(xf, clipPoints2[i].v);
            point->id = clipPoints2[i].id;
        }
        else
        {
            // The incident point lies on the edge, whose frame is already the working one.
            point->localPoint = clipPoints2[i].v;
            point->id.cf = b2SwapFeatures(clipPoints2[i].id.cf);
        }
        ++pointCount;
    }
    manifold->pointCount = pointCount;
}
