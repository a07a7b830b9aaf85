/*
 * Draws one terrain patch node with a single indexed draw and manages the memory pool its
 * instances come from. An instance gets its patch renderer and node through Setup, and lightmap
 * data if wanted, before the render loop calls Render, which has the node's geometry prepared and
 * then hands its buffers to the device.
 */
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/MemoryPool.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/Terrain/TerrainPatchRenderer.h"

namespace
{
MemoryPool* gNodeRendererPool = nullptr;

void CreateNodeRendererPool(void*)
{
    // Runs as the registered init callback and again on each operator new, so the test keeps a
    // pool that already holds instances from being replaced.
    if (gNodeRendererPool == nullptr)
        gNodeRendererPool =
            KYVEX_NEW(MemoryPool, kMemPoolAlloc)(true, "QuadTreeNodeRenderer", sizeof(QuadTreeNodeRenderer), 7200 * 4);
}

void DestroyNodeRendererPool(void*)
{
    KYVEX_DELETE(gNodeRendererPool, kMemPoolAlloc);
    gNodeRendererPool = nullptr;
}

[[maybe_unused]] const int gNodeRendererPoolRegistered =
    RegisterInitAndCleanupStatic(0, CreateNodeRendererPool, DestroyNodeRendererPool, 0, nullptr);
} // namespace

void* QuadTreeNodeRenderer::operator new(size_t size)
{
    CreateNodeRendererPool(nullptr);
    return gNodeRendererPool->Allocate(uint32_t(size));
}

void QuadTreeNodeRenderer::operator delete(void* block)
{
    // The pool must still exist here, so instances have to be destroyed before the cleanup
    // callback runs.
    if (block != nullptr)
        gNodeRendererPool->Deallocate(block);
}

void QuadTreeNodeRenderer::Setup(TerrainPatchRenderer* patchRenderer, QuadTreeNode* node, int reflectionProbeUsage,
                                 int probeAnchor)
{
    // Both pointers are borrowed and must stay valid until the draw; while either is null, Render
    // does nothing.
    m_PatchRenderer = patchRenderer;
    m_Node = node;
    m_ReflectionProbeUsage = reflectionProbeUsage;
    m_ProbeAnchor = probeAnchor;
}

void QuadTreeNodeRenderer::SetLightmapData(int which, uint16_t index, const Vector4f& scaleOffset)
{
    m_LightmapIndex[which] = index;
    m_LightmapST[which] = scaleOffset;
}

void QuadTreeNodeRenderer::Render(GfxDevice& device, int, const VertexChannelBindings& channels)
{
    if (m_PatchRenderer == nullptr || m_Node == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        device.SetShaderPropertyBlock(*m_CustomProperties);
    QuadTreeNode& node = *m_Node;
    // Must come before the reads below, since the node's counts and buffers may not be there until
    // this has run.
    m_PatchRenderer->PrepareNodeForDraw(node);
    const MeshVertexFormat& format = m_PatchRenderer->GetVertexFormat();
    DrawBuffersRange range;
    range.indexCount = node.indexCount;
    range.vertexCount = node.vertexCount;
    MeshBuffers buffers;
    buffers.indexBuffer = node.indexBuffer;
    buffers.streams[0] = VertexStreamSource{node.vertexBuffer, uint32_t(node.vertexStride), 0};
    buffers.streamCount = 1;
    // The default streams and the declaration are asked for with the same source mask, so that
    // both fit the channels this draw binds.
    AddDefaultVertexStreamsForDrawRange(device, buffers, range, channels.sourceMask, format.GetAvailableChannels());
    buffers.declaration = format.GetVertexDeclaration(device, channels.sourceMask);
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration,
                       channels);
}
