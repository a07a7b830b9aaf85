// The per-camera tree renderer: its distances, an inert renderer, mesh
// trees (a flat one disabled), LOD trees (one renderer per distinct prefab
// renderer, one LOD-group manager per 32,767 instances), the tree lights
// the wind pass after culling and the terrain manager's tree steps.
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Terrain/Tests/CameraPixels/TerrainSceneFixture.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"

namespace
{
// The billboard distance is first limited to the tree distance, then the cross-fade to the range
// from 0 to what is left between them; the fade ends at their sum. For 60, 55 and 10 the rest is
// 5, so the fade ends at 60. Without billboards there is nothing to fade to: the tree distance
// drops to the billboard distance and the cross-fade is 0.
TEST(TreeDistances, BillboardDistanceAndCrossFadeAreClamped)
{
    struct Case
    {
        const char* name;
        bool billboards;
        float tree, billboard, crossFade;
        TreeDistances want;
    };
    const Case cases[] = {
        {"no render textures: mesh trees end at the billboard distance", false, 5000, 50, 5, {50, 50, 0, 50}},
        {"cross-fade clamped to tree - billboard", true, 60, 55, 10, {60, 55, 5, 60}},
        {"negative cross-fade becomes 0", true, 60, 55, -3, {60, 55, 0, 55}},
        {"billboard distance at most the tree distance", true, 40, 55, 10, {40, 40, 0, 40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TreeDistances d = ComputeTreeDistances(c.billboards, c.tree, c.billboard, c.crossFade);
        EXPECT_FLOAT_EQ(d.tree, c.want.tree);
        EXPECT_FLOAT_EQ(d.billboard, c.want.billboard);
        EXPECT_FLOAT_EQ(d.crossFade, c.want.crossFade);
        EXPECT_FLOAT_EQ(d.fadeEnd, c.want.fadeEnd);
    }
}

// Builds a tree database step by step and a renderer over it. The order matters: prototypes first,
// then the instances that refer to them by index, then Make, because the renderer creates its
// nodes for the instances when it is constructed.
class TreeRendererTest : public TerrainScene
{
protected:
    void SetUp() override
    {
        TerrainScene::SetUp();
        m_Data = &NewData(HeightmapRecipe());
        m_Material = &NewMaterial(UnlitShader(), ColorRGBAf(1, 1, 1, 1));
    }
    void TearDown() override
    {
        // The renderer was built over the database, so it is destroyed before the prototype
        // materials are released and the scene is taken down. In a test that never called Make the
        // pointer is null and the reset does nothing.
        m_Renderer.reset();
        Trees().ReleasePrototypeMaterials();
        TerrainScene::TearDown();
    }
    // Goes through m_Data on each call, so a test that points m_Data at other terrain data
    // redirects all the helpers at once.
    TreeDatabase& Trees() { return m_Data->GetTreeDatabase(); }
    // Returns the ID of the game object, not of the mesh renderer, since a prototype refers to its
    // prefab by game object.
    int MeshPrefab() { return NewObject("Oak", *m_Cube, *m_Material, Vector3f(0, 0, 0)).GetGameObject()->GetInstanceID(); }
    // An LOD-group prefab whose two levels both list one cube renderer.
    int GroupPrefab()
    {
        MeshRenderer& part = NewObject("Crown", *m_Cube, *m_Material, Vector3f(0, 0, 0));
        Kyvex::GameObject& gameObject = NewGameObject("Fir", "LODGroup");
        LOD lod;
        LODRenderer entry;
        // The crown is a separate object; the level refers to it only through the renderer's
        // instance ID.
        entry.renderer.SetInstanceID(part.GetInstanceID());
        lod.renderers.push_back(entry);
        // The same level is passed twice, so one renderer appears in levels 0 and 1. The tests
        // rely on this to get a single node with mask 3 instead of two nodes.
        Get<LODGroup>(gameObject).SetLODs({lod, lod});
        return gameObject.GetInstanceID();
    }
    // Appends to the prototypes already there, so the first prefab of a test's first call has
    // index 0. The refresh runs once, after all are added, and derives the prototype data the
    // renderer works from.
    void SetPrototypes(std::initializer_list<int> prefabs)
    {
        for (int prefab : prefabs)
        {
            TreePrototype prototype;
            prototype.prefab.SetInstanceID(prefab);
            Trees().prototypes.push_back(prototype);
        }
        Trees().RefreshPrototypes();
    }
    // Adds count identical instances. The position is a fraction of the terrain's size, not
    // metres: with the 100 m terrain of Make, 0.25 lies at 25 m. A width of 0 makes a flat tree.
    void Place(int prototype, const Vector3f& position, float width = 1.0f, size_t count = 1)
    {
        TreeInstance instance;
        instance.position = position;
        instance.widthScale = width;
        instance.heightScale = 1.0f;
        instance.index = prototype;
        Trees().instances.insert(Trees().instances.end(), count, instance);
    }
    TreeRenderer& Make()
    {
        // Replaces a renderer made earlier. The terrain starts at the origin and measures 100 by
        // 10 by 100, which fixes the world positions the cameras in these tests are aimed at.
        m_Renderer = std::make_unique<TreeRenderer>(Trees(), Vector3f(0, 0, 0), Vector3f(100, 10, 100));
        return *m_Renderer;
    }

    TerrainData* m_Data = nullptr;
    Kyvex::Material* m_Material = nullptr;
    std::unique_ptr<TreeRenderer> m_Renderer;
};

TEST_F(TreeRendererTest, MadeWithoutAUsablePrototypeItStaysInert)
{
    // A light is neither a mesh renderer nor an LOD group, so the prefab gives no usable prototype
    // although it exists and an instance refers to it.
    SetPrototypes({NewGameObject("Stump", "Light").GetInstanceID()});
    Place(0, Vector3f(0.5f, 0, 0.5f));
    TreeRenderer& renderer = Make();
    EXPECT_TRUE(renderer.IsInert());
    // Rendering an inert renderer has to be accepted and to change nothing: no nodes come out of
    // the collection below and no imposter has been made.
    renderer.Render(NewTopDownCamera(Vector3f(50, 50, 50), 50), {}, 0, 5000, 50, 5);
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    renderer.CollectRenderers(nodes, bounds);
    EXPECT_TRUE(nodes.empty());
    EXPECT_EQ(renderer.GetImposter(), nullptr);
}

TEST_F(TreeRendererTest, MeshTreesNearTheCameraAreCollectedAndAFlatOneIsDisabled)
{
    SetPrototypes({MeshPrefab()});
    Place(0, Vector3f(0.5f, 0, 0.5f));
    // A width of 0 leaves nothing to draw, but the tree keeps its node, marked disabled, so that
    // node i still belongs to instance i.
    Place(0, Vector3f(0.52f, 0, 0.5f), 0.0f);
    Place(0, Vector3f(0.99f, 0, 0.99f)); // 49 m away: beyond the fade end
    TreeRenderer& renderer = Make();
    ASSERT_FALSE(renderer.IsInert());
    ASSERT_EQ(renderer.GetMeshTreeNodes().size(), 3u);
    EXPECT_EQ(renderer.GetMeshTreeNodes()[0].disabled, 0);
    EXPECT_EQ(renderer.GetMeshTreeNodes()[1].disabled, 1);

    Camera& camera = NewTopDownCamera(Vector3f(50, 20, 50), 60);
    // Billboard distance 20 plus cross-fade 5 ends the fade at 25, so only the two trees near the
    // middle of the terrain remain candidates.
    renderer.Render(camera, {}, 3, 5000, 20, 5);
    EXPECT_EQ(renderer.GetLayer(), 3);
    // The flat tree is still a candidate: candidates are chosen by distance, and the disabled mark
    // stays on its node.
    EXPECT_EQ(renderer.GetMeshCandidates(), (std::vector<size_t>{0, 1}));
    // Starts with one entry to show that collecting appends: 1 + 2 candidates = 3, and the first
    // tree is at index 1. Bounds must grow in step with the nodes because both are read by the
    // same index.
    std::vector<SceneNode> nodes(1);
    std::vector<AABB> bounds(1);
    renderer.CollectRenderers(nodes, bounds);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(bounds.size(), 3u);
    EXPECT_EQ(nodes[1].layer, 3u);
    // The layer passed to Render has to reach the renderer object as well as the scene node.
    EXPECT_EQ(nodes[1].renderer->GetLayer(), 3);
}

TEST_F(TreeRendererTest, LODTreesHaveNoSpatialTreeYetTheirRenderersAreCollected)
{
    SetPrototypes({GroupPrefab()});
    Place(0, Vector3f(0.25f, 0, 0.25f));
    Place(0, Vector3f(0.75f, 0, 0.75f));
    TreeRenderer& renderer = Make();
    // The spatial tree serves mesh trees only; with LOD prototypes alone there is no root, and the
    // collection has to work without it.
    EXPECT_EQ(renderer.GetSpatialRoot(), nullptr);
    // One renderer per instance for the part both levels list, in both levels.
    ASSERT_EQ(renderer.GetLODTreeNodes().size(), 2u);
    ASSERT_EQ(renderer.GetLODManagers().size(), 1u);
    const int manager = renderer.GetLODManagers()[0]->GetManagerIndex();
    for (const SceneNode& node : renderer.GetLODTreeNodes())
    {
        // Bit i of the mask stands for level i, so a renderer listed in levels 0 and 1 has 1 | 2 =
        // 3.
        EXPECT_EQ(node.lodMask, 3u);
        EXPECT_EQ(node.lodSetIndex, manager);
    }
    // Both trees share one manager, so only the group index tells them apart; with equal indices
    // they would switch levels together.
    EXPECT_NE(renderer.GetLODTreeNodes()[0].lodGroupIndex, renderer.GetLODTreeNodes()[1].lodGroupIndex);
    renderer.Render(NewTopDownCamera(Vector3f(50, 20, 50), 60), {}, 2, 5000, 50, 5);
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    renderer.CollectRenderers(nodes, bounds);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].layer, 2u);
}

TEST_F(TreeRendererTest, ManyLODTreesSpreadOverManagersWithoutWrappingTheGroupIndex)
{
    SetPrototypes({GroupPrefab()});
    // All the instances stand on one spot; only their number matters here, as it exceeds the
    // 32,767 groups one manager takes.
    Place(0, Vector3f(0.5f, 0, 0.5f), 1.0f, 40000);
    TreeRenderer& renderer = Make();
    ASSERT_EQ(renderer.GetLODManagers().size(), 2u);
    const auto& nodes = renderer.GetLODTreeNodes();
    ASSERT_EQ(nodes.size(), 40000u);
    const int first = renderer.GetLODManagers()[0]->GetManagerIndex();
    const int second = renderer.GetLODManagers()[1]->GetManagerIndex();
    EXPECT_EQ(nodes[32766].lodSetIndex, first);
    // Group indices start at 1, so instance i gets i % 32767 + 1: instance 32766 has the last
    // index of the first manager, and instance 32767 starts again at 1 in the second.
    EXPECT_EQ(nodes[32766].lodGroupIndex, 32767);
    EXPECT_EQ(nodes[32767].lodSetIndex, second);
    EXPECT_EQ(nodes[32767].lodGroupIndex, 1);
    // 39999 % 32767 + 1 = 7233, the number of trees left for the second manager.
    EXPECT_EQ(nodes[39999].lodGroupIndex, 40000 - 32767);
    // One record more than there are groups, because index 0 is not given to a tree: 7233 + 1 =
    // 7234.
    EXPECT_EQ(renderer.GetLODManagers()[1]->GetRecordCount(), 40000u - 32767u + 1u);
}

TEST_F(TreeRendererTest, TwoLightsClearTheColoursOfTheLastTwoSlotsAndKeepTheirDirections)
{
    Quillform::PropertySheet& sheet = *GetGlobalShaderState().properties;
    // Reads a global vector by name. A name that was never set gives -9 in all components, a value
    // no check expects, so a slot that was not written cannot pass as a cleared one.
    auto vector = [&](const char* name) {
        const int offset = sheet.FindVector(FastPropertyName::GetOrCreateIndex(name));
        if (offset < 0)
            return Vector4f(-9, -9, -9, -9);
        const float* v = sheet.GetVector(offset);
        return Vector4f(v[0], v[1], v[2], v[3]);
    };
    // Slot 3 is filled beforehand as if four lights had been set earlier. With two lights its
    // colour must go to 0 while its direction stays.
    const float earlier[4] = {0, 1, 0, 0}, lit[4] = {1, 1, 1, 1};
    sheet.SetVector(FastPropertyName::GetOrCreateIndex("_TerrainTreeLightDirections3"), earlier);
    sheet.SetVector(FastPropertyName::GetOrCreateIndex("_TerrainTreeLightColors3"), lit);
    Light& a = NewLight(1, Vector3f(0, 0, 0), Quaternionf::identity(), ColorRGBAf(1, 0, 0, 1));
    Light& b = NewLight(1, Vector3f(0, 0, 0), Quaternionf::identity(), ColorRGBAf(0, 1, 0, 1));
    SetTerrainTreeLights({&a, &b});
    // An unrotated light shines along +z; the stored vector is the opposite, pointing from the
    // tree towards the light.
    EXPECT_EQ(vector("_TerrainTreeLightDirections0"), Vector4f(0, 0, -1, 0));
    // Compared with the light's own final colour rather than with plain green, so the check does
    // not depend on how that colour is computed.
    EXPECT_EQ(vector("_TerrainTreeLightColors1").x, b.GetFinalColor().r);
    EXPECT_EQ(vector("_TerrainTreeLightColors1").y, b.GetFinalColor().g);
    EXPECT_EQ(vector("_TerrainTreeLightColors2"), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(vector("_TerrainTreeLightColors3"), Vector4f(0, 0, 0, 0));
    // The colour of 0 already removes the light's contribution, so the old direction may remain.
    EXPECT_EQ(vector("_TerrainTreeLightDirections3"), Vector4f(0, 1, 0, 0));
}
TEST_F(TreeRendererTest, TheManagerCollectsATerrainsTreesAndPreparesEachVisibleNodeOnce)
{
    SetPrototypes({GroupPrefab()});
    Place(0, Vector3f(0.25f, 0, 0.25f));
    Place(0, Vector3f(0.75f, 0, 0.75f));
    NewTerrain(m_Data);
    Camera& camera = NewTopDownCamera(Vector3f(50, 50, 50), 60);
    // The trees are collected for a camera, so the terrains are culled for that same camera first.
    CullTerrains(camera);
    auto& manager = static_cast<TerrainManager&>(*GetITerrainManager());

    // Three empty nodes stand in front, as if other renderers had been collected before. The trees
    // therefore land at indices 3 and 4, and an index counted from 0 would be noticed.
    std::vector<SceneNode> nodes(3);
    std::vector<AABB> bounds(3);
    manager.CollectTreeRenderers(camera, nodes, bounds);
    ASSERT_EQ(nodes.size(), 5u);
    ASSERT_NE(nodes[3].renderer, nullptr);
    EXPECT_EQ(nodes[3].lodMask, 3u);

    // Indexed by manager index, with one entry to spare, so the highest index still fits. Entries
    // without a tree manager remain null.
    std::vector<LODGroupManager*> managers(GetLODGroupManagerIndexCount() + 1, nullptr);
    manager.CollectTreeLODData(camera, managers.data(), managers.size());
    EXPECT_NE(managers[nodes[3].lodSetIndex], nullptr);
    // Two trees plus the unused record at index 0.
    EXPECT_EQ(managers[nodes[3].lodSetIndex]->GetRecordCount(), 3u);

    // Node 3 is listed twice, node 4 not at all.
    int32_t indices[] = {3, 0, 3};
    IndexList visible[kCullingNodeGroupCount];
    // Only the terrain group gets a list; the other groups stay empty. The indices refer to the
    // whole node array, including the three nodes in front.
    visible[kTerrainRenderers] = IndexList(indices, 3, 3);
    SceneNodeList lists[kCullingNodeGroupCount];
    lists[kTerrainRenderers].nodes = nodes.data();
    lists[kTerrainRenderers].count = nodes.size();
    GlobalCallbacks::Get().afterCulling.Invoke(visible, lists);
    // One flag per node. Node 3 is flagged although it is listed twice, node 4 was not visible,
    // and node 0 is visible but lies outside the trees' range, so it is left alone.
    EXPECT_EQ(manager.GetPreparedNodeFlags(), (std::vector<uint8_t>{0, 0, 0, 1, 0}));
}
TEST_F(TreeRendererTest, AWindAssetOnlyInTheSecondLevelIsTakenFromThere)
{
    auto& asset = static_cast<SpeedTreeWindAsset&>(
        Keep(*Object::CreateByClassID(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject)));
    LOD levels[2];
    const char* names[2] = {"Near", "Far"};
    for (int j = 0; j < 2; ++j)
    {
        Kyvex::GameObject& part = NewGameObject(names[j], "MeshRenderer", "Tree");
        Get<MeshRenderer>(part).SetSharedMeshID(m_Cube->GetInstanceID());
        Get<MeshRenderer>(part).SetMaterialCount(1);
        Get<MeshRenderer>(part).SetMaterialUnchecked(m_Material->GetInstanceID(), 0);
        // Only the far part gets the asset, so a search that stopped at the first level would find
        // no wind for this tree.
        if (j == 1)
            Get<Tree>(part).SetWindAsset(PPtr<SpeedTreeWindAsset>(&asset));
        LODRenderer entry;
        entry.renderer.SetInstanceID(Get<MeshRenderer>(part).GetInstanceID());
        levels[j].renderers.push_back(entry);
    }
    Kyvex::GameObject& group = NewGameObject("Fir", "LODGroup");
    Get<LODGroup>(group).SetLODs({levels[0], levels[1]});
    SetPrototypes({group.GetInstanceID()});
    Place(0, Vector3f(0.25f, 0, 0.25f), 1.0f, 2);
    TreeRenderer& renderer = Make();

    ASSERT_EQ(int(Trees().GetPrototypeData()[0].kind), int(TreePrototypeKind::kLODGroup));
    // Wind instances are counted per tree, not per renderer: two trees give two instances but 2 *
    // 2 = 4 nodes.
    ASSERT_EQ(renderer.GetWindInstances().size(), 2u);
    EXPECT_EQ(renderer.GetWindInstances()[1].windAsset, &asset);
    ASSERT_EQ(renderer.GetLODTreeNodes().size(), 4u);
    // Each level has its own renderer here, so each mask has a single bit, and the two nodes of
    // one tree follow each other in level order.
    EXPECT_EQ(renderer.GetLODTreeNodes()[0].lodMask, 1u);
    EXPECT_EQ(renderer.GetLODTreeNodes()[1].lodMask, 2u);
}

// Only the trees a camera sees take this frame's wind: an unseen tree's
// wind record and block stay as they were.
TEST_F(TreeRendererTest, AnUnseenTreeKeepsItsWindRecordWhileASeenOneTakesTheWind)
{
    CreateSpeedTreeWindManager();
    auto& asset = static_cast<SpeedTreeWindAsset&>(
        Keep(*Object::CreateByClassID(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject)));
    asset.AwakeAfterLoad(kDidLoadFromCode);
    // The zone exists before the first wind step, so all three steps below run with it.
    NewGameObject("Zone", "WindZone").QueryComponent<WindZone>()->mode = kWindZoneParallel;
    m_Material->GetSavedProperties().m_Floats[FastPropertyName::GetOrCreateIndex("_WindQuality")] = 1.0f;
    Kyvex::GameObject& part = NewGameObject("Crown", "MeshRenderer", "Tree");
    Get<MeshRenderer>(part).SetSharedMeshID(m_Cube->GetInstanceID());
    Get<MeshRenderer>(part).SetMaterialCount(1);
    Get<MeshRenderer>(part).SetMaterialUnchecked(m_Material->GetInstanceID(), 0);
    Get<Tree>(part).SetWindAsset(PPtr<SpeedTreeWindAsset>(&asset));
    LOD level;
    LODRenderer entry;
    entry.renderer.SetInstanceID(Get<MeshRenderer>(part).GetInstanceID());
    level.renderers.push_back(entry);
    Kyvex::GameObject& group = NewGameObject("Fir", "LODGroup");
    Get<LODGroup>(group).SetLODs({level});
    SetPrototypes({group.GetInstanceID()});
    Place(0, Vector3f(0.25f, 0, 0.25f));
    Place(0, Vector3f(0.75f, 0, 0.75f));
    // Made before the wind steps, so both trees start with zeroed wind records and any later
    // difference comes from the visible pass.
    TreeRenderer& renderer = Make();
    ASSERT_EQ(renderer.GetWindInstances().size(), 2u);

    // Takes the step from the player loop's own slot, so the test runs the function the loop would
    // run.
    const PlayerLoopHookFunction windStep = GetPlayerLoopHooks().slots[kHookWindUpdate];
    ASSERT_NE(windStep, nullptr);
    for (int frame = 1; frame <= 3; ++frame)
    {
        // The frame time is set before the step that uses it. Three frames of 1/15 s bring it to
        // 0.2 s, so a tree that takes the wind has a time other than 0.
        m_Time->SetFrameTime(frame / 15.0);
        windStep();
    }
    const std::vector<SceneNode>& nodes = renderer.GetLODTreeNodes();
    std::vector<uint8_t> visited(nodes.size(), 0);
    // The prefab has one level with one renderer, so each tree has exactly one node and node 0
    // belongs to wind instance 0.
    const int32_t visible[] = {0}; // the first tree only
    // The range covers all the nodes, so the second tree is left out only because its index is not
    // in the visible list.
    renderer.PrepareVisibleWind(visible, 1, nodes.data(), visited.data(), 0, nodes.size());

    const TreeWindInstance& seen = renderer.GetWindInstances()[0];
    const TreeWindInstance& unseen = renderer.GetWindInstances()[1];
    EXPECT_NE(seen.flags & TreeWindInstance::kUpdated, 0);
    EXPECT_NE(seen.windRecord.time, 0.0f);
    // The wind itself has moved on three steps, yet this tree's flags, time and phases are still
    // zero: the values are copied per tree in the visible pass, not in the wind step.
    EXPECT_EQ(unseen.flags, 0);
    EXPECT_EQ(unseen.windRecord.time, 0.0f);
    EXPECT_EQ(std::vector<float>(std::begin(unseen.windRecord.phases), std::end(unseen.windRecord.phases)),
              std::vector<float>(std::size(unseen.windRecord.phases), 0.0f));
    // Both trees use the same asset and material, so the blocks differ only because the first one
    // was filled with this frame's wind.
    EXPECT_NE(seen.meshBlock.GetHash(), unseen.meshBlock.GetHash());
}

// A tree drawn only as a billboard declares the billboard's wind block and
// no mesh block.
TEST_F(TreeRendererTest, ABillboardOnlyTreeDeclaresNoMeshWindBlock)
{
    auto& asset = static_cast<SpeedTreeWindAsset&>(
        Keep(*Object::CreateByClassID(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject)));
    auto& board = static_cast<BillboardAsset&>(
        Keep(*Object::CreateByClassID(BillboardAsset::kClassID, 0, kMemBaseObject)));
    Kyvex::GameObject& part = NewGameObject("Board", "BillboardRenderer", "Tree");
    // The part has a billboard renderer and no mesh renderer, so nothing in the group could use a
    // mesh block.
    Get<BillboardRenderer>(part).SetBillboard(&board);
    Get<Tree>(part).SetWindAsset(PPtr<SpeedTreeWindAsset>(&asset));
    LOD level;
    LODRenderer entry;
    entry.renderer.SetInstanceID(Get<BillboardRenderer>(part).GetInstanceID());
    level.renderers.push_back(entry);
    Kyvex::GameObject& group = NewGameObject("Palm", "LODGroup");
    Get<LODGroup>(group).SetLODs({level});
    SetPrototypes({group.GetInstanceID()});
    Place(0, Vector3f(0.5f, 0, 0.5f));
    TreeRenderer& renderer = Make();

    ASSERT_EQ(int(Trees().GetPrototypeData()[0].kind), int(TreePrototypeKind::kLODGroup));
    ASSERT_EQ(renderer.GetWindInstances().size(), 1u);
    const TreeWindInstance& wind = renderer.GetWindInstances()[0];
    EXPECT_TRUE(wind.billboardDeclared);
    EXPECT_FALSE(wind.meshDeclared);
    // Serves as a probe for the declaration: GetFloat gives a null pointer for a name the block
    // does not hold. No wind step runs in this test, so the entry comes from building the
    // renderer.
    const int32_t enabled = FastPropertyName::GetOrCreateIndex("_WindEnabled");
    EXPECT_EQ(wind.meshBlock.GetFloat(enabled), nullptr);
    EXPECT_NE(wind.billboardBlock.GetFloat(enabled), nullptr);
}
} // namespace

namespace
{
TEST_F(TreeRendererTest, ACameraDrawsANearMeshTreeThroughTheTerrainManager)
{
    HeightmapRecipe ground;
    ground.height = 0.0f;
    // Replaces the data made in SetUp before any prototype is added, so the prototypes, the
    // instances and the release in TearDown all concern this terrain.
    m_Data = &NewData(ground);
    m_Material = &NewMaterial(UnlitShader(), ColorRGBAf(1, 0, 0, 1));
    SetPrototypes({MeshPrefab()});
    Place(0, Vector3f(0.5f, 0, 0.5f));
    Terrain& terrain = NewTerrain(m_Data);
    // The camera is 50 m up, well inside the 500 m, so the tree is drawn as a mesh and not as a
    // billboard.
    terrain.treeBillboardDistance = 500.0f;
    NewTopDownCamera(Vector3f(16, 50, 16), 16);
    // Make is not called: the frame has to reach the trees through the terrain manager, from
    // culling to drawing.
    RenderFrame();
    const int middle = kCameraPixelsSize / 2;
    EXPECT_EQ(Pixel(middle, middle), Rgba(255, 0, 0));
    // Red is the tree's material, so a pixel away from the middle must differ; otherwise a frame
    // filled with red would pass the check above.
    EXPECT_NE(Pixel(middle / 4, middle / 4), Rgba(255, 0, 0));
}
} // namespace
