#pragma once
// The patch level of detail of one terrain for one camera. The heightmap
// is drawn as patches of 17 x 17 vertices taken from a quad tree whose
// levels halve the sample density. Each frame the renderer chooses the
// nodes to draw so that each drawn patch's geometric error, projected on
// the screen, stays below the terrain's pixel error (SelectLOD); makes
// adjoining drawn patches differ by at most one level, across the borders
// of adjoining terrains too (EnforceNeighbourLevels); and hands every drawn
// patch to the camera as a QuadTreeNodeRenderer with the edges that meet a
// coarser neighbour stitched (Render). Per frame, for all terrains of a
// camera in turn: SelectLOD, SetNeighbors, EnforceNeighbourLevels, Render.
//
// Vertex buffers are held only by drawn patches and recycled through a
// pool (oldest first); index buffers exist once per stitch mask.
//
// Threading: main thread (culling and render preparation, the draws of
// the render loop). Ownership: owned by its terrain's per-camera renderer
// set; owns its node array, its pooled vertex buffers and its index
// buffers; neighbours and the TerrainData are not owned (the data is
// resolved by instance ID on each use).
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Terrain/Heightmap.h"

class Camera;
class GfxDevice;
class IntermediateRenderers;
class MeshVertexFormat;
class TerrainData;
class Transform;
namespace Kyvex
{
class Material;
}

// Sides of SetNeighbors and of the heightmap's links.
enum TerrainNeighborSide
{
    kTerrainNeighborPosZ = 0,
    kTerrainNeighborPosX = 1,
    kTerrainNeighborNegZ = 2,
    kTerrainNeighborNegX = 3,
};

enum QuadTreeNodeState
{
    kQuadTreeNodeHidden = 0, // an ancestor is drawn, or the node is not visited
    kQuadTreeNodeSplit = 1,  // its children decide
    kQuadTreeNodeDrawn = 2,
};

enum QuadTreeNodeFlags
{
    kQuadTreeNodeNear = 1,            // closer than the base-map distance
    kQuadTreeNodeRebuildVertices = 2, // vertices must be regenerated
    kQuadTreeNodeRefetchIndices = 4,  // the stitch mask changed
};

// One node in one cache line: what selection and the neighbour rule read
// first, then the buffers the draw uses (the draw range is made from the
// counts at the draw; the local bounds are the world bounds less the
// terrain position). Coordinates fit: 2^12 nodes a side at most.
struct alignas(64) QuadTreeNode
{
    int8_t state = kQuadTreeNodeHidden;
    int8_t previousState = kQuadTreeNodeHidden;
    uint8_t flags = 0;                    // QuadTreeNodeFlags
    int8_t stitchMask = -1;
    int16_t x = 0, z = 0;                 // column and row within the level
    int8_t level = 0;                     // 0 is the finest
    float error = 1.0f;                   // geometric error of the node, world units
    AABB worldBounds{};
    IndexBuffer* indexBuffer = nullptr;   // the renderer's buffer of the node's stitch mask
    VertexBuffer* vertexBuffer = nullptr; // held while drawn
    uint16_t indexCount = 0;
    uint16_t vertexCount = 0;
    uint8_t vertexStride = 0;
};
static_assert(sizeof(QuadTreeNode) == 64, "a node is one cache line");

// What SelectLOD needs of a camera.
struct TerrainLODView
{
    Vector3f position;
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.3f;
    float pixelHeight = 0.0f;  // of the camera's pixel rectangle
};

struct TerrainRenderParams
{
    IntermediateRenderers* target = nullptr; // the camera's list of one-frame renderers
    int layer = 0;
    bool castShadows = false;
    int reflectionProbeUsage = 0;
    int probeAnchor = 0;                     // Transform instance ID, 0 none
    const Kyvex::Material* const* splatMaterials = nullptr; // at most 8
    int splatMaterialCount = 0;
    const Kyvex::Material* baseMapMaterial = nullptr;
};

class TerrainPatchRenderer
{
public:
    static constexpr int kVertexStride = 32; // position, normal, uv floats

    TerrainPatchRenderer(int terrainDataInstanceID, const Vector3f& position);
    ~TerrainPatchRenderer();
    TerrainPatchRenderer(const TerrainPatchRenderer&) = delete;
    TerrainPatchRenderer& operator=(const TerrainPatchRenderer&) = delete;

    void SetNeighbors(TerrainPatchRenderer* posZ, TerrainPatchRenderer* posX, TerrainPatchRenderer* negZ,
                      TerrainPatchRenderer* negX);
    const TerrainPatchRenderer* GetNeighbor(int side) const { return m_Neighbors[side]; }
    TerrainData* ResolveTerrainData() const;
    // The heightmap, when the TerrainData still resolves.
    const Heightmap* ResolveHeightmap() const;

    void SelectLOD(const TerrainLODView& view, int maxLOD, float pixelError, float baseMapDistance);
    void SelectLOD(Camera& camera, int maxLOD, float pixelError, float baseMapDistance);
    void EnforceNeighbourLevels();
    void Render(const TerrainRenderParams& params);

    // The heightmap changed: every buffer back to the pool, every node
    // hidden, and the nodes built again.
    void Rebuild();
    // The patch errors changed: read again, vertices rebuilt on next draw.
    void RecomputeErrors();
    void ReleaseGPUResources();
    void ReloadGPUResources() {}

    void SetLightmapIndex(int which, uint16_t index) { m_LightmapIndex[which] = index; }
    void SetLightmapST(int which, const Vector4f& scaleOffset) { m_LightmapST[which] = scaleOffset; }

    // Buffers for the node renderers. The index buffer of a mask is made on
    // first use; the vertex buffer is the oldest pooled one (or a new one),
    // filled with the node's 289 vertices.
    IndexBuffer* GetIndexBuffer(int stitchMask, int& indexCount);
    VertexBuffer* AcquireVertexBuffer(int x, int z, int level, int& stride, int& vertexCount);
    void ReturnVertexBuffer(VertexBuffer* buffer);
    const MeshVertexFormat& GetVertexFormat();
    // Steps of a node's draw: vertices and indices brought up to date.
    void PrepareNodeForDraw(QuadTreeNode& node);

    // Node queries: FindNode walks into the neighbours for coordinates one
    // step outside (x = -1, x = n, z = -1, z = n); none outside that.
    struct NodeRef
    {
        TerrainPatchRenderer* renderer = nullptr;
        QuadTreeNode* node = nullptr;
        explicit operator bool() const { return node != nullptr; }
    };
    NodeRef FindNode(int x, int z, int level)
    {
        if (level >= 0 && level <= m_Levels && !m_Nodes.empty())
        {
            const int side = 1 << (m_Levels - level);
            if (unsigned(x) < unsigned(side) && unsigned(z) < unsigned(side))
                return {this, &m_Nodes[size_t(m_LevelStart[level]) + size_t(x) + size_t(z) * size_t(side)]};
        }
        return FindNodeAcrossNeighbours(x, z, level);
    }
    // Sides 0 -x, 1 +x, 2 +z, 3 -z (the stitch-mask bits).
    NodeRef GetNeighbourNode(const QuadTreeNode& node, int side)
    {
        static constexpr int kDx[4] = {-1, 1, 0, 0}, kDz[4] = {0, 0, 1, -1};
        return FindNode(node.x + kDx[side], node.z + kDz[side], node.level);
    }
    // Child i: 0 (2x, 2z), 1 (2x + 1, 2z), 2 (2x, 2z + 1), 3 (2x + 1, 2z + 1), one level finer.
    QuadTreeNode& GetChild(const QuadTreeNode& node, int i)
    {
        const int level = node.level - 1;
        const int side = 1 << (m_Levels - level);
        const int x = 2 * node.x + (i & 1), z = 2 * node.z + (i >> 1);
        return m_Nodes[size_t(m_LevelStart[level]) + size_t(x) + size_t(z) * size_t(side)];
    }

    int GetLevels() const { return m_Levels; }
    std::vector<QuadTreeNode>& GetNodes() { return m_Nodes; }
    size_t GetPooledVertexBufferCount() const { return m_VertexBufferPool.size(); }
    const std::vector<VertexBuffer*>& GetVertexBufferPool() const { return m_VertexBufferPool; }
    int ComputeStitchMask(const QuadTreeNode& node);

private:
    void BuildNodes();
    NodeRef FindNodeAcrossNeighbours(int x, int z, int level);
    QuadTreeNode& Root() { return m_Nodes.back(); }
    // The walks below step by node index: children and parents of a node
    // inside this terrain without the bounds checks of FindNode.
    // Child 0 of a node above level 0; the others follow at +1, +side and
    // +side + 1, side being the child level's side.
    QuadTreeNode* FirstChild(const QuadTreeNode& node, int& childSide)
    {
        childSide = 1 << (m_Levels - node.level + 1);
        return m_Nodes.data() + m_LevelStart[node.level - 1] + 2 * node.x + 2 * node.z * childSide;
    }
    // The parent of a node other than the root.
    QuadTreeNode& Parent(const QuadTreeNode& node)
    {
        const int parentSide = 1 << (m_Levels - node.level - 1);
        return m_Nodes[size_t(m_LevelStart[node.level + 1]) + size_t(node.x >> 1) +
                       size_t(node.z >> 1) * size_t(parentSide)];
    }
    // The same-level neighbour on `side` (0 -x, 1 +x, 2 +z, 3 -z), through
    // the neighbour terrains at the borders.
    NodeRef SideNeighbour(QuadTreeNode& node, int side)
    {
        const int n = 1 << (m_Levels - node.level);
        switch (side)
        {
            case 0: if (node.x > 0) return {this, &node - 1}; break;
            case 1: if (node.x < n - 1) return {this, &node + 1}; break;
            case 2: if (node.z < n - 1) return {this, &node + n}; break;
            default: if (node.z > 0) return {this, &node - n}; break;
        }
        return GetNeighbourNode(node, side);
    }
    bool IsRoot(const QuadTreeNode& node) const { return node.level == m_Levels; }
    void SelectNode(QuadTreeNode& node);
    // Drawn, near when closer than the base-map distance, descendants hidden.
    void MarkDrawn(QuadTreeNode& node, float sqrDistance);
    void HideDescendants(const QuadTreeNode& node);
    void EnforceNode(QuadTreeNode& node);
    void ForceSplit(QuadTreeNode& node);
    void UpdateNode(QuadTreeNode& node, const TerrainRenderParams& params);
    void SubmitNode(QuadTreeNode& node, const Kyvex::Material* material, const TerrainRenderParams& params);
    void ReleaseNodeBuffers(QuadTreeNode& node);
    void ReleaseSubtree(QuadTreeNode& node);
    void ReleaseChildSubtrees(const QuadTreeNode& node);

    TerrainPatchRenderer* m_Neighbors[4] = {};
    int m_TerrainData;
    Vector3f m_Scale{1.0f, 1.0f, 1.0f};
    int m_Levels = 0;
    int64_t m_LevelStart[kMaxHeightmapLevels + 2] = {}; // first node of each level
    Vector3f m_Position;
    std::vector<QuadTreeNode> m_Nodes;

    Vector3f m_CameraPosition;
    int m_MaxLOD = 0;
    float m_LODScale = 0.0f;
    float m_SqrBaseMapDistance = 0.0f;

    Vector4f m_LightmapST[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
    uint16_t m_LightmapIndex[2] = {0xFFFF, 0xFFFF};

    std::vector<VertexBuffer*> m_VertexBufferPool;
    struct IndexBufferSlot
    {
        int indexCount = 0;
        IndexBuffer* buffer = nullptr;
    };
    IndexBufferSlot m_IndexBuffers[16];
    const MeshVertexFormat* m_VertexFormat = nullptr;
};
