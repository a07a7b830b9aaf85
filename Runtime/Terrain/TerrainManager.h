#pragma once
// The terrain module's ITerrainManager: the list of active terrains (in the
// order they joined, each once) and what the rest of the engine asks of
// them: per camera, the four culling passes that prepare and hand over the
// heightmap patches of every terrain on a layer of the culling mask
// (CullAllTerrains), height samples for navigation, bounds, base-map
// materials and quad meshes for lighting, lightmap-index upkeep, and the
// physics heightfield for colliders. It registers an after-scene-culling
// callback in the engine's global callback lists (for the trees' wind
// preparation) for its whole life.
//
// Threading: main thread, except SampleHeight, which only reads terrain
// data and may run on worker jobs. Ownership: created and destroyed by the
// terrain module (installed as the ITerrainManager); terrains are not owned.
#include <vector>

#include "Runtime/Player/ModuleInterfaces.h"

class Camera;
class Terrain;
class TreeRenderer;
class TerrainPatchRenderer;
struct IndexList;
struct SceneNodeList;

class TerrainManager : public ITerrainManager
{
public:
    TerrainManager();
    ~TerrainManager() override;
    TerrainManager(const TerrainManager&) = delete;
    TerrainManager& operator=(const TerrainManager&) = delete;

    void* GetPhysicsHeightfield(Heightmap& heightmap) override;
    Vector3f GetHeightmapSize(const Heightmap& heightmap) override;
    bool SampleHeight(Object* terrainData, const Vector3f& terrainPosition, const Vector3f& worldPoint,
                      float& outHeight) override;
    void CullAllTerrains(Camera& camera, const SceneCullingParameters& parameters) override;
    void ResetLightmapsOfAllTerrains() override;
    void AddTerrain(Terrain& terrain) override;
    void RemoveTerrain(Terrain& terrain) override;
    Terrain* GetFirstActiveTerrain() override;
    const std::vector<Terrain*>& GetActiveTerrains() override { return m_ActiveTerrains; }
    void UnloadFromGfxDevice() override;
    void ReloadToGfxDevice() override;
    Kyvex::Material* GetBaseMapMaterial(Terrain& terrain) override;
    int32_t GetMainTexPropertyName() override;
    AABB GetTerrainBounds(Terrain& terrain) override;
    bool GetTerrainBounds(Kyvex::GameObject& gameObject, AABB& bounds) override;
    Mesh* GetQuadMesh(Terrain& terrain) override;
    void CollectTreeRenderers(Camera& camera, std::vector<SceneNode>& nodes, std::vector<AABB>& bounds) override;
    void CollectTreeLODData(Camera& camera, LODGroupManager** managers, size_t count) override;
    void OffsetLightmapIndicesOfLoadedTerrains(const std::vector<int>& loadedObjects, int staticOffset,
                                               int realtimeOffset) override;
    void ShiftLightmapIndices(int staticThreshold, int staticDelta, int realtimeThreshold,
                              int realtimeDelta) override;
    Kyvex::GameObject* CreateTerrainGameObject(Object& terrainData) override;
    void ReregisterTerrains() override;
    Terrain* AsTerrain(Object& object) override;
    Vector4f GetChunkDynamicUVST(Terrain& terrain) override;

    // Whether the terrain draws details or trees at all (the kind's render
    // flag, "m_DrawTreesAndFoliage" and a distance above 0.001).
    static bool DrawsDetails(const Terrain& terrain);
    static bool DrawsTrees(const Terrain& terrain);
    static bool DrawsHeightmap(const Terrain& terrain);
    // The base-map distance the patch LOD gets: every distance for render flags exactly 1.
    static float BaseMapDistance(const Terrain& terrain);

    // Per node of the camera's last collected scene-node array: prepared this frame.
    const std::vector<uint8_t>& GetPreparedNodeFlags() const { return m_PreparedNodes; }

private:
    static void OnSceneCulled(IndexList* visible, const SceneNodeList* nodeLists);
    void RenderHeightmap(Camera& camera, Terrain& terrain, TerrainPatchRenderer& patches);
    void RenderTrees(Camera& camera, Terrain& terrain, TreeRenderer& trees);
    template<class Function>
    void ForEachTreeRenderer(Camera& camera, Function&& function);

    // Where each tree renderer's nodes lie in the camera's last collected array.
    struct TreeRange
    {
        TreeRenderer* trees;
        size_t begin, end;
    };

    std::vector<Terrain*> m_ActiveTerrains;
    std::vector<uint8_t> m_PreparedNodes;
    std::vector<TreeRange> m_TreeRanges;
};

// The terrain module's life cycle: the manager made and installed as the
// ITerrainManager, then destroyed and uninstalled.
void CreateTerrainManager();
void DestroyTerrainManager();
