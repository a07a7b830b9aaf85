#include "Kits/Physics3D/GeometryQuery.h"

#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d
{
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
