/*
 * Turns a mesh's vertices and sub-mesh indices into cooked collision data or a kit mesh.
 * Extraction gathers positions and triangles, range-checks the indices and welds equal positions;
 * cooking then transforms the welded positions, numbers the triangles and writes to a stream. That
 * stream is either read back into a kit mesh or copied out as bytes. Failures travel up as false
 * or null, and callers stop at the first one.
 */
#include "Runtime/Physics/CollisionMeshData.h"

#include <cstring>

#include "Kits/Physics3D/CollisionMesh.h"
#include "Runtime/Foundation/Geometry/TriangleStrips.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"

namespace collisionmesh
{
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The sign bits reach only bit 31 of the sum, which the mask drops, so 0.0 and -0.0 share a
// bucket, as do mirrored positions. The shifts fold high bits down because round coordinates have
// empty low bits: (1, 0, 0) gives 0x3F800000, and with a tableMask of 3 the fold yields bucket 2
// instead of 0. tableMask must be a power of two minus one.
uint32_t Bucket(const Vector3f& p, uint32_t tableMask)
{
    const uint32_t h = (Bits(p.x) + 11u * Bits(p.y) - 17u * Bits(p.z)) & 0x7FFFFFFFu;
    return (h ^ (h >> 12) ^ (h >> 22)) & tableMask;
}

const char* TopologyName(int topology)
{
    switch (topology)
    {
        case kPrimitiveQuads: return "Quads";
        case kPrimitiveLines: return "Lines";
        case kPrimitiveLineStrip: return "LineStrip";
        case kPrimitivePoints: return "Points";
        default: return "Unknown type";
    }
}

// Appends to indices without clearing them, so sub-meshes line up in call order. On failure the
// triangles of earlier sub-meshes stay in the list.
bool AppendSubMesh(const Mesh& mesh, uint32_t subMesh, std::vector<uint32_t>& indices)
{
    const UInt16* source = mesh.GetSubMeshIndices16(subMesh);
    const SubMesh& record = mesh.GetSubMesh(subMesh);
    if (!source)
    {
        ObjectLogError(ObjectFormat("Failed getting triangles. Submesh %u has no indices.", subMesh) + " " +
                           DescribeCollisionMesh(mesh),
                       mesh.GetInstanceID());
        return false;
    }
    if (record.topology == kPrimitiveTriangles)
        indices.insert(indices.end(), source, source + record.indexCount);
    else if (record.topology == kPrimitiveTriangleStrip)
        DestripifyToUInt32(source, int(record.indexCount), indices);
    else
    {
        std::string text = ObjectFormat(
            "Failed to extract collision data: Submesh %u uses unsupported primitive type \"%s\". Please use either "
            "\"%s\" or \"%s\".",
            subMesh, TopologyName(record.topology), "TriangleStrip", "Triangles");
        if (record.topology == kPrimitiveQuads)
            text += " Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings.";
        ObjectLogError(text + " " + DescribeCollisionMesh(mesh), mesh.GetInstanceID());
        return false;
    }
    return true;
}

// The description borrows the arrays of data and sources; both must stay alive and unresized until
// cooking has finished.
physics3d::CookingMeshDesc DescOf(const CollisionMeshData& data, const std::vector<int32_t>& sources)
{
    physics3d::CookingMeshDesc desc;
    desc.points = reinterpret_cast<const physics3d::Vec3*>(data.vertices.data());
    desc.pointCount = uint32_t(data.vertices.size());
    desc.triangles = data.indices.data();
    // Whole triangles only: 7 indices count as 2 triangles. sources needs an entry for each of
    // them.
    desc.triangleCount = uint32_t(data.indices.size() / 3);
    desc.sourceTriangles = sources.data();
    return desc;
}
} // namespace collisionmesh

static_assert(sizeof(Vector3f) == sizeof(physics3d::Vec3), "positions are handed to the kit as they are");

std::string FormatMeshAssetPath(const Mesh&)
{
    return "Mesh asset path \"\"";
}

std::string DescribeCollisionMesh(const Mesh& mesh)
{
    Object* owner = PPtr<Object>::FromInstanceID(mesh.GetInstanceOwnerID()).Resolve();
    const std::string path = owner ? FormatSceneHierarchyPath(*owner) : std::string();
    return path + ", " + FormatMeshAssetPath(mesh) + " Mesh name \"" + mesh.GetName() + "\"";
}

// Hash table with chained buckets: heads holds the newest kept vertex of a bucket, next the one
// kept before it. Survivors move to the front in first-seen order, so A, B, A, C becomes A, B, C
// with remap 0, 1, 0, 2. Every index must be below the vertex count. Triangles are never removed,
// even if their corners merge, which keeps triangle numbers stable.
void WeldVertices(std::vector<Vector3f>& vertices, std::vector<uint32_t>& indices, std::vector<uint32_t>& remap)
{
    const uint32_t count = uint32_t(vertices.size());
    // A power of two lets tableSize - 1 serve as the bucket mask: 5 vertices get 8 buckets, none
    // get 1.
    uint32_t tableSize = 1;
    while (tableSize < count)
        tableSize <<= 1;
    constexpr uint32_t kEnd = 0xFFFFFFFFu;
    std::vector<uint32_t> heads(tableSize, kEnd), next;
    next.reserve(count);
    remap.assign(count, 0);
    uint32_t kept = 0;
    for (uint32_t j = 0; j < count; ++j)
    {
        const Vector3f p = vertices[j];
        const uint32_t bucket = collisionmesh::Bucket(p, tableSize - 1);
        uint32_t found = kEnd;
        for (uint32_t i = heads[bucket]; i != kEnd; i = next[i])
            if (vertices[i].x == p.x && vertices[i].y == p.y && vertices[i].z == p.z)
            {
                found = i;
                break;
            }
        if (found != kEnd)
        {
            remap[j] = found;
            continue;
        }
        remap[j] = kept;
        // kept never exceeds j, so compacting in place overwrites no vertex still to be read.
        vertices[kept] = p;
        next.push_back(heads[bucket]);
        heads[bucket] = kept++;
    }
    // With nothing merged remap is the identity, and the indices are already right.
    if (kept == count)
        return;
    vertices.resize(kept);
    for (uint32_t& index : indices)
        index = remap[index];
}

// out is reset first, but after a later failure it can hold partial data; use it only when this
// returns true.
bool ExtractFromMesh(const Mesh& mesh, CollisionMeshData& out)
{
    out = CollisionMeshData();
    if (mesh.GetVertexCount() == 0)
        return false;
    if (mesh.HasFreedCpuData())
    {
        ObjectLogError("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. " +
                           DescribeCollisionMesh(mesh),
                       mesh.GetInstanceID());
        return false;
    }
    out.vertices.resize(mesh.GetVertexCount());
    mesh.GetVertices(out.vertices.data());
    for (uint32_t subMesh = 0; subMesh < mesh.GetSubMeshCount(); ++subMesh)
        if (!collisionmesh::AppendSubMesh(mesh, subMesh, out.indices))
            return false;
    // Indices past the vertices would make no triangle the kit can use.
    for (uint32_t index : out.indices)
        if (index >= out.vertices.size())
        {
            ObjectLogError("Failed getting triangles. An index is past the vertices. " + DescribeCollisionMesh(mesh),
                           mesh.GetInstanceID());
            return false;
        }
    // Welding looks up remap by raw index, so it has to follow the range check above.
    WeldVertices(out.vertices, out.indices, out.remap);
    return true;
}

bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int transformType,
                       uint32_t targetPlatform, physics3d::OutputStream& stream)
{
    CollisionMeshData data;
    if (!ExtractFromMesh(mesh, data))
        return false;
    // The transform comes after welding, so vertices that it brings together stay separate. Type 0
    // never reads the matrix.
    if (transformType != 0)
        for (Vector3f& vertex : data.vertices)
            vertex = transform.MultiplyPoint3(vertex);
    std::vector<int32_t> sources(data.indices.size() / 3);
    for (size_t t = 0; t < sources.size(); ++t)
        sources[t] = int32_t(t);
    physics3d::CookingMeshDesc desc = collisionmesh::DescOf(data, sources);
    // Mirroring reverses the winding of the triangles. This is a bit test, so 4 combined with
    // other bits flips as well.
    if (transformType & kCollisionMirrored)
        desc.flags |= physics3d::kCookFlipNormals;
    physics3d::CookingParams params;
    params.targetPlatform = targetPlatform;
    return convex ? physics3d::CookConvexMesh(params, desc, stream) : physics3d::CookTriangleMesh(params, desc, stream);
}

// ToKitHandle converts to the shared base before the pointer becomes void*, which FromKitHandle
// relies on when casting back.
void* ReadKitMesh(bool convex, physics3d::InputData& data)
{
    return convex ? ToKitHandle(physics3d::ReadConvexMesh(data)) : ToKitHandle(physics3d::ReadTriangleMesh(data));
}

void* CreateKitMeshFromCookedBytes(bool convex, const void* bytes, size_t length)
{
    // The stream takes a 32-bit length; a longer buffer would be silently cut by the cast.
    if (!GetPhysicsSDK() || !bytes || length > UINT32_MAX)
        return nullptr;
    MemoryStream stream(bytes, uint32_t(length));
    return ReadKitMesh(convex, stream);
}

void* CreateCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int transformType)
{
    if (!GetPhysicsSDK())
        return nullptr;
    // One stream serves both ways: cooking writes it, then ReadKitMesh reads it.
    MemoryStream stream(nullptr, 0);
    if (!CookCollisionMesh(mesh, convex, transform, transformType, 0, stream))
        return nullptr;
    return ReadKitMesh(convex, stream);
}

bool CookCollisionMeshToBytes(const Mesh& mesh, bool convex, int targetPlatform, std::vector<uint8_t>& bytes)
{
    MemoryStream stream(nullptr, 0);
    if (!CookCollisionMesh(mesh, convex, Matrix4x4f(), 0, uint32_t(targetPlatform), stream))
    {
        // Swapping with a temporary releases the storage, where clear() would keep the capacity.
        std::vector<uint8_t>().swap(bytes);
        return false;
    }
    bytes.assign(stream.GetData(), stream.GetData() + stream.GetWrittenLength());
    return true;
}
