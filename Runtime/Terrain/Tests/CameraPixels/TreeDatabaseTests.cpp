// The tree block's prepared prototypes: what makes a prefab drawable as a
// mesh tree or an LOD-group tree, the messages of the unusable ones, the
// billboard copies of a mesh tree's materials, the prefab's scale and the
// per-instance matrix.
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Terrain/Tests/CameraPixels/TerrainSceneFixture.h"

namespace
{
// Two passes of one colour; the first names a billboard shader.
std::string TreeShaderText(const char* name, const char* billboardShader)
{
    std::string text = std::string("Shader \"") + name + "\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) ";
    // The two defaults serve the material test: 0.5 / 0.25 gives the 2 expected for
    // _HalfOverCutoff, and as its own default is 1, reading 2 from a copy shows that the refresh
    // wrote it.
    text += "_Cutoff (\"a\", Float) = 0.25 _HalfOverCutoff (\"h\", Float) = 1 } SubShader { Pass { " + Program("v = _Color;", "c = v;") + " } } ";
    // With a null name the dependency is left out, which is how the billboard shader itself is
    // made.
    if (billboardShader != nullptr)
        text += std::string("Dependency \"BillboardShader\" = \"") + billboardShader + "\" ";
    return text + "}";
}

// Runs prefabs through the tree database of one terrain data asset: a test builds a prefab,
// Refresh makes it the database's prototype, and the resulting record is compared. The shaders
// differ in whether they name a billboard shader to switch to.
class TreeDatabaseTest : public TerrainScene
{
protected:
    void SetUp() override
    {
        TerrainScene::SetUp();
        // Listed before "Test/Tree", whose text refers to it by name.
        m_Billboard = &NewNamedShader(TreeShaderText("Test/TreeBillboard", nullptr), "Test/TreeBillboard");
        m_WithBillboard = &NewNamedShader(TreeShaderText("Test/Tree", "Test/TreeBillboard"), "Test/Tree");
        m_Plain = &NewNamedShader(UnlitShader(), "Test/Unlit");
        m_Data = &NewData(HeightmapRecipe());
    }
    void TearDown() override
    {
        // The material copies belong to the database, not to the kept list. They have to be
        // released while m_Data is alive, since the base teardown destroys it.
        m_Data->GetTreeDatabase().ReleasePrototypeMaterials();
        TerrainScene::TearDown();
    }
    Kyvex::Material& NewTreeMaterial(Shader& shader)
    {
        return static_cast<Kyvex::Material&>(Keep(*Kyvex::Material::CreateMaterial(shader, 0)));
    }
    // A cube prefab drawing one material per shader.
    MeshRenderer& NewMeshPrefab(std::initializer_list<Shader*> shaders, const char* name = "Oak")
    {
        // `shaders` must not be empty, as its first element is read here. The material made for
        // this call is replaced in slot 0 below but is still freed through Keep.
        MeshRenderer& renderer = NewObject(name, *m_Cube, NewTreeMaterial(**shaders.begin()), Vector3f(0, 0, 0));
        // The slots have to exist before they are filled: two shaders give slots 0 and 1, in list
        // order.
        renderer.SetMaterialCount(int(shaders.size()));
        int slot = 0;
        for (Shader* shader : shaders)
            renderer.SetMaterialUnchecked(NewTreeMaterial(*shader).GetInstanceID(), slot++);
        return renderer;
    }
    // An LODGroup prefab whose levels list the given renderers.
    LODGroup& NewGroupPrefab(std::initializer_list<std::initializer_list<Renderer*>> levels)
    {
        LODGroup& group = Get<LODGroup>(NewGameObject("Fir", "LODGroup"));
        std::vector<LOD> lods;
        for (const auto& renderers : levels)
        {
            LOD lod;
            for (Renderer* renderer : renderers)
            {
                LODRenderer entry;
                // Levels refer to renderers by instance ID, so the renderers must stay loaded
                // until the refresh has resolved them.
                entry.renderer.SetInstanceID(renderer->GetInstanceID());
                lod.renderers.push_back(entry);
            }
            lods.push_back(lod);
        }
        group.SetLODs(lods);
        return group;
    }
    BillboardRenderer& NewBillboard() { return Get<BillboardRenderer>(NewGameObject("Board", "BillboardRenderer")); }
    // The database holding one prototype per prefab, refreshed.
    const std::vector<TreePrototypeData>& Refresh(std::initializer_list<int> prefabs)
    {
        // Returns the database's own vector, not a copy. A further refresh rebuilds it, so a
        // record or reference taken from an earlier call must not be used afterwards.
        TreeDatabase& trees = m_Data->GetTreeDatabase();
        trees.prototypes.clear();
        for (int prefab : prefabs)
        {
            TreePrototype prototype;
            prototype.prefab.SetInstanceID(prefab);
            // Differs from the values used elsewhere in the prototypes, so the mesh test can see
            // that it is carried into the record.
            prototype.bendFactor = 0.75f;
            trees.prototypes.push_back(prototype);
        }
        trees.RefreshPrototypes();
        return trees.GetPrototypeData();
    }
    // A prototype's prefab is the game object, so the ID of the component itself would not do.
    static int IdOf(Kyvex::Component& component) { return component.GetGameObject()->GetInstanceID(); }

    Shader* m_Billboard = nullptr;
    Shader* m_WithBillboard = nullptr;
    Shader* m_Plain = nullptr;
    TerrainData* m_Data = nullptr;
};
} // namespace

TEST_F(TreeDatabaseTest, PrefabsThatCannotBeDrawnStayInvalidWithTheirMessage)
{
    Kyvex::GameObject& bare = NewGameObject("Stump", "Light");
    MeshRenderer& unlit = NewMeshPrefab({m_Plain});
    MeshRenderer& noMaterial = NewMeshPrefab({m_Plain}, "Bare");
    // No slots at all, as opposed to the next prefab, which has one slot that names no material.
    // The two are reported with different messages.
    noMaterial.SetMaterialCount(0);
    MeshRenderer& lostMaterial = NewMeshPrefab({m_Plain}, "Lost");
    lostMaterial.SetMaterialUnchecked(0, 0);
    struct Case
    {
        const char* what;
        // The renderers of the group's two levels; an empty list leaves that level without any.
        std::vector<Renderer*> lod0, lod1;
        const char* message;
    };
    BillboardRenderer& board = NewBillboard();
    const Case groups[] = {
        {"billboard before the last LOD", {&board}, {&unlit}, "The tree Fir couldn't be instanced because billboard can only appear as the last LOD."},
        {"a renderer of another kind", {&unlit}, {nullptr}, "The tree Fir couldn't be instanced because one of its LODs contains renderer of type other than MeshRenderer and BillboardRenderer."},
        {"a level without materials", {&noMaterial}, {}, "The tree Fir couldn't be instanced because it has no material."},
        {"a material that is gone", {&lostMaterial}, {}, "The tree Fir couldn't be instanced because one of the materials is missing."},
    };
    for (const Case& test : groups)
    {
        SCOPED_TRACE(test.what);
        // Starts without levels, because the lists of a case are vectors and can't be passed as
        // the nested initializer lists the helper takes.
        LODGroup& group = NewGroupPrefab({});
        std::vector<LOD> lods(2);
        for (int level = 0; level < 2; ++level)
            for (Renderer* renderer : level == 0 ? test.lod0 : test.lod1)
            {
                LODRenderer entry;
                // A null entry gets an ID that belongs to none of the renderers made here, and is
                // expected to be reported as a renderer of another kind.
                entry.renderer.SetInstanceID(renderer != nullptr ? renderer->GetInstanceID() : 987654);
                lods[size_t(level)].renderers.push_back(entry);
            }
        group.SetLODs(lods);
        // A new recorder for each case, so the single entry checked below can only come from this
        // refresh.
        LogRecorder log;
        const auto& records = Refresh({IdOf(group)});
        EXPECT_EQ(records[0].kind, TreePrototypeKind::kInvalid);
        // An invalid record still names its prefab, and the log entry carries the same ID.
        EXPECT_EQ(records[0].prefab, IdOf(group));
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].text, test.message);
        EXPECT_EQ(log.entries[0].instanceID, IdOf(group));
    }
    LogRecorder log;
    // An unusable prototype keeps its place in the result, so records line up with the prototypes:
    // index 0 is the prefab with only a light, index 1 the null prefab.
    const auto& records = Refresh({bare.GetInstanceID(), 0});
    EXPECT_EQ(records[0].kind, TreePrototypeKind::kInvalid);
    EXPECT_EQ(records[1].kind, TreePrototypeKind::kInvalid);
    EXPECT_EQ(log.Count("The tree Stump couldn't be instanced because the prefab contains no valid mesh renderer."), 1u);
    EXPECT_EQ(log.Count("A tree couldn't be loaded because the prefab is missing."), 1u);
}

TEST_F(TreeDatabaseTest, ABillboardInTheLastLODIsKeptWithTheGroupsBounds)
{
    MeshRenderer& near = NewMeshPrefab({m_Plain});
    // Moves the unit cube off the origin, so the record's bounds must be centred at y = 2 while
    // the extent stays 0.5.
    Get<Transform>(*near.GetGameObject()).SetPosition(Vector3f(0, 2, 0));
    BillboardRenderer& board = NewBillboard();
    // The last level may mix a mesh with the billboard; what gets a group rejected is a billboard
    // in an earlier level.
    LODGroup& group = NewGroupPrefab({{&near}, {&near, &board}});
    LogRecorder log;
    const TreePrototypeData& record = Refresh({IdOf(group)})[0];
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(record.kind, TreePrototypeKind::kLODGroup);
    EXPECT_EQ(record.lodGroup, group.GetInstanceID());
    EXPECT_EQ(record.billboardRenderer, board.GetInstanceID());
    EXPECT_EQ(record.mesh, 0);
    EXPECT_NEAR(record.bounds.m_Center.y, 2.0f, 1e-5f);
    EXPECT_NEAR(record.bounds.m_Extent.x, 0.5f, 1e-5f);
    EXPECT_TRUE(record.materials.empty());
    EXPECT_EQ(record.treeHeight, 1.0f); // the mesh figures stay at their defaults
}

TEST_F(TreeDatabaseTest, AMeshTreeCopiesItsMaterialsAndSwitchesTheBillboardCopiesWhereItCan)
{
    // One shader that names a billboard shader and one that doesn't, so both outcomes of the
    // switch show in a single record.
    MeshRenderer& prefab = NewMeshPrefab({m_WithBillboard, m_Plain});
    LogRecorder log;
    const TreePrototypeData& record = Refresh({IdOf(prefab)})[0];
    EXPECT_EQ(record.kind, TreePrototypeKind::kMesh);
    EXPECT_EQ(record.mesh, m_Cube->GetInstanceID());
    EXPECT_EQ(record.bendFactor, 0.75f);
    // Logged once for the prefab although neither material uses that shader, and it is only a
    // warning: the record is still a valid mesh tree.
    EXPECT_EQ(log.Count("The tree Oak must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will "
                        "not work correctly."),
              1u);
    ASSERT_EQ(record.materials.size(), 2u);
    // "_Cutoff" 0.25 halves to 2; a material without it gets 1.
    EXPECT_EQ(record.halfOverCutoff, std::vector<float>({2.0f, 1.0f}));
    // Slot 0 changes to the shader its dependency names, slot 1 has none and keeps its own. The
    // ordinary copy of slot 0 must not be switched with it.
    EXPECT_EQ(record.billboardMaterials[0]->GetShader(), m_Billboard);
    EXPECT_EQ(record.billboardMaterials[1]->GetShader(), m_Plain);
    EXPECT_EQ(record.materials[0]->GetShader(), m_WithBillboard);
    EXPECT_EQ(record.materials[0]->GetHideFlags(), 61u);
    EXPECT_EQ(record.billboardMaterials[0]->GetFloat(FastPropertyName::GetOrCreateIndex("_HalfOverCutoff")), 2.0f);
    // The unit cube: top 0.5, height 1, width 1.9 x 0.5.
    EXPECT_FLOAT_EQ(record.treeTop, 0.5f);
    EXPECT_FLOAT_EQ(record.treeHeight, 1.0f);
    EXPECT_FLOAT_EQ(record.billboardWidth, 0.95f);
    EXPECT_FLOAT_EQ(record.billboardAspect, 0.95f);

    // A refresh and the release destroy the copies.
    const int copy = record.materials[0]->GetInstanceID();
    // From here on `record` may refer to a replaced element, so the ID was saved first and the
    // next one is read from the database again.
    Refresh({IdOf(prefab)});
    EXPECT_EQ(FindLoadedObject(copy), nullptr);
    const int second = m_Data->GetTreeDatabase().GetPrototypeData()[0].billboardMaterials[1]->GetInstanceID();
    m_Data->GetTreeDatabase().ReleasePrototypeMaterials();
    EXPECT_EQ(FindLoadedObject(second), nullptr);
}

TEST_F(TreeDatabaseTest, ThePrefabsScaleMultipliesTheBoundsUnlessTheDataAreOfTheOlderLayout)
{
    MeshRenderer& prefab = NewMeshPrefab({m_Plain});
    // Three different factors, so swapped axes would show in the scale.
    Get<Transform>(*prefab.GetGameObject()).SetLocalScale(Vector3f(2, 3, 4));
    for (UInt8 legacy : {0, 1})
    {
        SCOPED_TRACE(int(legacy));
        // Set before the refresh, because that is when the scale is put into the record.
        m_Data->GetTreeDatabase().legacyScale = legacy;
        const TreePrototypeData& record = Refresh({IdOf(prefab)})[0];
        const Vector3f scale = legacy != 0 ? Vector3f(1, 1, 1) : Vector3f(2, 3, 4);
        EXPECT_EQ(record.scale, scale);
        // The cube's half height of 0.5 becomes 1.5 with the prefab's y scale of 3, and stays 0.5
        // with the older layout.
        EXPECT_NEAR(record.bounds.m_Extent.y, 0.5f * scale.y, 1e-5f);
        EXPECT_FLOAT_EQ(record.treeHeight, 1.0f); // stays unscaled
    }
}

TEST_F(TreeDatabaseTest, OnlyLODGroupTreesTurnByTheInstancesRotation)
{
    TreeInstance instance;
    instance.widthScale = 2.0f;
    instance.heightScale = 3.0f;
    instance.rotation = 1.5707963f; // a quarter turn
    for (TreePrototypeKind kind : {TreePrototypeKind::kMesh, TreePrototypeKind::kLODGroup})
    {
        TreePrototypeData record;
        record.kind = kind;
        // The prefab's scale multiplies the instance's: height 3 x 2 = 6, width 2 x 1 = 2.
        record.scale = Vector3f(1, 2, 1);
        const Matrix4x4f matrix = record.GetInstanceMatrix(instance, Vector3f(10, 20, 30));
        const Vector3f x = matrix.MultiplyPoint3(Vector3f(1, 0, 0));
        const Vector3f up = matrix.MultiplyPoint3(Vector3f(0, 1, 0));
        // Holds for both kinds, since a turn about the vertical axis leaves this point alone: 20 +
        // 6 = 26.
        EXPECT_NEAR(up.y, 26.0f, 1e-4f);
        if (kind == TreePrototypeKind::kMesh)
            EXPECT_NEAR(x.x, 12.0f, 1e-4f);
        else
        {
            // Unturned, the point lies 2 along x, at 10 + 2 = 12. The quarter turn moves that
            // offset to z, leaving x at 10 and giving 30 - 2 = 28.
            EXPECT_NEAR(x.x, 10.0f, 1e-4f);
            EXPECT_NEAR(x.z, 28.0f, 1e-4f); // +x turns to -z
        }
    }
}
