/*
 * Finds the closest points of two convex shape children with GJK, moving a simplex of one to three
 * vertices on the difference B - A towards the origin. b2Distance rebuilds the simplex from the
 * caller's cache, then alternates between reducing it to the feature nearest the origin and adding
 * the support point that lies furthest towards the origin. The barycentric weights of the final
 * simplex give the point on each shape, and the simplex goes back into the cache for the next
 * call. Radii stay out of the iteration and are applied only to the result.
 */
#include "Runtime/Physics2D/World/Distance.h"

#include "Runtime/Physics2D/World/ChainShape.h"
#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/EdgeShape.h"
#include "Runtime/Physics2D/World/PolygonShape.h"

namespace
{
// Bounds the support queries of one call; the loop can also end earlier on overlap, a vanishing
// search direction or a repeated support pair.
constexpr int kMaxIterations = 20;

// One vertex of the difference B - A, together with the two shape points it came from. The indices
// identify it in the cache and in the test for repeats.
struct SimplexVertex
{
    b2Vec2 wA;  // support point on A (world)
    b2Vec2 wB;  // support point on B (world)
    b2Vec2 w;   // wB - wA
    float a;    // barycentric coordinate of the closest point
    int indexA; // support index on A
    int indexB; // support index on B
};

// The working set of the iteration. Only the first count entries of v are meaningful, so the
// solvers move the vertices they keep to the front before lowering count.
struct Simplex
{
    SimplexVertex v[3];
    int count;

    // Rebuilds the cached vertices from their indices under the current transforms, so the indices
    // must belong to the same two proxies. The weights are placeholders until a solver sets them.
    void ReadCache(const b2SimplexCache* cache, const b2DistanceProxy* proxyA, const b2Transform& xfA,
                   const b2DistanceProxy* proxyB, const b2Transform& xfB)
    {
        count = cache->count;
        for (int i = 0; i < count; ++i)
        {
            SimplexVertex* vertex = v + i;
            vertex->indexA = cache->indexA[i];
            vertex->indexB = cache->indexB[i];
            vertex->wA = b2Mul(xfA, proxyA->GetVertex(vertex->indexA));
            vertex->wB = b2Mul(xfB, proxyB->GetVertex(vertex->indexB));
            vertex->w = vertex->wB - vertex->wA;
            vertex->a = 0.0f;
        }

        // A cached simplex whose size changed much is stale: start afresh.
        if (count > 1)
        {
            // The metric is read only for two or more vertices, so a caller starting with count 0
            // need not set it. A cached length of 4 is kept while the new length lies between 2
            // and 8. The epsilon test also drops collapsed simplices and triangles whose signed
            // area has come out negative.
            const float metric1 = cache->metric;
            const float metric2 = GetMetric();
            if (metric2 < 0.5f * metric1 || 2.0f * metric1 < metric2 || metric2 < b2_epsilon)
                count = 0;
        }

        // Reached with an empty cache or after a rejected one. Vertex 0 exists in each non-empty
        // proxy, and a single vertex carries the full weight.
        if (count == 0)
        {
            SimplexVertex* vertex = v + 0;
            vertex->indexA = 0;
            vertex->indexB = 0;
            vertex->wA = b2Mul(xfA, proxyA->GetVertex(0));
            vertex->wB = b2Mul(xfB, proxyB->GetVertex(0));
            vertex->w = vertex->wB - vertex->wA;
            vertex->a = 1.0f;
            count = 1;
        }
    }

    // Stores indices rather than positions, so the next call can place the same vertices under new
    // transforms. The narrowing casts need vertex indices below 256.
    void WriteCache(b2SimplexCache* cache) const
    {
        cache->metric = GetMetric();
        cache->count = static_cast<uint16_t>(count);
        for (int i = 0; i < count; ++i)
        {
            cache->indexA[i] = static_cast<uint8_t>(v[i].indexA);
            cache->indexB[i] = static_cast<uint8_t>(v[i].indexB);
        }
    }

    // Valid for one or two vertices only; b2Distance leaves the loop before asking with three. The
    // result is not normalised, as support queries depend only on direction.
    b2Vec2 GetSearchDirection() const
    {
        if (count == 1)
            return -v[0].w;
        // For w values (1, -1) and (1, 1), e12 is (0, 2) and sign is 2, so the left perpendicular
        // (-2, 0) is returned, which points at the origin.
        const b2Vec2 e12 = v[1].w - v[0].w;
        const float sign = b2Cross(e12, -v[0].w);
        // The origin is left of e12, or right of it.
        return sign > 0.0f ? b2Cross(1.0f, e12) : b2Cross(e12, 1.0f);
    }

    // Applies the weights found on the difference to the original points of each shape. A single
    // vertex is used without its weight, so the 0 that ReadCache gives a cached vertex does no
    // harm.
    void GetWitnessPoints(b2Vec2* pA, b2Vec2* pB) const
    {
        switch (count)
        {
        case 1:
            *pA = v[0].wA;
            *pB = v[0].wB;
            break;
        case 2:
            *pA = v[0].a * v[0].wA + v[1].a * v[1].wA;
            *pB = v[0].a * v[0].wB + v[1].a * v[1].wB;
            break;
        // With the origin inside the triangle the weighted w values sum to zero, so both weighted
        // points coincide. Copying pA keeps rounding from producing a small non-zero distance.
        case 3:
            *pA = v[0].a * v[0].wA + v[1].a * v[1].wA + v[2].a * v[2].wA;
            *pB = *pA;
            break;
        default:
            b2Assert(false);
        }
    }

    // Size of the simplex for the staleness test: 0 for a point, the length for a segment, and
    // twice the signed area for a triangle.
    float GetMetric() const
    {
        switch (count)
        {
        case 2:
            return b2Distance(v[0].w, v[1].w);
        case 3:
            return b2Cross(v[1].w - v[0].w, v[2].w - v[0].w);
        default:
            return 0.0f;
        }
    }

    // The closest point of the segment w1-w2 to the origin, by barycentric
    // coordinates; keeps only the vertices it needs.
    void Solve2()
    {
        const b2Vec2 w1 = v[0].w;
        const b2Vec2 w2 = v[1].w;
        const b2Vec2 e12 = w2 - w1;

        // Region of w1.
        const float d12_2 = -b2Dot(w1, e12);
        // Also catches two equal vertices: e12 is then zero and so is d12_2, which keeps the
        // division further down away from zero.
        if (d12_2 <= 0.0f)
        {
            v[0].a = 1.0f;
            count = 1;
            return;
        }
        // Region of w2.
        const float d12_1 = b2Dot(w2, e12);
        if (d12_1 <= 0.0f)
        {
            v[1].a = 1.0f;
            count = 1;
            // The weight is set before this copy, so it travels with the vertex into slot 0.
            v[0] = v[1];
            return;
        }
        // Inside the segment.
        const float inverse = 1.0f / (d12_1 + d12_2);
        // Each weight comes from the distance to the opposite end, and the divisor equals the
        // squared length of e12. For w1 = (-1, 1) and w2 = (3, 1), d12_1 is 12 and d12_2 is 4,
        // giving weights 0.75 and 0.25 and the closest point (0, 1).
        v[0].a = d12_1 * inverse;
        v[1].a = d12_2 * inverse;
        count = 2;
    }

    // The closest feature of the triangle w1-w2-w3 to the origin, by its
    // Voronoi regions in the order vertex 1, edge 12, edge 13, vertex 2,
    // vertex 3, edge 23, interior. Kept vertices come first.
    void Solve3()
    {
        const b2Vec2 w1 = v[0].w;
        const b2Vec2 w2 = v[1].w;
        const b2Vec2 w3 = v[2].w;

        // Segment barycentric values (unnormalised) of each edge.
        const b2Vec2 e12 = w2 - w1;
        const float d12_1 = b2Dot(w2, e12);
        const float d12_2 = -b2Dot(w1, e12);

        const b2Vec2 e13 = w3 - w1;
        const float d13_1 = b2Dot(w3, e13);
        const float d13_2 = -b2Dot(w1, e13);

        const b2Vec2 e23 = w3 - w2;
        const float d23_1 = b2Dot(w3, e23);
        const float d23_2 = -b2Dot(w2, e23);

        // Signed areas of the sub-triangles with the origin, oriented like
        // the triangle.
        const float n123 = b2Cross(e12, e13);
        // Multiplying by n123 makes the signs independent of the winding: a value at or below zero
        // means that the origin is not strictly inside that edge. For a triangle of zero area all
        // three products are zero, so the edge cases depend on their segment tests alone.
        const float d123_1 = n123 * b2Cross(w2, w3);
        const float d123_2 = n123 * b2Cross(w3, w1);
        const float d123_3 = n123 * b2Cross(w1, w2);

        if (d12_2 <= 0.0f && d13_2 <= 0.0f)
        {
            v[0].a = 1.0f;
            count = 1;
            return;
        }
        if (d12_1 > 0.0f && d12_2 > 0.0f && d123_3 <= 0.0f)
        {
            const float inverse = 1.0f / (d12_1 + d12_2);
            v[0].a = d12_1 * inverse;
            v[1].a = d12_2 * inverse;
            count = 2;
            return;
        }
        if (d13_1 > 0.0f && d13_2 > 0.0f && d123_2 <= 0.0f)
        {
            const float inverse = 1.0f / (d13_1 + d13_2);
            v[0].a = d13_1 * inverse;
            v[2].a = d13_2 * inverse;
            count = 2;
            // Vertex 2 is the one dropped, so vertex 3 closes the gap, weight included.
            v[1] = v[2];
            return;
        }
        if (d12_1 <= 0.0f && d23_2 <= 0.0f)
        {
            v[1].a = 1.0f;
            count = 1;
            v[0] = v[1];
            return;
        }
        if (d13_1 <= 0.0f && d23_1 <= 0.0f)
        {
            v[2].a = 1.0f;
            count = 1;
            v[0] = v[2];
            return;
        }
        if (d23_1 > 0.0f && d23_2 > 0.0f && d123_1 <= 0.0f)
        {
            const float inverse = 1.0f / (d23_1 + d23_2);
            v[1].a = d23_1 * inverse;
            v[2].a = d23_2 * inverse;
            count = 2;
            // Slot 0 must take the old slot 1 before slot 1 is overwritten, or vertex 2 would be
            // lost.
            v[0] = v[1];
            v[1] = v[2];
            return;
        }
        // The three products add up to n123 squared. For (-1, -1), (2, -1) and (-1, 2), n123 is 9
        // and each product is 27, so each weight is 27 / 81, one third.
        const float inverse = 1.0f / (d123_1 + d123_2 + d123_3);
        v[0].a = d123_1 * inverse;
        v[1].a = d123_2 * inverse;
        v[2].a = d123_3 * inverse;
        count = 3;
    }
};
} // namespace

void b2DistanceProxy::Set(const b2Shape* shape, int index)
{
    switch (shape->GetType())
    {
    case b2Shape::e_circle:
    {
        const b2CircleShape* circle = static_cast<const b2CircleShape*>(shape);
        m_vertices = &circle->m_p;
        m_count = 1;
        m_radius = circle->m_radius;
        break;
    }
    case b2Shape::e_polygon:
    {
        const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(shape);
        m_vertices = polygon->m_vertices;
        m_count = polygon->m_count;
        m_radius = polygon->m_radius;
        break;
    }
    case b2Shape::e_chain:
    {
        const b2ChainShape* chain = static_cast<const b2ChainShape*>(shape);
        b2Assert(0 <= index && index < chain->m_count);
        m_buffer[0] = chain->m_vertices[index];
        // The segment after the last vertex runs back to vertex 0: with 4 vertices, index 3 yields
        // vertices 3 and 0.
        m_buffer[1] = chain->m_vertices[index + 1 < chain->m_count ? index + 1 : 0];
        m_vertices = m_buffer;
        m_count = 2;
        m_radius = chain->m_radius;
        break;
    }
    case b2Shape::e_edge:
    {
        const b2EdgeShape* edge = static_cast<const b2EdgeShape*>(shape);
        m_buffer[0] = edge->m_vertex1;
        m_buffer[1] = edge->m_vertex2;
        m_vertices = m_buffer;
        m_count = 2;
        m_radius = edge->m_radius;
        break;
    }
    default:
        b2Assert(false);
    }
}

// A linear scan over the proxy's local vertices, so d must be in the shape's local frame. It reads
// vertex 0 unconditionally and needs a proxy that has been set.
int b2DistanceProxy::GetSupport(const b2Vec2& d) const
{
    int bestIndex = 0;
    float bestValue = b2Dot(m_vertices[0], d);
    for (int i = 1; i < m_count; ++i)
    {
        const float value = b2Dot(m_vertices[i], d);
        if (value > bestValue)
        {
            bestIndex = i;
            bestValue = value;
        }
    }
    return bestIndex;
}

void b2Distance(b2DistanceOutput* output, b2SimplexCache* cache, const b2DistanceInput* input)
{
    const b2DistanceProxy* proxyA = &input->proxyA;
    const b2DistanceProxy* proxyB = &input->proxyB;
    const b2Transform transformA = input->transformA;
    const b2Transform transformB = input->transformB;

    Simplex simplex;
    simplex.ReadCache(cache, proxyA, transformA, proxyB, transformB);
    SimplexVertex* vertices = simplex.v;

    int savedA[3], savedB[3];
    int iteration = 0;
    while (iteration < kMaxIterations)
    {
        // The indices are saved before the solver runs, since it may drop a vertex. Testing
        // against the full earlier set stops a dropped vertex from coming back and making the loop
        // cycle.
        const int savedCount = simplex.count;
        for (int i = 0; i < savedCount; ++i)
        {
            savedA[i] = vertices[i].indexA;
            savedB[i] = vertices[i].indexB;
        }

        if (simplex.count == 2)
            simplex.Solve2();
        else if (simplex.count == 3)
            simplex.Solve3();

        // The origin is inside the triangle: the shapes overlap.
        if (simplex.count == 3)
            break;

        const b2Vec2 d = simplex.GetSearchDirection();
        // The origin is (almost) on the simplex: a new vertex cannot be told
        // from the old ones.
        if (d.LengthSquared() < b2_epsilon * b2_epsilon)
            break;

        SimplexVertex* vertex = vertices + simplex.count;
        // The direction is rotated into each shape's frame. A is searched along -d and B along d,
        // which together maximise wB - wA along d.
        vertex->indexA = proxyA->GetSupport(b2MulT(transformA.q, -d));
        vertex->wA = b2Mul(transformA, proxyA->GetVertex(vertex->indexA));
        vertex->indexB = proxyB->GetSupport(b2MulT(transformB.q, d));
        vertex->wB = b2Mul(transformB, proxyB->GetVertex(vertex->indexB));
        vertex->w = vertex->wB - vertex->wA;
        ++iteration;

        // A support point seen before means no progress: done.
        bool duplicate = false;
        for (int i = 0; i < savedCount; ++i)
        {
            if (vertex->indexA == savedA[i] && vertex->indexB == savedB[i])
            {
                duplicate = true;
                break;
            }
        }
        if (duplicate)
            break;
        // The vertex counts only from here on; on a repeat it stays outside the simplex and out of
        // the cache.
        ++simplex.count;
    }

    simplex.GetWitnessPoints(&output->pointA, &output->pointB);
    output->distance = b2Distance(output->pointA, output->pointB);
    output->iterations = iteration;
    simplex.WriteCache(cache);

    if (input->useRadii)
    {
        const float rA = proxyA->m_radius;
        const float rB = proxyB->m_radius;
        // Core points 5 apart with radii 1 and 2 give a distance of 2. The epsilon test guards the
        // normalisation below, as two zero radii would otherwise let a tiny separation through.
        if (output->distance > rA + rB && output->distance > b2_epsilon)
        {
            // The shapes are apart: move the points onto the surfaces.
            output->distance -= rA + rB;
            b2Vec2 normal = output->pointB - output->pointA;
            normal.Normalize();
            output->pointA += rA * normal;
            output->pointB -= rB * normal;
        }
        else
        {
            // Overlapping skins: both points at their midpoint.
            const b2Vec2 p = 0.5f * (output->pointA + output->pointB);
            output->pointA = p;
            output->pointB = p;
            output->distance = 0.0f;
        }
    }
}

// Tests the shapes with their radii, so rounded skins that merely touch count as overlapping.
bool b2TestOverlap(const b2Shape* shapeA, int indexA, const b2Shape* shapeB, int indexB, const b2Transform& xfA,
                   const b2Transform& xfB)
{
    b2DistanceInput input;
    input.proxyA.Set(shapeA, indexA);
    input.proxyB.Set(shapeB, indexB);
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = true;

    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    // b2Distance reports exactly 0 for overlapping skins; the margin also accepts gaps of rounding
    // size.
    return output.distance < 10.0f * b2_epsilon;
}
