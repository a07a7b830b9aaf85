#pragma once
// Collision meshes from Mesh assets: gathering a mesh's positions and
// triangles (strips expanded, duplicate positions welded), cooking them
// into the kit's cooked bytes, and making kit meshes of them. The meshes
// bake their shared collision meshes through here (by way of IPhysics),
// mesh colliders their scaled ones, the data builder its stored bytes, and
// cloth its particle map.
//
// Remaps and indices are 32-bit, so meshes welded past 65,536 vertices keep
// their triangles. Every cooked triangle names its source triangle: its
// index in the mesh's triangle list (sub-meshes in order, strips expanded
// without their degenerate triangles), which raycasts report.
//
// Threading: any thread, several at once (no global state; the cooking
// parameters are per call); kit meshes need the running kit.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"

#include "Kits/Physics3D/CollisionMesh.h"

class Mesh;

// Kit meshes and height fields cross IPhysics as opaque handles: the
// address of their shared reference-counted base.
inline void* ToKitHandle(physics3d::SharedKitMesh* object)
{
    return object;
}
inline physics3d::SharedKitMesh* FromKitHandle(void* handle)
{
    return static_cast<physics3d::SharedKitMesh*>(handle);
}
template<class KitMesh>
KitMesh* KitMeshFromHandle(void* handle)
{
    return static_cast<KitMesh*>(FromKitHandle(handle));
}

struct CollisionMeshData
{
    std::vector<Vector3f> vertices;  // welded positions
    std::vector<uint32_t> indices;   // three per triangle, into vertices
    std::vector<uint32_t> remap;     // per gathered vertex: the welded vertex it became
};

// Gathers the mesh's vertices and triangles and welds them. False without
// vertices (silently), or with a logged error (the mesh's instance ID) for
// a mesh without CPU data, a sub-mesh without indices or one of another
// topology than triangles and strips.
bool ExtractFromMesh(const Mesh& mesh, CollisionMeshData& out);

// Merges vertices of bit-identical positions (0.0 and -0.0 differ unless
// their hash buckets meet); remap receives, per vertex, where it went, and
// indices are rewritten when any vertex merged.
void WeldVertices(std::vector<Vector3f>& vertices, std::vector<uint32_t>& indices, std::vector<uint32_t>& remap);

// "<hierarchy path of the object the mesh was made for>, Mesh asset path
// \"\" Mesh name \"<name>\"": what mesh errors end with.
std::string DescribeCollisionMesh(const Mesh& mesh);
// The asset path text of a mesh ("Mesh asset path" and the path in quotes;
// the player keeps no asset paths, so it is empty).
std::string FormatMeshAssetPath(const Mesh& mesh);

// Transform types of the baking (the Transform's TransformType bits).
constexpr int kCollisionMirrored = 4;

// Extracts, transforms the vertices by `transform` when transformType is
// not 0, and cooks a convex hull or a triangle mesh (triangles flipped when
// transformType mirrors) into the stream. False when extraction or cooking fails.
bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int transformType, uint32_t targetPlatform,
                       physics3d::OutputStream& stream);
// A kit ConvexMesh or TriangleMesh (as an opaque handle) of the mesh; null
// on failure or without the kit.
void* CreateCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int transformType);
// The cooked bytes, exactly as long as the cooked data; emptied (storage
// freed) on failure.
bool CookCollisionMeshToBytes(const Mesh& mesh, bool convex, int targetPlatform, std::vector<uint8_t>& bytes);
// A kit mesh from cooked bytes (checked first); null for invalid bytes or without the kit.
void* CreateKitMeshFromCookedBytes(bool convex, const void* bytes, size_t length);
void* ReadKitMesh(bool convex, physics3d::InputData& data);
