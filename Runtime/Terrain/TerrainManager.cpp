/*
 * Runs the active terrains for the rest of the engine. For each camera, CullAllTerrains prepares a
 * renderer set per terrain and submits ground, details and trees from it. Tree nodes take a second
 * path: CollectTreeRenderers appends them to the scene's node array and remembers which range
 * belongs to which renderer, and the culling callback later uses those ranges to prepare wind for
 * visible trees. That callback is static and reaches its state through the global manager, so the
 * ranges and flags always describe the latest collection. The remaining methods answer queries or
 * keep lightmap indices in step.
 */
#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>
#include <cfloat>
#include <memory>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Sole owner of the manager; the interface pointer installed by CreateTerrainManager only borrows
// it.
std::unique_ptr<TerrainManager> gTerrainManager;

// Details and trees draw only beyond this distance; compared as floats, so
// that a setting of 0.001 itself draws nothing.
constexpr float kMinimumDrawDistance = 0.001f;
// Indices from here up are markers, not positions in a lightmap array, so the two helpers below
// pass them through unchanged.
constexpr uint16_t kFirstSpecialLightmapIndex = 0xFFFE;

// The patch renderer of a neighbour reference for `camera`: only a terrain
// that draws its heightmap and already has a set for the camera.
TerrainPatchRenderer* NeighbourPatchRenderer(int instanceID, Camera& camera)
{
    Terrain* neighbour = InstanceIDToObjectOfClass<Terrain>(instanceID);
    if (neighbour == nullptr || !TerrainManager::DrawsHeightmap(*neighbour))
        return nullptr;
    TerrainRendererSet* set = neighbour->GetRenderersForCamera(camera, false);
    return set != nullptr ? set->patchRenderer.get() : nullptr;
}

uint16_t OffsetIndex(uint16_t index, int offset)
{
    // With offset 3, index 5 becomes 8, while 0xFFFE and 0xFFFF stay as they are.
    return index < kFirstSpecialLightmapIndex ? uint16_t((int(index) + offset) & 0xFFFF) : index;
}

uint16_t ShiftIndex(uint16_t index, int threshold, int delta)
{
    // With threshold 4 and delta -2, index 5 becomes 3 and index 3 stays 3. The upper bound keeps
    // the special indices out of the shift.
    return int(index) >= threshold && index <= 0xFFFD ? uint16_t(int(index) + delta) : index;
}
} // namespace

TerrainManager::TerrainManager() { GlobalCallbacks::Get().afterCulling.Register(OnSceneCulled); }

TerrainManager::~TerrainManager() { GlobalCallbacks::Get().afterCulling.Unregister(OnSceneCulled); }

void* TerrainManager::GetPhysicsHeightfield(Heightmap& heightmap) { return heightmap.GetPhysicsHeightfield(); }

Vector3f TerrainManager::GetHeightmapSize(const Heightmap& heightmap) { return heightmap.GetSize(); }

bool TerrainManager::SampleHeight(Object* object, const Vector3f& p, const Vector3f& q, float& outHeight)
{
    // The class check is what makes the static_cast below valid. On every failing path outHeight
    // is left untouched.
    if (object == nullptr || !object->IsDerivedFromClassID(TerrainData::kClassID))
        return false;
    const Heightmap& heightmap = static_cast<TerrainData*>(object)->GetHeightmap();
    // A map without at least two samples a side has no extent to sample.
    if (heightmap.GetWidth() < 2 || heightmap.GetHeight() < 2 || heightmap.GetHeights().empty())
        return false;
    const Vector3f size = heightmap.GetSize();
    // Turns the world point into a fraction of the terrain's extent: with the terrain at x = 100,
    // a size of 200 and a point at x = 150, u is 0.25. Rotation and scale play no part.
    const float u = (q.x - p.x) * (1.0f / size.x);
    const float v = (q.z - p.z) * (1.0f / size.z);
    // Written so that NaN (and so infinite points) fails.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return false;
    outHeight = p.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

bool TerrainManager::DrawsHeightmap(const Terrain& terrain)
{
    // Both the render flag and the terrain's own switch must be on; either one alone hides the
    // ground.
    return (terrain.renderFlags & kTerrainRenderHeightmap) != 0 && terrain.drawHeightmap;
}

bool TerrainManager::DrawsDetails(const Terrain& terrain)
{
    return (terrain.renderFlags & kTerrainRenderDetails) != 0 && terrain.drawTreesAndFoliage &&
           terrain.detailObjectDistance > kMinimumDrawDistance;
}

bool TerrainManager::DrawsTrees(const Terrain& terrain)
{
    return (terrain.renderFlags & kTerrainRenderTrees) != 0 && terrain.drawTreesAndFoliage &&
           terrain.treeDistance > kMinimumDrawDistance;
}

float TerrainManager::BaseMapDistance(const Terrain& terrain)
{
    // Compares the whole flag word, not one bit: a terrain that also draws trees or details gets
    // splatMapDistance.
    return terrain.renderFlags == kTerrainRenderHeightmap ? FLT_MAX : terrain.splatMapDistance;
}

void TerrainManager::CullAllTerrains(Camera& camera, const SceneCullingParameters& parameters)
{
    struct Prepared
    {
        Terrain* terrain;
        TerrainRendererSet* set;
    };
    // The work is split into passes over all terrains because neighbours depend on each other:
    // every set must exist and have its LOD chosen before sets are linked, and all links must be
    // in place before levels are evened out.
    std::vector<Prepared> prepared;
    for (Terrain* terrain : m_ActiveTerrains)
    {
        Kyvex::GameObject* gameObject = terrain->GetGameObject();
        const unsigned layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
        // A terrain without a game object counts as layer 0. The & 31 keeps the shift within the
        // 32-bit mask; a mask of 4 lets only layer 2 through.
        if ((parameters.cullingMask & (1u << (layer & 31))) == 0)
            continue;
        const Vector3f position = terrain->GetWorldPosition();
        // Renderers are flushed when the terrain has moved, so that none built for the old
        // position is used again.
        if (position != terrain->lastPosition)
        {
            terrain->lastPosition = position;
            terrain->FlushRenderers();
        }
        terrain->CollectUnusedRenderers();
        terrain->ApplyPendingChanges();
        // Fetched after the flush, the clean-up and the pending changes, since the pointer is kept
        // for the later passes and must not refer to a set those steps drop.
        TerrainRendererSet* set = terrain->GetRenderersForCamera(camera, true);
        if (set == nullptr)
            continue;
        prepared.push_back({terrain, set});
        TerrainData* data = terrain->GetTerrainData();
        // Done before any drawing, so the base map is up to date when RenderHeightmap hands over
        // its material.
        if (data != nullptr)
            data->GetSplatDatabase().RegenerateBasemapIfDirty();
        if (DrawsHeightmap(*terrain))
            set->patchRenderer->SelectLOD(camera, terrain->heightmapMaximumLOD, terrain->heightmapPixelError,
                                          BaseMapDistance(*terrain));
    }
    for (const Prepared& p : prepared)
        if (DrawsHeightmap(*p.terrain))
        {
            const int* n = p.terrain->neighbors; // -x, +x, -z, +z
            // The argument order differs from the stored one: +z, +x, -z, -x. A neighbour that is
            // missing, hides its ground or has no set for this camera is passed as null.
            p.set->patchRenderer->SetNeighbors(NeighbourPatchRenderer(n[3], camera), NeighbourPatchRenderer(n[1], camera),
                                               NeighbourPatchRenderer(n[2], camera),
                                               NeighbourPatchRenderer(n[0], camera));
        }
    // Needs a loop of its own: inside the linking loop, a terrain could be levelled against a
    // neighbour that is not linked yet.
    for (const Prepared& p : prepared)
        if (DrawsHeightmap(*p.terrain))
            p.set->patchRenderer->EnforceNeighbourLevels();
    // Each terrain's ground first, then its details, then its trees.
    for (const Prepared& p : prepared)
    {
        Terrain& terrain = *p.terrain;
        if (DrawsHeightmap(terrain))
            RenderHeightmap(camera, terrain, *p.set->patchRenderer);
        if (DrawsDetails(terrain))
        {
            Kyvex::GameObject* gameObject = terrain.GetGameObject();
            p.set->detailRenderer->Render(camera, gameObject != nullptr ? int(gameObject->GetLayer()) : 0,
                                          terrain.collectDetailPatches, terrain.detailObjectDistance,
                                          terrain.detailObjectDensity);
        }
        if (DrawsTrees(terrain))
            RenderTrees(camera, terrain, *p.set->treeRenderer);
    }
}

void TerrainManager::RenderHeightmap(Camera& camera, Terrain& terrain, TerrainPatchRenderer& patches)
{
    // params.splatMaterials points into this vector, so it must stay alive and unchanged until
    // patches.Render returns. Without splat materials it stays empty and the base-map material is
    // null.
    std::vector<Kyvex::Material*> passes;
    SplatMaterials* materials = terrain.GetSplatMaterials();
    if (materials != nullptr)
        materials->GetPassMaterials(passes);
    TerrainRenderParams params;
    params.target = &camera.GetIntermediateRenderers();
    Kyvex::GameObject* gameObject = terrain.GetGameObject();
    params.layer = gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
    params.castShadows = terrain.castShadows;
    params.reflectionProbeUsage = terrain.reflectionProbeUsage;
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // The anchor is the transform's instance ID; 0 means no anchor, used when probes are off or
    // there is no transform.
    params.probeAnchor = terrain.reflectionProbeUsage > 0 && transform != nullptr ? transform->GetInstanceID() : 0;
    params.splatMaterials = const_cast<const Kyvex::Material* const*>(passes.data());
    params.splatMaterialCount = int(passes.size());
    params.baseMapMaterial = materials != nullptr ? materials->GetBaseMapMaterial() : nullptr;
    patches.Render(params);
}

void TerrainManager::ResetLightmapsOfAllTerrains()
{
    std::vector<Object*> terrains;
    // Searches all terrain objects rather than m_ActiveTerrains, so that inactive ones are reset
    // too.
    Object::FindObjectsOfType(Terrain::kClassID, terrains, false);
    for (Object* object : terrains)
    {
        // Persistent objects are skipped, which leaves stored assets unchanged.
        if (object->IsPersistent())
            continue;
        Terrain& terrain = *static_cast<Terrain*>(object);
        // Sets both packed 16-bit halves, static and realtime, to 0xFFFF. The tiling that follows
        // is the identity: scale 1, offset 0, for both maps.
        terrain.SetLightmapIndices(0xFFFFFFFFu);
        terrain.SetLightmapTilingOffset(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), 0);
        terrain.SetLightmapTilingOffset(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), 1);
    }
}

void TerrainManager::AddTerrain(Terrain& terrain)
{
    // The list keeps a bare address, so a terrain has to be removed before it is destroyed. Adding
    // it twice has no effect.
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), &terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(&terrain);
}

void TerrainManager::RemoveTerrain(Terrain& terrain)
{
    auto at = std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), &terrain);
    // erase() keeps the order of the others, so the next oldest terrain becomes the first active
    // one. An unknown terrain is ignored.
    if (at != m_ActiveTerrains.end())
        m_ActiveTerrains.erase(at);
}

Terrain* TerrainManager::GetFirstActiveTerrain() { return m_ActiveTerrains.empty() ? nullptr : m_ActiveTerrains[0]; }

void TerrainManager::UnloadFromGfxDevice()
{
    // Covers the patch renderers of every camera's set; ReloadToGfxDevice walks the same sets to
    // bring the resources back.
    for (Terrain* terrain : m_ActiveTerrains)
        for (const TerrainRendererSet& set : terrain->GetRendererSets())
            set.patchRenderer->ReleaseGPUResources();
}

void TerrainManager::ReloadToGfxDevice()
{
    for (Terrain* terrain : m_ActiveTerrains)
        for (const TerrainRendererSet& set : terrain->GetRendererSets())
            set.patchRenderer->ReloadGPUResources();
}

Kyvex::Material* TerrainManager::GetBaseMapMaterial(Terrain& terrain)
{
    SplatMaterials* materials = terrain.GetSplatMaterials();
    return materials != nullptr ? materials->GetBaseMapMaterial() : nullptr;
}

int32_t TerrainManager::GetMainTexPropertyName()
{
    // The name is looked up on the first call only; later calls read the stored index.
    static const FastPropertyName mainTex("_MainTex");
    return mainTex.index;
}

AABB TerrainManager::GetTerrainBounds(Terrain& terrain) { return terrain.GetWorldBounds(); }

bool TerrainManager::GetTerrainBounds(Kyvex::GameObject& gameObject, AABB& bounds)
{
    Terrain* terrain = gameObject.QueryComponent<Terrain>();
    // A terrain without data has no bounds to report, so the caller's value is left alone.
    if (terrain == nullptr || terrain->GetTerrainData() == nullptr)
        return false;
    bounds = terrain->GetWorldBounds();
    return true;
}

Mesh* TerrainManager::GetQuadMesh(Terrain& terrain) { return terrain.GetQuadMesh(); }

void TerrainManager::RenderTrees(Camera& camera, Terrain& terrain, TreeRenderer& trees)
{
    // Probes baked for the trees are not looked up yet: the trees use the scene's probes.
    trees.SetBakedLightProbes(-1, 0);
    Kyvex::GameObject* gameObject = terrain.GetGameObject();
    const int layer = gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
    LightManager* lights = GetLightManagerPtr();
    // Without a light manager the trees are still drawn, with an empty light list.
    trees.Render(camera, lights != nullptr ? lights->CollectLights(1, layer) : std::vector<Light*>(), layer,
                 terrain.treeDistance, terrain.treeBillboardDistance, terrain.treeCrossFadeLength);
}

// The set of `camera` of each active terrain that draws trees, when it exists.
template<class Function>
void TerrainManager::ForEachTreeRenderer(Camera& camera, Function&& function)
{
    for (Terrain* terrain : m_ActiveTerrains)
        if (DrawsTrees(*terrain))
            if (TerrainRendererSet* set = terrain->GetRenderersForCamera(camera, false))
                function(*set->treeRenderer);
}

void TerrainManager::CollectTreeRenderers(Camera& camera, std::vector<SceneNode>& nodes, std::vector<AABB>& bounds)
{
    m_TreeRanges.clear();
    ForEachTreeRenderer(camera, [&](TreeRenderer& trees) {
        // The array may already hold nodes: if it has 10 and this renderer adds 4, its range is 10
        // to 14, end excluded. The range keeps a bare pointer, so the renderer must outlive it.
        const size_t begin = nodes.size();
        trees.CollectRenderers(nodes, bounds);
        m_TreeRanges.push_back({&trees, begin, nodes.size()});
    });
    // Sized for the whole array, not just the trees, so that a node's index is also its flag's
    // index. All flags start at 0.
    m_PreparedNodes.assign(nodes.size(), 0);
}

void TerrainManager::CollectTreeLODData(Camera& camera, LODGroupManager** managers, size_t count)
{
    ForEachTreeRenderer(camera, [&](TreeRenderer& trees) {
        for (const auto& manager : trees.GetLODManagers())
        {
            const size_t index = size_t(manager->GetManagerIndex());
            // Slots that no tree manager claims keep what the caller put there, and indices beyond
            // the array are dropped. The pointers are borrowed from the tree renderer.
            if (index < count)
                managers[index] = manager.get();
        }
    });
}

void TerrainManager::OnSceneCulled(IndexList* visible, const SceneNodeList* nodeLists)
{
    // The callback is registered in the constructor, before gTerrainManager is assigned, so a null
    // manager has to be tolerated.
    if (gTerrainManager == nullptr || visible == nullptr || nodeLists == nullptr)
        return;
    std::vector<uint8_t>& prepared = gTerrainManager->m_PreparedNodes;
    const IndexList& trees = visible[kTerrainRenderers];
    const SceneNode* nodes = nodeLists[kTerrainRenderers].nodes;
    if (nodes == nullptr)
        return;
    // Skips a range that reaches past the flag array. The visible count is raised to at least 0
    // first, because a negative one would turn into a huge size_t.
    for (const TreeRange& range : gTerrainManager->m_TreeRanges)
        if (range.end <= prepared.size())
            range.trees->PrepareVisibleWind(trees.indices, size_t(std::max(trees.size, 0)), nodes, prepared.data(),
                                            range.begin, range.end);
}

void TerrainManager::OffsetLightmapIndicesOfLoadedTerrains(const std::vector<int>& loadedObjects, int staticOffset,
                                                           int realtimeOffset)
{
    for (int id : loadedObjects)
    {
        Object* object = InstanceIDToObject(id);
        if (object == nullptr || !object->IsDerivedFromClassID(Terrain::kClassID))
            continue;
        Terrain& terrain = *static_cast<Terrain*>(object);
        // The static index goes into the low half and the realtime index into the high half:
        // static 2 with offset 3 and realtime 0xFFFF give 0xFFFF0005. The offset is added on every
        // call, so a terrain must be listed once per load.
        const uint32_t pair = OffsetIndex(terrain.GetLightmapIndex(0), staticOffset) |
                              uint32_t(OffsetIndex(terrain.GetLightmapIndex(1), realtimeOffset)) << 16;
        terrain.SetLightmapIndices(pair);
    }
}

void TerrainManager::ShiftLightmapIndices(int staticThreshold, int staticDelta, int realtimeThreshold,
                                          int realtimeDelta)
{
    // Only active terrains are shifted, each half by its own threshold and delta.
    for (Terrain* terrain : m_ActiveTerrains)
    {
        const uint32_t pair = ShiftIndex(terrain->GetLightmapIndex(0), staticThreshold, staticDelta) |
                              uint32_t(ShiftIndex(terrain->GetLightmapIndex(1), realtimeThreshold, realtimeDelta))
                                  << 16;
        terrain->SetLightmapIndices(pair);
    }
}

Kyvex::GameObject* TerrainManager::CreateTerrainGameObject(Object& terrainData)
{
    Kyvex::GameObject& gameObject = CreateGameObject("Terrain", "Transform", "Terrain", nullptr);
    // terrainData must be a TerrainData object, as it is passed on by instance ID alone. The
    // collider is added only when a physics module is present.
    if (Terrain* terrain = gameObject.QueryComponent<Terrain>())
        terrain->SetTerrainData(PPtr<TerrainData>::FromInstanceID(terrainData.GetInstanceID()));
    if (ITerrainPhysics* physics = GetITerrainPhysics())
        physics->CreateTerrainCollider(gameObject, terrainData);
    return &gameObject;
}

void TerrainManager::ReregisterTerrains()
{
    // Iterates over a copy, because leaving and rejoining the manager changes m_ActiveTerrains.
    // Only terrains whose game object is missing from their data's user set are affected, and
    // these move to the end of the order.
    const std::vector<Terrain*> terrains = m_ActiveTerrains;
    for (Terrain* terrain : terrains)
    {
        TerrainData* data = terrain->GetTerrainData();
        if (data == nullptr || data->HasUser(terrain->GetGameObject()))
            continue;
        terrain->RemoveFromManager();
        terrain->AddToManager();
    }
}

// Null when the object is not a terrain.
Terrain* TerrainManager::AsTerrain(Object& object) { return dynamic_cast<Terrain*>(&object); }

Vector4f TerrainManager::GetChunkDynamicUVST(Terrain& terrain) { return terrain.chunkDynamicUVST; }

void CreateTerrainManager()
{
    gTerrainManager = std::make_unique<TerrainManager>();
    // Installed only once fully constructed, so nobody reaches a half-built manager through the
    // interface.
    SetITerrainManager(gTerrainManager.get());
}

void DestroyTerrainManager()
{
    // Uninstalled first, so that the interface never hands out a manager that is being destroyed.
    SetITerrainManager(nullptr);
    gTerrainManager.reset();
}
