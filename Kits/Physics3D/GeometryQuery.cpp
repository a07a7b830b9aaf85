/*
 * Answers ray casts and world bounds for one geometry at a given pose, without a scene. A cast
 * moves the ray into the shape's frame, tests whether it starts inside a solid kind, and otherwise
 * lets an Enter function record the nearest entry in a shared LocalHit, which is turned back into
 * world space at the end. Boxes, spheres and capsules are solved directly, while mesh kinds go
 * through a further unscaled frame and Bullet's triangle test. Parameters along the ray are
 * distances, which depends on the direction having unit length.
 */
#include "Kits/Physics3D/GeometryQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h"
#include "BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h"
#include "BulletCollision/NarrowPhaseCollision/btRaycastCallback.h"
#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/CollisionMesh.h"
#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d
{
namespace
{
// Infinity lets the first real entry win each comparison, and makes a miss fail the final distance
// check.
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
    // Solves t * t + 2 * b * t + c = 0, which holds only for a unit d. From (-3, 0, 0) along +X at
    // a unit sphere about the origin, b is -3, c is 8 and the discriminant 1, so t is 2 and the
    // normal (-1, 0, 0).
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

// Intersects the ray's intervals between the three pairs of faces: it enters the box at the latest
// entry and leaves at the earliest exit. The caller has already ruled out an origin inside.
void EnterBox(const btVector3& o, const btVector3& d, const btVector3& h, LocalHit& best)
{
    float near = 0.0f, far = kNoHit;
    int axis = -1;
    for (int i = 0; i < 3; ++i)
    {
        // A ray parallel to these faces never crosses them, and dividing by d[i] would blow up. It
        // either misses outright or is left unbounded on this axis.
        if (std::fabs(d[i]) < 1e-12f)
        {
            if (std::fabs(o[i]) > h[i])
                return;
            continue;
        }
        float t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
        if (t0 > t1)
            std::swap(t0, t1);
        // The axis entered last is the face that is hit. Since near starts at zero, a box behind
        // the origin ends with far below near and is dropped.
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
    // With X left out this is a circle test in the YZ plane, for an endless cylinder. When a is
    // almost zero the ray runs along the axis and can enter only through an end sphere.
    const float a = d.y() * d.y() + d.z() * d.z();
    if (a > 1e-12f)
    {
        const float b = o.y() * d.y() + o.z() * d.z();
        const float c = o.y() * o.y() + o.z() * o.z() - r * r;
        const float discriminant = b * b - a * c;
        if (discriminant >= 0.0f)
        {
            const float t = (-b - std::sqrt(discriminant)) / a;
            // An entry beyond the segment's ends lies on the endless cylinder but not on the
            // capsule; the spheres below cover those parts.
            const btVector3 p = o + d * t;
            if (t >= 0.0f && std::fabs(p.x()) <= hh && t < best.t)
                best = {t, btVector3(0.0f, p.y(), p.z()) / r};
        }
    }
    // Whole spheres are enough for the round ends: a ray from outside meets the capsule's surface
    // before any part of a sphere buried within it, so the smallest t is the right one.
    EnterSphere(o, d, btVector3(-hh, 0, 0), r, best);
    EnterSphere(o, d, btVector3(hh, 0, 0), r, best);
}

// The nearest triangle a segment crosses: the fraction along it, the
// triangle's normal facing the segment's start, and its index.
struct NearestTriangle : btTriangleRaycastCallback
{
    // No flags means back faces are hit as well, with the normal turned towards the start.
    NearestTriangle(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, kF_None) {}
    btScalar reportHit(const btVector3& normal, btScalar fraction, int, int triangleIndex) override
    {
        if (fraction < m_hitFraction)
        {
            hitNormal = normal;
            hitTriangle = triangleIndex;
            hit = true;
        }
        // Bullet stores the returned value as the new m_hitFraction, so later triangles that are
        // farther away are skipped.
        return std::min(fraction, m_hitFraction);
    }
    btVector3 hitNormal;
    int hitTriangle = -1;
    bool hit = false;
};

// A mesh kind's own frame, where its unscaled data lives: a shape-frame
// point p is at (p - offset) / scale there.
struct MeshFrame
{
    btVector3 scale;
    btVector3 offset;
};

MeshFrame FrameOf(const Geometry& g)
{
    if (g.type != kGeometryHeightField)
        return {ToBullet(g.meshScale), btVector3(0, 0, 0)};
    const HeightField& field = *g.heightField;
    // Stored samples sit one unit apart, so the scale turns row, height and column units into
    // shape units. With 5 rows and a row scale of 2 the centre is at row 2 and the offset is 4.
    const btVector3 scale(g.rowScale, g.heightScale, g.columnScale);
    // Bullet's query shape is centred on the field's bounds.
    const btVector3 centre(0.5f * float(field.getNbRows() - 1), 0.5f * (float(field.getMinHeight()) + float(field.getMaxHeight())),
                           0.5f * float(field.getNbColumns() - 1));
    return {scale, centre * scale};
}

// Narrows [t0, t1] of the shape-frame ray o + t d to where it crosses a
// height field's box, a cell wider each way and a height unit higher and
// lower; false when it misses the box. Bullet walks a field's cells one by
// one along the whole segment, also where it runs past the field, so a long
// cast (a script's default infinite reach) would otherwise never end.
bool ClipToField(const Geometry& g, const btVector3& o, const btVector3& d, float& t0, float& t1)
{
    const HeightField& field = *g.heightField;
    // Rows span 0 to getNbRows() - 1, so these bounds lie one cell outside. With 5 rows and a row
    // scale of 2, X runs from -2 to 10, and a ray from X = -100 along +X is cut to t between 98
    // and 110.
    const btVector3 low(-g.rowScale, float(field.getMinHeight() - 1) * g.heightScale, -g.columnScale);
    const btVector3 high(float(field.getNbRows()) * g.rowScale, float(field.getMaxHeight() + 1) * g.heightScale,
                         float(field.getNbColumns()) * g.columnScale);
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(d[i]) < 1e-12f)
        {
            if (o[i] < low[i] || o[i] > high[i])
                return false;
            continue;
        }
        float a = (low[i] - o[i]) / d[i], b = (high[i] - o[i]) / d[i];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Casts the shape-frame segment o + t d (t in [0, distance]) at a mesh
// kind; a hit gives t and the shape-frame normal.
void EnterMesh(const Geometry& g, const btVector3& o, const btVector3& d, float distance, LocalHit& best, int& triangle)
{
    float t0 = 0.0f, t1 = distance;
    if (g.type == kGeometryHeightField && !ClipToField(g, o, d, t0, t1))
        return;
    const MeshFrame frame = FrameOf(g);
    // Only the part of the ray left after clipping is cast. Shifting and scaling keep ratios along
    // a line, so a fraction found in the mesh's frame is valid in the shape's frame too.
    const btVector3 from = (o + d * t0 - frame.offset) / frame.scale, to = (o + d * t1 - frame.offset) / frame.scale;
    NearestTriangle nearest(from, to);
    if (g.type == kGeometryTriangleMesh)
        g.triangleMesh->bulletShape().performRaycast(&nearest, from, to);
    else if (g.type == kGeometryHeightField)
        g.heightField->queryShape().performRaycast(&nearest, from, to);
    else
    {
        const ConvexMesh& mesh = *g.convexMesh;
        const float* v = mesh.getVertices();
        const uint32_t* indices = mesh.getTriangles();
        for (uint32_t t = 0; t < mesh.getNbTriangles(); ++t)
        {
            btVector3 corners[3];
            for (int k = 0; k < 3; ++k)
                corners[k].setValue(v[3 * indices[3 * t + k]], v[3 * indices[3 * t + k] + 1], v[3 * indices[3 * t + k] + 2]);
            // Convex triangles are tested one by one with the same callback, which keeps the
            // nearest.
            nearest.processTriangle(corners, 0, int(t));
        }
    }
    // Maps the fraction back to the whole ray: for a part from 98 to 110, a fraction of 0.25 is t
    // = 101.
    const float t = t0 + nearest.m_hitFraction * (t1 - t0);
    if (!nearest.hit || t >= best.t)
        return;
    // Normals go back through the inverse transpose of the scale.
    best = {t, (nearest.hitNormal / frame.scale).normalized()};
    triangle = nearest.hitTriangle;
}

bool InsideConvex(const Geometry& g, const btVector3& o)
{
    return g.convexMesh->contains(FromBullet(o / ToBullet(g.meshScale)));
}

// The geometry's box in its own frame.
void LocalBox(const Geometry& g, btVector3& low, btVector3& high)
{
    switch (g.type)
    {
        case kGeometryConvexMesh:
        case kGeometryTriangleMesh:
        {
            const bool convex = g.type == kGeometryConvexMesh;
            const btVector3 a = ToBullet(convex ? g.convexMesh->getLocalMin() : g.triangleMesh->getLocalMin());
            const btVector3 b = ToBullet(convex ? g.convexMesh->getLocalMax() : g.triangleMesh->getLocalMax());
            const btVector3 scale = ToBullet(g.meshScale);
            // A negative scale swaps the corners.
            low = a * scale;
            high = b * scale;
            // Saved because setMin overwrites low before setMax needs it. Corners -1 and 3 at
            // scale -2 become 2 and -6, which are then ordered as -6 and 2.
            const btVector3 first = low;
            low.setMin(high);
            high.setMax(first);
            break;
        }
        default:
        {
            const HeightField& field = *g.heightField;
            const btVector3 a(0.0f, float(field.getMinHeight()) * g.heightScale, 0.0f);
            const btVector3 b(float(field.getNbRows() - 1) * g.rowScale, float(field.getMaxHeight()) * g.heightScale,
                              float(field.getNbColumns() - 1) * g.columnScale);
            low = a;
            low.setMin(b);
            high = b;
            high.setMax(a);
        }
    }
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
    // The direction is only rotated, by the transpose as the inverse, so its length is kept and t
    // means the same in both frames.
    const btVector3 d = frame.getBasis().transpose() * ToBullet(unitDirection);
    bool inside = false;
    LocalHit best;
    int triangle = -1;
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
        case kGeometryConvexMesh:
            inside = InsideConvex(geometry, o);
            if (!inside)
                EnterMesh(geometry, o, d, distance, best, triangle);
            break;
        case kGeometryTriangleMesh:
        case kGeometryHeightField: EnterMesh(geometry, o, d, distance, best, triangle); break;
    }
    // Reset after validation: a refused call leaves the caller's hit untouched, while a miss
    // leaves it at its defaults.
    hit = RaycastHit();
    if (inside)
    {
        // Starting inside hits at once, facing back along the ray.
        hit.position = origin;
        hit.normal = {-unitDirection.x, -unitDirection.y, -unitDirection.z};
        return true;
    }
    // A surface exactly at the given distance still counts as a hit.
    if (best.t > distance)
        return false;
    hit.distance = best.t;
    // Convex meshes also find a triangle, but their hits keep the default face index.
    if (geometry.type == kGeometryTriangleMesh || geometry.type == kGeometryHeightField)
        hit.faceIndex = uint32_t(triangle);
    hit.position = FromBullet(ToBullet(origin) + ToBullet(unitDirection) * best.t);
    hit.normal = FromBullet((frame.getBasis() * best.normal).normalized());
    return true;
}

void GetGeometryWorldBounds(const Geometry& geometry, const Pose& pose, float inflation, Vec3& min, Vec3& max)
{
    // Set first so that refused input still yields defined bounds, a single point at the pose.
    min = max = pose.p;
    if (!Shape::IsValid(geometry) || !IsValid(pose) || !IsFinite(inflation) || inflation < 0.0f)
        return PHYSICS3D_INVALID_PARAMETER("GetGeometryWorldBounds: invalid geometry, pose or inflation");
    // Absolute entries add up each local half extent's reach along a world axis. A box of half
    // extents (2, 1, 1) turned 45 degrees about Z reaches about 0.707 * 2 + 0.707 * 1 = 2.12 along
    // X.
    const btMatrix3x3 rotation = btMatrix3x3(ToBullet(pose.q)).absolute();
    if (geometry.type == kGeometryConvexMesh || geometry.type == kGeometryTriangleMesh ||
        geometry.type == kGeometryHeightField)
    {
        btVector3 low, high;
        LocalBox(geometry, low, high);
        // A mesh's box need not be centred on its origin, so its middle is transformed by the
        // pose. Inflation is a factor about that middle: 1 keeps the size and 0 collapses it.
        const btVector3 centre = ToBullet(pose) * ((low + high) * 0.5f);
        const btVector3 halfSize = rotation * ((high - low) * 0.5f) * inflation;
        min = FromBullet(centre - halfSize);
        max = FromBullet(centre + halfSize);
        return;
    }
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
