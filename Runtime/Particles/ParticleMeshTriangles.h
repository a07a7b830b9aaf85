#pragma once
// The triangles of one sub-mesh as a list of 16-bit indices, the form both
// the shape module's mesh cache and the renderer's mesh particles read. A
// strip is expanded (its degenerate triangles dropped, odd triangles with
// their first two indices swapped to keep the winding). Mesh data can come
// from files and bundles, so a triangle naming a vertex at or past the
// vertex count is dropped, and a partial trailing triangle is not kept.
//
// Threading: main thread (reads the mesh). Memory: the caller's array.

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Serialize/SerializeTypes.h"

class Mesh;

enum class SubMeshTriangles
{
    kList,        // written to the array
    kNoIndices,   // the sub-mesh has no index data
    kUnsupported, // neither a triangle list nor a strip
};

SubMeshTriangles CopySubMeshTriangles(const Mesh& mesh, int subMesh, dynamic_array<UInt16>& out);
