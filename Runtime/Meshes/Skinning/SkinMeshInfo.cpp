/*
 * Deforms a mesh's vertices on the CPU and manages the memory block that describes the work. A
 * geometry job enters at SkinGeometryJobCallback, which settles the destination, runs
 * DeformSkinnedMesh and releases the record. DeformSkinnedMesh waits for the matrices, then either
 * copies the source, with the cloth matrix if there is one, or runs blend shapes into a scratch
 * buffer that the bone pass reads. Blend shapes descend from channel to frame to vertex:
 * ApplyChannel picks one or two frames and ApplyFrame adds their weighted deltas.
 */
#include "Runtime/Meshes/Skinning/SkinMeshInfo.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
constexpr size_t kBlockAlignment = 64;
// Rounds up to a multiple of step: 130 with step 64 gives 193 / 64 * 64 = 192.
constexpr size_t RoundUp(size_t value, size_t step) { return (value + step - 1) / step * step; }

// The cloth case: positions (the first 12 bytes of each vertex) times the
// matrix's 3x3 part, no translation.
void TransformPoints3x3(const Matrix4x4f& m, uint8_t* vertices, int count, int stride)
{
    for (int i = 0; i < count; ++i, vertices += stride)
    {
        // Copied out and back because the stream is raw bytes with any stride, so a float pointer
        // into it could be misaligned.
        float p[3];
        std::memcpy(p, vertices, sizeof(p));
        const float out[3] = {m.Get(0, 0) * p[0] + m.Get(0, 1) * p[1] + m.Get(0, 2) * p[2],
                              m.Get(1, 0) * p[0] + m.Get(1, 1) * p[1] + m.Get(1, 2) * p[2],
                              m.Get(2, 0) * p[0] + m.Get(2, 1) * p[1] + m.Get(2, 2) * p[2]};
        std::memcpy(vertices, out, sizeof(out));
    }
}

void AddScaled(uint8_t* vertex, int offset, const Vector3f& delta, float weight)
{
    float v[3];
    std::memcpy(v, vertex + offset, sizeof(v));
    v[0] += weight * delta.x;
    v[1] += weight * delta.y;
    v[2] += weight * delta.z;
    std::memcpy(vertex + offset, v, sizeof(v));
}

void ApplyFrame(const SkinMeshInfo& info, uint8_t* buffer, size_t frame, float weight)
{
    const BlendShapeData& data = *info.blendShapes;
    if (weight <= kBlendShapeWeightEpsilon || frame >= data.shapes.size())
        return;
    weight = std::min(weight, 1.0f);
    const MeshBlendShape& shape = data.shapes[frame];
    // A frame whose range runs past the data is dropped whole; a bad index further down costs only
    // its own delta.
    if (size_t(shape.firstVertex) + shape.vertexCount > data.vertices.size())
        return;
    const bool normals = info.hasNormals && shape.hasNormals;
    const bool tangents = normals && info.hasTangents && shape.hasTangents;
    for (UInt32 k = 0; k < shape.vertexCount; ++k)
    {
        // Deltas are sparse: k counts the frame's records, while delta.index names the mesh vertex
        // to change.
        const BlendShapeVertex& delta = data.vertices[shape.firstVertex + k];
        if (delta.index >= UInt32(info.vertexCount))
            continue;
        uint8_t* vertex = buffer + size_t(delta.index) * size_t(info.sourceStride);
        AddScaled(vertex, 0, delta.vertex, weight);
        if (normals)
            AddScaled(vertex, info.normalOffset, delta.normal, weight);
        if (tangents)
            AddScaled(vertex, info.tangentOffset, delta.tangent, weight);
    }
}

// w / full weight; a full weight of 0 or less is reached at once.
float FrameFraction(float numerator, float denominator)
{
    return denominator > 0.0f ? numerator / denominator : 1.0f;
}

void ApplyChannel(const SkinMeshInfo& info, uint8_t* buffer, const MeshBlendShapeChannel& channel, float w)
{
    const std::vector<float>& full = info.blendShapes->fullWeights;
    const SInt64 first = channel.frameIndex, count = channel.frameCount;
    if (first < 0 || count < 1 || size_t(first + count) > full.size())
        return;
    const size_t f = size_t(first);
    // Below the first full weight the first frame fades in from nothing: w = 25 against 50 applies
    // it at 0.5. A lone frame also lands here when w exceeds its full weight, and ApplyFrame caps
    // the fraction at 1.
    if (w < full[f] || count == 1)
    {
        ApplyFrame(info, buffer, f, FrameFraction(w, full[f]));
        return;
    }
    size_t j = 0;
    // Finds the frames on either side of w. With full weights 20, 60, 100 and w = 70, j stops at 1
    // and t = 10 / 40 = 0.25, so frame 1 gets 0.75 and frame 2 gets 0.25.
    while (j + 1 < size_t(count) && full[f + j + 1] < w)
        ++j;
    if (j + 1 == size_t(count))
    {
        // Above the last frame's full weight: the last frame, fully.
        ApplyFrame(info, buffer, f + j, 1.0f);
        return;
    }
    const float t = FrameFraction(w - full[f + j], full[f + j + 1] - full[f + j]);
    ApplyFrame(info, buffer, f + j, 1.0f - t);
    ApplyFrame(info, buffer, f + j + 1, t);
}
} // namespace

SkinMeshInfo* AllocateSkinMeshInfo(int boneCount, int blendShapeCount)
{
    const size_t matrices = boneCount == 0 && blendShapeCount == 0 ? 1 : size_t(std::max(boneCount, 0));
    const size_t matrixStart = RoundUp(sizeof(SkinMeshInfo), kBlockAlignment);
    const size_t weightStart = matrixStart + matrices * sizeof(Matrix4x4f);
    const size_t size = weightStart + size_t(std::max(blendShapeCount, 0)) * sizeof(float);
    uint8_t* block = static_cast<uint8_t*>(KYVEX_MALLOC_ALIGNED(kMemSkinning, size, kBlockAlignment));
    // Only the record is constructed; the matrices and weights behind it are left for the caller
    // to fill.
    SkinMeshInfo* info = new (block) SkinMeshInfo();
    // With blend shapes but no bones there is no matrix, and the pointer keeps its null.
    if (matrices > 0)
        info->skinMatrices = reinterpret_cast<Matrix4x4f*>(block + matrixStart);
    if (blendShapeCount > 0)
        info->blendWeights = reinterpret_cast<float*>(block + weightStart);
    return info;
}

void ReleaseSkinMeshInfo(SkinMeshInfo* info)
{
    if (info == nullptr)
        return;
    // The job behind the fence writes into this very block, so freeing must wait for it.
    if (info->skinMatrixFence.HasGroup())
        SyncJobFence(info->skinMatrixFence);
    if (info->meshData != nullptr)
        info->meshData->Release();
    // Placement new made the record, so its destructor is called by hand before the memory goes.
    info->~SkinMeshInfo();
    KYVEX_FREE(kMemSkinning, info);
}

void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* buffer)
{
    std::memcpy(buffer, info.sourceVertices, size_t(info.vertexCount) * size_t(info.sourceStride));
    const std::vector<MeshBlendShapeChannel>& channels = info.blendShapes->channels;
    // Bounded by both counts, since the weights and the channels are indexed together.
    const size_t active = std::min(size_t(std::max(info.blendShapeCount, 0)), channels.size());
    for (size_t i = 0; i < active; ++i)
        if (info.blendWeights[i] > kBlendShapeWeightEpsilon)
            ApplyChannel(info, buffer, channels[i], info.blendWeights[i]);
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    if (info.skinMatrixFence.HasGroup())
        SyncJobFence(info.skinMatrixFence);
    if (info.destinationVertices == nullptr)
        return;
    const size_t bytes = size_t(info.vertexCount) * size_t(info.sourceStride);
    const bool blendShapes = info.blendShapeCount > 0 && info.blendShapes != nullptr;
    const bool bones = info.boneCount > 0 && info.skinWeights != nullptr;
    if (!blendShapes && !bones)
    {
        std::memcpy(info.destinationVertices, info.sourceVertices, bytes);
        if (info.skinMatrices != nullptr)
            TransformPoints3x3(*info.skinMatrices, info.destinationVertices, info.vertexCount, info.destinationStride);
        return;
    }
    const uint8_t* source = info.sourceVertices;
    uint8_t* scratch = nullptr;
    if (blendShapes)
    {
        // The request is at least 16 bytes even when the mesh has no vertices.
        scratch = static_cast<uint8_t*>(KYVEX_MALLOC_ALIGNED(kMemTempJobAlloc, std::max<size_t>(bytes, 16), 16));
        ApplyBlendShapes(info, scratch);
        if (!bones)
            std::memcpy(info.destinationVertices, scratch, bytes);
        // The bone pass now starts from the blended vertices; without blend shapes it reads the
        // mesh's own stream.
        source = scratch;
    }
    if (bones)
        SkinVertices(info, source);
    if (scratch != nullptr)
        KYVEX_FREE(kMemTempJobAlloc, scratch);
}

void SkinGeometryJobCallback(void* output)
{
    SkinMeshInfo* info = static_cast<SkinMeshInfo*>(output);
    // When nothing was mapped, the destination already set in the record stays in force.
    if (info->mapped.vertices != nullptr)
        info->destinationVertices = static_cast<uint8_t*>(info->mapped.vertices);
    DeformSkinnedMesh(*info);
    // The output pointer is the record itself, so it is dangling after this call.
    ReleaseSkinMeshInfo(info);
}
