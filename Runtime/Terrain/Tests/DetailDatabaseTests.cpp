/*
 * Runs the detail database of a small flat terrain through its real mesh and atlas code. A test
 * adds layers, fills the patches with counts, lets RefreshLayers prepare the layers, then builds a
 * patch mesh and reads it back with Contents to compare positions, counts and indices. The fixture
 * owns what the tests create: meshes are kept by pointer and other objects by instance ID, and
 * both go in TearDown before the terrain data does. Other tests follow the atlas from the loading
 * step to the main-thread step, and the removal of invalid layers.
 */
#include <set>
#include <gtest/gtest.h>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
// Compared as a whole with the recorded text, so any change of wording in the logged message must
// be made here too.
const char* const kBudgetWarning = "The combined number of detail object vertices in one single patch is exceeding the "
                                   "limit (65k). Try decreasing detail density or detail resolution per patch.";

// A flat terrain's detail block with patches of `samples` a side, its
// layers, and the objects the test makes (destroyed after it).
class DetailTest : public TerrainDeviceTest
{
protected:
    void SetUp() override
    {
        TerrainDeviceTest::SetUp();
        HeightmapRecipe recipe;
        recipe.size = 33;
        // 33 samples a side make 32 quads, and 32 * 2 = 64.
        recipe.scale = Vector3f(2.0f, 100.0f, 2.0f); // 64 x 64 units
        data = NewTerrainData(recipe);
    }
    void TearDown() override
    {
        // Has to come before data.reset(), since details() reaches through data.
        details().CleanupBeforeDestroy();
        // Each pointer is used here to get its ID, so a test must not destroy a mesh it got from
        // Build.
        for (Mesh* mesh : meshes)
            DestroyObjectByInstanceID(mesh->GetInstanceID());
        // Looking each ID up again skips objects that are already gone, which a stored pointer
        // could not tell.
        for (int id : objects)
            if (Object* object = InstanceIDToObject(id))
            {
                // A game object goes with its whole hierarchy; textures and materials have none
                // and are destroyed singly by ID.
                if (auto* gameObject = dynamic_cast<Kyvex::GameObject*>(object))
                    DestroyGameObjectHierarchy(*gameObject);
                else
                    DestroyObjectByInstanceID(id);
            }
        data.reset();
        TerrainDeviceTest::TearDown();
    }
    DetailDatabase& details() { return data->GetDetailDatabase(); }

    // Makes a square texture and registers it for TearDown. Its pixels are not written here, so
    // tests rely on its size and place in the atlas, not on its colours.
    Texture2D& NewTexture(int side)
    {
        auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemDefault));
        texture->InitTexture(side, side, kTexFormatRGBA32, kTextureInitMipMaps);
        objects.push_back(texture->GetInstanceID());
        return *texture;
    }
    // A textured quad layer.
    DetailPrototype& AddGrass(int mode = kDetailBillboard, Texture2D* texture = nullptr)
    {
        // Without a texture argument each call makes its own 8 x 8 texture, so two plain grass
        // layers never share one.
        DetailPrototype layer;
        layer.prototypeTexture = PPtr<Texture2D>(texture != nullptr ? texture : &NewTexture(8));
        layer.renderMode = mode;
        details().prototypes.push_back(layer);
        // The reference points into the layer list, which may move its elements as it grows: use
        // it before adding another layer.
        return details().prototypes.back();
    }
    // A prefab whose mesh is a unit square of four vertices, with `materials` materials.
    DetailPrototype& AddPrefabLayer(int materials, int mode = kDetailVertexLit)
    {
        // The nullptr ends the list of component names.
        Kyvex::GameObject& prefab = CreateGameObject("Rock", "Transform", "MeshRenderer", "MeshFilter", nullptr);
        objects.push_back(prefab.GetInstanceID());
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject));
        mesh->ResetToDefaults();
        mesh->AwakeAfterLoad(kDidLoadFilledByCode);
        meshes.push_back(mesh);
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
        const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        // Two triangles share the edge from vertex 1 to 2. Four vertices and six indices match a
        // grass quad, so both kinds of layer can be checked against the same vertex counts.
        const UInt16 indices[6] = {0, 1, 2, 2, 1, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetUv(0, uvs, 2, 4);
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
        prefab.QueryComponent<MeshFilter>()->SetSharedMesh(mesh->GetInstanceID());
        Renderer* renderer = prefab.QueryComponent<Renderer>();
        // The slots must exist before the loop fills them by index. The count matters to the
        // tests: a prefab with two materials yields no geometry.
        renderer->SetMaterialCount(materials);
        for (int i = 0; i < materials; ++i)
        {
            auto* material =
                static_cast<Kyvex::Material*>(Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemDefault));
            objects.push_back(material->GetInstanceID());
            renderer->SetMaterialUnchecked(material->GetInstanceID(), i);
        }
        DetailPrototype layer;
        layer.prototype = PPtr<Kyvex::GameObject>(&prefab);
        layer.usePrototypeMesh = 1;
        layer.renderMode = mode;
        details().prototypes.push_back(layer);
        return details().prototypes.back();
    }
    // P x P patches of S x S samples; every patch lists `layers` with `count` objects a sample.
    void Fill(int P, int S, std::vector<UInt8> layers, UInt8 count)
    {
        // Counts are stored layer after layer, S * S for each. Fill(4, 8, {0, 1}, 3) makes 16
        // patches of 2 * 64 = 128 counts, the first 64 for layer 0. The layer numbers are not
        // checked, which lets a test list one that does not exist.
        details().patchCount = P;
        details().patchSamples = S;
        details().patches.assign(size_t(P * P), DetailPatch());
        for (DetailPatch& patch : details().patches)
        {
            patch.layerIndices = layers;
            patch.numberOfObjects.assign(layers.size() * size_t(S * S), count);
        }
    }
    Mesh* Build(int c, int r, int mode, float density)
    {
        // Null is a normal result, for a patch that places nothing, and is handed on without being
        // registered.
        Mesh* mesh = details().BuildPatchMesh(c, r, mode, data->GetHeightmap().GetSize(), density);
        if (mesh != nullptr)
            meshes.push_back(mesh);
        return mesh;
    }

    TerrainDataPtr data;
    std::vector<Mesh*> meshes;
    std::vector<int> objects;
};

// The vertex arrays run in parallel; uv1 holds two floats a vertex, u at 2 * i and v at 2 * i + 1.
// These second coordinates tell where on the terrain an instance stands, from 0 to 1 across it.
struct MeshContents
{
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    std::vector<float> uv1;
    std::vector<UInt32> indices;
};

// Copies a mesh's data out for comparison. The vertex arrays are sized first because those getters
// write through a bare pointer; GetTriangles takes the vector itself.
MeshContents Contents(const Mesh& mesh)
{
    MeshContents out;
    const UInt32 n = mesh.GetVertexCount();
    out.positions.resize(n);
    out.normals.resize(n);
    out.colors.resize(n);
    out.uv1.resize(n * 2);
    mesh.GetVertices(out.positions.data());
    mesh.GetNormals(out.normals.data());
    mesh.GetColors32(out.colors.data());
    mesh.GetUv(1, out.uv1.data(), 2);
    mesh.GetTriangles(out.indices);
    return out;
}
} // namespace

TEST_F(DetailTest, TheSamePatchBuiltTwiceGivesTheSameMeshAndEachInstanceStaysInItsSample)
{
    AddGrass(kDetailWavingGrass);
    AddPrefabLayer(1, kDetailVertexLit);
    Fill(4, 8, {0, 1}, 3);
    details().RefreshLayers();
    // The two layers differ in mode, so each pass must build only one of them. Taking both would
    // double the vertex count.
    for (int mode : {kDetailWavingGrass, kDetailVertexLit})
    {
        Mesh* first = Build(2, 1, mode, 1.0f);
        Mesh* second = Build(2, 1, mode, 1.0f);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        const MeshContents a = Contents(*first), b = Contents(*second);
        // Four vertices, 3 objects a sample and 8 * 8 samples give 768; full density drops none.
        EXPECT_EQ(first->GetVertexCount(), 4u * 3u * 64u);
        for (size_t i = 0; i < a.positions.size(); ++i)
        {
            // Exact equality is meant: the scatter must repeat bit for bit when a patch is built
            // again.
            ASSERT_EQ(a.positions[i], b.positions[i]);
            ASSERT_EQ(a.normals[i], b.normals[i]);
            ASSERT_EQ(a.colors[i].r, b.colors[i].r);
            ASSERT_EQ(a.colors[i].a, b.colors[i].a);
        }
        EXPECT_EQ(a.indices, b.indices);
        // Patch (2, 1) of 4 covers u in [0.5, 0.75), v in [0.25, 0.5).
        for (size_t i = 0; i < a.positions.size(); ++i)
        {
            ASSERT_GE(a.uv1[i * 2], 0.5f);
            // The upper bound is strict because u = 0.75 already belongs to patch column 3.
            ASSERT_LT(a.uv1[i * 2], 0.75f);
            ASSERT_GE(a.uv1[i * 2 + 1], 0.25f);
            ASSERT_LT(a.uv1[i * 2 + 1], 0.5f);
        }
    }
    // Mode 0 has no layer here.
    EXPECT_EQ(Build(2, 1, kDetailBillboard, 1.0f), nullptr);
}

TEST_F(DetailTest, OneObjectAtHalfDensityAppearsExactlyWhereTheDitherIsAtLeast33)
{
    const UInt8 dither[8][8] = {{1, 49, 13, 61, 4, 52, 16, 64},  {33, 17, 45, 29, 36, 20, 48, 32},
                                {9, 57, 5, 53, 12, 60, 8, 56},  {41, 25, 37, 21, 44, 28, 40, 24},
                                {3, 51, 15, 63, 2, 50, 14, 62},  {35, 19, 47, 31, 34, 18, 46, 30},
                                {11, 59, 7, 55, 10, 58, 6, 54}, {43, 27, 39, 23, 42, 26, 38, 22}};
    AddGrass();
    Fill(1, 8, {0}, 1);
    details().RefreshLayers();
    // The thresholds follow 65 - 64 * density with the density held to 0..1: 0.5 gives 33, while
    // 1.7 acts as 1 and -1 as 0. No entry reaches 65, so those cases expect nothing.
    const struct
    {
        float density;
        int threshold; // instances where B >= threshold
    } cases[] = {{0.5f, 33}, {1.0f, 1}, {1.7f, 1}, {0.0f, 65}, {-1.0f, 65}};
    for (const auto& c : cases)
    {
        std::set<std::pair<int, int>> expected, found;
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y)
                if (dither[x][y] >= c.threshold)
                    expected.insert({x, y});
        Mesh* mesh = Build(0, 0, kDetailBillboard, c.density);
        // With no sample left, the builder must return null rather than an empty mesh.
        if (expected.empty())
        {
            EXPECT_EQ(mesh, nullptr) << c.density;
            continue;
        }
        ASSERT_NE(mesh, nullptr) << c.density;
        const MeshContents m = Contents(*mesh);
        // The set below swallows duplicates, so this count is what catches a sample placed twice.
        ASSERT_EQ(m.positions.size(), expected.size() * 4) << c.density;
        EXPECT_EQ(m.indices.size(), expected.size() * 6) << c.density;
        // The single patch has 8 samples a side, so uv1 * 8 cut to an integer is the sample:
        // (0.05, 0.2) gives (0, 1). The vertices of one quad fall on the same entry.
        for (size_t i = 0; i < m.positions.size(); ++i)
            found.insert({int(m.uv1[i * 2] * 8.0f), int(m.uv1[i * 2 + 1] * 8.0f)});
        EXPECT_EQ(found, expected) << c.density;
    }
}

TEST_F(DetailTest, AFullPatchStopsAt65000VerticesWithTheWarning)
{
    AddGrass();
    // 16 * 16 * 255 = 65280 objects would need 261120 vertices, far over the budget.
    Fill(1, 16, {0}, 255);
    details().RefreshLayers();
    LogRecorder log;
    Mesh* mesh = Build(0, 0, kDetailBillboard, 1.0f);
    ASSERT_NE(mesh, nullptr);
    // 65000 / 4 = 16250 whole quads, so the limit is met exactly and no quad is cut.
    EXPECT_EQ(mesh->GetVertexCount(), 65000u);
    std::vector<UInt32> indices;
    mesh->GetTriangles(indices);
    EXPECT_EQ(indices.size(), 16250u * 6u);
    // One message for the patch, although tens of thousands of objects are refused.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, kBudgetWarning);
}

// Two layers of one mode near the budget at a density below 1: the second
// layer gets no room in the count, so it places nothing, and the mesh stays
// inside the counted arrays.
TEST_F(DetailTest, ALaterLayerNeverWritesPastTheCountedArrays)
{
    AddGrass();
    AddGrass();
    Fill(1, 16, {0, 1}, 255);
    details().RefreshLayers();
    // Even 0.51 of the first layer's 65280 objects is about 33000, well above the 16250 that fit,
    // so the first layer alone uses up the budget.
    for (float density : {0.9f, 0.73f, 0.51f})
    {
        const DetailDatabase::PatchGeometry counted = details().CountPatchGeometry(0, 0, kDetailBillboard, density);
        EXPECT_EQ(counted.instances[1], 0) << density;
        Mesh* mesh = Build(0, 0, kDetailBillboard, density);
        ASSERT_NE(mesh, nullptr);
        const MeshContents m = Contents(*mesh);
        // The counted sizes are an upper bound, so fewer placed vertices are allowed but never
        // more.
        EXPECT_LE(int(m.positions.size()), counted.vertices) << density;
        EXPECT_LE(int(m.indices.size()), counted.indices) << density;
        // Holds only for whole quads: 10 of them have 60 indices and 40 vertices, and 60 * 4 = 40
        // * 6.
        EXPECT_EQ(m.indices.size() * 4, m.positions.size() * 6) << density;
        for (UInt32 index : m.indices)
            ASSERT_LT(index, m.positions.size());
    }
}

TEST_F(DetailTest, APrefabWithTwoMaterialsGivesNothingAndLogsNothing)
{
    AddPrefabLayer(2);
    Fill(1, 4, {0}, 5);
    // Recording starts before RefreshLayers, so a message from preparing the layer would be caught
    // as well as one from building.
    LogRecorder log;
    details().RefreshLayers();
    EXPECT_TRUE(details().prototypes[0].vertices.empty());
    // The counts ask for 5 objects a sample, but a layer without vertices adds nothing to the
    // mesh.
    EXPECT_EQ(Build(0, 0, kDetailVertexLit, 1.0f), nullptr);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(DetailTest, AllZeroCountsGiveNoMesh)
{
    AddGrass();
    Fill(2, 4, {0}, 0);
    details().RefreshLayers();
    // A patch that lists a layer is not empty even when its counts are all zero; only building it
    // shows that it places nothing.
    EXPECT_FALSE(details().IsPatchEmpty(1, 1));
    EXPECT_EQ(Build(1, 1, kDetailBillboard, 1.0f), nullptr);
    EXPECT_TRUE(details().IsPatchEmpty(2, 0)); // outside the grid
}

TEST_F(DetailTest, AnInvalidLayerIsRemovedWithItsCountsAndReportedOnce)
{
    AddGrass();
    AddGrass();
    // Only layers 0 and 1 exist, so 3 is the invalid entry. It stands in the middle so that the
    // removal has to move the block behind it.
    Fill(2, 2, {0, 3, 1}, 0);
    // Each layer owns 2 * 2 = 4 counts, so i / 4 + 1 marks the blocks: 1 for layer 0, 2 for layer
    // 3 and 3 for layer 1.
    for (DetailPatch& patch : details().patches)
        for (size_t i = 0; i < patch.numberOfObjects.size(); ++i)
            patch.numberOfObjects[i] = UInt8(i / 4 + 1); // 1s, 2s, 3s by position
    LogRecorder log;
    data->CheckConsistency();
    for (const DetailPatch& patch : details().patches)
    {
        EXPECT_EQ(patch.layerIndices, (std::vector<UInt8>{0, 1}));
        // The 2s must go with layer 3. If indices and counts fell out of step, layer 1 would take
        // over the wrong block.
        EXPECT_EQ(patch.numberOfObjects, (std::vector<UInt8>{1, 1, 1, 1, 3, 3, 3, 3}));
    }
    // All four patches list the bad layer, yet it is reported once.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, "Detail removed: invalid detail layer 3");
    EXPECT_EQ(log.entries[0].instanceID, data->GetInstanceID());
}

TEST_F(DetailTest, ALayerWithoutATextureInTheAtlasHasItsCoordinatesAtTheCorner)
{
    AddGrass();
    AddPrefabLayer(1); // its material has no main texture
    details().RefreshLayers();
    ASSERT_NE(details().GetAtlas(), nullptr);
    // Here the atlas is made by RefreshLayers, so it must already be a registered object with an
    // ID.
    EXPECT_NE(details().GetAtlas()->GetInstanceID(), 0);
    for (const Vector2f& uv : details().prototypes[1].uvs)
    {
        EXPECT_EQ(uv.x, 0.0f);
        EXPECT_EQ(uv.y, 0.0f);
    }
    // The grass quad's corners span its rectangle.
    const std::vector<Vector2f>& grass = details().prototypes[0].uvs;
    // Vertices 0 and 2 are opposite corners of the quad, so both coordinates must grow between
    // them.
    EXPECT_LT(grass[0].x, grass[2].x);
    EXPECT_LT(grass[0].y, grass[2].y);
}

TEST_F(DetailTest, TheLoadingThreadAtlasIsRegisteredAndItsRectanglesApplied)
{
    Texture2D& a = NewTexture(16);
    Texture2D& b = NewTexture(8);
    AddGrass(kDetailBillboard, &a);
    AddGrass(kDetailBillboard, &b);
    // The list names the layers' textures in layer order, and both entries are set; the next test
    // shows what an empty entry does.
    details().preloadTextureAtlasData = {PPtr<Texture2D>(&a), PPtr<Texture2D>(&b)};
    details().AwakeAfterLoadThreaded();
    Texture2D* atlas = details().GetAtlas();
    ASSERT_NE(atlas, nullptr);
    // The loading step makes the texture without an instance ID and leaves the layers dirty.
    // Registering it and applying the rectangles waits for AwakeAfterLoad.
    EXPECT_EQ(atlas->GetInstanceID(), 0);
    EXPECT_TRUE(details().AreLayersDirty());
    details().AwakeAfterLoad();
    // The same pointer shows that the atlas from the loading step is kept and not packed a second
    // time.
    EXPECT_EQ(details().GetAtlas(), atlas);
    EXPECT_NE(atlas->GetInstanceID(), 0);
    EXPECT_EQ(atlas->GetWrapMode(), 1);
    EXPECT_FALSE(details().AreLayersDirty());
    // Two different places, each inside the atlas.
    const Vector2f& a0 = details().prototypes[0].uvs[0];
    const Vector2f& b0 = details().prototypes[1].uvs[0];
    // Equal first corners would mean that both layers were given the same rectangle.
    EXPECT_FALSE(a0.x == b0.x && a0.y == b0.y);
    for (const DetailPrototype& layer : details().prototypes)
        for (const Vector2f& uv : layer.uvs)
        {
            EXPECT_GE(uv.x, 0.0f);
            EXPECT_LE(uv.x, 1.0f);
            EXPECT_GE(uv.y, 0.0f);
            EXPECT_LE(uv.y, 1.0f);
        }
}

TEST_F(DetailTest, AnIncompletePreloadListLeavesTheAtlasToTheMainThread)
{
    AddGrass();
    // The second entry is null, so the loading step must pack nothing at all rather than an atlas
    // of the first texture.
    details().preloadTextureAtlasData = {details().prototypes[0].prototypeTexture, PPtr<Texture2D>()};
    details().AwakeAfterLoadThreaded();
    EXPECT_EQ(details().GetAtlas(), nullptr);
    // Builds the atlas only because the layers are still dirty after the loading step gave up.
    details().RefreshLayersIfDirty();
    ASSERT_NE(details().GetAtlas(), nullptr);
    EXPECT_NE(details().GetAtlas()->GetInstanceID(), 0);
}
