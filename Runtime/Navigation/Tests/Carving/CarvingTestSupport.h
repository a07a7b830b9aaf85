#pragma once
// What the carving tests share: obstacle shapes with their world bounds,
// and prisms over x-z rectangles.
#include <cmath>
#include <vector>

#include "Runtime/Navigation/Carving/DetailMesh.h"
#include "Runtime/Navigation/Carving/DynamicMesh.h"
#include "Runtime/Navigation/Runtime/ObstacleShapes.h"

// An upright box, or one turned by yawDegrees about y.
inline NavMeshCarveShape CarveBox(const Vector3f& center, const Vector3f& extents, float yawDegrees = 0.0f)
{
    NavMeshCarveShape shape;
    shape.shape = kNavMeshCarveShapeBox;
    shape.center = center;
    shape.extents = extents;
    const float a = yawDegrees * 3.14159265f / 180.0f;
    shape.xAxis = Vector3f(std::cos(a), 0.0f, -std::sin(a));
    shape.zAxis = Vector3f(std::sin(a), 0.0f, std::cos(a));
    const Vector3f half = CalcBoxWorldExtents(extents, shape.xAxis, shape.yAxis, shape.zAxis);
    shape.bounds = MinMaxAABB(center - half, center + half);
    return shape;
}

// A capsule along axis (unit).
inline NavMeshCarveShape CarveCapsule(const Vector3f& center, float radius, float halfHeight,
                                      const Vector3f& axis = Vector3f::yAxis)
{
    NavMeshCarveShape shape;
    shape.shape = kNavMeshCarveShapeCapsule;
    shape.center = center;
    shape.extents = Vector3f(radius, halfHeight, radius);
    shape.yAxis = axis;
    const Vector3f side = std::fabs(axis.y) < 0.9f ? Vector3f::yAxis : Vector3f::xAxis;
    shape.xAxis = Normalize(Cross(side, axis));
    shape.zAxis = Cross(shape.xAxis, axis);
    const Vector3f half = CalcCapsuleWorldExtents(shape.extents, axis);
    shape.bounds = MinMaxAABB(center - half, center + half);
    return shape;
}

// The vertical planes around the x-z rectangle (x0, z0) - (x1, z1).
inline std::vector<NavCarvePlane> RectanglePlanes(float x0, float z0, float x1, float z1)
{
    std::vector<NavCarvePlane> planes;
    OutlineEdgePlanes({NavPoint2{x0, z0}, NavPoint2{x0, z1}, NavPoint2{x1, z1}, NavPoint2{x1, z0}}, planes);
    return planes;
}

inline DynamicMesh::DetailHull RectangleHull(float x0, float z0, float x1, float z1, std::vector<int32_t> polys)
{
    return DynamicMesh::DetailHull{RectanglePlanes(x0, z0, x1, z1), std::move(polys)};
}

// Twice the x-z area of a polygon of the mesh (positive in the mesh's winding).
inline float DoubledArea(const DynamicMesh& mesh, const DynamicMesh::Poly& poly)
{
    float area = 0.0f;
    const Vector3f& a = mesh.Vertices()[poly.verts[0]];
    for (int k = 1; k + 1 < poly.vertCount; ++k)
    {
        const Vector3f& b = mesh.Vertices()[poly.verts[k]];
        const Vector3f& c = mesh.Vertices()[poly.verts[k + 1]];
        area += (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
    }
    return area;
}
