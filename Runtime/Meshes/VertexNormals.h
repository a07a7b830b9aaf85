#pragma once
// Smooth vertex normals from triangles: each vertex gets the normalised sum
// of the face normals of the triangles that use it, each face weighted by
// its area (the cross product is summed unnormalised).
// Threading: pure; touches only the channels given.
#include "Runtime/Meshes/Mesh.h"

// Writes `vertexCount` normals. Triangles are `triangleCount` index triples;
// a triangle naming a vertex at or past `vertexCount` is skipped. Vertices
// used by no triangle, or only by degenerate ones, get a zero normal.
void ComputeVertexNormals(StrideIterator<Vector3f> positions, const UInt32* indices, UInt32 vertexCount,
                          size_t triangleCount, StrideIterator<Vector3f> normals);
