/*
 * Keeps the persistent renderers, wind records and billboard geometry for one terrain's trees and
 * prepares them for each camera. Render comes first: it rebuilds or refreshes the renderers, walks
 * the spatial tree, queues billboard meshes and shades the mesh trees near enough to show.
 * CollectRenderers then hands the surviving mesh trees and all LOD-tree nodes to culling and
 * resets the wind flags, after which PrepareVisibleWind gives visible LOD trees their wind. Scene
 * nodes, bounds and batch records refer to each other by array position, and nodes hold raw
 * pointers into m_Renderers, so these arrays are filled and cleared together.
 */
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/BillboardBatchManager.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeImposter.h"
#include "Runtime/Terrain/TreeShading.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

namespace TreeRendererDetail
{
constexpr unsigned kHiddenFlags = 61;

Shader* FindShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// The name is looked up on the first call and its index kept for later ones.
int32_t MainTex()
{
    static const int32_t name = FastPropertyName::GetOrCreateIndex("_MainTex");
    return name;
}

template<class T>
T* Resolve(int instanceID)
{
    return PPtr<T>::FromInstanceID(instanceID).Resolve();
}

// The class test matters because an LOD level may list other renderer types, billboards among
// them, which must not be cast to MeshRenderer.
MeshRenderer* ResolveMeshRenderer(int instanceID)
{
    Object* object = InstanceIDToObject(instanceID);
    return object != nullptr && object->IsDerivedFromClassID(MeshRenderer::kClassID) ? static_cast<MeshRenderer*>(object)
                                                                                    : nullptr;
}

// Uses the transform's local position, rotation and scale, so the result is relative to its
// parent. Without a game object or transform the default-constructed matrix is returned.
Matrix4x4f LocalMatrixOf(const Renderer& renderer)
{
    Matrix4x4f matrix;
    const Kyvex::GameObject* gameObject = renderer.GetGameObject();
    if (const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr)
        matrix.SetTRS(transform->GetLocalPosition(), transform->GetLocalRotation(), transform->GetLocalScale());
    return matrix;
}

// The billboard asset of the prototype's billboard renderer, 0 when either does not resolve.
int BillboardAssetOf(const TreePrototypeData& prototype, const BillboardRenderer*& renderer)
{
    renderer = Resolve<BillboardRenderer>(prototype.billboardRenderer);
    if (renderer == nullptr)
        return 0;
    const int asset = renderer->GetBillboardID();
    return InstanceIDToObject(asset) != nullptr ? asset : 0;
}

SceneNode NodeFor(BaseRenderer& renderer, bool disabled)
{
    SceneNode node;
    node.renderer = &renderer;
    // The layer is copied into the node at creation, unlike the renderer, which reads it through a
    // pointer. A later layer change must therefore be written to the nodes as well. The mask keeps
    // it within 0 to 31.
    node.layer = static_cast<uint32_t>(renderer.GetLayer()) & 31;
    node.disabled = disabled ? 1 : 0;
    return node;
}

// A tree with zero width or height has nothing to draw. Its node is still created but disabled, so
// array positions stay regular.
bool Degenerate(const TreeInstance& instance) { return instance.widthScale == 0 || instance.heightScale == 0; }
} // namespace TreeRendererDetail

using namespace TreeRendererDetail;

// Turns the terrain settings into the distances used for one frame. With billboards, a tree
// distance of 60, a billboard distance of 50 and a cross-fade of 20, the fade is cut to the 10
// units left between them and ends at 60. Without billboards there is nothing to fade into, so
// trees stop at the billboard distance and the tree distance is ignored.
TreeDistances ComputeTreeDistances(bool billboards, float treeDistance, float billboardDistance,
                                   float crossFadeLength)
{
    TreeDistances d;
    if (billboards)
    {
        d.tree = treeDistance;
        d.billboard = std::min(treeDistance, billboardDistance);
        d.crossFade = std::clamp(crossFadeLength, 0.0f, std::max(0.0f, d.tree - d.billboard));
    }
    else
    {
        d.tree = d.billboard = billboardDistance;
    }
    d.fadeEnd = d.billboard + d.crossFade;
    return d;
}

// Publishes up to four lights as global shader properties for the tree shaders; lights past the
// fourth are ignored.
void SetTerrainTreeLights(const std::vector<Light*>& lights)
{
    Quillform::PropertySheet* sheet = GetGlobalShaderState().properties;
    if (sheet == nullptr)
        return;
    char name[48];
    const size_t used = std::min<size_t>(lights.size(), 4);
    for (size_t i = 0; i < 4; ++i)
    {
        snprintf(name, sizeof(name), "_TerrainTreeLightColors%zu", i);
        // Unused slots are written as black so that a light from an earlier call does not linger.
        // Their directions are left alone, since a black light adds nothing.
        const ColorRGBAf color = i < used ? lights[i]->GetFinalColor() : ColorRGBAf(0, 0, 0, 0);
        const float colorValue[4] = {color.r, color.g, color.b, color.a};
        sheet->SetVector(FastPropertyName::GetOrCreateIndex(name), colorValue);
        if (i >= used)
            continue;
        const Kyvex::GameObject* gameObject = lights[i]->GetGameObject();
        const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
        const Vector3f f = transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
        // The shader value points toward the light, hence the negation: a light shining along (0,
        // -1, 0) is stored as (0, 1, 0, 0). A light without a transform counts as facing +Z.
        const float direction[4] = {-f.x, -f.y, -f.z, 0};
        snprintf(name, sizeof(name), "_TerrainTreeLightDirections%zu", i);
        sheet->SetVector(FastPropertyName::GetOrCreateIndex(name), direction);
    }
}

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition, const Vector3f& terrainSize)
{
    m_ColorSpace = static_cast<int>(GetActiveColorSpace());
    const auto& prototypes = database.GetPrototypeData();
    const bool usable = std::any_of(prototypes.begin(), prototypes.end(), [](const TreePrototypeData& p) {
        return p.kind != TreePrototypeKind::kInvalid;
    });
    // Returns before m_Database is set when no prototype is usable, so no imposter, spatial tree
    // or renderer is created. The entry points test IsInert for this.
    if (!usable)
        return;
    m_Database = &database;
    m_Placement = {&database, terrainPosition, terrainSize};
    m_Imposter = std::make_unique<TreeImposter>(database);
    Shader* shader = FindShader("Hidden/TerrainEngine/BillboardTree");
    if (shader == nullptr)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                    "in Graphics settings.");
        shader = FindShader("Diffuse");
    }
    // If the fallback shader is missing too, the material stays unset and billboards are queued
    // with material ID 0.
    if (shader != nullptr)
        m_BillboardMaterial = Kyvex::Material::CreateMaterial(*shader, kHiddenFlags);
    // Has to come after both the imposter and the material are made, because it connects the two.
    PointMaterialAtImposter();
    m_SpatialRoot = BuildSpatialTree(m_Placement, kTreeBillboardsPerLeaf);
    CreateInstanceRenderers();
}

// The instance renderers go first, while the wind blocks and the database they point to still
// exist. The billboard material is destroyed before the imposter whose texture it uses.
TreeRenderer::~TreeRenderer()
{
    DestroyInstanceRenderers();
    m_SpatialRoot.reset();
    for (Mesh*& mesh : m_SingleBillboardMeshes)
        DestroyObjectWithChecks(mesh);
    DestroyObjectWithChecks(m_BillboardMaterial);
    m_Imposter.reset();
}

// Called again whenever the imposter is replaced or reports a change, as the material would
// otherwise keep the former texture. The property test covers a shader that has no main texture.
void TreeRenderer::PointMaterialAtImposter()
{
    if (m_BillboardMaterial != nullptr && m_Imposter != nullptr && m_BillboardMaterial->HasProperty(MainTex()))
        m_BillboardMaterial->SetTexture(MainTex(), m_Imposter->GetTexture());
}

void TreeRenderer::ReloadTrees()
{
    if (IsInert())
        return;
    // The lists hold pointers to leaves of the spatial tree, so they are emptied before the old
    // tree is replaced.
    m_Lists = TreeBillboardLists();
    m_SpatialRoot = BuildSpatialTree(m_Placement, kTreeBillboardsPerLeaf);
    // The renderers are not rebuilt here; the next Render does it. Several reloads between two
    // frames therefore cost one rebuild of the renderers.
    m_NeedsRebuild = true;
}

void TreeRenderer::CreateInstanceRenderers()
{
    if (IsInert())
        return;
    // The prototype records, batches and LOD managers must exist before the loop, because the two
    // Create functions below index into them.
    BuildLODPrototypes();
    BuildBillboardBatches();
    const auto& instances = m_Database->instances;
    const auto& prototypes = m_Database->GetPrototypeData();
    // -1 marks an instance without a renderer. Other values index m_MeshTreeNodes for a mesh tree
    // and m_LODTreeNodes for an LOD tree, so the prototype's kind must be known to read them.
    m_InstanceToRenderer.assign(instances.size(), -1);
    for (size_t k = 0; k < instances.size(); ++k)
    {
        const TreePrototypeData& p = prototypes[size_t(instances[k].index)];
        if (p.kind == TreePrototypeKind::kLODGroup && Resolve<LODGroup>(p.lodGroup) != nullptr)
            CreateLODTree(k);
        else if (p.kind == TreePrototypeKind::kMesh && Resolve<Mesh>(m_LODPrototypes[size_t(instances[k].index)].mesh))
            CreateMeshTree(k);
    }
}

// Works out once per prototype what its instances share: the mesh, the distinct mesh renderers
// with their LOD masks, and the wind asset. Entries line up with the database's prototypes, and a
// prototype that does not resolve keeps a default entry.
void TreeRenderer::BuildLODPrototypes()
{
    const auto& prototypes = m_Database->GetPrototypeData();
    m_LODPrototypes.assign(prototypes.size(), TreeLODPrototype());
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        const TreePrototypeData& p = prototypes[i];
        TreeLODPrototype& lod = m_LODPrototypes[i];
        // A mesh that does not resolve is stored as 0, so RefreshMeshes can notice when the same
        // ID resolves again.
        if (p.kind == TreePrototypeKind::kMesh)
            lod.mesh = Resolve<Mesh>(p.mesh) != nullptr ? p.mesh : 0;
        const LODGroup* group = p.kind == TreePrototypeKind::kLODGroup ? Resolve<LODGroup>(p.lodGroup) : nullptr;
        if (group == nullptr)
            continue;
        bool windFound = false;
        for (int j = 0; j < group->GetLODCount(); ++j)
        {
            bool levelDecided = false;
            for (const LODRenderer& entry : group->GetLOD(j).renderers)
            {
                const MeshRenderer* renderer = ResolveMeshRenderer(entry.renderer.GetInstanceID());
                if (renderer != nullptr)
                {
                    auto at = std::find_if(lod.lodRenderers.begin(), lod.lodRenderers.end(),
                                           [&](const TreeLODRendererInfo& info) {
                                               return info.renderer == renderer->GetInstanceID();
                                           });
                    // A renderer listed in several levels is stored once with a bit for each. One
                    // used by LOD 0 and LOD 1 ends with mask 3 and gives one renderer per tree
                    // instead of two.
                    if (at == lod.lodRenderers.end())
                    {
                        lod.lodRenderers.push_back({renderer->GetInstanceID(), LocalMatrixOf(*renderer), 0});
                        at = lod.lodRenderers.end() - 1;
                    }
                    at->lodMask |= 1u << j;
                }
                // The first renderer of a level whose game object carries a Tree decides the level's wind.
                const Renderer* any = entry.renderer.Resolve();
                const Kyvex::GameObject* gameObject = any != nullptr ? any->GetGameObject() : nullptr;
                const Tree* tree = gameObject != nullptr && !windFound && !levelDecided
                                       ? static_cast<const Tree*>(gameObject->QueryComponentExact(Tree::kClassID))
                                       : nullptr;
                if (tree == nullptr)
                    continue;
                // Set even when this Tree has no wind asset, which ends the search in this level
                // but lets the next level try. Once an asset is found, later levels are ignored.
                levelDecided = true;
                if (tree->GetWindAsset().GetInstanceID() != 0)
                {
                    lod.windAssetID = tree->GetWindAsset().GetInstanceID();
                    windFound = true;
                }
            }
        }
        lod.windAsset = Resolve<SpeedTreeWindAsset>(lod.windAssetID);
    }
}

void TreeRenderer::BuildBillboardBatches()
{
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    const auto& prototypes = m_Database->GetPrototypeData();
    // Adds one entry per prototype with a billboard asset, even if two prototypes share the asset.
    // Each AddBillboard is matched by one ReleaseBillboard in DestroyInstanceRenderers.
    for (const TreePrototypeData& p : prototypes)
    {
        const BillboardRenderer* renderer = nullptr;
        const int asset = BillboardAssetOf(p, renderer);
        if (asset == 0 || manager == nullptr)
            continue;
        TreeBillboardBatch batch;
        batch.billboardAsset = asset;
        batch.batch = manager->AddBillboard(asset);
        const Kyvex::Material* material = manager->GetTreeMaterial(batch.batch);
        batch.material = material != nullptr ? material->GetInstanceID() : 0;
        m_BillboardBatches.push_back(std::move(batch));
    }
    // The LOD trees spread over managers of kTreeLODGroupsPerManager each.
    size_t lodTrees = 0;
    for (const TreeInstance& instance : m_Database->instances)
        lodTrees += prototypes[size_t(instance.index)].kind == TreePrototypeKind::kLODGroup;
    // Rounds up. With a capacity of 1000 per manager, 2500 trees would give three managers
    // reserving 1001, 1001 and 501 groups; without LOD trees there are none.
    const size_t managers = (lodTrees + kTreeLODGroupsPerManager - 1) / kTreeLODGroupsPerManager;
    for (size_t i = 0; i < managers; ++i)
    {
        m_LODManagers.push_back(std::make_unique<LODGroupManager>(kMemRenderer));
        m_LODManagers.back()->ReserveLODGroups(std::min(lodTrees - i * kTreeLODGroupsPerManager,
                                                        kTreeLODGroupsPerManager) + 1);
    }
}

// Adds one mesh tree: a renderer, its node and its world bounds, the last two at the same position
// in their arrays.
void TreeRenderer::CreateMeshTree(size_t k)
{
    const TreeInstance& instance = m_Database->instances[k];
    const TreePrototypeData& p = m_Database->GetPrototypeData()[size_t(instance.index)];
    // Taken before the push below, so it is the position the new node is about to get.
    m_InstanceToRenderer[k] = int32_t(m_MeshTreeNodes.size());
    // Width scales both x and z. An extent of (2, 5, 2) with width 1.5 and height 2 becomes (3,
    // 10, 3).
    const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
    const AABB bounds(Scale(p.bounds.m_Center, scale), Scale(p.bounds.m_Extent, scale));
    auto renderer = std::make_unique<LegacyTreeInstanceRenderer>(
        &m_Layer, int(k), Resolve<Mesh>(m_LODPrototypes[size_t(instance.index)].mesh), &p.materials,
        m_Placement.WorldPosition(instance), bounds);
    m_MeshTreeNodes.push_back(NodeFor(*renderer, Degenerate(instance)));
    AABB world;
    renderer->GetWorldAABB(world);
    m_MeshTreeBounds.push_back(world);
    // Moving the unique_ptr leaves the object where it is, so the raw pointer already stored in
    // the node stays valid.
    m_Renderers.push_back(std::move(renderer));
}

// Adds one LOD tree: an optional wind record, a group in one of the LOD managers, a renderer for
// each distinct mesh renderer of the prefab, and a billboard renderer for the last level if there
// is one. All its nodes carry the same LOD group and differ in their level masks.
void TreeRenderer::CreateLODTree(size_t k)
{
    const TreeInstance& instance = m_Database->instances[k];
    const int prototypeIndex = instance.index;
    const TreePrototypeData& p = m_Database->GetPrototypeData()[size_t(prototypeIndex)];
    const TreeLODPrototype& lod = m_LODPrototypes[size_t(prototypeIndex)];
    LODGroup& group = *Resolve<LODGroup>(p.lodGroup);
    m_InstanceToRenderer[k] = int32_t(m_LODTreeNodes.size());
    const Vector3f world = m_Placement.WorldPosition(instance);
    const AABB worldBounds = m_Placement.TreeBox(instance);
    const bool degenerate = Degenerate(instance);
    const BillboardRenderer* billboard = nullptr;
    const int billboardAsset = BillboardAssetOf(p, billboard);

    // Stays -1 for a prototype without a wind asset, which GetWindBlock answers with no block.
    int windIndex = -1;
    if (lod.windAssetID != 0)
    {
        windIndex = int(m_WindInstances.size());
        TreeWindInstance& wind = m_WindInstances.emplace_back();
        wind.prototype = int16_t(prototypeIndex);
        wind.bounds = worldBounds;
        wind.windAsset = lod.windAsset;
        // The billboard takes up one level, so mesh wind is declared when another level remains:
        // three levels with a billboard leave two, a single billboard level leaves none. The flags
        // tell GetWindBlock which blocks to fill.
        if (group.GetLODCount() - (billboardAsset != 0 ? 1 : 0) > 0)
        {
            SpeedTreeWindManager::DeclareWindProperties(wind.meshBlock, false);
            wind.meshDeclared = true;
        }
        if (billboardAsset != 0)
        {
            SpeedTreeWindManager::DeclareWindProperties(wind.billboardBlock, true);
            wind.billboardDeclared = true;
        }
    }

    // Fills the managers one after another: with a capacity of 1000, the trees numbered 0 to 999
    // go to the first and number 1000 opens the second.
    LODGroupManager& manager = *m_LODManagers[m_LODTreeCount / kTreeLODGroupsPerManager];
    ++m_LODTreeCount;
    // The group's size grows with the larger of the horizontal and vertical scales. A size of 10
    // with width 1.2, height 1.5 and a prototype scale of 1 gives 15.
    const float size = group.GetSize() * std::max(instance.widthScale * std::max(p.scale.x, p.scale.z),
                                                  instance.heightScale * p.scale.y);
    const int groupIndex = manager.AddLODGroup(group, world, size);
    const Matrix4x4f matrix = p.GetInstanceMatrix(instance, world);
    // Every renderer of an LOD tree passes through here, which keeps nodes and bounds in step. It
    // also gives renderers made after SetBakedLightProbes the probe range already in force.
    auto append = [&](std::unique_ptr<TreeIntermediateRenderer> renderer, uint32_t mask, bool disabled) {
        PlaceBakedProbe(*renderer);
        SceneNode node = NodeFor(*renderer, disabled);
        node.lodSetIndex = uint16_t(manager.GetManagerIndex());
        node.lodGroupIndex = uint16_t(groupIndex);
        node.lodMask = mask;
        m_LODTreeNodes.push_back(node);
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        m_LODTreeBounds.push_back(bounds);
        m_Renderers.push_back(std::move(renderer));
    };
    // Prefab renderers are resolved again from their IDs, and any that no longer resolve are left
    // out. The matrix product applies the renderer's local placement first, then the tree's.
    for (const TreeLODRendererInfo& info : lod.lodRenderers)
        if (const MeshRenderer* prefab = ResolveMeshRenderer(info.renderer))
            append(std::make_unique<LODTreeInstanceRenderer>(&m_Layer, int(k), *prefab, matrix * info.localMatrix,
                                                             windIndex),
                   info.lodMask, degenerate);
    if (billboardAsset == 0)
        return;
    // Where prototypes share an asset, the first matching batch takes all their billboards. No
    // match means the batches were built without a manager, and the tree keeps its mesh renderers
    // only.
    auto batch = std::find_if(m_BillboardBatches.begin(), m_BillboardBatches.end(),
                              [&](const TreeBillboardBatch& b) { return b.billboardAsset == billboardAsset; });
    if (batch == m_BillboardBatches.end())
        return;
    const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
    const AABB localBounds(Scale(p.bounds.m_Center, scale), Scale(p.bounds.m_Extent, scale));
    // Only probe mode 0 or 1 is passed; PlaceBakedProbe inside `append` may raise 1 to 2.
    auto renderer = std::make_unique<BillboardTreeInstanceRenderer>(
        &m_Layer, int(k), windIndex, batch->batch, billboard->GetLightProbeUsage() != 0 ? 1 : 0, world, localBounds,
        instance.widthScale * p.scale.x, instance.heightScale * p.scale.y, instance.rotation);
    renderer->SetBatchMaterial(Resolve<Kyvex::Material>(batch->material));
    // Recorded before `append` pushes the node, so the current size is the node's coming position.
    // UpdatePerFrameSettings uses it to find the billboards of a batch.
    batch->renderers.push_back(m_LODTreeNodes.size());
    // The billboard belongs to the last level alone: with four levels the mask is 8. Without a
    // material the node starts disabled until one turns up.
    append(std::move(renderer), 1u << (group.GetLODCount() - 1), batch->material == 0 || degenerate);
}

// Undoes CreateInstanceRenderers. Nodes point at renderers, and renderers may borrow wind blocks
// from m_WindInstances, so they are cleared in that order. It also works when nothing was created.
void TreeRenderer::DestroyInstanceRenderers()
{
    m_InstanceToRenderer.clear();
    m_MeshTreeNodes.clear();
    m_MeshTreeBounds.clear();
    m_LODTreeNodes.clear();
    m_LODTreeBounds.clear();
    m_Renderers.clear();
    m_LODManagers.clear();
    // The count selects the manager for the next tree, so leaving it would make a rebuild start
    // beyond the first manager.
    m_LODTreeCount = 0;
    if (BillboardBatchManager* manager = GetBillboardBatchManagerPtr())
        for (const TreeBillboardBatch& batch : m_BillboardBatches)
            manager->ReleaseBillboard(batch.batch);
    m_BillboardBatches.clear();
    // Each local wind is handed back before its record is cleared, as the record holds what
    // identifies it.
    if (SpeedTreeWindManager* wind = GetSpeedTreeWindManagerPtr())
        for (TreeWindInstance& instance : m_WindInstances)
            wind->ReleaseLocalWind(instance.localWind);
    m_WindInstances.clear();
    m_LODPrototypes.clear();
}

// Catches meshes that vanished or came back since the last frame by comparing what resolves now
// with the stored IDs. Usually nothing differs and no renderer is touched.
void TreeRenderer::RefreshMeshes()
{
    const auto& prototypes = m_Database->GetPrototypeData();
    bool changed = false;
    for (size_t i = 0; i < prototypes.size() && i < m_LODPrototypes.size(); ++i)
    {
        if (prototypes[i].kind != TreePrototypeKind::kMesh)
            continue;
        const int mesh = Resolve<Mesh>(prototypes[i].mesh) != nullptr ? prototypes[i].mesh : 0;
        changed |= mesh != m_LODPrototypes[i].mesh;
        m_LODPrototypes[i].mesh = mesh;
    }
    if (!changed)
        return;
    // One changed prototype makes all mesh trees set their mesh again. For the unchanged ones this
    // just relinks the same mesh.
    for (const SceneNode& node : m_MeshTreeNodes)
    {
        auto& renderer = static_cast<LegacyTreeInstanceRenderer&>(*node.renderer);
        const int prototype = m_Database->instances[size_t(renderer.GetInstance())].index;
        renderer.SetMesh(Resolve<Mesh>(m_LODPrototypes[size_t(prototype)].mesh));
    }
}

// Wind assets are held as raw pointers, so they are resolved anew each frame before GetWindBlock
// dereferences them. The per-instance copies are rewritten only if some prototype's pointer
// changed.
void TreeRenderer::RefreshWindAssets()
{
    bool changed = false;
    for (TreeLODPrototype& lod : m_LODPrototypes)
    {
        SpeedTreeWindAsset* asset = Resolve<SpeedTreeWindAsset>(lod.windAssetID);
        changed |= asset != lod.windAsset;
        lod.windAsset = asset;
    }
    if (changed)
        for (TreeWindInstance& wind : m_WindInstances)
            wind.windAsset = m_LODPrototypes[size_t(wind.prototype)].windAsset;
}

// Brings the persistent state in line with this frame's settings. It must run while m_Layer still
// holds the previous layer.
void TreeRenderer::UpdatePerFrameSettings(int layer)
{
    const LODGroupManager& global = GetLODGroupManager();
    // The terrain's LOD groups live in managers of its own, so the global bias and maximum level
    // have to be copied over for the trees to follow them.
    for (auto& manager : m_LODManagers)
    {
        manager->SetLODBias(global.GetLODBias());
        manager->SetMaximumLODLevel(global.GetMaximumLODLevel());
    }
    // Covers LOD-tree nodes only; mesh-tree nodes receive their layer at the end of Render, when
    // they are shaded.
    if (layer != m_Layer)
        for (SceneNode& node : m_LODTreeNodes)
            node.layer = uint32_t(layer) & 31;
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    if (manager == nullptr)
        return;
    for (TreeBillboardBatch& batch : m_BillboardBatches)
    {
        const Kyvex::Material* material = manager->GetTreeMaterial(batch.batch);
        const int id = material != nullptr ? material->GetInstanceID() : 0;
        if (id == batch.material)
            continue;
        batch.material = id;
        for (size_t position : batch.renderers)
        {
            SceneNode& node = m_LODTreeNodes[position];
            auto& renderer = static_cast<BillboardTreeInstanceRenderer&>(*node.renderer);
            renderer.SetBatchMaterial(material);
            // Both causes are evaluated again, so a billboard is enabled when its material appears
            // but a zero-scaled tree stays disabled.
            node.disabled = id == 0 || Degenerate(m_Database->instances[size_t(renderer.GetInstance())]);
        }
    }
}

// Prepares the trees for one camera: updates the renderers, picks visible leaves and mesh
// candidates, queues the billboards and shades the mesh trees. The mesh candidates it leaves in
// m_Lists are what CollectRenderers reads afterwards.
void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, int layer, float treeDistance,
                          float billboardDistance, float crossFadeLength)
{
    if (IsInert())
        return;
    if (m_NeedsRebuild)
    {
        DestroyInstanceRenderers();
        CreateInstanceRenderers();
        m_NeedsRebuild = false;
    }
    else
    {
        // Skipped after a rebuild, which has just resolved every mesh and wind asset itself.
        RefreshWindAssets();
        RefreshMeshes();
    }
    UpdatePerFrameSettings(layer);
    // Assigned after UpdatePerFrameSettings, which compares it with the new layer. From here on
    // the renderers report the new layer too, since they read this member through a pointer.
    m_Layer = layer;
    Plane frustum[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), frustum);
    if (m_SpatialRoot == nullptr)
    {
        // Without this, CollectRenderers would hand out the mesh trees of an earlier call. LOD
        // trees do not depend on the spatial tree and are still collected.
        m_Lists.meshCandidates.clear();
        return;
    }
    // Rebuilds the imposter when render-texture support no longer matches its state, and the
    // material then needs the new texture.
    if (GetGpuCaps().hasRenderToTexture != m_Imposter->IsSetUp())
    {
        m_Imposter = std::make_unique<TreeImposter>(*m_Database);
        PointMaterialAtImposter();
    }
    const bool billboards = m_Imposter->IsSetUp();
    m_Distances = ComputeTreeDistances(billboards, treeDistance, billboardDistance, crossFadeLength);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    const int colorSpace = static_cast<int>(GetActiveColorSpace());
    if (colorSpace != m_ColorSpace)
    {
        m_ColorSpace = colorSpace;
        // Rebuilt with the new colour conversion when next visible.
        m_Lists = TreeBillboardLists();
        m_SpatialRoot = BuildSpatialTree(m_Placement, kTreeBillboardsPerLeaf);
    }
    TreeBillboardView view;
    view.frustum = frustum;
    view.cameraPosition = cameraToWorld.GetPosition();
    // Distances are squared to be compared with sqrDistanceToCamera without a square root: a fade
    // end of 55 becomes 3025.
    view.fadeEndSquared = m_Distances.fadeEnd * m_Distances.fadeEnd;
    view.treeDistanceSquared = m_Distances.tree * m_Distances.tree;
    view.cells = &m_Imposter->GetCells();
    view.linearColors = colorSpace == static_cast<int>(kLinearColorSpace);
    m_Lists.BeginFrame();
    // Emptied before the traversal fills them, so that trees of the previous camera do not carry
    // over.
    m_Lists.meshCandidates.clear();
    m_Lists.singleBillboards.clear();
    Traverse(*m_SpatialRoot, view, m_Placement, *m_Database, m_Lists);
    m_Lists.EndFrame();
    SetTerrainTreeLights(lights);
    // Runs before the billboards are queued, so they are drawn with the texture and camera
    // properties of this frame.
    if (billboards && m_Imposter->Update(camera))
        PointMaterialAtImposter();
    SetBillboardCameraProperties(m_PropertyBlock, *m_Imposter, view.cameraPosition, view.treeDistanceSquared);
    // Without billboards a default view is passed; its null frustum makes RenderBillboards skip
    // the single billboards.
    RenderBillboards(camera, billboards ? view : TreeBillboardView());
    // Mesh trees: the candidates with a renderer inside the fade end.
    auto& candidates = m_Lists.meshCandidates;
    // CollectRenderers indexes with these entries unchecked, so those without a renderer must go
    // here. A tree exactly at the fade end is dropped as well, being fully faded.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](size_t k) {
                                        return m_InstanceToRenderer[k] < 0 ||
                                               m_Database->instances[k].sqrDistanceToCamera >= view.fadeEndSquared;
                                    }),
                     candidates.end());
    MeshTreeShadingFrame frame;
    const TimeManager* time = GetTimeManagerPtr();
    frame.time = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    frame.crossFade = m_Distances.crossFade;
    frame.fadeEnd = m_Distances.fadeEnd;
    const Kyvex::GameObject* cameraObject = camera.GetGameObject();
    if (const Transform* transform = cameraObject != nullptr ? cameraObject->QueryComponent<Transform>() : nullptr)
        frame.cameraForward = transform->TransformDirection(Vector3f(0, 0, 1));
    if (billboards)
    {
        float a = 0;
        m_Imposter->GetFade(a, frame.imposterFade);
    }
    const auto& prototypes = m_Database->GetPrototypeData();
    for (size_t k : candidates)
    {
        SceneNode& node = m_MeshTreeNodes[size_t(m_InstanceToRenderer[k])];
        const TreeInstance& instance = m_Database->instances[k];
        ShadeMeshTree(static_cast<LegacyTreeInstanceRenderer&>(*node.renderer), instance,
                      prototypes[size_t(instance.index)], m_Placement, frame);
        node.layer = uint32_t(layer) & 31;
    }
}

// Queues the leaf meshes and the single-billboard meshes for this camera. m_PropertyBlock must
// already hold the current camera's values, as each draw takes them over here.
void TreeRenderer::RenderBillboards(Camera& camera, const TreeBillboardView& view)
{
    const int material = m_BillboardMaterial != nullptr ? m_BillboardMaterial->GetInstanceID() : 0;
    auto queue = [&](Mesh* mesh) {
        MeshIntermediateRenderer* draw =
            AddMeshIntermediateRenderer(Matrix4x4f(), mesh, material, m_Layer, 1, true, 0, &camera);
        if (draw != nullptr)
            draw->GetOrCreateCustomProperties() = m_PropertyBlock;
    };
    for (TreeSpatialNode* leaf : m_Lists.visibleLeaves)
        if (leaf->billboardMesh != nullptr)
            queue(leaf->billboardMesh);
    if (view.frustum == nullptr || m_Lists.singleBillboards.empty())
        return;
    // The meshes are kept between frames and refilled. The array may hold more than this frame
    // needs, so only the first `used` are drawn.
    const size_t used = FillSingleBillboardMeshes(m_SingleBillboardMeshes, m_Lists, m_Placement, view);
    for (size_t i = 0; i < used; ++i)
        queue(m_SingleBillboardMeshes[i]);
}

// Appends to whatever the caller's arrays already hold. With 10 nodes present and 3 mesh
// candidates, the LOD trees begin at position 13. Nodes and bounds are added in the same order,
// because culling matches them by position.
void TreeRenderer::CollectRenderers(std::vector<SceneNode>& nodes, std::vector<AABB>& bounds)
{
    const size_t extra = m_Lists.meshCandidates.size() + m_LODTreeNodes.size();
    nodes.reserve(nodes.size() + extra);
    bounds.reserve(bounds.size() + extra);
    for (size_t k : m_Lists.meshCandidates)
    {
        nodes.push_back(m_MeshTreeNodes[size_t(m_InstanceToRenderer[k])]);
        bounds.push_back(m_MeshTreeBounds[size_t(m_InstanceToRenderer[k])]);
    }
    nodes.insert(nodes.end(), m_LODTreeNodes.begin(), m_LODTreeNodes.end());
    bounds.insert(bounds.end(), m_LODTreeBounds.begin(), m_LODTreeBounds.end());
    // Clearing the flags makes GetWindBlock compute each tree's wind afresh, once per collection.
    for (TreeWindInstance& wind : m_WindInstances)
        wind.flags = 0;
}

void TreeRenderer::PlaceBakedProbe(TreeIntermediateRenderer& renderer) const
{
    renderer.ApplyBakedLightProbes(m_BakedProbeFirst, m_BakedProbeCount);
}

// Applies to LOD-tree renderers that exist now; those created later get the stored range in
// CreateLODTree. An unchanged range returns early.
void TreeRenderer::SetBakedLightProbes(int first, int count)
{
    if (first == m_BakedProbeFirst && count == m_BakedProbeCount)
        return;
    m_BakedProbeFirst = first;
    m_BakedProbeCount = count;
    for (const SceneNode& node : m_LODTreeNodes)
        PlaceBakedProbe(static_cast<TreeIntermediateRenderer&>(*node.renderer));
}

// Returns the wind block for one tree and computes its wind on the first request after
// CollectRenderers cleared the flags. A tree's mesh renderers and billboard share the record, so
// later requests reuse the result. With no valid index, asset or manager it returns null, inactive
// and phase 0. The pointer leads into m_WindInstances and lasts until the renderers are destroyed.
const ShaderPropertyBlock* TreeRenderer::GetWindBlock(int windIndex, bool billboard, bool& active, float& phase)
{
    active = false;
    phase = 0;
    if (windIndex < 0 || size_t(windIndex) >= m_WindInstances.size())
        return nullptr;
    TreeWindInstance& record = m_WindInstances[size_t(windIndex)];
    SpeedTreeWindManager* manager = GetSpeedTreeWindManagerPtr();
    if (record.windAsset == nullptr || manager == nullptr)
        return nullptr;
    if ((record.flags & TreeWindInstance::kUpdated) == 0)
    {
        SpeedTreeWind* wind = manager->GetRendererWind(record.windRecord, record.localWind, record.bounds,
                                                       *record.windAsset);
        if (wind != nullptr)
            record.flags |= TreeWindInstance::kWindActive;
        // Set even when no wind was found, so that the lookup is not repeated for every renderer
        // of the tree. The blocks are still updated in that case, with a null wind.
        record.flags |= TreeWindInstance::kUpdated;
        if (record.meshDeclared)
            SpeedTreeWindManager::ApplyWindProperties(record.meshBlock, true, false, wind, record.windRecord);
        if (record.billboardDeclared)
            SpeedTreeWindManager::ApplyWindProperties(record.billboardBlock, true, true, wind, record.windRecord);
    }
    active = (record.flags & TreeWindInstance::kWindActive) != 0;
    phase = record.windRecord.phases[0];
    return billboard ? &record.billboardBlock : &record.meshBlock;
}

// Gives each visible LOD-tree renderer its wind before drawing. Positions refer to the whole node
// array, of which [begin, end) is this terrain's section; with 10 and 50, position 50 is skipped.
void TreeRenderer::PrepareVisibleWind(const int32_t* visible, size_t count, const SceneNode* nodes, uint8_t* visited,
                                      size_t begin, size_t end)
{
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t position = visible[i];
        // The sign is tested before the conversion to size_t, which would turn -1 into a huge
        // value. `visited` stops a renderer listed twice from being handled again.
        if (position < 0 || size_t(position) < begin || size_t(position) >= end || visited[position] != 0)
            continue;
        // The cast is valid because of the range test: nodes outside the section may hold
        // renderers of other types.
        auto* renderer = static_cast<TreeIntermediateRenderer*>(nodes[position].renderer);
        bool active = false;
        float phase = 0;
        if (renderer->GetKind() == TreeIntermediateRenderer::kLOD)
        {
            auto& lod = static_cast<LODTreeInstanceRenderer&>(*renderer);
            const ShaderPropertyBlock* block = GetWindBlock(lod.GetWindIndex(), false, active, phase);
            lod.SetWind(block, active);
        }
        else if (renderer->GetKind() == TreeIntermediateRenderer::kBillboard)
        {
            auto& billboard = static_cast<BillboardTreeInstanceRenderer&>(*renderer);
            const ShaderPropertyBlock* block = GetWindBlock(billboard.GetWindIndex(), true, active, phase);
            billboard.SetWind(block, phase);
        }
        // Mesh trees are marked as well, though they take no wind here.
        visited[position] = 1;
    }
}
