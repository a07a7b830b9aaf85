// The Tree component before a camera draws it: the wind-zone vector of a
// tree without a wind asset, materials that do not ask for wind, the owner
// of an LOD group that updates once a frame for every renderer, and the
// release of the local wind on destruction.
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/Tests/Wind/WindTestSupport.h"

namespace
{
// Passes a null block through as null, so a test can ASSERT on the pointer before it reads
// `columns` floats from it.
const float* Property(const ShaderPropertyBlock* block, const char* name, int columns)
{
    return block != nullptr ? block->FindValues(FastPropertyName::GetOrCreateIndex(name), 1, columns) : nullptr;
}

// NewTree and NewBillboardTree build trees that differ only in the renderer. Frame then drives
// them as the player would, with the wind step first and the render messages after it. The game
// objects belong to WindTest, while the materials belong to this class.
class TreeTest : public WindTest
{
protected:
    void TearDown() override
    {
        // The base class destroys the game objects first, so the renderers are gone before the
        // materials they draw with are deleted.
        WindTest::TearDown();
        for (Object* material : m_Materials)
            DeleteSingleObject(material);
    }
    // A tree game object with a mesh renderer drawing a material whose
    // "_WindQuality" is `quality` (none: the material lacks it).
    Tree& NewTree(const SpeedTreeWindAsset* asset, float quality = 1.0f, bool withQuality = true)
    {
        Kyvex::GameObject& gameObject = NewGameObject("Tree", "MeshRenderer", "Tree");
        MeshRenderer& renderer = RendererOf(gameObject);
        renderer.SetMaterialCount(1);
        // The slot has to exist before it is filled, hence the count of 1 on the line before. The
        // renderer keeps an instance ID, not a pointer.
        renderer.SetMaterialUnchecked(NewWindMaterial(quality, withQuality).GetInstanceID(), 0);
        return WithAsset(*gameObject.QueryComponent<Tree>(), asset);
    }
    // A tree drawn as a billboard, with a material that asks for wind.
    Tree& NewBillboardTree(const SpeedTreeWindAsset* asset)
    {
        Kyvex::GameObject& gameObject = NewGameObject("Billboard", "BillboardRenderer", "Tree");
        gameObject.QueryComponent<BillboardRenderer>()->SetBatchMaterial(&NewWindMaterial(1.0f, true));
        return WithAsset(*gameObject.QueryComponent<Tree>(), asset);
    }
    Kyvex::Material& NewWindMaterial(float quality, bool withQuality)
    {
        auto* material =
            static_cast<Kyvex::Material*>(Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemDefault));
        m_Materials.push_back(material);
        // Without this entry the material lacks the property altogether, which is a different case
        // from holding it with the value 0.
        if (withQuality)
            material->GetSavedProperties().m_Floats[FastPropertyName::GetOrCreateIndex("_WindQuality")] = quality;
        return *material;
    }
    static Tree& WithAsset(Tree& tree, const SpeedTreeWindAsset* asset)
    {
        // With a null asset SetWindAsset is not called, and the tree depends on wind zones alone.
        if (asset != nullptr)
            tree.SetWindAsset(PPtr<SpeedTreeWindAsset>::FromInstanceID(asset->GetInstanceID()));
        return tree;
    }
    static MeshRenderer& RendererOf(Kyvex::GameObject& gameObject) { return *gameObject.QueryComponent<MeshRenderer>(); }
    static MeshRenderer& RendererOf(Tree& tree) { return RendererOf(*tree.GetGameObject()); }
    // What a camera sends before it draws the renderer.
    static void WillRender(Tree& tree)
    {
        MessageData data;
        tree.GetGameObject()->SendMessage(kOnWillRenderObject, data);
    }
    // One frame: the wind step at `time`, then every tree's message.
    void Frame(double time, std::initializer_list<Tree*> trees)
    {
        // The clock and the manager must show the same moment, because the tree code reads the
        // clock while the winds are stepped with the float. The times used here, such as 0.5 and
        // 1.25, are exact in float, so tests can compare them with EXPECT_EQ.
        SetTime(time);
        Manager().UpdateWinds(static_cast<float>(time));
        for (Tree* tree : trees)
            WillRender(*tree);
    }
    LODGroup& NewGroup(std::initializer_list<Renderer*> levels)
    {
        LODGroup& group = *NewGameObject("Group", "LODGroup").QueryComponent<LODGroup>();
        std::vector<LOD> lods;
        for (Renderer* renderer : levels)
        {
            // The size is read before the push, so the first value falls from level to level: 0.5
            // / 1 = 0.5 for the first, 0.5 / 2 = 0.25 for the second.
            LOD lod{0.5f / float(lods.size() + 1), 0.0f, {}};
            LODRenderer entry;
            entry.renderer.SetInstanceID(renderer->GetInstanceID());
            lod.renderers.push_back(entry);
            lods.push_back(lod);
        }
        group.SetLODs(lods);
        group.SetEnabled(true);
        return group;
    }

    std::vector<Object*> m_Materials;
};
} // namespace

TEST_F(TreeTest, WithoutAWindAssetOrZoneTheRendererGetsAZeroWindAndItsWindFlagIsCleared)
{
    Tree& tree = NewTree(nullptr);
    // Set beforehand, so that the flag found cleared below was cleared by the handler.
    RendererOf(tree).SetWindEnabled(true);
    WillRender(tree);
    const float* wind = Property(RendererOf(tree).GetCustomProperties(), "_Wind", 4);
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(std::vector<float>(wind, wind + 4), std::vector<float>(4, 0.0f));
    EXPECT_FALSE(RendererOf(tree).IsWindEnabled());
    // "_Wind" is the sole entry: without an asset no wind table is written to the block.
    EXPECT_EQ(RendererOf(tree).GetCustomProperties()->GetEntryCount(), 1u);
}

TEST_F(TreeTest, TheZoneWindIsTurnedIntoTheTreesOwnSpace)
{
    NewParallelZoneAlongZ();
    Tree& tree = NewTree(nullptr);
    // A quarter turn about y: the world's +z is the tree's -x.
    tree.GetGameObject()->QueryComponent<Transform>()->SetRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));
    // A tree without an asset needs no manager step, so the clock is set and the message sent
    // directly instead of through Frame.
    SetTime(4.0);
    WillRender(tree);
    const float* wind = Property(RendererOf(tree).GetCustomProperties(), "_Wind", 4);
    ASSERT_NE(wind, nullptr);
    EXPECT_GT(wind[3], 0.0f);
    // The world wind (0, 0, s) becomes (-s, 0, 0) in the tree's space, and w holds the same s.
    EXPECT_NEAR(wind[0], -wind[3], 1e-5f); // main and turbulence strength are both 1
    EXPECT_NEAR(wind[2], 0.0f, 1e-5f);
}

TEST_F(TreeTest, AMaterialThatDoesNotAskForWindLosesTheRenderersBlock)
{
    WindAssetPtr asset = NewWindAsset();
    NewParallelZoneAlongZ();
    for (bool withQuality : {true, false})
    {
        SCOPED_TRACE(withQuality ? "_WindQuality 0" : "no _WindQuality");
        Tree& tree = NewTree(asset.get(), 0.0f, withQuality);
        // The block and the flag are planted before the frame, so the checks below see them being
        // removed rather than never made. The asset and the zone are present too, which leaves the
        // material as the one reason for having no wind.
        RendererOf(tree).GetOrCreateCustomProperties();
        RendererOf(tree).SetWindEnabled(true);
        Frame(1.0, {&tree});
        EXPECT_EQ(RendererOf(tree).GetCustomProperties(), nullptr);
        EXPECT_FALSE(RendererOf(tree).IsWindEnabled());
        // -1 is the time of a tree that has not updated a wind.
        EXPECT_EQ(tree.GetLastWindTime(), -1.0f);
    }
}

// Ownership follows the place in the LOD group, not the order of the messages. The second tree
// asks first in each frame, yet the wind record advances on the first tree, and both renderers end
// up with equal blocks.
TEST_F(TreeTest, TwoLODRenderersOfOneAssetUpdateTheWindOncePerFrameThroughTheFirst)
{
    WindAssetPtr asset = NewWindAsset();
    NewParallelZoneAlongZ();
    Tree& first = NewTree(asset.get());
    Tree& second = NewTree(asset.get());
    NewGroup({&RendererOf(first), &RendererOf(second)});
    // Without this link to the group the two trees would have nothing to share, and the checks
    // below would test something else.
    ASSERT_NE(RendererOf(second).GetLODGroup(), nullptr);
    for (int frame = 1; frame <= 3; ++frame)
        Frame(0.5 * frame, {&second, &first}); // the second renderer asks first
    // The wind state lives on the first tree; the second only copies its block.
    EXPECT_EQ(first.GetLastWindTime(), 1.5f);
    EXPECT_EQ(first.GetWindRecord().time, 1.5f);
    EXPECT_EQ(second.GetLastWindTime(), -1.0f);
    EXPECT_EQ(second.GetWindRecord().time, 0.0f);
    const ShaderPropertyBlock* owner = RendererOf(first).GetCustomProperties();
    const ShaderPropertyBlock* copy = RendererOf(second).GetCustomProperties();
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetHash(), owner->GetHash());
    EXPECT_EQ(std::vector<float>(copy->GetValueData(), copy->GetValueData() + copy->GetValueCount()),
              std::vector<float>(owner->GetValueData(), owner->GetValueData() + owner->GetValueCount()));
    EXPECT_EQ(*Property(copy, "_WindEnabled", 1), 1.0f);
    EXPECT_TRUE(RendererOf(first).IsWindEnabled());
    EXPECT_TRUE(RendererOf(second).IsWindEnabled());
}

TEST_F(TreeTest, ABillboardLevelGetsTheBillboardFormWithoutTheGlobalPhaseAndTheOwnersFirstPhase)
{
    WindAssetPtr asset = NewWindAsset();
    // With a rate of 2 in every bucket, phase 0 advances by 2 per second at any wind strength. A
    // rate of 0 would leave the phase at 0, and the phase checks at the end would show nothing.
    for (int j = 0; j < kWindBucketCount; ++j)
        asset->GetWind().GetParams().oscillation[0][j] = 2.0f;
    NewParallelZoneAlongZ();
    Tree& mesh = NewTree(asset.get());
    Tree& billboard = NewBillboardTree(asset.get());
    auto& billboardRenderer = *billboard.GetGameObject()->QueryComponent<BillboardRenderer>();
    NewGroup({&RendererOf(mesh), &billboardRenderer});
    for (int frame = 1; frame <= 4; ++frame)
        Frame(0.5 * frame, {&mesh, &billboard});
    const ShaderPropertyBlock* block = billboardRenderer.GetCustomProperties();
    ASSERT_NE(block, nullptr);
    // Of the 13 floats "_WindEnabled" takes one, and "_ST_WindGlobal" and "_ST_WindVector" take
    // four each.
    EXPECT_EQ(block->GetValueCount(), 13u);
    EXPECT_EQ(*Property(block, "_WindEnabled", 1), 1.0f);
    // The first component is where the global phase would be. The billboard receives that phase
    // through its instance W instead, as the last check shows.
    EXPECT_EQ(Property(block, "_ST_WindGlobal", 4)[0], 0.0f);
    const float* ownerVector = Property(RendererOf(mesh).GetCustomProperties(), "_ST_WindVector", 4);
    // The wind starts out along +x with z = 0, so a z above 0.5 shows that it has turned towards
    // the zone. The comparison after it then is not merely 0 against 0.
    EXPECT_GT(ownerVector[2], 0.5f);
    EXPECT_EQ(Property(block, "_ST_WindVector", 4)[2], ownerVector[2]);
    EXPECT_GT(mesh.GetWindRecord().phases[0], 0.0f);
    EXPECT_EQ(billboardRenderer.GetInstanceW(), mesh.GetWindRecord().phases[0]);
}

TEST_F(TreeTest, TheHandlerCalledTwiceInAFrameUpdatesTheWindOnce)
{
    WindAssetPtr asset = NewWindAsset();
    NewParallelZoneAlongZ();
    Tree& tree = NewTree(asset.get());
    Frame(1.0, {&tree});
    const int32_t enabled = FastPropertyName::GetOrCreateIndex("_WindEnabled");
    // 0.5 serves as a marker, since an update writes 1. It survives a second message at the same
    // time, and the next frame at 1.25 overwrites it.
    RendererOf(tree).GetOrCreateCustomProperties().SetFloat(enabled, 0.5f);
    WillRender(tree);
    EXPECT_EQ(*Property(RendererOf(tree).GetCustomProperties(), "_WindEnabled", 1), 0.5f);
    Frame(1.25, {&tree});
    EXPECT_EQ(*Property(RendererOf(tree).GetCustomProperties(), "_WindEnabled", 1), 1.0f);
}

TEST_F(TreeTest, DestroyingATreeReleasesItsLocalWindAndClearsItsRenderer)
{
    WindAssetPtr asset = NewWindAsset();
    // A radial zone acts differently from place to place, so a tree within its reach gets a local
    // wind of its own. The tree stands 3 from the centre of a zone of radius 20.
    WindZone& zone = NewZone(kWindZoneRadial, Vector3f(0, 0, 0));
    zone.radius = 20.0f;
    Tree& tree = NewTree(asset.get());
    tree.GetGameObject()->QueryComponent<Transform>()->SetPosition(Vector3f(3, 0, 0));
    Frame(1.0, {&tree});
    ASSERT_NE(tree.GetLocalWind(), nullptr);
    EXPECT_EQ(Manager().GetLocalWindCount(), 1);
    // Taken while the tree still exists, because RendererOf(tree) goes through the tree to find
    // its game object.
    MeshRenderer& renderer = RendererOf(tree);
    EXPECT_TRUE(renderer.IsWindEnabled());
    // Destroys the Tree component alone. The game object and its renderer live on, so the renderer
    // can be checked below, and TearDown removes them later.
    DestroyObjectWithChecks(&tree);
    EXPECT_EQ(Manager().GetLocalWindCount(), 0);
    EXPECT_EQ(renderer.GetCustomProperties(), nullptr);
    EXPECT_FALSE(renderer.IsWindEnabled());
}
