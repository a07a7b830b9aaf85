// The bone pass of DeformSkinnedMesh, on the device layer's skinning
// kernels: the packed members when the stream is exactly position, normal,
// tangent in that order; the interleaved members otherwise (both compute
// the same bits).
#include "Runtime/GfxDevice/Kernels/VertexKernels.h"
#include "Runtime/Meshes/Skinning/SkinMeshInfo.h"

namespace
{
SkinChannels ChannelsOf(const SkinMeshInfo& info)
{
    // Tangents need normals: a mesh without normals skins positions only.
    if (!info.hasNormals)
        return kSkinPosition;
    return info.hasTangents ? kSkinPositionNormalTangent : kSkinPositionNormal;
}

bool IsPackedLayout(const SkinMeshInfo& info, SkinChannels channels)
{
    if (info.sourceStride != info.destinationStride || info.vertexCount <= 0)
        return false;
    switch (channels)
    {
    case kSkinPosition: return info.sourceStride == 12;
    case kSkinPositionNormal: return info.sourceStride == 24 && info.normalOffset == 12;
    default: return info.sourceStride == 40 && info.normalOffset == 12 && info.tangentOffset == 24;
    }
}
} // namespace

bool SkinVertices(const SkinMeshInfo& info, const uint8_t* source)
{
    const SkinChannels channels = ChannelsOf(info);
    const float* bones = reinterpret_cast<const float*>(info.skinMatrices);
    if (IsPackedLayout(info, channels))
    {
        const SkinVerticesFunc packed = SkinVerticesNEON(info.bonesPerVertex, channels);
        if (packed == nullptr)
            return false;
        packed(bones, source, source + size_t(info.vertexCount) * size_t(info.sourceStride), info.skinWeights,
               info.destinationVertices);
        return true;
    }
    const SkinVerticesStridedFunc strided = SkinVerticesStrided(info.bonesPerVertex, channels);
    if (strided == nullptr)
        return false;
    SkinStridedLayout layout;
    layout.vertexCount = uint32_t(info.vertexCount);
    layout.sourceStride = uint32_t(info.sourceStride);
    layout.destinationStride = uint32_t(info.destinationStride);
    layout.normalOffset = uint32_t(info.normalOffset);
    layout.tangentOffset = uint32_t(info.tangentOffset);
    strided(bones, source, info.skinWeights, info.destinationVertices, layout);
    return true;
}
