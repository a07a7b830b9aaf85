#pragma once
// The one-frame draw request of one terrain patch: the patch renderer
// submits one per drawn quad-tree node and material to the camera; when
// the render loop draws it, it makes sure the node has its vertices and its
// stitched index buffer, then draws. Keeping the geometry work inside the
// draw means that nodes the camera culls never build vertices.
//
// Instances come from the fixed-size pool "QuadTreeNodeRenderer" (hundreds
// are made per camera per frame) and go back to it when the camera's list
// destroys them.
//
// Threading: main thread (render loop). Ownership: owned by the camera's
// list of one-frame renderers; the patch renderer and the node are not
// owned (the node's buffers belong to the patch renderer).
#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/Effects/IntermediateRenderers.h"

class TerrainPatchRenderer;
struct QuadTreeNode;

class QuadTreeNodeRenderer : public IntermediateRenderer
{
public:
    QuadTreeNodeRenderer() = default;

    static void* operator new(size_t size);
    static void operator delete(void* block);

    void Setup(TerrainPatchRenderer* patchRenderer, QuadTreeNode* node, int reflectionProbeUsage, int probeAnchor);
    // Lightmap slot `which` (0 baked, 1 realtime): index and scale/offset.
    void SetLightmapData(int which, uint16_t index, const Vector4f& scaleOffset);

    void Render(GfxDevice& device, int subset, const VertexChannelBindings& channels) override;
    void OnAssetDeleted() override {}

    TerrainPatchRenderer* GetPatchRenderer() const { return m_PatchRenderer; }
    QuadTreeNode* GetNode() const { return m_Node; }

private:
    TerrainPatchRenderer* m_PatchRenderer = nullptr;
    QuadTreeNode* m_Node = nullptr;
};
