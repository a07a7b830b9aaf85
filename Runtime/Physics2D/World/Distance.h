#pragma once
// Closest points and distance of two convex shape children at fixed
// transforms (the GJK algorithm over their vertex lists), warm-started from
// a cache of the previous call's simplex.

#include <cstdint>

#include "Runtime/Physics2D/World/Math.h"

class b2Shape;

// A shape child as GJK sees it: its vertices and its radius.
struct b2DistanceProxy
{
    b2DistanceProxy() : m_vertices(nullptr), m_count(0), m_radius(0.0f) {}

    // From a shape and child index. A circle or polygon proxy points into
    // the shape, so it must not outlive it; an edge or chain child's two
    // vertices are copied into the proxy's own buffer, so such a proxy is set
    // where it is used (a copy would point into the original's buffer).
    void Set(const b2Shape* shape, int index);

    // The vertex with the largest dot product with d (the first of equals).
    int GetSupport(const b2Vec2& d) const;
    const b2Vec2& GetSupportVertex(const b2Vec2& d) const { return m_vertices[GetSupport(d)]; }
    int GetVertexCount() const { return m_count; }
    const b2Vec2& GetVertex(int index) const
    {
        b2Assert(0 <= index && index < m_count);
        return m_vertices[index];
    }

    b2Vec2 m_buffer[2];
    const b2Vec2* m_vertices;
    int m_count;
    float m_radius;
};

// The simplex of a previous call, to start the next one from.
struct b2SimplexCache
{
    float metric; // length or area of the simplex
    uint16_t count;
    uint8_t indexA[3];
    uint8_t indexB[3];
};

struct b2DistanceInput
{
    b2DistanceProxy proxyA;
    b2DistanceProxy proxyB;
    b2Transform transformA;
    b2Transform transformB;
    bool useRadii;
};

struct b2DistanceOutput
{
    b2Vec2 pointA; // closest point on A
    b2Vec2 pointB; // closest point on B
    float distance;
    int iterations;
};

// Reads and updates the cache (set its count to 0 on the first call).
void b2Distance(b2DistanceOutput* output, b2SimplexCache* cache, const b2DistanceInput* input);
