// Manifolds of circle pairs and of a polygon against a circle.
#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/Collision.h"
#include "Runtime/Physics2D/World/PolygonShape.h"

namespace
{
// The one point of a manifold against circle B: its centre, feature key 0.
void SetCirclePoint(b2Manifold* manifold, const b2CircleShape* circleB)
{
    manifold->pointCount = 1;
    manifold->points[0].localPoint = circleB->m_p;
    manifold->points[0].id.key = 0;
}
} // namespace

void b2CollideCircles(b2Manifold* manifold, const b2CircleShape* circleA, const b2Transform& xfA,
                      const b2CircleShape* circleB, const b2Transform& xfB)
{
    manifold->pointCount = 0;

    const b2Vec2 pA = b2Mul(xfA, circleA->m_p);
    const b2Vec2 pB = b2Mul(xfB, circleB->m_p);
    const b2Vec2 d = pB - pA;
    const float radius = circleA->m_radius + circleB->m_radius;
    if (b2Dot(d, d) > radius * radius)
        return;

    manifold->type = b2Manifold::e_circles;
    manifold->localPoint = circleA->m_p;
    manifold->localNormal.SetZero();
    SetCirclePoint(manifold, circleB);
}

void b2CollidePolygonAndCircle(b2Manifold* manifold, const b2PolygonShape* polygonA, const b2Transform& xfA,
                               const b2CircleShape* circleB, const b2Transform& xfB)
{
    manifold->pointCount = 0;

    // The circle's centre in the polygon's frame.
    const b2Vec2 c = b2MulT(xfA, b2Mul(xfB, circleB->m_p));

    // The face of least penetration.
    int normalIndex = 0;
    float separation = -3.402823466e+38f;
    const float radius = polygonA->m_radius + circleB->m_radius;
    const int vertexCount = polygonA->m_count;
    const b2Vec2* vertices = polygonA->m_vertices;
    const b2Vec2* normals = polygonA->m_normals;
    for (int i = 0; i < vertexCount; ++i)
    {
        const float s = b2Dot(normals[i], c - vertices[i]);
        if (s > radius)
            return;
        if (s > separation)
        {
            separation = s;
            normalIndex = i;
        }
    }

    const b2Vec2 v1 = vertices[normalIndex];
    const b2Vec2 v2 = vertices[normalIndex + 1 < vertexCount ? normalIndex + 1 : 0];

    manifold->type = b2Manifold::e_faceA;
    if (separation < b2_epsilon)
    {
        // The centre is inside the polygon.
        manifold->localNormal = normals[normalIndex];
        manifold->localPoint = 0.5f * (v1 + v2);
        SetCirclePoint(manifold, circleB);
        return;
    }

    // Which part of the face is closest: its first vertex, its second, or
    // its inside.
    const float u1 = b2Dot(c - v1, v2 - v1);
    const float u2 = b2Dot(c - v2, v1 - v2);
    if (u1 <= 0.0f || u2 <= 0.0f)
    {
        const b2Vec2 vertex = u1 <= 0.0f ? v1 : v2;
        if (b2DistanceSquared(c, vertex) > radius * radius)
            return;
        manifold->localNormal = c - vertex;
        manifold->localNormal.Normalize();
        manifold->localPoint = vertex;
    }
    else
    {
        const b2Vec2 faceCenter = 0.5f * (v1 + v2);
        if (b2Dot(c - faceCenter, normals[normalIndex]) > radius)
            return;
        manifold->localNormal = normals[normalIndex];
        manifold->localPoint = faceCenter;
    }
    SetCirclePoint(manifold, circleB);
}
