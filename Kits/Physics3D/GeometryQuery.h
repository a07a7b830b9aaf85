#pragma once
// Queries on a single geometry placed at a pose, without a scene or shape.
// Threading: pure functions.
#include "Kits/Physics3D/Physics3DTypes.h"
#include "Kits/Physics3D/SceneQuery.h"

namespace physics3d
{
// Casts a ray of distance metres along unitDirection at the geometry placed
// at pose: true with the nearest hit's position, normal and distance (shape
// and actor null). A ray that starts inside the geometry (or on its
// surface) hits at distance 0 at its origin, the normal facing back along
// the ray. An invalid geometry, pose, origin, direction or distance is
// refused (reported) and hits nothing.
bool RaycastGeometry(const Geometry& geometry, const Pose& pose, const Vec3& origin, const Vec3& unitDirection,
                     float distance, RaycastHit& hit);

// The world box around the geometry at pose: min and max corners, the box's
// extents multiplied by inflation (1: tight). An invalid geometry or pose
// gives the empty box at the pose's position (reported).
void GetGeometryWorldBounds(const Geometry& geometry, const Pose& pose, float inflation, Vec3& min, Vec3& max);
} // namespace physics3d
