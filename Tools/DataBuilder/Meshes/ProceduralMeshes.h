#pragma once
// Meshes the data builder makes in code and writes through the mesh's own
// transfer: the built-in shapes (quad, plane, cube, sphere, icosahedron,
// icosphere, pyramid) and a skinned cylinder with a blend shape, each with positions,
// normals and UVs. The light-volume shapes enclose the unit sphere (faces,
// not only vertices, at radius 1 or more); the pyramid has its apex at the
// origin and its base square (+-1, +-1) at z = 1.
// Single-threaded; the meshes are owned by the caller.
#include <memory>
#include <string>
#include <vector>

class Mesh;

struct MeshObjectDeleter
{
    void operator()(Mesh* mesh) const;
};
typedef std::unique_ptr<Mesh, MeshObjectDeleter> BuiltMesh;

// The shape names MakeProceduralMesh knows, in a fixed order.
const std::vector<std::string>& ProceduralMeshShapes();
// A new mesh of the named shape at the compression level it is written with
// (0-3); null for an unknown shape. Registers the mesh class on first use.
BuiltMesh MakeProceduralMesh(const std::string& shape, int compression = 0);
