#pragma once
// An obstacle's volume as carving and avoidance see it: a box or an upright
// (or tilted) capsule in world space. Filled from the obstacle component;
// carving jobs read copies of it, never the component.
#include <cstdint>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"

enum NavMeshCarveShapeKind : int32_t
{
    kNavMeshCarveShapeCapsule = 0,
    kNavMeshCarveShapeBox = 1,
};

struct NavMeshCarveShape
{
    int32_t shape = kNavMeshCarveShapeBox;  // NavMeshCarveShapeKind
    Vector3f center;                        // world
    // Half sizes, already multiplied by the absolute world scale; for a
    // capsule the radius is max(x, z) and the half height y.
    Vector3f extents;
    // World directions of the obstacle's local axes (columns of its world
    // rotation); yAxis is a capsule's axis.
    Vector3f xAxis = Vector3f::xAxis;
    Vector3f yAxis = Vector3f::yAxis;
    Vector3f zAxis = Vector3f::zAxis;
    MinMaxAABB bounds;  // world box of the shape
};
