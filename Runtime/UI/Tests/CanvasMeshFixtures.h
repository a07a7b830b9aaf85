#pragma once
// Mesh data built in code for the canvas tests and benchmarks: quads with
// positions, colours and texture coordinates (the coordinates are the
// positions), one sub-mesh each.
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Meshes/Mesh.h"

// One quad of a mesh: its rectangle at z, a colour for its four vertices.
struct QuadSpec
{
    float minX, minY, maxX, maxY;
    ColorRGBA32 color{255, 255, 255, 255};
    float z = 0;
};

// Mesh data with one sub-mesh per quad (positions, colours, uv0; normals
// only when asked), reference count 1; `bounds` gets their box.
SharedMeshData* NewQuadMeshData(const std::vector<QuadSpec>& quads, bool withNormals, AABB& bounds);
// One sub-mesh of `vertexCount` vertices inside the rectangle, one triangle.
SharedMeshData* NewLargeMeshData(int vertexCount, const QuadSpec& rect, AABB& bounds);
