// The operations that change or read a mesh's geometry. Every change first
// makes the shared data private and ends by marking what changed; every
// refusal logs its error with the mesh as context and changes nothing.
#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Geometry/TriangleStrips.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexNormals.h"
#include "Runtime/Objects/ObjectLog.h"

namespace
{
constexpr UInt32 kPositionMask = 1u << kShaderChannelVertex;

// Channel records of `formats` with one channel replaced.
VertexChannelsLayout WithFormat(VertexChannelsLayout formats, int channel, int format, int dimension)
{
    formats.channels[channel] = {UInt8(format), UInt8(dimension)};
    return formats;
}

void LogOutOfBounds(const char* what)
{
    ObjectLogError(ObjectFormat("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", what));
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f::zero;
}
}

// Vertex layout.

VertexStreamsLayout Mesh::GetStreamsLayout() const
{
    if (!m_Shared->m_Skin.empty() || !m_Shapes.channels.empty())
        return TwoStreamLayout();
    VertexStreamsLayout layout = m_Shared->m_VertexData.GetStreamChannelMasks();
    layout.masks[0] = kAllChannelsMask & ~(layout.masks[1] | layout.masks[2] | layout.masks[3]);
    return layout;
}

void Mesh::ResizeVertices(UInt32 count, UInt32 channelMask)
{
    ResizeVerticesWithFormats(count, channelMask, 0, DefaultChannelFormats());
}

void Mesh::ResizeVerticesWithFormats(UInt32 count, UInt32 channelMask, UInt32 recreate, const VertexChannelsLayout& formats)
{
    ResizeVerticesWithLayout(count, channelMask, recreate, formats, GetStreamsLayout());
}

void Mesh::ResizeVerticesWithLayout(UInt32 count, UInt32 channelMask, UInt32 recreate, const VertexChannelsLayout& formats,
                                    const VertexStreamsLayout& streams)
{
    VertexData& data = m_Shared->m_VertexData;
    if (count == data.GetVertexCount() && channelMask == data.GetChannelMask() && recreate == 0)
        return;
    UnshareMeshData();
    VertexData& own = m_Shared->m_VertexData;
    const UInt32 current = own.GetChannelMask();
    if ((current & recreate & (1u << kShaderChannelColor)) && formats.channels[kShaderChannelColor].format != kChannelFormatColor)
        UnswizzleColors();
    own.Resize(count, recreate | (channelMask & ~current), current & ~channelMask, streams, formats);
    if (!m_Shared->m_Skin.empty())
        m_Shared->m_Skin.resize(count);
    m_MeshFlags |= kVerticesDirty;
}

void Mesh::RemoveVertexChannel(int channel)
{
    ResizeVertices(GetVertexCount(), GetAvailableChannels() & ~(1u << channel));
}

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    const UInt32 before = GetAvailableChannels();
    m_Shared->m_SubMeshes.assign(1, SubMesh());
    m_Shapes.Clear();
    m_Shared->m_IndexBuffer.clear();
    if (GetVertexCount() != 0)
    {
        if (keepVertexLayout)
            ResizeVertices(0, before);
        else
        {
            VertexData empty;
            m_Shared->m_VertexData.Swap(empty);
            m_MeshFlags |= kVerticesDirty;
        }
    }
    std::vector<BoneInfluence>().swap(m_Shared->m_Skin);
    m_MeshFlags &= UInt8(~kColorsSwizzled);
    ClearSkinCaches();
    SetChannelsDirty(before, true);
}

// Vertex channels.

bool Mesh::SetVertices(const Vector3f* positions, UInt32 count)
{
    if (count > kMaxVertexCount)
    {
        ObjectLogError("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", GetInstanceID());
        return false;
    }
    if (count < GetVertexCount())
    {
        const std::vector<UInt8>& buffer = m_Shared->m_IndexBuffer;
        for (size_t i = 0; i + 1 < buffer.size(); i += 2)
            if (UInt32(buffer[i] | (buffer[i + 1] << 8)) >= count)
            {
                ObjectLogError("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.",
                               GetInstanceID());
                return false;
            }
    }
    UnshareMeshData();
    const UInt32 previous = GetVertexCount();
    const bool countChanged = count != previous;
    if (countChanged)
    {
        const UInt32 others = GetAvailableChannels() & ~kPositionMask;
        ResizeVertices(count, GetAvailableChannels() | kPositionMask);
        if (count > previous && previous != 0 && others != 0)
            FillDefaultVertexValues(previous, count - previous, others, m_Shared->m_VertexData);
    }
    const ChannelInfo& channel = m_Shared->m_VertexData.GetChannel(kShaderChannelVertex);
    if (channel.format != kChannelFormatFloat || channel.dimension != 3)
        ResizeVerticesWithFormats(count, GetAvailableChannels() | kPositionMask, kPositionMask, DefaultChannelFormats());
    StrideIterator<Vector3f> out = GetChannelIterator<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    for (UInt32 v = 0; v < count && !out.IsNull(); ++v)
        out[v] = positions[v];
    SetChannelsDirty(kPositionMask, false);
    if (countChanged)
        NotifyBoundsChanged();
    return true;
}

bool Mesh::SetNormals(const Vector3f* normals, UInt32 count)
{
    if (normals == nullptr || count == 0)
        RemoveVertexChannel(kShaderChannelNormal);
    else if (count != GetVertexCount())
    {
        LogOutOfBounds("normals");
        return false;
    }
    else
    {
        UnshareMeshData();
        ResizeVerticesWithFormats(count, GetAvailableChannels() | (1u << kShaderChannelNormal), 1u << kShaderChannelNormal,
                                  WithFormat(DefaultChannelFormats(), kShaderChannelNormal, kChannelFormatFloat, 3));
        StrideIterator<Vector3f> out = GetChannelIterator<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
        for (UInt32 v = 0; v < count; ++v)
            out[v] = normals[v];
    }
    MarkVerticesChanged();
    return true;
}

bool Mesh::SetTangents(const float* tangents, UInt32 count)
{
    if (tangents == nullptr || count == 0)
        RemoveVertexChannel(kShaderChannelTangent);
    else if (count != GetVertexCount())
    {
        LogOutOfBounds("tangents");
        return false;
    }
    else
    {
        UnshareMeshData();
        ResizeVerticesWithFormats(count, GetAvailableChannels() | (1u << kShaderChannelTangent), 1u << kShaderChannelTangent,
                                  WithFormat(DefaultChannelFormats(), kShaderChannelTangent, kChannelFormatFloat, 4));
        StrideIterator<float> out = GetChannelIterator<float>(kShaderChannelTangent, kChannelFormatFloat, 4);
        for (UInt32 v = 0; v < count; ++v)
            std::copy(tangents + 4 * v, tangents + 4 * v + 4, &out[v]);
    }
    MarkVerticesChanged();
    return true;
}

bool Mesh::SetUv(int set, const float* values, int dimension, UInt32 count)
{
    if (set < 0 || set > 3 || dimension < 1 || dimension > 4)
        return false;
    const int channel = kShaderChannelTexCoord0 + set;
    if (values == nullptr || count == 0)
    {
        RemoveVertexChannel(channel);
        SetChannelsDirty(1u << channel, false);
        return true;
    }
    if (count != GetVertexCount())
    {
        LogOutOfBounds(set == 1 ? "uv2" : "uv");
        return false;
    }
    UnshareMeshData();
    ResizeVerticesWithFormats(count, GetAvailableChannels() | (1u << channel), 1u << channel,
                              WithFormat(DefaultChannelFormats(), channel, kChannelFormatFloat, dimension));
    StrideIterator<float> out = GetChannelIterator<float>(channel, kChannelFormatFloat, dimension);
    for (UInt32 v = 0; v < count; ++v)
        std::copy(values + size_t(dimension) * v, values + size_t(dimension) * (v + 1), &out[v]);
    SetChannelsDirty(1u << channel, false);
    return true;
}

bool Mesh::SetColors32(const ColorRGBA32* colors, UInt32 count)
{
    if (colors == nullptr || count == 0)
    {
        RemoveVertexChannel(kShaderChannelColor);
        MarkVerticesChanged();
        m_MeshFlags &= UInt8(~kColorsSwizzled);
        return true;
    }
    if (count != GetVertexCount())
    {
        LogOutOfBounds("colors");
        return false;
    }
    UnshareMeshData();
    ResizeVerticesWithFormats(count, GetAvailableChannels() | (1u << kShaderChannelColor), 1u << kShaderChannelColor,
                              WithFormat(DefaultChannelFormats(), kShaderChannelColor, kChannelFormatColor, 4));
    // The device reads colours in stored order here: a plain copy, no mark.
    m_MeshFlags &= UInt8(~kColorsSwizzled);
    StrideIterator<ColorRGBA32> out = GetChannelIterator<ColorRGBA32>(kShaderChannelColor, kChannelFormatColor, 4);
    for (UInt32 v = 0; v < count; ++v)
        out[v] = colors[v];
    MarkVerticesChanged();
    return true;
}

template<class T>
void Mesh::GetChannelAs(int channel, T* out, int format, int dimension) const
{
    const UInt32 count = GetVertexCount();
    std::memset(static_cast<void*>(out), 0, size_t(count) * GetVertexFormatSize(format) * dimension);
    SingleChannelView view(out, count, channel, format, dimension);
    CopyVertexChannels(count, 1u << channel, m_Shared->m_VertexData, view);
}

void Mesh::GetVertices(Vector3f* out) const { GetChannelAs(kShaderChannelVertex, out, kChannelFormatFloat, 3); }
void Mesh::GetNormals(Vector3f* out) const { GetChannelAs(kShaderChannelNormal, out, kChannelFormatFloat, 3); }
void Mesh::GetTangents(float* out) const { GetChannelAs(kShaderChannelTangent, out, kChannelFormatFloat, 4); }
void Mesh::GetUv(int set, float* out, int dimension) const
{
    GetChannelAs(kShaderChannelTexCoord0 + set, out, kChannelFormatFloat, dimension);
}
void Mesh::GetColors32(ColorRGBA32* out) const { GetChannelAs(kShaderChannelColor, out, kChannelFormatColor, 4); }
void Mesh::GetColors(ColorRGBAf* out) const { GetChannelAs(kShaderChannelColor, out, kChannelFormatFloat, 4); }

// Indices and sub-meshes.

bool Mesh::SetIndices(const void* indices, UInt32 count, UInt32 subMesh, int topology, int flags)
{
    const int id = GetInstanceID();
    const bool reserveOnly = (flags & kIndicesReserveOnly) != 0;
    if (indices == nullptr && count > 0 && !reserveOnly)
    {
        ObjectLogError("failed setting triangles. triangles is NULL", id);
        return false;
    }
    if (subMesh >= GetSubMeshCount())
    {
        ObjectLogError("Failed setting triangles. Submesh index is out of bounds.", id);
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ObjectLogError("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", id);
        return false;
    }
    if (!reserveOnly)
        for (UInt32 i = 0; i < count; ++i)
        {
            UInt32 index = (flags & kIndices16Bit) ? static_cast<const UInt16*>(indices)[i] : static_cast<const UInt32*>(indices)[i];
            if (index >= GetVertexCount())
            {
                ObjectLogError(ObjectFormat("Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %d, VertexCount: %d",
                                            int(count), int(GetVertexCount())), id);
                return false;
            }
        }
    UnshareMeshData();
    SetIndexData(subMesh, indices, count, topology, flags);
    SubMesh& record = m_Shared->m_SubMeshes[subMesh];
    if (flags & kIndicesUseMeshBounds)
    {
        record.firstVertex = 0;
        record.vertexCount = GetVertexCount();
        record.localAABB = m_LocalAABB;
    }
    else
    {
        UpdateSubMeshVertexRange(subMesh);
        if ((flags & kIndicesSkipBounds) == 0)
        {
            RecalculateSubMeshBounds(subMesh);
            SetBounds(m_LocalAABB);
        }
    }
    if (flags & kIndicesMarkCollisionDirty)
        MarkCollisionDirty();
    SetChannelsDirty(0, true);
    return true;
}

void Mesh::SetIndexData(UInt32 subMesh, const void* indices, UInt32 count, int topology, int flags)
{
    std::vector<UInt8>& buffer = m_Shared->m_IndexBuffer;
    std::vector<SubMesh>& subMeshes = m_Shared->m_SubMeshes;
    SubMesh& record = subMeshes[subMesh];
    const size_t begin = std::min<size_t>(record.firstByte, buffer.size());
    const size_t oldEnd = std::min<size_t>(begin + size_t(record.indexCount) * 2, buffer.size());
    const size_t newBytes = size_t(count) * 2;
    if (newBytes > oldEnd - begin)
        buffer.insert(buffer.begin() + oldEnd, newBytes - (oldEnd - begin), 0);
    else
        buffer.erase(buffer.begin() + begin + newBytes, buffer.begin() + oldEnd);
    record.firstByte = UInt32(begin);
    record.indexCount = count;
    record.topology = topology;
    // Strips and quads get their triangle-list copy again at upload.
    record.triangleListFirstByte = 0;
    record.triangleListIndexCount = 0;
    for (size_t s = subMesh + 1; s < subMeshes.size(); ++s)
        subMeshes[s].firstByte = subMeshes[s - 1].firstByte + 2 * subMeshes[s - 1].indexCount;
    if (flags & kIndicesReserveOnly)
        return;
    UInt16* out = reinterpret_cast<UInt16*>(buffer.data() + begin);
    for (UInt32 i = 0; i < count; ++i)
        out[i] = (flags & kIndices16Bit) ? static_cast<const UInt16*>(indices)[i] : UInt16(static_cast<const UInt32*>(indices)[i]);
}

void Mesh::UpdateSubMeshVertexRange(size_t subMesh)
{
    SubMesh& record = m_Shared->m_SubMeshes[subMesh];
    const UInt16* indices = GetSubMeshIndices16(subMesh);
    if (indices == nullptr || record.indexCount == 0)
    {
        record.firstVertex = 0;
        record.vertexCount = 0;
        return;
    }
    auto [low, high] = std::minmax_element(indices, indices + record.indexCount);
    record.firstVertex = *low;
    record.vertexCount = UInt32(*high) - *low + 1;
}

void Mesh::GetTriangles(std::vector<UInt32>& out) const
{
    out.clear();
    for (size_t s = 0; s < m_Shared->m_SubMeshes.size(); ++s)
    {
        const SubMesh& record = m_Shared->m_SubMeshes[s];
        const UInt16* indices = GetSubMeshIndices16(s);
        if (indices == nullptr)
            continue;
        const UInt32 n = record.indexCount;
        switch (record.topology)
        {
        case kPrimitiveTriangles: out.insert(out.end(), indices, indices + n); break;
        case kPrimitiveTriangleStrip: DestripifyToUInt32(indices, int(n), out); break;
        case kPrimitiveQuads:
            for (UInt32 q = 0; q + 4 <= n; q += 4)
                out.insert(out.end(), {indices[q], indices[q + 1], indices[q + 2], indices[q], indices[q + 2], indices[q + 3]});
            break;
        default: ObjectLogError("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID()); break;
        }
    }
}

void Mesh::GetIndices(std::vector<UInt32>& out, UInt32 subMesh) const
{
    out.clear();
    if (subMesh >= GetSubMeshCount())
    {
        ObjectLogError("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const UInt16* indices = GetSubMeshIndices16(subMesh);
    if (indices != nullptr)
        out.assign(indices, indices + m_Shared->m_SubMeshes[subMesh].indexCount);
}

void Mesh::SetSubMeshCount(UInt32 count, bool recomputeBounds)
{
    UnshareMeshData();
    std::vector<SubMesh>& subMeshes = m_Shared->m_SubMeshes;
    std::vector<UInt8>& buffer = m_Shared->m_IndexBuffer;
    if (count == 0)
    {
        buffer.clear();
        subMeshes.clear();
        return;
    }
    if (count < subMeshes.size())
    {
        buffer.resize(std::min<size_t>(subMeshes[count].firstByte, buffer.size()));
        subMeshes.resize(count);
        return;
    }
    while (subMeshes.size() < count)
    {
        SubMesh record;
        record.firstByte = UInt32(buffer.size());
        subMeshes.push_back(record);
    }
    if (recomputeBounds)
        NotifyBoundsChanged();
}

UInt32 Mesh::GetPrimitiveCount() const
{
    // Strips and line strips shorter than one primitive count none.
    UInt32 total = 0;
    for (const SubMesh& record : m_Shared->m_SubMeshes)
    {
        const UInt32 n = record.indexCount;
        switch (record.topology)
        {
        case kPrimitiveTriangles: total += n / 3; break;
        case kPrimitiveTriangleStrip: total += n > 2 ? n - 2 : 0; break;
        case kPrimitiveQuads: total += (n / 4) * 2; break;
        case kPrimitiveLines: total += n / 2; break;
        case kPrimitiveLineStrip: total += n > 1 ? n - 1 : 0; break;
        case kPrimitivePoints: total += n; break;
        default: break;
        }
    }
    return total;
}

void Mesh::SwapIndexBytes()
{
    std::vector<UInt8>& buffer = m_Shared->m_IndexBuffer;
    for (size_t i = 0; i + 1 < buffer.size(); i += 2)
        std::swap(buffer[i], buffer[i + 1]);
}

// Normals and transformed copies.

void Mesh::RecalculateNormals()
{
    UnshareMeshData();
    const UInt32 count = GetVertexCount();
    if (count != 0)
    {
        const UInt32 wanted = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);
        if ((GetAvailableChannels() & wanted) != wanted)
            ResizeVertices(count, GetAvailableChannels() | wanted);
        std::vector<UInt32> triangles;
        GetTriangles(triangles);
        StrideIterator<Vector3f> positions = GetChannelIterator<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
        StrideIterator<Vector3f> normals = GetChannelIterator<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
        if (!positions.IsNull() && !normals.IsNull())
            ComputeVertexNormals(positions, triangles.data(), count, triangles.size() / 3, normals);
    }
    MarkVerticesChanged();
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    UnshareMeshData();
    const bool shared = m_Shared == source.m_Shared;
    const VertexData& from = source.m_Shared->m_VertexData;
    const UInt32 count = from.GetVertexCount();
    if (!shared)
    {
        VertexData copy(from, from.GetChannelMask());
        m_Shared->m_VertexData.Swap(copy);
        m_Shared->m_IndexBuffer = source.m_Shared->m_IndexBuffer;
        m_Shared->m_SubMeshes = source.m_Shared->m_SubMeshes;
        m_Shared->m_Skin = source.m_Shared->m_Skin;
    }
    Matrix3x3f normalMatrix(matrix);
    normalMatrix.InvertTranspose();
    Matrix3x3f upper(matrix);
    StrideIterator<Vector3f> positions = GetChannelIterator<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    StrideIterator<Vector3f> normals = GetChannelIterator<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
    StrideIterator<Vector3f> tangents = GetChannelIterator<Vector3f>(kShaderChannelTangent, kChannelFormatFloat, 4);
    for (UInt32 v = 0; v < count; ++v)
    {
        if (!positions.IsNull())
            positions[v] = matrix.MultiplyPoint3(positions[v]);
        if (!normals.IsNull())
            normals[v] = NormalizeOrZero(normalMatrix.MultiplyVector3(normals[v]));
        if (!tangents.IsNull())
            tangents[v] = NormalizeOrZero(upper.MultiplyVector3(tangents[v]));
    }
    m_MeshFlags = UInt8((m_MeshFlags & ~kColorsSwizzled) | (source.m_MeshFlags & kColorsSwizzled));
    m_LocalAABB = source.m_LocalAABB;
    MarkCollisionDirty();
    SetChannelsDirty(GetAvailableChannels(), true);
    ClearSkinCaches();
}

// Bones.

bool Mesh::VerifyBoneIndices(int boneCount)
{
    if (m_MaxBoneIndex == -2)
        return false;
    if (m_MaxBoneIndex == -1)
    {
        m_MaxBoneIndex = -2;
        SInt32 largest = 0;
        for (const BoneInfluence& influence : m_Shared->m_Skin)
            for (SInt32 index : influence.boneIndex)
            {
                if (index < 0)
                    return false;
                largest = std::max(largest, index);
            }
        m_MaxBoneIndex = largest;
    }
    return m_MaxBoneIndex < boneCount;
}

const std::vector<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    const std::vector<Matrix4x4f>& poses = m_Shared->m_BindPose;
    if (!m_CachedBonesBounds.empty() && m_CachedBonesBounds.size() == poses.size())
        return m_CachedBonesBounds;
    if (!VerifyBoneIndices(int(poses.size())))
    {
        ObjectLogError("Bone influences index is not within the number of bones.", GetInstanceID());
        std::vector<MinMaxAABB>().swap(m_CachedBonesBounds);
        return m_CachedBonesBounds;
    }
    m_CachedBonesBounds.assign(poses.size(), MinMaxAABB());
    StrideIterator<Vector3f> positions = GetChannelIterator<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    const UInt32 count = std::min<UInt32>(GetVertexCount(), UInt32(m_Shared->m_Skin.size()));
    if (positions.IsNull())
        return m_CachedBonesBounds;
    std::vector<MinMaxAABB> corners(count);
    for (UInt32 v = 0; v < count; ++v)
        corners[v].Encapsulate(positions[v]);
    for (const BlendShapeVertex& delta : m_Shapes.vertices)
        if (delta.index < count)
            corners[delta.index].Encapsulate(positions[delta.index] + delta.vertex);
    for (UInt32 v = 0; v < count; ++v)
    {
        const BoneInfluence& influence = m_Shared->m_Skin[v];
        for (int k = 0; k < 4; ++k)
        {
            if (!(influence.weight[k] > 0.0f))
                continue;
            const Matrix4x4f& pose = poses[influence.boneIndex[k]];
            m_CachedBonesBounds[influence.boneIndex[k]].Encapsulate(pose.MultiplyPoint3(corners[v].m_Min));
            m_CachedBonesBounds[influence.boneIndex[k]].Encapsulate(pose.MultiplyPoint3(corners[v].m_Max));
        }
    }
    return m_CachedBonesBounds;
}

void Mesh::ClearSkinCaches()
{
    std::vector<MinMaxAABB>().swap(m_CachedBonesBounds);
    std::vector<BoneInfluence2>().swap(m_Shared->m_Skin2);
    std::vector<SInt32>().swap(m_Shared->m_Skin1);
    m_MaxBoneIndex = -1;
}

void Mesh::SetBindPoses(const std::vector<Matrix4x4f>& poses)
{
    UnshareMeshData();
    m_Shared->m_BindPose = poses;
    ClearSkinCaches();
    SetChannelsDirty(0, false);
}

void Mesh::SetBoneWeights(const std::vector<BoneInfluence>& weights)
{
    UnshareMeshData();
    if (weights.empty())
        std::vector<BoneInfluence>().swap(m_Shared->m_Skin);
    else
    {
        m_Shared->m_Skin = weights;
        m_Shared->m_Skin.resize(GetVertexCount());
    }
    ClearSkinCaches();
    SetChannelsDirty(0, false);
}
