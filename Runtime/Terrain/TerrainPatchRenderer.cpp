/*
 * Keeps a quad tree of terrain patches in one flat node array and turns it into draws. SelectLOD
 * writes the state of the nodes, EnforceNeighbourLevels refines coarse nodes beside fine ones, and
 * Render compares state with previousState to hand out or take back buffers. Vertices and indices
 * are filled later, in PrepareNodeForDraw, from flags that Render left on the node. Neighbouring
 * renderers read and split one another's nodes, so a step has to finish on all adjoining terrains
 * before the next one starts.
 */
#include "Runtime/Terrain/TerrainPatchRenderer.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/PatchMeshes.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Position, normal and first texture coordinate interleaved in one
// stream; the second texture coordinate reads the first's data.
void BuildPatchChannels(ChannelInfo (&channels)[kVertexChannelCount])
{
    for (ChannelInfo& channel : channels)
        channel = ChannelInfo();
    // Offsets follow from the sizes: three floats take 12 bytes, so the normal starts at 12 and
    // the texture coordinate at 24, ending at 32, the stride. AcquireVertexBuffer writes to the
    // same offsets, so both must change together.
    channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    channels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, kChannelFormatFloat, 2};
    channels[kShaderChannelTexCoord1] = ChannelInfo{0, 24, kChannelFormatFloat, 2};
}

constexpr int kPatchVertexBytes = TerrainPatchRenderer::kVertexStride * kPatchVertexCount;

// Squared distance from a point to a box; 0 inside. Inline: selection asks
// it for every node it visits.
inline float SqrDistanceToBox(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // How far the point lies beyond the box's face on this axis, negative between the two
        // faces. With centre 0, extent 5 and a point at 8 it is 3 and adds 9 to the sum.
        const float d = std::fabs(point[axis] - box.m_Center[axis]) - box.m_Extent[axis];
        if (d > 0.0f)
            sum += d * d;
    }
    return sum;
}
} // namespace

// The nodes are built at once, so terrain data that does not resolve here leaves an empty tree
// until Rebuild is called.
TerrainPatchRenderer::TerrainPatchRenderer(int terrainDataInstanceID, const Vector3f& position)
    : m_TerrainData(terrainDataInstanceID), m_Position(position)
{
    BuildNodes();
}

TerrainPatchRenderer::~TerrainPatchRenderer()
{
    ReleaseGPUResources();
}

TerrainData* TerrainPatchRenderer::ResolveTerrainData() const
{
    return PPtr<TerrainData>::FromInstanceID(m_TerrainData).Resolve();
}

const Heightmap* TerrainPatchRenderer::ResolveHeightmap() const
{
    TerrainData* data = ResolveTerrainData();
    return data != nullptr ? &data->GetHeightmap() : nullptr;
}

void TerrainPatchRenderer::BuildNodes()
{
    const Heightmap* heightmap = ResolveHeightmap();
    std::string problem;
    // A heightmap without samples, or one whose sizes do not agree, has no
    // patches to draw.
    if (heightmap == nullptr || heightmap->GetHeights().empty() || !heightmap->CheckSizes(problem))
    {
        // An empty node array is the mark of nothing to draw: selection, enforcement, rendering
        // and node lookup test for it before they touch Root or m_LevelStart.
        m_Levels = 0;
        m_Nodes.clear();
        return;
    }
    m_Scale = heightmap->GetScale();
    m_Levels = heightmap->GetLevels();
    // Runs one entry past the root's level, which is why m_LevelStart has two entries more than
    // the highest level number.
    for (int level = 0; level <= m_Levels + 1; ++level)
        m_LevelStart[level] = GetQuadTreeLevelStart(m_Levels, level);
    // Resets the nodes to hidden with null buffer pointers. Buffers they still hold must be back
    // in the pool by now, or their pointers are lost.
    m_Nodes.assign(size_t(GetQuadTreeNodeCount(m_Levels)), QuadTreeNode());
    for (int level = 0; level <= m_Levels; ++level)
    {
        // Nodes a side halve with each level: with m_Levels 3 the sides are 8, 4, 2 and 1, 85
        // nodes in all. The root comes last, which Root() relies on.
        const int side = 1 << (m_Levels - level);
        const size_t start = size_t(m_LevelStart[level]);
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x)
            {
                QuadTreeNode& node = m_Nodes[start + size_t(x) + size_t(z) * size_t(side)];
                node.x = int16_t(x);
                node.z = int16_t(z);
                node.level = int8_t(level);
                node.error = heightmap->GetPrecomputedError(x, z, level);
                node.worldBounds = heightmap->GetPatchBounds(x, z, level);
                node.worldBounds.m_Center += m_Position;
            }
    }
}

// The slots follow TerrainNeighborSide (+z, +x, -z, -x), not the order of the stitch-mask sides
// (-x, +x, +z, -z); the two numberings must not be mixed.
void TerrainPatchRenderer::SetNeighbors(TerrainPatchRenderer* posZ, TerrainPatchRenderer* posX,
                                        TerrainPatchRenderer* negZ, TerrainPatchRenderer* negX)
{
    m_Neighbors[kTerrainNeighborPosZ] = posZ;
    m_Neighbors[kTerrainNeighborPosX] = posX;
    m_Neighbors[kTerrainNeighborNegZ] = negZ;
    m_Neighbors[kTerrainNeighborNegX] = negX;
}

// --- Level of detail ---------------------------------------------------------

void TerrainPatchRenderer::SelectLOD(Camera& camera, int maxLOD, float pixelError, float baseMapDistance)
{
    TerrainLODView view;
    Quaternionf rotation;
    camera.GetWorldPose(view.position, rotation);
    view.fieldOfView = camera.GetFov();
    view.nearClip = camera.GetNear();
    view.pixelHeight = camera.GetPixelRect().height;
    SelectLOD(view, maxLOD, pixelError, baseMapDistance);
}

void TerrainPatchRenderer::SelectLOD(const TerrainLODView& view, int maxLOD, float pixelError, float baseMapDistance)
{
    // The clamp guarantees that SelectNode, which tests for equality with m_MaxLOD, stops at level
    // 0 at the latest. With 4 levels, 6 becomes 4 and -1 becomes 0.
    m_MaxLOD = maxLOD < 0 ? 0 : std::min(maxLOD, m_Levels);
    const float halfAngle = view.fieldOfView * 0.5f / 360.0f * 2.0f * 3.1415927f;
    const float n = view.nearClip;
    // Distance at which one world unit of error covers pixelError pixels; a positive near clip
    // cancels out. For 60 degrees, 600 pixels and a pixel error of 5 it is 1.732 * 600 / 10, about
    // 104 units.
    m_LODScale = (n / std::fabs(n * std::tan(halfAngle))) * view.pixelHeight / (2.0f * pixelError);
    m_CameraPosition = view.position;
    m_SqrBaseMapDistance = baseMapDistance * baseMapDistance;
    if (!m_Nodes.empty())
        SelectNode(Root());
}

void TerrainPatchRenderer::MarkDrawn(QuadTreeNode& node, float sqrDistance)
{
    // Below a hidden or drawn node everything is hidden already; only a
    // node that was split has descendants to hide.
    if (node.state == kQuadTreeNodeSplit)
        HideDescendants(node);
    node.state = kQuadTreeNodeDrawn;
    // The comparison is strict: a patch exactly at the base-map distance already takes the base
    // map.
    node.flags = sqrDistance < m_SqrBaseMapDistance ? uint8_t(node.flags | kQuadTreeNodeNear)
                                                     : uint8_t(node.flags & ~kQuadTreeNodeNear);
}

void TerrainPatchRenderer::SelectNode(QuadTreeNode& node)
{
    const float sqrDistance = SqrDistanceToBox(m_CameraPosition, node.worldBounds);
    // The node is fine enough beyond this distance: at a scale of 104, an error of 2 asks for 208
    // units. A camera inside the bounds has distance 0 and splits down to m_MaxLOD, as does a node
    // with infinite error.
    const float reach = m_LODScale * node.error;
    if (sqrDistance > reach * reach || node.level == m_MaxLOD)
    {
        MarkDrawn(node, sqrDistance);
        return;
    }
    node.state = kQuadTreeNodeSplit;
    int childSide = 0;
    QuadTreeNode* child = FirstChild(node, childSide);
    SelectNode(child[0]);
    SelectNode(child[1]);
    SelectNode(child[childSide]);
    SelectNode(child[childSide + 1]);
}

// Stops at a child that is hidden, since everything below it is hidden as well. It leaves
// previousState alone, because Render still needs it to find the buffers held since the last
// frame.
void TerrainPatchRenderer::HideDescendants(const QuadTreeNode& node)
{
    if (node.level == 0)
        return;
    int childSide = 0;
    QuadTreeNode* first = FirstChild(node, childSide);
    QuadTreeNode* children[4] = {first, first + 1, first + childSide, first + childSide + 1};
    for (QuadTreeNode* child : children)
    {
        if (child->state == kQuadTreeNodeHidden)
            continue;
        child->state = kQuadTreeNodeHidden;
        HideDescendants(*child);
    }
}

// Reads the states of neighbouring terrains and may split their nodes, so those terrains must have
// been selected for the same camera first.
void TerrainPatchRenderer::EnforceNeighbourLevels()
{
    if (!m_Nodes.empty())
        EnforceNode(Root());
}

void TerrainPatchRenderer::EnforceNode(QuadTreeNode& node)
{
    if (node.state == kQuadTreeNodeHidden)
        return;
    if (node.state == kQuadTreeNodeSplit)
    {
        int childSide = 0;
        QuadTreeNode* child = FirstChild(node, childSide);
        EnforceNode(child[0]);
        EnforceNode(child[1]);
        EnforceNode(child[childSide]);
        EnforceNode(child[childSide + 1]);
        return;
    }
    // A hidden neighbour whose parent is hidden too lies under a drawn node
    // two or more levels coarser: that parent is drawn in its place, one
    // level coarser than this node, which the stitched edge then meets.
    for (int side = 0; side < 4; ++side)
    {
        NodeRef neighbour = SideNeighbour(node, side);
        // A neighbour that is its terrain's root has no parent to look up, which can happen where
        // the adjoining terrain has fewer levels.
        if (!neighbour || neighbour.node->state != kQuadTreeNodeHidden || neighbour.renderer->IsRoot(*neighbour.node))
            continue;
        QuadTreeNode& parent = neighbour.renderer->Parent(*neighbour.node);
        // Say this node is level 0 and the area beside it is drawn at level 2. The level 0 and
        // level 1 nodes there are both hidden, so the level 1 node is forced to be drawn and the
        // gap shrinks to one level.
        if (parent.state == kQuadTreeNodeHidden)
            neighbour.renderer->ForceSplit(parent);
    }
}

// Splits the node's parent so that the node itself is drawn; a hidden
// parent is first made drawn the same way. The parent's new children then
// follow the neighbour rule themselves, so the split spreads as needed.
void TerrainPatchRenderer::ForceSplit(QuadTreeNode& node)
{
    if (IsRoot(node))
        return;
    QuadTreeNode& parent = Parent(node);
    // Works from the top down through recursion: to draw a level 1 node under a drawn level 4
    // node, level 4 is split first, then level 3, then level 2.
    if (parent.state == kQuadTreeNodeHidden)
        ForceSplit(parent);
    // Checked after the recursion, which may have changed the parent. A parent already split needs
    // nothing, and one still hidden belongs to a tree with no drawn node above it.
    if (parent.state != kQuadTreeNodeDrawn)
        return;
    int childSide = 0;
    QuadTreeNode* first = FirstChild(parent, childSide);
    QuadTreeNode* children[4] = {first, first + 1, first + childSide, first + childSide + 1};
    // Without a base-map distance (infinite squared) every node is near.
    const bool everyNodeNear = std::isinf(m_SqrBaseMapDistance);
    // The children were hidden until now, so their near flags are stale and are set from their own
    // distances. Distance 0 gives the same answer without the computation when the limit is
    // infinite.
    for (QuadTreeNode* child : children)
        MarkDrawn(*child, everyNodeNear ? 0.0f : SqrDistanceToBox(m_CameraPosition, child->worldBounds));
    parent.state = kQuadTreeNodeSplit;
    for (QuadTreeNode* child : children)
        EnforceNode(*child);
}

// A set bit means the edge needs no stitching: the same-level neighbour is drawn, split or absent.
// If just the +z neighbour (bit 2) is hidden under a coarser patch, the mask is 1 + 2 + 8 = 11.
int TerrainPatchRenderer::ComputeStitchMask(const QuadTreeNode& node)
{
    int mask = 0;
    for (int side = 0; side < 4; ++side)
    {
        NodeRef neighbour = GetNeighbourNode(node, side);
        if (!neighbour || neighbour.node->state != kQuadTreeNodeHidden)
            mask |= 1 << side;
    }
    return mask;
}

// --- Node lookups ------------------------------------------------------------

TerrainPatchRenderer::NodeRef TerrainPatchRenderer::FindNodeAcrossNeighbours(int x, int z, int level)
{
    TerrainPatchRenderer* renderer = this;
    auto side = [](const TerrainPatchRenderer* r, int level) { return 1 << (r->m_Levels - level); };
    // The level test also keeps the shift in `side` from going negative when the adjoining terrain
    // has fewer levels.
    auto usable = [level](const TerrainPatchRenderer* r) {
        return r != nullptr && !r->m_Nodes.empty() && level >= 0 && level <= r->m_Levels;
    };
    if (!usable(renderer))
        return {};
    const int n = side(renderer, level);
    if (x == -1 || x == n)
    {
        renderer = renderer->m_Neighbors[x == -1 ? kTerrainNeighborNegX : kTerrainNeighborPosX];
        if (!usable(renderer))
            return {};
        // Crossing the border wraps the column: -1 becomes the last column of the -x terrain,
        // counted with that terrain's own side, and n becomes column 0 of the +x terrain.
        x = x == -1 ? side(renderer, level) - 1 : 0;
    }
    // Measured again because the x step may have moved to another terrain; a corner then takes
    // both steps.
    const int nz = side(renderer, level);
    if (z == -1 || z == nz)
    {
        renderer = renderer->m_Neighbors[z == -1 ? kTerrainNeighborNegZ : kTerrainNeighborPosZ];
        if (!usable(renderer))
            return {};
        z = z == -1 ? side(renderer, level) - 1 : 0;
    }
    const int last = side(renderer, level);
    if (x < 0 || x >= last || z < 0 || z >= last)
        return {};
    const size_t index = size_t(renderer->m_LevelStart[level]) + size_t(x) + size_t(z) * size_t(last);
    return {renderer, &renderer->m_Nodes[index]};
}

// --- Rendering ---------------------------------------------------------------

void TerrainPatchRenderer::Render(const TerrainRenderParams& params)
{
    if (!m_Nodes.empty())
        UpdateNode(Root(), params);
}

// The pair of previousState and state tells what to do with buffers: a node that starts being
// drawn gets them, one that stops gives them back, and one that stays drawn keeps them.
void TerrainPatchRenderer::UpdateNode(QuadTreeNode& node, const TerrainRenderParams& params)
{
    switch (node.state)
    {
        case kQuadTreeNodeDrawn:
        {
            // A node that was not drawn last frame holds no vertices yet. One with infinite error
            // has them rebuilt each time it is rendered.
            if (node.previousState != kQuadTreeNodeDrawn || std::isinf(node.error))
                node.flags |= kQuadTreeNodeRebuildVertices;
            // Computed anew even for a node that stays drawn, since its neighbours may have
            // changed level. The initial mask of -1 differs from all real masks, so the first draw
            // fetches indices.
            const int mask = ComputeStitchMask(node);
            if (mask != node.stitchMask)
            {
                node.stitchMask = int8_t(mask);
                node.flags |= kQuadTreeNodeRefetchIndices;
            }
            // A near patch is submitted once per splat material and a far one once with the base
            // map; all these renderers share the node's buffers.
            if (node.flags & kQuadTreeNodeNear)
                for (int i = 0; i < params.splatMaterialCount; ++i)
                    SubmitNode(node, params.splatMaterials[i], params);
            else
                SubmitNode(node, params.baseMapMaterial, params);
            if (node.previousState == kQuadTreeNodeSplit)
                ReleaseChildSubtrees(node);
            break;
        }
        case kQuadTreeNodeSplit:
            if (node.previousState == kQuadTreeNodeDrawn)
                ReleaseNodeBuffers(node);
            for (int i = 0; i < 4; ++i)
                UpdateNode(GetChild(node, i), params);
            break;
        default:
            if (node.previousState == kQuadTreeNodeDrawn)
                ReleaseNodeBuffers(node);
            else if (node.previousState == kQuadTreeNodeSplit)
                ReleaseChildSubtrees(node);
            break;
    }
    // Has to come last, as the cases above still need last frame's state.
    node.previousState = node.state;
}

void TerrainPatchRenderer::SubmitNode(QuadTreeNode& node, const Kyvex::Material* material,
                                      const TerrainRenderParams& params)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    auto* renderer = new QuadTreeNodeRenderer;
    AABB localBounds = node.worldBounds;
    localBounds.m_Center -= m_Position;
    renderer->Initialize(matrix, localBounds, material != nullptr ? material->GetInstanceID() : 0, params.layer,
                         params.castShadows ? 2 : 0, true);
    // The renderer gets the node's address, not its buffers, so m_Nodes must not be reallocated
    // while that renderer can still draw.
    renderer->Setup(this, &node, params.reflectionProbeUsage, params.probeAnchor);
    for (int which = 0; which < 2; ++which)
        renderer->SetLightmapData(which, m_LightmapIndex[which], m_LightmapST[which]);
    if (params.target != nullptr)
        params.target->Add(renderer);
    else
        AddToCameraOrScene(renderer, nullptr);
}

// The vertex buffer goes back to the pool, while the index buffer pointer is just dropped: the
// slots in m_IndexBuffers own it and other nodes may share it.
void TerrainPatchRenderer::ReleaseNodeBuffers(QuadTreeNode& node)
{
    if (node.vertexBuffer != nullptr)
        ReturnVertexBuffer(node.vertexBuffer);
    node.vertexBuffer = nullptr;
    node.indexBuffer = nullptr;
    node.vertexStride = 0;
    node.flags &= uint8_t(~(kQuadTreeNodeRebuildVertices | kQuadTreeNodeRefetchIndices));
}

// Goes by previousState because selection has already hidden these nodes; it alone still tells
// which of them hold buffers. Setting it to hidden at the end keeps a later pass from releasing
// them again.
void TerrainPatchRenderer::ReleaseSubtree(QuadTreeNode& node)
{
    if (node.previousState == kQuadTreeNodeHidden)
        return;
    if (node.previousState == kQuadTreeNodeSplit)
        ReleaseChildSubtrees(node);
    else
        ReleaseNodeBuffers(node);
    node.previousState = kQuadTreeNodeHidden;
}

void TerrainPatchRenderer::ReleaseChildSubtrees(const QuadTreeNode& node)
{
    if (node.level == 0)
        return;
    for (int i = 0; i < 4; ++i)
        ReleaseSubtree(GetChild(node, i));
}

void TerrainPatchRenderer::Rebuild()
{
    // Must come before BuildNodes, which overwrites the buffer pointers.
    for (QuadTreeNode& node : m_Nodes)
        ReleaseNodeBuffers(node);
    BuildNodes();
}

// Looks errors up by the coordinates stored in the nodes, so the heightmap must still have the
// levels they were built for. Bounds are not read again; a change in size needs Rebuild.
void TerrainPatchRenderer::RecomputeErrors()
{
    const Heightmap* heightmap = ResolveHeightmap();
    if (heightmap == nullptr)
        return;
    for (QuadTreeNode& node : m_Nodes)
    {
        node.error = heightmap->GetPrecomputedError(node.x, node.z, node.level);
        node.flags |= kQuadTreeNodeRebuildVertices;
    }
}

void TerrainPatchRenderer::ReleaseGPUResources()
{
    for (QuadTreeNode& node : m_Nodes)
    {
        // Moves the held buffers into the pool first, so that the loop over the pool below deletes
        // them too. The flags are set afterwards because this call clears them.
        ReleaseNodeBuffers(node);
        node.flags |= kQuadTreeNodeRebuildVertices | kQuadTreeNodeRefetchIndices;
    }
    // Buffers exist only where a device made them.
    GfxDevice* device = GetGfxDeviceNoCheck();
    for (VertexBuffer* buffer : m_VertexBufferPool)
        if (device != nullptr)
            device->DeleteVertexBuffer(buffer);
    m_VertexBufferPool.clear();
    for (IndexBufferSlot& slot : m_IndexBuffers)
    {
        if (device != nullptr && slot.buffer != nullptr)
            device->DeleteIndexBuffer(slot.buffer);
        slot = IndexBufferSlot();
    }
    m_VertexFormat = nullptr;
}

// --- Buffers -----------------------------------------------------------------

IndexBuffer* TerrainPatchRenderer::GetIndexBuffer(int stitchMask, int& indexCount)
{
    // Masking keeps the index within the 16 slots; an unset mask of -1 lands on 15, the patch
    // without stitched edges.
    IndexBufferSlot& slot = m_IndexBuffers[stitchMask & 15];
    if (slot.buffer == nullptr)
    {
        const std::vector<uint16_t> triangles = GetPatchTriangles(stitchMask & 15);
        GfxDevice& device = GetGfxDevice();
        // If creation fails the slot stays null and the next call tries again.
        slot.buffer = device.CreateIndexBuffer();
        slot.indexCount = int(triangles.size());
        if (slot.buffer != nullptr)
            device.UpdateIndexBuffer(slot.buffer, 0, 0, triangles.size() * sizeof(uint16_t), triangles.data(), 0);
    }
    indexCount = slot.indexCount;
    return slot.buffer;
}

// Taking from the front while returns go to the back means that a buffer just given back is the
// last to be reused.
VertexBuffer* TerrainPatchRenderer::AcquireVertexBuffer(int x, int z, int level, int& stride, int& vertexCount)
{
    GfxDevice& device = GetGfxDevice();
    VertexBuffer* buffer = nullptr;
    if (!m_VertexBufferPool.empty())
    {
        buffer = m_VertexBufferPool.front();
        m_VertexBufferPool.erase(m_VertexBufferPool.begin());
    }
    else
        buffer = device.CreateVertexBuffer();
    // 289 vertices of 32 bytes are too many for the stack: one temporary block.
    auto* vertices = static_cast<uint8_t*>(KYVEX_MALLOC_ALIGNED(kMemTempAlloc, kPatchVertexBytes, 32));
    const Heightmap* heightmap = ResolveHeightmap();
    std::string problem;
    // The node coordinates are valid just for the level count the tree was built with. On a
    // mismatch the vertices are zeroed, so the patch collapses to a point and covers no pixels.
    if (heightmap != nullptr && heightmap->GetLevels() == m_Levels && !heightmap->GetHeights().empty() &&
        heightmap->CheckSizes(problem))
        heightmap->FillPatchVertices(x, z, level, {vertices, vertices + 12, vertices + 24, kVertexStride}, this);
    else
        std::memset(vertices, 0, kPatchVertexBytes);
    if (buffer != nullptr)
        device.UpdateVertexBuffer(buffer, 1, 0, kPatchVertexBytes, vertices, 0);
    KYVEX_FREE(kMemTempAlloc, vertices);
    stride = kVertexStride;
    vertexCount = kPatchVertexCount;
    return buffer;
}

void TerrainPatchRenderer::ReturnVertexBuffer(VertexBuffer* buffer) { m_VertexBufferPool.push_back(buffer); }

const MeshVertexFormat& TerrainPatchRenderer::GetVertexFormat()
{
    if (m_VertexFormat == nullptr)
    {
        ChannelInfo channels[kVertexChannelCount];
        BuildPatchChannels(channels);
        m_VertexFormat = GetMeshVertexFormatManager().GetVertexFormat(channels);
    }
    return *m_VertexFormat;
}

// Several renderers can share one node. The first to draw brings the buffers up to date and clears
// the flags, and the others find nothing left to do.
void TerrainPatchRenderer::PrepareNodeForDraw(QuadTreeNode& node)
{
    if ((node.flags & kQuadTreeNodeRebuildVertices) && node.vertexBuffer != nullptr)
    {
        // Goes to the back of the pool before a buffer is taken from the front, so the same one
        // comes back only if the pool was empty.
        ReturnVertexBuffer(node.vertexBuffer);
        node.vertexBuffer = nullptr;
    }
    if ((node.flags & kQuadTreeNodeRebuildVertices) || node.vertexBuffer == nullptr)
    {
        int stride = 0, vertexCount = 0;
        node.vertexBuffer = AcquireVertexBuffer(node.x, node.z, node.level, stride, vertexCount);
        node.vertexStride = uint8_t(stride);
        node.vertexCount = uint16_t(vertexCount);
        node.flags &= uint8_t(~kQuadTreeNodeRebuildVertices);
    }
    // Also taken when the mask is unchanged but ReleaseNodeBuffers has dropped the pointer.
    if ((node.flags & kQuadTreeNodeRefetchIndices) || node.indexBuffer == nullptr)
    {
        int indexCount = 0;
        node.indexBuffer = GetIndexBuffer(node.stitchMask, indexCount);
        node.indexCount = uint16_t(indexCount);
        node.flags &= uint8_t(~kQuadTreeNodeRefetchIndices);
    }
}
