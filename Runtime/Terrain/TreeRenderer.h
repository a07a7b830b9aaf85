#pragma once
// TreeRenderer: the trees of one terrain for one camera. It turns the
// terrain's tree database into persistent instance renderers (one per mesh
// tree; per LOD tree one per mesh renderer of the prefab's LODs and one for
// its billboard), whose LODs an own set of LOD-group managers selects. Each
// frame it classifies the mesh trees by distance, queues the far trees'
// billboard meshes, sets the four tree lights and hands its renderers to
// the camera's culling as scene nodes; after culling it gives the visible
// LOD trees their wind.
//
// A renderer made while no prototype was usable is inert for its whole
// life (the terrain replaces its renderers when the prototypes change).
// LOD-group indices are 16 bits in a scene node, so the LOD trees spread
// over one manager per kTreeLODGroupsPerManager instances.
//
// Threading: main thread (the terrain manager during culling, the terrain
// component). Ownership: owns its instance renderers, the billboard meshes
// and material, the imposter, the spatial tree, the LOD managers and the
// wind records; the database is borrowed and must outlive it.
#include <memory>
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Lighting/SceneNode.h"
#include "Runtime/Terrain/TreeBillboards.h"
#include "Runtime/Terrain/TreeInstanceRenderers.h"
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

class Camera;
class Light;
class LODGroupManager;
class SpeedTreeLocalWind;
class SpeedTreeWindAsset;
class TreeImposter;

// LOD trees per LOD-group manager: the largest count a 16-bit group index
// addresses after the unused record 0, with room to spare.
constexpr size_t kTreeLODGroupsPerManager = 32767;

// One distinct mesh renderer of an LOD tree's prefab.
struct TreeLODRendererInfo
{
    int renderer = 0; // instance ID
    Matrix4x4f localMatrix; // its own transform's local placement
    uint32_t lodMask = 0;   // bit j: listed in LOD j
};

struct TreeLODPrototype
{
    int mesh = 0; // kMesh: the resolved mesh's instance ID
    std::vector<TreeLODRendererInfo> lodRenderers;
    int windAssetID = 0;
    SpeedTreeWindAsset* windAsset = nullptr;
};

// Wind state of one LOD-tree instance whose prototype has a wind asset.
struct TreeWindInstance
{
    static constexpr int16_t kUpdated = 1, kWindActive = 2;
    int16_t flags = 0;
    int16_t prototype = 0;
    AABB bounds = AABB::zero; // world
    SpeedTreeWindAsset* windAsset = nullptr;
    SpeedTreeLocalWind* localWind = nullptr;
    WindPhaseRecord windRecord;
    ShaderPropertyBlock meshBlock, billboardBlock;
    bool meshDeclared = false, billboardDeclared = false;
};

struct TreeBillboardBatch
{
    int billboardAsset = 0; // instance ID
    int batch = -1;         // the batch manager's entry
    int material = 0;       // instance ID, 0 none
    std::vector<size_t> renderers; // positions in the LOD-tree node list
};

// Mesh-tree and billboard distances of one frame.
struct TreeDistances
{
    float tree = 0, billboard = 0, crossFade = 0, fadeEnd = 0;
};
// With billboards the billboard distance is at most the tree distance and
// the cross-fade lies in 0..(tree - billboard); without, mesh trees end at
// the billboard distance and nothing is drawn beyond.
TreeDistances ComputeTreeDistances(bool billboards, float treeDistance, float billboardDistance,
                                   float crossFadeLength);

// The first four lights into "_TerrainTreeLightDirections0..3" and
// "_TerrainTreeLightColors0..3"; the colours of unused slots become zero,
// their directions stay.
void SetTerrainTreeLights(const std::vector<Light*>& lights);

class TreeRenderer
{
public:
    TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition, const Vector3f& terrainSize);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    bool IsInert() const { return m_Database == nullptr; }
    // The tree data changed: the spatial tree now, the instance renderers next frame.
    void ReloadTrees();
    // One frame for `camera`; nothing when inert.
    void Render(Camera& camera, const std::vector<Light*>& lights, int layer, float treeDistance,
                float billboardDistance, float crossFadeLength);
    // Appends this frame's mesh trees and every LOD-tree node with their
    // bounds, then opens a new wind pass.
    void CollectRenderers(std::vector<SceneNode>& nodes, std::vector<AABB>& bounds);
    // The probe range baked for the terrain's trees ((-1, 0): none).
    void SetBakedLightProbes(int first, int count);
    // After culling: each visible LOD or billboard node not yet visited
    // takes its wind. Only positions in [begin, end), where this renderer's
    // collected nodes lie, are its own.
    void PrepareVisibleWind(const int32_t* visible, size_t count, const SceneNode* nodes, uint8_t* visited,
                            size_t begin, size_t end);

    const std::vector<std::unique_ptr<LODGroupManager>>& GetLODManagers() const { return m_LODManagers; }
    int GetLayer() const { return m_Layer; }
    const std::vector<SceneNode>& GetMeshTreeNodes() const { return m_MeshTreeNodes; }
    const std::vector<SceneNode>& GetLODTreeNodes() const { return m_LODTreeNodes; }
    const std::vector<size_t>& GetMeshCandidates() const { return m_Lists.meshCandidates; }
    const std::vector<TreeWindInstance>& GetWindInstances() const { return m_WindInstances; }
    const TreeSpatialNode* GetSpatialRoot() const { return m_SpatialRoot.get(); }
    const TreeImposter* GetImposter() const { return m_Imposter.get(); }
    const TreeDistances& GetLastDistances() const { return m_Distances; }

private:
    void CreateInstanceRenderers();
    void DestroyInstanceRenderers();
    void BuildLODPrototypes();
    void BuildBillboardBatches();
    void CreateMeshTree(size_t instance);
    void CreateLODTree(size_t instance);
    void RefreshMeshes();
    void RefreshWindAssets();
    void UpdatePerFrameSettings(int layer);
    void RenderBillboards(Camera& camera, const TreeBillboardView& view);
    void PointMaterialAtImposter();
    void PlaceBakedProbe(TreeIntermediateRenderer& renderer) const;
    // The wind of a record: its block (billboard or mesh form), whether a
    // wind blows and the first phase; null, false, 0 without a usable record.
    const ShaderPropertyBlock* GetWindBlock(int windIndex, bool billboard, bool& active, float& phase);

    TreeDatabase* m_Database = nullptr; // null: inert
    TreePlacement m_Placement;
    Kyvex::Material* m_BillboardMaterial = nullptr;
    ShaderPropertyBlock m_PropertyBlock;
    int m_Layer = -1;
    std::unique_ptr<TreeSpatialNode> m_SpatialRoot;
    std::vector<Mesh*> m_SingleBillboardMeshes;
    TreeBillboardLists m_Lists;
    std::unique_ptr<TreeImposter> m_Imposter;
    int m_ColorSpace = 0;
    bool m_NeedsRebuild = false;
    TreeDistances m_Distances;

    std::vector<std::unique_ptr<TreeIntermediateRenderer>> m_Renderers; // owns every instance renderer
    std::vector<int32_t> m_InstanceToRenderer;
    std::vector<SceneNode> m_MeshTreeNodes;
    std::vector<AABB> m_MeshTreeBounds;
    std::vector<std::unique_ptr<LODGroupManager>> m_LODManagers;
    std::vector<TreeLODPrototype> m_LODPrototypes;
    std::vector<TreeWindInstance> m_WindInstances;
    std::vector<SceneNode> m_LODTreeNodes;
    std::vector<AABB> m_LODTreeBounds;
    std::vector<TreeBillboardBatch> m_BillboardBatches;
    size_t m_LODTreeCount = 0;
    int m_BakedProbeFirst = -1;
    int m_BakedProbeCount = 0;
};
