#include "Kits/Physics3D/GeometryQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d
{
namespace
{
constexpr float kNoHit = std::numeric_limits<float>::infinity();

struct LocalHit
{
    float t = kNoHit;
    btVector3 normal;
};

// Entry of the ray o + t d (t >= 0) into a sphere about centre; origins
// inside are handled by the caller.
void EnterSphere(const btVector3& o, const btVector3& d, const btVector3& centre, float radius, LocalHit& best)
{
    const btVector3 m = o - centre;
    const float b = m.dot(d);
    const float c = m.length2() - radius * radius;
    const float discriminant = b * b - c;
    if (discriminant < 0.0f)
        return;
    const float t = -b - std::sqrt(discriminant);
    if (t >= 0.0f && t < best.t)
        best = {t, (m + d * t) / radius};
}

bool InsideBox(const btVector3& o, const btVector3& h)
{
    return std::fabs(o.x()) <= h.x() && std::fabs(o.y()) <= h.y() && std::fabs(o.z()) <= h.z();
}

void EnterBox(const btVector3& o, const btVector3& d, const btVector3& h, LocalHit& best)
{
    float near = 0.0f, far = kNoHit;
    int axis = -1;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(d[i]) < 1e-12f)
        {
            if (std::fabs(o[i]) > h[i])
                return;
            continue;
        }
        float t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > near)
            near = t0, axis = i;
        far = std::min(far, t1);
        if (near > far)
            return;
    }
    if (axis < 0 || near >= best.t)
        return;
    btVector3 normal(0, 0, 0);
    normal[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
    best = {near, normal};
}

// The capsule lies along X: a segment of half length hh, grown by r.
float SegmentDistance2(const btVector3& o, float hh)
{
    const btVector3 closest(std::clamp(o.x(), -hh, hh), 0.0f, 0.0f);
    return (o - closest).length2();
}

void EnterCapsule(const btVector3& o, const btVector3& d, float r, float hh, LocalHit& best)
{
    const float a = d.y() * d.y() + d.z() * d.z();
    if (a > 1e-12f)
    {
        const float b = o.y() * d.y() + o.z() * d.z();
        const float c = o.y() * o.y() + o.z() * o.z() - r * r;
        const float discriminant = b * b - a * c;
        if (discriminant >= 0.0f)
        {
            const float t = (-b - std::sqrt(discriminant)) / a;
            const btVector3 p = o + d * t;
            if (t >= 0.0f && std::fabs(p.x()) <= hh && t < best.t)
                best = {t, btVector3(0.0f, p.y(), p.z()) / r};
        }
    }
    EnterSphere(o, d, btVector3(-hh, 0, 0), r, best);
    EnterSphere(o, d, btVector3(hh, 0, 0), r, best);
}
} // namespace

bool RaycastGeometry(const Geometry& geometry, const Pose& pose, const Vec3& origin, const Vec3& unitDirection,
                     float distance, RaycastHit& hit)
{
    const float length2 = unitDirection.x * unitDirection.x + unitDirection.y * unitDirection.y + unitDirection.z * unitDirection.z;
    if (!Shape::IsValid(geometry) || !IsValid(pose) || !IsFinite(origin) || !IsFinite(unitDirection) ||
        std::fabs(length2 - 1.0f) >= 1e-3f || !IsFinite(distance) || distance <= 0.0f)
    {
        PHYSICS3D_INVALID_PARAMETER("RaycastGeometry: invalid geometry, pose, origin, direction or distance");
        return false;
    }
    const btTransform frame = ToBullet(pose);
    const btVector3 o = frame.invXform(ToBullet(origin));
    const btVector3 d = frame.getBasis().transpose() * ToBullet(unitDirection);
    bool inside = false;
    LocalHit best;
    switch (geometry.type)
    {
        case kGeometryBox:
            inside = InsideBox(o, ToBullet(geometry.halfExtents));
            if (!inside)
                EnterBox(o, d, ToBullet(geometry.halfExtents), best);
            break;
        case kGeometrySphere:
            inside = o.length2() <= geometry.radius * geometry.radius;
            if (!inside)
                EnterSphere(o, d, btVector3(0, 0, 0), geometry.radius, best);
            break;
        case kGeometryCapsule:
            inside = SegmentDistance2(o, geometry.halfHeight) <= geometry.radius * geometry.radius;
            if (!inside)
                EnterCapsule(o, d, geometry.radius, geometry.halfHeight, best);
            break;
        default: break;
    }
    hit = RaycastHit();
    if (inside)
    {
        // Starting inside hits at once, facing back along the ray.
        hit.position = origin;
        hit.normal = {-unitDirection.x, -unitDirection.y, -unitDirection.z};
        return true;
    }
    if (best.t > distance)
        return false;
    hit.distance = best.t;
    hit.position = FromBullet(ToBullet(origin) + ToBullet(unitDirection) * best.t);
    hit.normal = FromBullet((frame.getBasis() * best.normal).normalized());
    return true;
}

void GetGeometryWorldBounds(const Geometry& geometry, const Pose& pose, float inflation, Vec3& min, Vec3& max)
{
    min = max = pose.p;
    if (!Shape::IsValid(geometry) || !IsValid(pose) || !IsFinite(inflation) || inflation < 0.0f)
        return PHYSICS3D_INVALID_PARAMETER("GetGeometryWorldBounds: invalid geometry, pose or inflation");
    const btMatrix3x3 rotation = btMatrix3x3(ToBullet(pose.q)).absolute();
    btVector3 extents;
    switch (geometry.type)
    {
        case kGeometrySphere: extents.setValue(geometry.radius, geometry.radius, geometry.radius); break;
        case kGeometryCapsule:
            // The segment along the local X axis, grown by the radius.
            extents = rotation.getColumn(0) * geometry.halfHeight +
                      btVector3(geometry.radius, geometry.radius, geometry.radius);
            break;
        default: extents = rotation * ToBullet(geometry.halfExtents); break;
    }
    extents *= inflation;
    min = FromBullet(ToBullet(pose.p) - extents);
    max = FromBullet(ToBullet(pose.p) + extents);
}
} // namespace physics3d
