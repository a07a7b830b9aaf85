/*
 * Turns local manifolds into world-space normals, points and separations, and clips segments for
 * the polygon and edge routines. A face manifold is placed by setting the reference normal first
 * and then projecting each incident point on the reference plane.
 */
#include "Runtime/Physics2D/World/Collision.h"

void b2WorldManifold::Initialize(const b2Manifold* manifold, const b2Transform& xfA, float radiusA,
                                 const b2Transform& xfB, float radiusB)
{
    if (manifold->pointCount == 0)
        return;

    switch (manifold->type)
    {
    case b2Manifold::e_circles:
    {
        // Stays in use when the centres coincide and give no direction.
        normal.Set(1.0f, 0.0f);
        const b2Vec2 pointA = b2Mul(xfA, manifold->localPoint);
        const b2Vec2 pointB = b2Mul(xfB, manifold->points[0].localPoint);
        if (b2DistanceSquared(pointA, pointB) > b2_epsilon * b2_epsilon)
        {
            normal = pointB - pointA;
            normal.Normalize();
        }
        const b2Vec2 cA = pointA + radiusA * normal;
        const b2Vec2 cB = pointB - radiusB * normal;
        points[0] = 0.5f * (cA + cB);
        separations[0] = b2Dot(cB - cA, normal);
        break;
    }
    case b2Manifold::e_faceA:
        normal = b2Mul(xfA.q, manifold->localNormal);
        SetFacePoints(manifold, b2Mul(xfA, manifold->localPoint), radiusA, xfB, radiusB);
        break;
    case b2Manifold::e_faceB:
        normal = b2Mul(xfB.q, manifold->localNormal);
        // Must run before the normal is reversed, since it measures along the reference face's
        // outward normal.
        SetFacePoints(manifold, b2Mul(xfB, manifold->localPoint), radiusB, xfA, radiusA);
        // The normal points from A to B.
        normal = -normal;
        break;
    }
}

void b2WorldManifold::SetFacePoints(const b2Manifold* manifold, const b2Vec2& planePoint, float referenceRadius,
                                    const b2Transform& incidentTransform, float incidentRadius)
{
    for (int i = 0; i < manifold->pointCount; ++i)
    {
        const b2Vec2 clipPoint = b2Mul(incidentTransform, manifold->points[i].localPoint);
        // A clip point 0.005 above the plane with both radii 0.01 gives surfaces at 0.01 and
        // -0.005, so a separation of -0.015.
        const b2Vec2 onReference = clipPoint + (referenceRadius - b2Dot(clipPoint - planePoint, normal)) * normal;
        const b2Vec2 onIncident = clipPoint - incidentRadius * normal;
        points[i] = 0.5f * (onReference + onIncident);
        separations[i] = b2Dot(onIncident - onReference, normal);
    }
}

int b2ClipSegmentToLine(b2ClipVertex vOut[2], const b2ClipVertex vIn[2], const b2Vec2& normal, float offset,
                        int vertexIndexA)
{
    int count = 0;
    const float distance0 = b2Dot(normal, vIn[0].v) - offset;
    const float distance1 = b2Dot(normal, vIn[1].v) - offset;

    if (distance0 <= 0.0f)
        vOut[count++] = vIn[0];
    if (distance1 <= 0.0f)
        vOut[count++] = vIn[1];

    // The ends lie strictly on opposite sides, so one slot is filled already. Distances of -1 and
    // 3 give interp = 0.25. vOut must not alias vIn, as slot 0 may already hold vIn[1].
    if (distance0 * distance1 < 0.0f)
    {
        const float interp = distance0 / (distance0 - distance1);
        vOut[count].v = vIn[0].v + interp * (vIn[1].v - vIn[0].v);
        vOut[count].id.cf.indexA = static_cast<uint8_t>(vertexIndexA);
        vOut[count].id.cf.indexB = vIn[0].id.cf.indexB;
        vOut[count].id.cf.typeA = b2ContactFeature::e_vertex;
        vOut[count].id.cf.typeB = b2ContactFeature::e_face;
        ++count;
    }
    return count;
}
