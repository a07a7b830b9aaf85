#pragma once
// Mesh: the engine's geometry asset (class 43). The geometry lives in a
// reference-counted SharedMeshData that the mesh owns and that render code
// may hold; every change first makes the mesh's data private again
// (UnshareMeshData), so a holder never sees a half-made change. The mesh
// tells the objects that use it about changes through the mesh messages,
// keeps its bounds, an internal number and a cache of physics meshes.
//
// Threading: main thread, except AwakeAfterLoadThreaded (loading thread,
// before the mesh is published) and the reference count of the shared data.
// Ownership: the mesh owns one reference to its SharedMeshData; user nodes
// belong to the users, the mesh only walks and detaches them.

#include <string>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Types/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"


// Meta flag of every stored "Vector3f" node of the mesh record.
constexpr UInt32 kVector3fMetaFlag = 0x200000;

// A box stored as "AABB" whose two vectors carry the vector meta flag.
struct StoredBounds
{
    AABB* box;
    static const char* GetTypeString() { return "AABB"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(box->m_Center, "m_Center", kVector3fMetaFlag);
        transfer.Transfer(box->m_Extent, "m_Extent", kVector3fMetaFlag);
    }
};

// One sub-mesh; the first seven words are the device's draw range.
struct SubMesh
{
    SInt32 topology = kPrimitiveTriangles;
    UInt32 firstByte = 0;     // into the index buffer
    UInt32 indexCount = 0;
    UInt32 baseVertex = 0;
    UInt32 firstVertex = 0;   // smallest index used
    UInt32 vertexCount = 0;   // largest index - firstVertex + 1
    UInt32 spare = 0;
    UInt32 triangleListFirstByte = 0;
    UInt32 triangleListIndexCount = 0;
    AABB localAABB = AABB::zero;

    static const char* GetTypeString() { return "SubMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendShapeVertex
{
    Vector3f vertex = Vector3f::zero;  // position delta
    Vector3f normal = Vector3f::zero;
    Vector3f tangent = Vector3f::zero;
    UInt32 index = 0;                  // vertex index

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex", kVector3fMetaFlag);
        transfer.Transfer(normal, "normal", kVector3fMetaFlag);
        transfer.Transfer(tangent, "tangent", kVector3fMetaFlag);
        transfer.Transfer(index, "index");
    }
};

struct MeshBlendShape
{
    UInt32 firstVertex = 0; // into BlendShapeData::vertices
    UInt32 vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.Align();
    }
};

struct MeshBlendShapeChannel
{
    std::string name;
    UInt32 nameHash = 0;
    SInt32 frameIndex = 0; // into BlendShapeData::shapes
    SInt32 frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};

struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    std::vector<float> fullWeights; // one per shape frame

    void Clear() { *this = BlendShapeData(); }
    // Channel lookups (BlendShapeChannels.cpp): the channel's name, the empty
    // text for an index out of range; the first channel of that name or name
    // hash (the CRC-32 of the name that animation bindings carry), -1 when none.
    const std::string& GetChannelName(int index) const;
    int GetChannelIndex(const std::string& name) const;
    int GetChannelIndexByHash(unsigned hash) const;
    static const char* GetTypeString() { return "BlendShapeData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
};

struct BoneInfluence
{
    float weight[4] = {0, 0, 0, 0};
    SInt32 boneIndex[4] = {0, 0, 0, 0};

    static const char* GetTypeString() { return "BoneInfluence"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight[0], "weight[0]");
        transfer.Transfer(weight[1], "weight[1]");
        transfer.Transfer(weight[2], "weight[2]");
        transfer.Transfer(weight[3], "weight[3]");
        transfer.Transfer(boneIndex[0], "boneIndex[0]");
        transfer.Transfer(boneIndex[1], "boneIndex[1]");
        transfer.Transfer(boneIndex[2], "boneIndex[2]");
        transfer.Transfer(boneIndex[3], "boneIndex[3]");
    }
};
static_assert(sizeof(BoneInfluence) == 32, "one skin record is 32 bytes");

struct BoneInfluence2
{
    float weight[2] = {0, 0};
    SInt32 boneIndex[2] = {0, 0};
};

// The geometry of a mesh, shared by reference count with render code.
class SharedMeshData : public ThreadSharedObject
{
public:
    explicit SharedMeshData(MemLabelIdentifier label);
    // A private copy: vertex data restricted to its present channels, the
    // rest element for element; reference count 1.
    SharedMeshData(MemLabelIdentifier label, const SharedMeshData& other);

    VertexData m_VertexData;
    std::vector<UInt8> m_IndexBuffer; // 16-bit indices, sub-mesh after sub-mesh
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Matrix4x4f> m_BindPose;
    std::vector<BoneInfluence> m_Skin;
    std::vector<BoneInfluence2> m_Skin2;
    std::vector<SInt32> m_Skin1;
};

// Physics meshes cooked from or baked with the mesh; opaque handles of the
// physics module.
struct MeshCollisionCache
{
    void* convexMesh = nullptr;
    void* triangleMesh = nullptr;
    UInt8 dirty = 0; // read by the physics side
};

// A one-frame draw request that uses the mesh; told about bounds changes
// and about the mesh going away (it must forget the mesh then).
class MeshIntermediateUser
{
public:
    virtual ~MeshIntermediateUser() = default;
    virtual void OnMeshBoundsChanged() = 0;
    virtual void OnMeshDeleted() = 0;
};

// A strided view of one channel: its bytes in the first vertex and the
// distance to the next; null when the channel is absent or of another form.
template<class T>
struct StrideIterator
{
    UInt8* pointer = nullptr;
    UInt32 stride = 0;
    T& operator[](size_t i) const { return *reinterpret_cast<T*>(pointer + i * stride); }
    T& operator*() const { return *reinterpret_cast<T*>(pointer); }
    StrideIterator& operator++()
    {
        pointer += stride;
        return *this;
    }
    bool operator==(const StrideIterator& other) const { return pointer == other.pointer; }
    bool IsNull() const { return pointer == nullptr; }
};

class GfxDevice;

class Mesh : public NamedObject
{
public:
    static constexpr int kClassID = 43;

    enum Flags : UInt8
    {
        kVerticesDirty = 1 << 0,
        kIndicesDirty = 1 << 1,
        kDynamic = 1 << 2,
        kSecondBufferHint = 1 << 3,
        kColorsSwizzled = 1 << 4, // byte colours are in the device's colour order
    };
    // SetIndices flags.
    enum IndexFlags
    {
        kIndices16Bit = 0x01,
        kIndicesMarkCollisionDirty = 0x04,
        kIndicesReserveOnly = 0x08,
        kIndicesUseMeshBounds = 0x10,
        kIndicesSkipBounds = 0x20,
    };
    static constexpr UInt32 kMaxVertexCount = 65535;

    Mesh(MemLabelIdentifier label, int mode);
    ~Mesh() override;
    int GetClassID() const override { return kClassID; }
    bool IsClassFlagSet() const override { return true; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override;
    // Drops device resources and marks everything for upload again; a mesh
    // whose CPU copies were freed rereads them from its file first.
    void ReleaseGfxResources();
    // The run-time data the engine may drop from any object: for a mesh, its
    // device resources (ReleaseGfxResources).
    void ReleaseRuntimeData() override { ReleaseGfxResources(); }

    // Device buffers (uploaded lazily, dirty parts only). GetMeshBuffers
    // flags: kMeshBuffersStreamsOnly fills only the streams; any flag keeps
    // the caller's index buffer and appends to its streams.
    enum { kMeshBuffersStreamsOnly = 1 << 0, kMeshBuffersAppend = 1 << 1 };
    bool GetMeshBuffers(GfxDevice& device, MeshBuffers& out, UInt32 requiredChannels,
                        const Mesh* additionalStreams = nullptr, int flags = 0);
    // The range of a sub-mesh as the device draws it (quads, and strips when
    // `stripsAsTriangles`, over their triangle-list indices).
    DrawBuffersRange GetSubMeshForDraw(int subMesh, bool stripsAsTriangles) const;
    void CreateMesh(GfxDevice& device);
    void UploadMeshData(GfxDevice& device, bool markNoLongerReadable);
    // Skin data for the device: 4 bones (the skin), 2 (normalised pairs) or 1 (bone index).
    const void* GetSkinInfluences(int bonesPerVertex);
    VertexBuffer* GetSkinBuffer(GfxDevice& device, int bonesPerVertex);
    void DestroySkinBuffers();
    const MeshVertexFormat* GetVertexFormat() const { return m_VertexFormat; }
    IndexBuffer* GetIndexBufferGPU() const { return m_IndexBufferGPU; }
    const VertexStreamSource& GetVertexStreamGPU(int stream) const { return m_VertexStreamsGPU[stream]; }
    bool HasFreedCpuData() const { return m_CpuDataFreed; }

    // Shared data and change marking.
    void UnshareMeshData();
    SharedMeshData* AcquireSharedMeshData() const;
    const SharedMeshData& GetSharedData() const { return *m_Shared; }
    const VertexData& GetVertexData() const { return m_Shared->m_VertexData; }
    void SetChannelsDirty(UInt32 channelMask, bool indicesChanged);
    void NotifyObjectUsers(const MessageIdentifier& message);
    void NotifyBoundsChanged();
    void RecalculateBoundsInternal();
    void RecalculateSubMeshBounds(size_t subMesh);

    // User lists: the nodes belong to the users.
    void AddObjectUser(ListNode<Object>& node) { m_ObjectUsers.push_back(node); }
    // Links the node first, so that its user hears the mesh's messages before the others.
    void AddObjectUserFirst(ListNode<Object>& node) { m_ObjectUsers.push_front(node); }
    void AddIntermediateUser(ListNode<MeshIntermediateUser>& node) { m_IntermediateUsers.push_back(node); }
    bool HasObjectUsers() const { return !m_ObjectUsers.empty(); }

    // Sub-meshes and indices.
    UInt32 GetSubMeshCount() const { return UInt32(m_Shared->m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(size_t index) const { return m_Shared->m_SubMeshes[index]; }
    const UInt16* GetSubMeshIndices16(size_t index) const;
    bool SetIndices(const void* indices, UInt32 count, UInt32 subMesh, int topology, int flags);
    void GetTriangles(std::vector<UInt32>& out) const;
    void GetIndices(std::vector<UInt32>& out, UInt32 subMesh) const;
    void SetSubMeshCount(UInt32 count, bool recomputeBounds = true);
    void UpdateSubMeshVertexRange(size_t subMesh);
    UInt32 GetPrimitiveCount() const;
    void SwapIndexBytes();

    // Vertices.
    UInt32 GetVertexCount() const { return m_Shared->m_VertexData.GetVertexCount(); }
    UInt32 GetAvailableChannels() const { return m_Shared->m_VertexData.GetChannelMask(); }
    // A channel walked from vertex 0 (begin) to one past the last vertex
    // (end), when it is stored in `format` with at least `minimumDimension`
    // components. Otherwise both are null: stride 0 for another form, stride
    // 1 when the mesh has no vertex data at all.
    template<class T>
    StrideIterator<T> GetChannelBegin(int channel, int format, int minimumDimension)
    {
        return ChannelAt<T>(channel, format, minimumDimension, 0);
    }
    template<class T>
    StrideIterator<T> GetChannelEnd(int channel, int format, int minimumDimension)
    {
        return ChannelAt<T>(channel, format, minimumDimension, GetVertexCount());
    }
    template<class T>
    StrideIterator<T> GetChannelIterator(int channel, int format, int minimumDimension)
    {
        return GetChannelBegin<T>(channel, format, minimumDimension);
    }
    void ResizeVertices(UInt32 count, UInt32 channelMask);
    void ResizeVerticesWithFormats(UInt32 count, UInt32 channelMask, UInt32 recreate, const VertexChannelsLayout& formats);
    void ResizeVerticesWithLayout(UInt32 count, UInt32 channelMask, UInt32 recreate, const VertexChannelsLayout& formats,
                                  const VertexStreamsLayout& streams);
    VertexStreamsLayout GetStreamsLayout() const;
    void RemoveVertexChannel(int channel);
    void Clear(bool keepVertexLayout);

    bool SetVertices(const Vector3f* positions, UInt32 count);
    bool SetNormals(const Vector3f* normals, UInt32 count);
    bool SetTangents(const float* tangents, UInt32 count); // 4 floats each
    bool SetUv(int set, const float* values, int dimension, UInt32 count);
    bool SetColors32(const ColorRGBA32* colors, UInt32 count);
    void GetVertices(Vector3f* out) const;
    void GetNormals(Vector3f* out) const;
    void GetTangents(float* out) const;
    void GetUv(int set, float* out, int dimension) const;
    void GetColors32(ColorRGBA32* out) const;
    void GetColors(ColorRGBAf* out) const;

    // Bounds.
    const AABB& GetBounds() const { return m_LocalAABB; }
    void SetBounds(const AABB& bounds);
    void RecalculateNormals();
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);

    // Bones and blend shapes.
    const std::vector<MinMaxAABB>& GetCachedBonesBounds();
    bool VerifyBoneIndices(int boneCount);
    void ClearSkinCaches();
    void SetBindPoses(const std::vector<Matrix4x4f>& poses);
    void SetBoneWeights(const std::vector<BoneInfluence>& weights);
    const std::vector<BoneInfluence>& GetSkin() const { return m_Shared->m_Skin; }
    const std::vector<Matrix4x4f>& GetBindPoses() const { return m_Shared->m_BindPose; }
    BlendShapeData& GetBlendShapeData() { return m_Shapes; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }

    // Colour order.
    void UnswizzleColors();
    void SwizzleColorsForDevice();

    // Settings.
    UInt8 GetMeshFlags() const { return m_MeshFlags; }
    void SetMeshFlags(UInt8 flags) { m_MeshFlags = flags; }
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void MarkDynamic() { m_MeshFlags |= kDynamic; }
    UInt8 GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(UInt8 level) { m_MeshCompression = level; }
    UInt32 GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(UInt32 flags) { m_MeshUsageFlags = flags; }
    UInt32 GetInternalMeshID() const { return m_InternalMeshID; }
    SInt32 GetInstanceOwnerID() const { return m_InstanceOwnerID; }
    void SetInstanceOwnerID(SInt32 id) { m_InstanceOwnerID = id; }
    std::vector<UInt32>& GetBoneNameHashes() { return m_BoneNameHashes; }
    UInt32 GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(UInt32 hash) { m_RootBoneNameHash = hash; }

    // Collision meshes (cooked on first use through the physics module).
    void* GetTriangleCollisionMesh();
    void* GetConvexCollisionMesh();
    const MeshCollisionCache& GetCollisionCache() const { return m_CollisionCache; }

    // The underlying shared data for the transfer and compression code.
    SharedMeshData& GetWritableSharedData() { return *m_Shared; }

private:
    template<class T>
    StrideIterator<T> ChannelAt(int channel, int format, int minimumDimension, UInt32 vertex)
    {
        VertexData& data = m_Shared->m_VertexData;
        StrideIterator<T> view;
        if (data.GetDataPtr() == nullptr)
        {
            view.stride = 1;
            return view;
        }
        const ChannelInfo& info = data.GetChannel(channel);
        if (info.format == format && info.dimension >= minimumDimension && info.dimension != 0)
        {
            view.stride = data.GetChannelStride(channel);
            view.pointer = data.GetChannelPointer(channel) + size_t(vertex) * view.stride;
        }
        return view;
    }

    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferMeshData(TransferFunction& transfer, bool rawBranch);
    template<class TransferFunction>
    void TransferOlderVertexLayout(TransferFunction& transfer);
    bool ValidateLoadedData(std::string& problem);
    void LoadBakedCollisionMeshes(const std::vector<UInt8>& convex, const std::vector<UInt8>& triangles);
    // The cooked bytes of the physics meshes the usage flags ask for
    // (empty without the physics module).
    void CookStoredCollisionMeshes(std::vector<UInt8>& convex, std::vector<UInt8>& triangles);
    void ReleaseCollisionMeshes();
    void MarkCollisionDirty();
    void MarkVerticesChanged();
    void SetIndexData(UInt32 subMesh, const void* indices, UInt32 count, int topology, int flags);
    void ResetToEmpty();
    template<class T>
    void GetChannelAs(int channel, T* out, int format, int dimension) const;

    SharedMeshData* m_Shared;
    UInt8 m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    UInt8 m_MeshFlags = kVerticesDirty | kIndicesDirty;
    AABB m_LocalAABB = AABB::zero;
    BlendShapeData m_Shapes;
    std::vector<UInt32> m_BoneNameHashes;
    std::vector<MinMaxAABB> m_CachedBonesBounds;
    UInt32 m_RootBoneNameHash = 0;
    SInt32 m_MaxBoneIndex = -1; // -1 not computed, -2 a negative index was found
    MeshCollisionCache m_CollisionCache;
    UInt32 m_MeshUsageFlags = 0; // bit 1: bake convex on load, bit 2: bake triangles
    UInt32 m_InternalMeshID = 0;
    List<Object> m_ObjectUsers;
    List<MeshIntermediateUser> m_IntermediateUsers;
    SInt32 m_InstanceOwnerID = 0;
    // Device side: the device that made the buffers, the buffers, the
    // shared format of the uploaded layout, the GPU skin buffers (4, 2, 1 bones).
    GfxDevice* m_BufferDevice = nullptr;
    IndexBuffer* m_IndexBufferGPU = nullptr;
    VertexStreamSource m_VertexStreamsGPU[kMaxVertexStreams];
    MeshVertexFormat* m_VertexFormat = nullptr;
    VertexBuffer* m_SkinBuffers[3] = {nullptr, nullptr, nullptr};
    bool m_CpuDataFreed = false; // a non-readable mesh dropped its vertices or indices after upload
    bool m_CompressedRecordRefused = false; // during one read: the packed data was refused (and said so)
};

// The mesh a filter edits as its own: the given mesh when it was made for
// this filter, else a copy of it named "<name> Instance" (a mesh without
// vertices is reused, or one is made, and named like the filter). The
// caller owns a new mesh.
Mesh* GetInstantiatedMesh(Mesh* mesh, Object& filter);

template<class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(topology, "topology");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    StoredBounds bounds{&localAABB};
    transfer.Transfer(bounds, "localAABB");
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
    {
        // Older records store whether the sub-mesh is a strip.
        UInt32 isTriStrip = 0;
        transfer.Transfer(isTriStrip, "isTriStrip");
        topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
    }
}
