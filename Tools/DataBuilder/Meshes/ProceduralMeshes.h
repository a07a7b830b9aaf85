#pragma once
// Meshes the data builder makes in code and writes through the mesh's own
// transfer: the built-in shapes (quad, plane, cube, sphere, capsule,
// cylinder, icosahedron, icosphere, pyramid) and a skinned cylinder with a
// blend shape, each with positions, normals, UVs and tangents, faces wound
// clockwise seen from outside. The primitives are the sizes scripts expect:
// a 1 x 1 quad in z = 0 facing -z, the cube -0.5..0.5, a sphere of radius
// 0.5, a capsule and a cylinder of height 2 and radius 0.5 along y, a
// 10 x 10 plane in y = 0 facing up (its texture's first column at +x and
// first row at +z, as platform planes are laid out). The light-volume shapes
// enclose the unit sphere (faces, not only vertices, at radius 1 or more);
// the pyramid has its apex at the origin and its base square (+-1, +-1) at
// z = 1.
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
