/*
 * Manages a mesh's life around one reference-counted geometry block: creating it, making it
 * private before edits, and releasing it on destruction. Change marking sets the dirty bits for
 * upload, flags cached physics meshes as stale and then messages the linked users. Bounds are
 * rebuilt from positions, blend shape deltas and sub-mesh indices, after which both user lists are
 * told. Physics meshes are made on loading, on first request or from baked bytes, and share one
 * cache. Cleanup runs before the destructor and nulls what it frees, so the destructor finds
 * nothing left to release twice.
 */
#include "Runtime/Meshes/Mesh.h"

#include <algorithm>
#include <limits>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Types/VersionedHandleAllocator.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
VersionedHandleAllocator* gMeshInternalIDs = nullptr;

void CreateMeshInternalIDs(void*)
{
    // The null test lets the init callback and MeshInternalIDs() both call this in either order
    // without making a second allocator.
    if (gMeshInternalIDs == nullptr)
        gMeshInternalIDs = KYVEX_NEW(VersionedHandleAllocator, kMemGeometry)(kMemGeometry);
}

void DestroyMeshInternalIDs(void*)
{
    if (gMeshInternalIDs != nullptr)
        KYVEX_DELETE(gMeshInternalIDs, kMemGeometry);
    gMeshInternalIDs = nullptr;
}

// Initialising this variable is what registers the two callbacks; its value is not read here.
int gMeshInternalIDsRegistered = RegisterInitAndCleanupStatic(0, CreateMeshInternalIDs, DestroyMeshInternalIDs, 0, nullptr);

VersionedHandleAllocator& MeshInternalIDs()
{
    CreateMeshInternalIDs(nullptr);
    return *gMeshInternalIDs;
}

// Starts inverted, min at +infinity and max at -infinity, so the first point added sets both ends
// without a special case.
struct MinMax
{
    Vector3f min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                 std::numeric_limits<float>::infinity()};
    Vector3f max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                 -std::numeric_limits<float>::infinity()};
    bool any = false;
    void Add(const Vector3f& p)
    {
        for (int a = 0; a < 3; ++a)
        {
            min[a] = std::min(min[a], p[a]);
            max[a] = std::max(max[a], p[a]);
        }
        any = true;
    }
    // Centre and half-size: x values 1 and 3 give centre 2 and extent 1. With no points the sum
    // would be infinity minus infinity, which is NaN, hence the zero box.
    AABB Box() const { return any ? AABB((max + min) * 0.5f, (max - min) * 0.5f) : AABB::zero; }
};
}

SharedMeshData::SharedMeshData(MemLabelIdentifier label) : ThreadSharedObject(label) {}

SharedMeshData::SharedMeshData(MemLabelIdentifier label, const SharedMeshData& other)
    : ThreadSharedObject(label),
      m_VertexData(other.m_VertexData, other.m_VertexData.GetChannelMask()),
      m_IndexBuffer(other.m_IndexBuffer),
      m_SubMeshes(other.m_SubMeshes),
      m_BindPose(other.m_BindPose),
      m_Skin(other.m_Skin),
      m_Skin2(other.m_Skin2),
      m_Skin1(other.m_Skin1)
{
}

Mesh::Mesh(MemLabelIdentifier label, int mode) : NamedObject(label, mode)
{
    m_Shared = KYVEX_NEW(SharedMeshData, label)(label);
    // A new mesh starts with one empty sub-mesh, so index 0 is valid at once.
    m_Shared->m_SubMeshes.resize(1);
}

Mesh::~Mesh()
{
    ReleaseCollisionMeshes();
    if (m_Shared != nullptr)
        m_Shared->Release();
}

void Mesh::RegisterClass()
{
    RegisterClassAfterBase<Mesh, NamedObject>("Mesh", false);
}

void Mesh::CleanupBeforeDestroy()
{
    // Users hear of the deletion first, while the geometry and physics meshes still exist.
    NotifyObjectUsers(kOnDidModifyMeshDelete);
    m_ObjectUsers.clear();
    for (auto* node = m_IntermediateUsers.front(); node != nullptr && node != m_IntermediateUsers.end();)
    {
        // The next node is read before the callback, because a user that forgets the mesh may
        // unlink its own node.
        auto* next = node->GetNext();
        node->GetData()->OnMeshDeleted();
        node = next;
    }
    m_IntermediateUsers.clear();
    ReleaseCollisionMeshes();
    ReleaseRuntimeData();
    if (m_Shared != nullptr)
        m_Shared->Release();
    m_Shared = nullptr;
    // Zero means no number was given; the test also avoids creating the allocator just to free
    // nothing.
    if (m_InternalMeshID != 0)
        MeshInternalIDs().FreeIndex(m_InternalMeshID);
    m_InternalMeshID = 0;
    NamedObject::CleanupBeforeDestroy();
}

void Mesh::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    // A mesh awakened again keeps the number it already has.
    if (m_InternalMeshID == 0)
        m_InternalMeshID = MeshInternalIDs().AllocateIndex();
}

void Mesh::AwakeAfterLoadThreaded()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    // Usage value 4 asks for triangles and 2 for convex, so 6 makes both. A mesh already in the
    // cache, such as a baked one, is kept.
    if ((m_MeshUsageFlags & 4) && m_CollisionCache.triangleMesh == nullptr)
        m_CollisionCache.triangleMesh = physics->CreateKitMeshFromMesh(*this, false, nullptr, 0);
    if ((m_MeshUsageFlags & 2) && m_CollisionCache.convexMesh == nullptr)
        m_CollisionCache.convexMesh = physics->CreateKitMeshFromMesh(*this, true, nullptr, 0);
}

void Mesh::UnshareMeshData()
{
    // A count of 1 means the mesh is the sole holder and may edit in place. Otherwise it moves to
    // a copy and the other holders keep the old block, so pointers into the geometry taken before
    // this call must be fetched again.
    if (m_Shared->GetRefCount() == 1)
        return;
    const MemLabelIdentifier label = m_Shared->GetMemoryLabel();
    SharedMeshData* copy = KYVEX_NEW(SharedMeshData, label)(label, *m_Shared);
    m_Shared->Release();
    m_Shared = copy;
}

SharedMeshData* Mesh::AcquireSharedMeshData() const
{
    // The caller owes a Release() for this reference; until then UnshareMeshData makes a copy
    // instead of editing the block.
    m_Shared->AddRef();
    return m_Shared;
}

void Mesh::MarkCollisionDirty()
{
    if (m_CollisionCache.convexMesh != nullptr || m_CollisionCache.triangleMesh != nullptr)
        m_CollisionCache.dirty = 1;
}

void Mesh::SetChannelsDirty(UInt32 channelMask, bool indicesChanged)
{
    if (channelMask != 0)
        m_MeshFlags |= kVerticesDirty;
    if (indicesChanged)
        m_MeshFlags |= kIndicesDirty;
    // Only positions and indices shape the collision meshes and bone bounds; a change of normals
    // alone just sets kVerticesDirty and sends the message.
    if ((channelMask & (1u << kShaderChannelVertex)) || indicesChanged)
    {
        MarkCollisionDirty();
        // Swapping with an empty vector also gives back the storage, which clear() would keep.
        std::vector<MinMaxAABB>().swap(m_CachedBonesBounds);
    }
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::MarkVerticesChanged()
{
    m_MeshFlags |= kVerticesDirty;
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    for (ListNode<Object>* node = m_ObjectUsers.front(); node != nullptr && node != m_ObjectUsers.end();)
    {
        ListNode<Object>* next = node->GetNext();
        MessageData data = MessageData::ObjectOfClass(this, kClassID);
        Kyvex::SendMessageToObject(*node->GetData(), message, data);
        node = next;
    }
}

void Mesh::NotifyBoundsChanged()
{
    RecalculateBoundsInternal();
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    for (auto* node = m_IntermediateUsers.front(); node != nullptr && node != m_IntermediateUsers.end();)
    {
        auto* next = node->GetNext();
        node->GetData()->OnMeshBoundsChanged();
        node = next;
    }
}

void Mesh::SetBounds(const AABB& bounds)
{
    // Takes the box as given; the sub-mesh boxes stay as they were.
    m_LocalAABB = bounds;
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    for (auto* node = m_IntermediateUsers.front(); node != nullptr && node != m_IntermediateUsers.end();)
    {
        auto* next = node->GetNext();
        node->GetData()->OnMeshBoundsChanged();
        node = next;
    }
}

void Mesh::RecalculateBoundsInternal()
{
    const UInt32 count = GetVertexCount();
    StrideIterator<Vector3f> positions = GetChannelIterator<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    MinMax box;
    if (!positions.IsNull())
    {
        for (UInt32 v = 0; v < count; ++v)
            box.Add(positions[v]);
        // Each delta is applied alone to its base position: y = 1 with a delta of 2 stretches the
        // box to 3. Deltas naming a vertex past the end are skipped.
        for (const BlendShapeVertex& delta : m_Shapes.vertices)
            if (delta.index < count)
                box.Add(positions[delta.index] + delta.vertex);
    }
    m_LocalAABB = count == 0 ? AABB::zero : box.Box();
    for (size_t s = 0; s < m_Shared->m_SubMeshes.size(); ++s)
        RecalculateSubMeshBounds(s);
}

// Covers only vertices the sub-mesh indexes, without blend shapes. Missing positions or an index
// range outside the buffer give the zero box.
void Mesh::RecalculateSubMeshBounds(size_t subMesh)
{
    SubMesh& record = m_Shared->m_SubMeshes[subMesh];
    const UInt16* indices = GetSubMeshIndices16(subMesh);
    StrideIterator<Vector3f> positions = GetChannelIterator<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    MinMax box;
    if (indices != nullptr && !positions.IsNull())
        for (UInt32 i = 0; i < record.indexCount; ++i)
            if (indices[i] < GetVertexCount())
                box.Add(positions[indices[i]]);
    record.localAABB = box.Box();
}

const UInt16* Mesh::GetSubMeshIndices16(size_t index) const
{
    // The end is computed in 64 bits: an indexCount of 0x80000000 doubled in 32 bits would wrap to
    // 0 and pass. In a 12-byte buffer, firstByte 6 allows 3 indices (6 + 6 = 12), while 4 would
    // need 14 and return null.
    const SubMesh& record = m_Shared->m_SubMeshes[index];
    const std::vector<UInt8>& buffer = m_Shared->m_IndexBuffer;
    // The whole range must lie in the buffer, not only its first byte.
    if (buffer.empty() || record.firstByte >= buffer.size() ||
        UInt64(record.firstByte) + UInt64(record.indexCount) * 2 > buffer.size())
        return nullptr;
    return reinterpret_cast<const UInt16*>(buffer.data() + record.firstByte);
}

void Mesh::UnswizzleColors()
{
    // Stored and device colour orders agree on this platform: the colour
    // pass leaves the bytes as they are and only the mark goes.
    m_MeshFlags &= UInt8(~kColorsSwizzled);
}

void Mesh::SwizzleColorsForDevice()
{
    // The device reads colours in stored order: nothing to rewrite, no mark.
}

void* Mesh::GetTriangleCollisionMesh()
{
    IPhysics* physics = GetIPhysics();
    // Cooked once and then served from the cache; without the physics module an empty cache yields
    // null.
    if (m_CollisionCache.triangleMesh == nullptr && physics != nullptr)
        m_CollisionCache.triangleMesh = physics->CreateKitMeshFromMesh(*this, false, nullptr, 0);
    return m_CollisionCache.triangleMesh;
}

void* Mesh::GetConvexCollisionMesh()
{
    IPhysics* physics = GetIPhysics();
    if (m_CollisionCache.convexMesh == nullptr && physics != nullptr)
        m_CollisionCache.convexMesh = physics->CreateKitMeshFromMesh(*this, true, nullptr, 0);
    return m_CollisionCache.convexMesh;
}

void Mesh::ReleaseCollisionMeshes()
{
    IPhysics* physics = GetIPhysics();
    if (m_CollisionCache.triangleMesh != nullptr && physics != nullptr)
        physics->ReleaseTriangleMesh(m_CollisionCache.triangleMesh);
    if (m_CollisionCache.convexMesh != nullptr && physics != nullptr)
        physics->ReleaseConvexMesh(m_CollisionCache.convexMesh);
    // Clearing the handles makes a second call harmless, as happens when the destructor follows
    // CleanupBeforeDestroy.
    m_CollisionCache.triangleMesh = nullptr;
    m_CollisionCache.convexMesh = nullptr;
}

void Mesh::CookStoredCollisionMeshes(std::vector<UInt8>& convex, std::vector<UInt8>& triangles)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    // A kind that is not asked for leaves its output vector untouched.
    if (m_MeshUsageFlags & 2)
        physics->CookMesh(*this, true, 0, convex);
    if (m_MeshUsageFlags & 4)
        physics->CookMesh(*this, false, 0, triangles);
}

void Mesh::LoadBakedCollisionMeshes(const std::vector<UInt8>& convex, const std::vector<UInt8>& triangles)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    // A mesh read again over itself gives up the physics meshes it had.
    if (!convex.empty())
    {
        if (m_CollisionCache.convexMesh != nullptr)
            physics->ReleaseConvexMesh(m_CollisionCache.convexMesh);
        m_CollisionCache.convexMesh = physics->CreateKitMeshFromCookedData(true, convex.data(), convex.size());
    }
    // Empty bytes mean nothing was baked for this kind, so any mesh already cached stays.
    if (!triangles.empty())
    {
        if (m_CollisionCache.triangleMesh != nullptr)
            physics->ReleaseTriangleMesh(m_CollisionCache.triangleMesh);
        m_CollisionCache.triangleMesh = physics->CreateKitMeshFromCookedData(false, triangles.data(), triangles.size());
    }
}
