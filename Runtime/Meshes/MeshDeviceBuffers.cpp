// The mesh's device buffers: lazy upload of the dirty parts, strips and
// quads turned into triangle lists at upload, the CPU copies dropped after
// upload for non-readable meshes, what a draw receives, and the GPU copies
// of the skin data.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
constexpr UInt32 kDataStaysValid = 1;
constexpr UInt32 kDeviceCopiesData = 0;

// Appends the triangle lists of every strip and quad sub-mesh to `indices`
// and records where they lie. Sub-meshes too short to hold one triangle
// get an empty list, so no stale range outlives an edit.
void AppendConvertedTriangleLists(std::vector<UInt16>& indices, std::vector<SubMesh>& subMeshes)
{
    for (SubMesh& subMesh : subMeshes)
    {
        const bool strip = subMesh.topology == kPrimitiveTriangleStrip, quads = subMesh.topology == kPrimitiveQuads;
        if (!strip && !quads)
            continue;
        const UInt32 n = subMesh.indexCount, first = subMesh.firstByte / 2;
        const size_t before = indices.size();
        subMesh.triangleListFirstByte = 0;
        subMesh.triangleListIndexCount = 0;
        if (first + size_t(n) > before || (strip && n <= 2) || (quads && n <= 3))
            continue;
        if (strip)
        {
            indices.reserve(before + 3 * size_t(n - 2));
            for (UInt32 j = 0; j + 2 < n; ++j)
            {
                UInt16 a = indices[first + j], b = indices[first + j + 1];
                const UInt16 c = indices[first + j + 2];
                if (a == b || b == c || a == c)
                    continue; // degenerate
                if (j & 1)
                    std::swap(a, b);
                indices.insert(indices.end(), {a, b, c});
            }
        }
        else
        {
            for (UInt32 q = 0; q + 4 <= n; q += 4)
            {
                const UInt16 a = indices[first + q], b = indices[first + q + 1];
                const UInt16 c = indices[first + q + 2], d = indices[first + q + 3];
                indices.insert(indices.end(), {a, b, c, a, c, d});
            }
        }
        subMesh.triangleListFirstByte = UInt32(2 * before);
        subMesh.triangleListIndexCount = UInt32(indices.size() - before);
    }
}

bool NeedsTriangleLists(const std::vector<SubMesh>& subMeshes)
{
    return std::any_of(subMeshes.begin(), subMeshes.end(), [](const SubMesh& s) {
        return s.topology == kPrimitiveTriangleStrip || s.topology == kPrimitiveQuads;
    });
}

// Appends the non-null stream slots of a mesh; returns how many it added.
int AppendStreams(MeshBuffers& out, const Mesh& mesh)
{
    int added = 0;
    for (int s = 0; s < kMaxVertexStreams && out.streamCount < kMaxVertexStreams; ++s)
    {
        const VertexStreamSource& slot = mesh.GetVertexStreamGPU(s);
        if (slot.buffer == nullptr)
            break;
        out.streams[out.streamCount++] = slot;
        ++added;
    }
    return added;
}

int CountStreams(const Mesh& mesh)
{
    int count = 0;
    while (count < kMaxVertexStreams && mesh.GetVertexStreamGPU(count).buffer != nullptr)
        ++count;
    return count;
}
} // namespace

bool Mesh::GetMeshBuffers(GfxDevice& device, MeshBuffers& out, UInt32 requiredChannels, const Mesh* additionalStreams,
                          int flags)
{
    const bool dirty = (m_MeshFlags & (kVerticesDirty | kIndicesDirty)) != 0;
    // Copies a non-readable mesh gave up come back from its file first.
    if (dirty && m_CpuDataFreed)
        UploadMeshData(device, false);
    else if (dirty)
        CreateMesh(device);

    if (m_VertexFormat == nullptr || GetVertexCount() == 0)
    {
        out = MeshBuffers();
        return false;
    }
    UInt32 available = GetVertexData().GetChannelMask();
    if (flags == 0)
    {
        out.indexBuffer = m_IndexBufferGPU;
        out.streamCount = 0;
    }
    AppendStreams(out, *this);

    // Four streams feed a draw; extra streams that would push the default
    // streams past them are left out rather than written beyond the array.
    if (additionalStreams != nullptr && !(flags & kMeshBuffersStreamsOnly))
    {
        const UInt32 withExtra = available | additionalStreams->GetVertexData().GetChannelMask();
        if (out.streamCount + CountStreams(*additionalStreams) + CountDefaultVertexStreams(requiredChannels, withExtra) >
            kMaxVertexStreams)
        {
            LogMessageOnce("Mesh draw needs more than four vertex streams; its additional vertex streams are ignored",
                           kLogModeError, GetInstanceID());
            additionalStreams = nullptr;
        }
    }
    const MeshVertexFormat* second = nullptr;
    if (additionalStreams != nullptr && out.streamCount < kMaxVertexStreams && AppendStreams(out, *additionalStreams) > 0)
    {
        available |= additionalStreams->GetVertexData().GetChannelMask();
        second = additionalStreams->m_VertexFormat;
    }
    if (!(flags & kMeshBuffersStreamsOnly))
    {
        if (!AddDefaultVertexStreams(device, out, GetVertexCount(), requiredChannels, available))
            LogMessageOnce("Mesh draw needs more than four vertex streams; default streams are left out",
                           kLogModeError, GetInstanceID());
        out.declaration = m_VertexFormat->GetVertexDeclaration(device, requiredChannels, second);
    }
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

DrawBuffersRange Mesh::GetSubMeshForDraw(int subMesh, bool stripsAsTriangles) const
{
    const SubMesh& record = m_Shared->m_SubMeshes[size_t(subMesh)];
    DrawBuffersRange range;
    range.topology = record.topology;
    range.firstIndexByte = record.firstByte;
    range.indexCount = record.indexCount;
    range.baseVertex = record.baseVertex;
    range.firstVertex = record.firstVertex;
    range.vertexCount = record.vertexCount;
    range.instanceCount = record.spare;
    if ((stripsAsTriangles && record.topology == kPrimitiveTriangleStrip) ||
        (!stripsAsTriangles && record.topology == kPrimitiveQuads))
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = record.triangleListFirstByte;
        range.indexCount = record.triangleListIndexCount;
    }
    return range;
}

void Mesh::CreateMesh(GfxDevice& device)
{
    if (m_BufferDevice != nullptr && m_BufferDevice != &device)
        ReleaseGfxResources();
    m_BufferDevice = &device;
    const UInt32 usage = (m_MeshFlags & kDynamic) ? 1 : 0;
    const UInt32 hint = (m_MeshFlags & kSecondBufferHint) ? 1 : 0;
    const char* name = GetName();
    if (m_MeshFlags & kVerticesDirty)
    {
        const VertexData& data = GetVertexData();
        DestroySkinBuffers();
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = data.GetStream(s);
            VertexStreamSource& slot = m_VertexStreamsGPU[s];
            if (stream.channelMask != 0 && data.GetVertexCount() > 0 && data.GetDataPtr() != nullptr)
            {
                if (slot.buffer == nullptr)
                    slot.buffer = device.CreateVertexBuffer();
                device.UpdateVertexBuffer(slot.buffer, usage, hint, size_t(data.GetVertexCount()) * stream.stride,
                                          data.GetDataPtr() + stream.offset, kDataStaysValid);
                device.SetVertexBufferName(slot.buffer, name);
                slot.stride = stream.stride;
            }
            else if (slot.buffer != nullptr)
            {
                device.DeleteVertexBuffer(slot.buffer);
                slot = VertexStreamSource();
            }
        }
        m_VertexFormat = GetMeshVertexFormatManager().GetVertexFormat(data.GetChannels());
    }
    if (m_MeshFlags & kIndicesDirty)
    {
        std::vector<UInt8>& bytes = m_Shared->m_IndexBuffer;
        if (bytes.size() < 2)
        {
            device.DeleteIndexBuffer(m_IndexBufferGPU);
            m_IndexBufferGPU = nullptr;
        }
        else
        {
            if (m_IndexBufferGPU == nullptr)
                m_IndexBufferGPU = device.CreateIndexBuffer();
            if (NeedsTriangleLists(m_Shared->m_SubMeshes))
            {
                std::vector<UInt16> indices(bytes.size() / 2);
                std::memcpy(indices.data(), bytes.data(), indices.size() * 2);
                AppendConvertedTriangleLists(indices, m_Shared->m_SubMeshes);
                device.UpdateIndexBuffer(m_IndexBufferGPU, usage, hint, indices.size() * 2, indices.data(),
                                         kDeviceCopiesData);
            }
            else
                device.UpdateIndexBuffer(m_IndexBufferGPU, usage, hint, bytes.size(), bytes.data(), kDataStaysValid);
            device.SetIndexBufferName(m_IndexBufferGPU, name);
        }
    }
    m_MeshFlags &= UInt8(~(kVerticesDirty | kIndicesDirty));
    DestroySkinBuffers();
}

void Mesh::UploadMeshData(GfxDevice& device, bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    // Copies dropped earlier come back from the file before they are uploaded again.
    if (m_CpuDataFreed)
    {
        const PersistenceServices& persistence = GetPersistenceServices();
        if (persistence.reloadFromDisk == nullptr || !persistence.reloadFromDisk(*this))
            return;
        m_CpuDataFreed = false;
    }
    ClearSkinCaches();
    if (m_MeshFlags & (kVerticesDirty | kIndicesDirty))
        CreateMesh(device);
    // Only a mesh that can be read again from its file gives up its copies;
    // any other keeps them so that it can be uploaded again after a release.
    if (m_IsReadable || !m_Shared->m_Skin.empty() || !IsPersistent() || GetPersistenceServices().reloadFromDisk == nullptr)
        return;
    if (m_KeepVertices && m_KeepIndices)
        return;
    UnshareMeshData();
    if (!m_KeepVertices)
        m_Shared->m_VertexData.Deallocate();
    if (!m_KeepIndices)
        std::vector<UInt8>().swap(m_Shared->m_IndexBuffer);
    m_CpuDataFreed = true;
}

void Mesh::ReleaseGfxResources()
{
    if (m_BufferDevice != nullptr)
    {
        DestroySkinBuffers();
        for (VertexStreamSource& slot : m_VertexStreamsGPU)
        {
            m_BufferDevice->DeleteVertexBuffer(slot.buffer);
            slot = VertexStreamSource();
        }
        m_BufferDevice->DeleteIndexBuffer(m_IndexBufferGPU);
        m_IndexBufferGPU = nullptr;
        m_BufferDevice = nullptr;
    }
    m_VertexFormat = nullptr;
    m_MeshFlags |= kVerticesDirty | kIndicesDirty;
}

const void* Mesh::GetSkinInfluences(int bonesPerVertex)
{
    const std::vector<BoneInfluence>& skin = m_Shared->m_Skin;
    if (skin.empty())
        return nullptr;
    switch (bonesPerVertex)
    {
    case 4:
        return skin.data();
    case 2:
        if (m_Shared->m_Skin2.empty())
        {
            m_Shared->m_Skin2.resize(skin.size());
            for (size_t i = 0; i < skin.size(); ++i)
            {
                const float sum = skin[i].weight[0] + skin[i].weight[1];
                BoneInfluence2& pair = m_Shared->m_Skin2[i];
                // Two zero weights keep the first bone whole instead of dividing by zero.
                pair.weight[0] = sum > 0.0f ? skin[i].weight[0] / sum : 1.0f;
                pair.weight[1] = sum > 0.0f ? skin[i].weight[1] / sum : 0.0f;
                pair.boneIndex[0] = skin[i].boneIndex[0];
                pair.boneIndex[1] = skin[i].boneIndex[1];
            }
        }
        return m_Shared->m_Skin2.data();
    case 1:
        if (m_Shared->m_Skin1.empty())
        {
            m_Shared->m_Skin1.resize(skin.size());
            for (size_t i = 0; i < skin.size(); ++i)
                m_Shared->m_Skin1[i] = skin[i].boneIndex[0];
        }
        return m_Shared->m_Skin1.data();
    default:
        return nullptr;
    }
}

VertexBuffer* Mesh::GetSkinBuffer(GfxDevice& device, int bonesPerVertex)
{
    const void* influences = GetSkinInfluences(bonesPerVertex);
    if (influences == nullptr)
        return nullptr;
    MeshBuffers buffers;
    if (!GetMeshBuffers(device, buffers, GetVertexData().GetChannelMask()) || buffers.indexBuffer == nullptr)
        return nullptr;
    const int slot = bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : 2;
    if (m_SkinBuffers[slot] == nullptr)
    {
        const size_t bytesPerVertex = bonesPerVertex == 4 ? 32 : bonesPerVertex == 2 ? 16 : 4;
        // The device reads each record as its bone indices, then its
        // weights; the CPU records hold the weights first.
        const int count = bonesPerVertex == 4 ? 4 : bonesPerVertex == 2 ? 2 : 0;
        std::vector<UInt8> records(size_t(GetVertexCount()) * bytesPerVertex);
        const UInt8* source = static_cast<const UInt8*>(influences);
        for (size_t v = 0; count > 0 && v < GetVertexCount(); ++v)
        {
            UInt8* record = records.data() + v * bytesPerVertex;
            std::memcpy(record, source + v * bytesPerVertex + 4 * count, 4 * size_t(count));
            std::memcpy(record + 4 * count, source + v * bytesPerVertex, 4 * size_t(count));
        }
        if (count == 0)
            std::memcpy(records.data(), source, records.size());
        m_SkinBuffers[slot] = device.CreateVertexBuffer();
        device.UpdateVertexBuffer(m_SkinBuffers[slot], 0, 0, records.size(), records.data(), kDeviceCopiesData);
    }
    return m_SkinBuffers[slot];
}

void Mesh::DestroySkinBuffers()
{
    for (VertexBuffer*& buffer : m_SkinBuffers)
    {
        if (buffer != nullptr && m_BufferDevice != nullptr)
            m_BufferDevice->DeleteVertexBuffer(buffer);
        buffer = nullptr;
    }
}
