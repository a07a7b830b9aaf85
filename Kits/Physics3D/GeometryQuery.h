#pragma once
// Queries on a single geometry placed at a pose, without a scene or shape.
// Threading: pure functions.
#include "Kits/Physics3D/Physics3DTypes.h"

namespace physics3d
{
// The world box around the geometry at pose: min and max corners, the box's
// extents multiplied by inflation (1: tight). An invalid geometry or pose
// gives the empty box at the pose's position (reported).
void GetGeometryWorldBounds(const Geometry& geometry, const Pose& pose, float inflation, Vec3& min, Vec3& max);
} // namespace physics3d
