/*
 * Fetches the mesh's device buffers for the channels in the source mask, picks a sub-mesh range
 * and issues a single draw.
 */
#include "Runtime/Graphics/DrawMeshWithChannels.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"

void DrawMeshWithChannels(GfxDevice& device, const VertexChannelBindings& channels, Mesh& mesh, int subMesh,
                          Mesh* additionalStreams)
{
    MeshBuffers buffers;
    if (!mesh.GetMeshBuffers(device, buffers, channels.sourceMask, additionalStreams) || buffers.streamCount == 0)
        return;
    const int count = static_cast<int>(mesh.GetSubMeshCount());
    // Must come before the clamp, whose upper bound would otherwise be -1, below its lower bound.
    if (count == 0)
        return;
    // With 3 sub-meshes, index 5 draws sub-mesh 2 and a negative index draws sub-mesh 0.
    subMesh = std::clamp(subMesh, 0, count - 1);
    const bool tessellation = device.IsShaderActive(kShaderStageHull) || device.IsShaderActive(kShaderStageDomain);
    const DrawBuffersRange range = mesh.GetSubMeshForDraw(subMesh, tessellation);
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration,
                       channels);
}
