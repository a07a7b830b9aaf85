/*
 * Builds SharedMeshData by hand, so that tests and benchmarks know exactly which vertices, indices
 * and bounds they pass on. Both builders allocate the vertex storage first, fill it vertex by
 * vertex and then append the index bytes together with a sub-mesh record. The box is returned
 * through `bounds`, and the caller has to release the reference it receives.
 */
#include "Runtime/UI/Tests/CanvasMeshFixtures.h"

#include <cstring>

#include "Runtime/Meshes/VertexData.h"

namespace
{
constexpr UInt32 kPosition = 1u << kShaderChannelVertex, kNormal = 1u << kShaderChannelNormal,
                 kColor = 1u << kShaderChannelColor, kUV0 = 1u << kShaderChannelTexCoord0;

SharedMeshData* NewVertexData(UInt32 vertexCount, bool withNormals)
{
    auto* data = KYVEX_NEW(SharedMeshData, kMemDefault)(kMemDefault);
    data->m_VertexData.Resize(vertexCount, kPosition | kColor | kUV0 | (withNormals ? kNormal : 0), 0,
                              SingleStreamLayout(), DefaultChannelFormats());
    return data;
}

// The stride is in bytes and spans the other channels of the single stream too, so the offset is
// added to a byte pointer and the cast comes last.
template<class T>
T* Channel(SharedMeshData& data, int channel, UInt32 vertex)
{
    VertexData& vertices = data.m_VertexData;
    UInt8* first = vertices.GetChannelPointer(channel);
    return reinterpret_cast<T*>(first + size_t(vertex) * vertices.GetChannelStride(channel));
}

void SetVertex(SharedMeshData& data, UInt32 v, float x, float y, float z, ColorRGBA32 color, bool withNormals)
{
    float* position = Channel<float>(data, kShaderChannelVertex, v);
    position[0] = x, position[1] = y, position[2] = z;
    std::memcpy(Channel<UInt8>(data, kShaderChannelColor, v), &color, 4);
    float* uv = Channel<float>(data, kShaderChannelTexCoord0, v);
    uv[0] = x, uv[1] = y;
    // The normal channel exists only when NewVertexData was asked for it, so the flag must be the
    // same in both calls.
    if (withNormals)
    {
        float* normal = Channel<float>(data, kShaderChannelNormal, v);
        normal[0] = 0, normal[1] = 1, normal[2] = 0;
    }
}

void AddSubMesh(SharedMeshData& data, const std::vector<UInt16>& indices, UInt32 firstVertex, UInt32 vertexCount)
{
    SubMesh subMesh;
    // Taken before the insert, while the buffer's size is still the offset of the new indices. The
    // second quad starts at byte 12: six indices of two bytes.
    subMesh.firstByte = UInt32(data.m_IndexBuffer.size());
    subMesh.indexCount = UInt32(indices.size());
    subMesh.firstVertex = firstVertex;
    subMesh.vertexCount = vertexCount;
    const auto* bytes = reinterpret_cast<const UInt8*>(indices.data());
    data.m_IndexBuffer.insert(data.m_IndexBuffer.end(), bytes, bytes + 2 * indices.size());
    data.m_SubMeshes.push_back(subMesh);
}
} // namespace

SharedMeshData* NewQuadMeshData(const std::vector<QuadSpec>& quads, bool withNormals, AABB& bounds)
{
    SharedMeshData* data = NewVertexData(UInt32(4 * quads.size()), withNormals);
    MinMaxAABB box;
    for (size_t q = 0; q < quads.size(); ++q)
    {
        const QuadSpec& quad = quads[q];
        const UInt32 first = UInt32(4 * q);
        SetVertex(*data, first + 0, quad.minX, quad.minY, quad.z, quad.color, withNormals);
        SetVertex(*data, first + 1, quad.minX, quad.maxY, quad.z, quad.color, withNormals);
        SetVertex(*data, first + 2, quad.maxX, quad.maxY, quad.z, quad.color, withNormals);
        SetVertex(*data, first + 3, quad.maxX, quad.minY, quad.z, quad.color, withNormals);
        // Indices count from the start of the whole mesh, not from the quad: the second quad gets
        // 4, 5, 6, 6, 7, 4. Being 16-bit, they reach 65536 vertices, or 16384 quads.
        const UInt16 f = UInt16(first);
        AddSubMesh(*data, {f, UInt16(f + 1), UInt16(f + 2), UInt16(f + 2), UInt16(f + 3), f}, first, 4);
        box.Encapsulate(Vector3f(quad.minX, quad.minY, quad.z));
        box.Encapsulate(Vector3f(quad.maxX, quad.maxY, quad.z));
    }
    bounds = box.ToAABB();
    return data;
}

SharedMeshData* NewLargeMeshData(int vertexCount, const QuadSpec& rect, AABB& bounds)
{
    SharedMeshData* data = NewVertexData(UInt32(vertexCount), false);
    // Vertices 0 to 3 already take all four corners: (min, min), (max, max), (min, max) and (max,
    // min). With at least four vertices the box set below is therefore exact.
    for (int v = 0; v < vertexCount; ++v)
        SetVertex(*data, UInt32(v), v % 2 ? rect.maxX : rect.minX, v % 3 ? rect.maxY : rect.minY, 0, rect.color, false);
    // The triangle names the first and the last vertex, so its indices span the whole range. The
    // last index must fit 16 bits, which allows at most 65536 vertices.
    AddSubMesh(*data, {0, 1, UInt16(vertexCount - 1)}, 0, UInt32(vertexCount));
    bounds = MinMaxAABB(Vector3f(rect.minX, rect.minY, 0), Vector3f(rect.maxX, rect.maxY, 0)).ToAABB();
    return data;
}
