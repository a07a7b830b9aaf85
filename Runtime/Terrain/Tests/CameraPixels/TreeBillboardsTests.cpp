// The billboard batches of far mesh trees: how the spatial tree splits (and
// never by geometry at one point, by count past one mesh), which leaves are
// handled per instance, when an index buffer is re-sorted, when leaf meshes
// go, the vertex colour and the chunks of single billboards.
#include <numeric>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Terrain/TreeBillboards.h"
#include "Runtime/Terrain/Tests/CameraPixels/TerrainSceneFixture.h"

namespace
{
class TreeBillboardsTest : public TerrainScene
{
protected:
    void SetUp() override
    {
        TerrainScene::SetUp();
        Kyvex::Material& material = NewMaterial(UnlitShader(), ColorRGBAf(1, 1, 1, 1));
        MeshRenderer& prefab = NewObject("Pine", *m_Cube, material, Vector3f(0, 0, 0));
        m_Data = &NewData(HeightmapRecipe());
        TreePrototype prototype;
        prototype.prefab.SetInstanceID(prefab.GetGameObject()->GetInstanceID());
        Trees().prototypes.push_back(prototype);
        Trees().RefreshPrototypes();
        m_Placement.database = &Trees();
        m_Placement.terrainSize = Vector3f(1000, 100, 1000);
        for (Plane& plane : m_Frustum)
            plane = Plane(Vector3f(0, 1, 0), 1e6f); // everything is inside
        m_View.frustum = m_Frustum;
        m_View.fadeEndSquared = 100.0f * 100.0f;
        m_View.treeDistanceSquared = 5000.0f * 5000.0f;
        m_View.cells = &m_Cells;
        m_Cells.assign(1, Rectf(0.25f, 0.0f, 0.5f, 1.0f));
    }
    void TearDown() override
    {
        m_Root.reset();
        for (Mesh* mesh : m_Singles)
            DestroyObjectWithChecks(mesh);
        Trees().ReleasePrototypeMaterials();
        TerrainScene::TearDown();
    }
    TreeDatabase& Trees() { return m_Data->GetTreeDatabase(); }
    // Instances at normalized (x, z), width and height scale 1.
    void Place(size_t count, const std::function<Vector3f(size_t)>& at)
    {
        for (size_t i = 0; i < count; ++i)
        {
            TreeInstance instance;
            instance.position = at(i);
            instance.widthScale = instance.heightScale = 1.0f;
            instance.color = instance.lightmapColor = ColorRGBA32(255, 255, 255, 255);
            Trees().instances.push_back(instance);
        }
        m_Root = BuildSpatialTree(m_Placement, kTreeBillboardsPerLeaf);
    }
    void Frame(const Vector3f& camera)
    {
        m_View.cameraPosition = camera;
        m_Lists.BeginFrame();
        Traverse(*m_Root, m_View, m_Placement, Trees(), m_Lists);
        m_Lists.EndFrame();
    }
    static void Leaves(TreeSpatialNode& node, std::vector<TreeSpatialNode*>& out)
    {
        if (node.IsLeaf())
            out.push_back(&node);
        else
        {
            Leaves(*node.left, out);
            Leaves(*node.right, out);
        }
    }
    std::vector<TreeSpatialNode*> Leaves()
    {
        std::vector<TreeSpatialNode*> out;
        Leaves(*m_Root, out);
        return out;
    }

    TerrainData* m_Data = nullptr;
    TreePlacement m_Placement;
    Plane m_Frustum[6];
    TreeBillboardView m_View;
    std::vector<Rectf> m_Cells;
    TreeBillboardLists m_Lists;
    std::unique_ptr<TreeSpatialNode> m_Root;
    std::vector<Mesh*> m_Singles;
};
} // namespace

TEST_F(TreeBillboardsTest, TreesAtOnePointAreSplitOnlyByCountAndAllDrawFromAfar)
{
    Place(40000, [](size_t) { return Vector3f(0.5f, 0.0f, 0.5f); });
    const std::vector<TreeSpatialNode*> leaves = Leaves();
    size_t total = 0;
    for (TreeSpatialNode* leaf : leaves)
    {
        EXPECT_LE(leaf->instances.size(), kTreeBillboardsPerMesh);
        EXPECT_GT(leaf->instances.size(), kTreeBillboardsPerLeaf); // never halved further than one mesh needs
        total += leaf->instances.size();
    }
    EXPECT_EQ(total, 40000u);
    Frame(Vector3f(0, 0, 0)); // 707 m away, past the fade end
    size_t drawn = 0;
    for (TreeSpatialNode* leaf : m_Lists.visibleLeaves)
    {
        ASSERT_NE(leaf->billboardMesh, nullptr);
        std::vector<UInt32> indices;
        leaf->billboardMesh->GetIndices(indices, 0);
        drawn += indices.size() / 6;
        EXPECT_LT(*std::max_element(indices.begin(), indices.end()), leaf->billboardMesh->GetVertexCount());
    }
    EXPECT_EQ(drawn, 40000u);

    // 600 trees sharing one (x, z) at different heights: one leaf.
    Trees().instances.clear();
    Place(600, [](size_t i) { return Vector3f(0.2f, float(i) / 600, 0.7f); });
    EXPECT_TRUE(m_Root->IsLeaf());
    // Spread along x they split across x.
    Trees().instances.clear();
    Place(1000, [](size_t i) { return Vector3f(float(i) / 1000, 0.0f, 0.5f); });
    EXPECT_FALSE(m_Root->IsLeaf());
    EXPECT_EQ(m_Root->splitNormal, Vector3f(1, 0, 0));
}

TEST_F(TreeBillboardsTest, NearLeavesGoPerInstanceAndExactlyTheFadeEndIsASingleBillboard)
{
    Place(3, [](size_t i) { return Vector3f(0.5f + 0.1f * float(i), 0.0f, 0.5f); }); // x 500, 600, 700
    Frame(Vector3f(500, 0, 500)); // over the leaf: distance 0
    EXPECT_TRUE(m_Lists.visibleLeaves.empty());
    EXPECT_EQ(m_Root->billboardMesh, nullptr);
    EXPECT_EQ(m_Lists.meshCandidates, std::vector<size_t>({0}));
    EXPECT_EQ(m_Lists.singleBillboards, std::vector<size_t>({1, 2})); // 100 is exactly the fade end
    EXPECT_FLOAT_EQ(Trees().instances[1].sqrDistanceToCamera, 10000.0f);
    EXPECT_EQ(FillSingleBillboardMeshes(m_Singles, m_Lists, m_Placement, m_View), 1u);
    EXPECT_EQ(m_Lists.singleBillboards, std::vector<size_t>({2, 1})); // farthest first
    EXPECT_EQ(m_Singles[0]->GetVertexCount(), 8u);
    EXPECT_EQ(m_Singles[0]->GetName(), std::string("tree billboard"));
    EXPECT_EQ(m_Singles[0]->GetHideFlags(), 61u);
}

TEST_F(TreeBillboardsTest, SortingFollowsTheSectorAndLeafMeshesGoWhenTheLeafIsNotSeen)
{
    Place(10, [](size_t i) { return Vector3f(0.5f + 0.001f * float(i), 0.0f, 0.5f); }); // x 500..509
    TreeSpatialNode& leaf = *m_Root;
    Frame(Vector3f(400, 0, 300)); // left of and below the leaf: sector 6
    EXPECT_EQ(leaf.sector, 6);
    EXPECT_EQ(leaf.indexBuildCount, 1);
    Mesh* first = leaf.billboardMesh;
    std::vector<UInt32> indices;
    first->GetIndices(indices, 0);
    EXPECT_EQ(indices[0], 4u * 9); // the farthest from a camera at lower left: the largest x
    Frame(Vector3f(380, 0, 250)); // same sector: no rebuild
    EXPECT_EQ(leaf.indexBuildCount, 1);
    Frame(Vector3f(505, 0, 250)); // next sector: once
    Frame(Vector3f(506, 0, 240));
    EXPECT_EQ(leaf.sector, 7);
    EXPECT_EQ(leaf.indexBuildCount, 2);
    EXPECT_EQ(leaf.billboardMesh, first);

    // Seen, then not (beyond the tree distance), then again: built twice.
    m_View.treeDistanceSquared = 300.0f * 300.0f;
    Frame(Vector3f(505, 0, 0));
    EXPECT_EQ(leaf.billboardMesh, nullptr);
    EXPECT_EQ(leaf.billboardState, 0);
    Frame(Vector3f(505, 0, 250));
    EXPECT_NE(leaf.billboardMesh, nullptr);
    EXPECT_EQ(leaf.indexBuildCount, 3);
}

TEST_F(TreeBillboardsTest, TheVertexColourIsTintTimesLightmapAndLinearOnlyWhenAsked)
{
    TreeInstance instance;
    instance.color = ColorRGBA32(255, 128, 0, 255);
    instance.lightmapColor = ColorRGBA32(255, 255, 255, 255);
    EXPECT_EQ(BillboardVertexColor(instance, false), ColorRGBA32(255, 128, 0, 255));
    const ColorRGBA32 linear = BillboardVertexColor(instance, true);
    EXPECT_EQ(linear.g, 55); // ((0.502 + 0.055) / 1.055)^2.4
    EXPECT_EQ(linear.a, 255);
}

TEST_F(TreeBillboardsTest, SingleBillboardsGoOutInChunksThatSixteenBitIndicesReach)
{
    Place(40000, [](size_t i) { return Vector3f(0.5f + 0.0001f * float(i % 7), 0.0f, 0.5f); });
    // The leaves reach into the fade end (99.5 m), every tree is past it (100 m and more).
    Frame(Vector3f(500, 0, 400));
    ASSERT_TRUE(m_Lists.visibleLeaves.empty());
    ASSERT_EQ(m_Lists.singleBillboards.size(), 40000u);
    EXPECT_EQ(FillSingleBillboardMeshes(m_Singles, m_Lists, m_Placement, m_View), 3u);
    size_t drawn = 0;
    for (Mesh* mesh : m_Singles)
    {
        std::vector<UInt32> indices;
        mesh->GetIndices(indices, 0);
        drawn += indices.size() / 6;
        EXPECT_LE(mesh->GetVertexCount(), 65535u);
    }
    EXPECT_EQ(drawn, 40000u);
}
