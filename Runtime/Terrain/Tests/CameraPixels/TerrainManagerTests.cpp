// The terrain manager: the active list, the culling passes for a camera
// (layers, neighbours, base-map distance), the draw tests of details and
// trees, height samples, lightmap-index upkeep and its callback; then whole
// frames of splat-painted terrains drawn by the camera.
#include <cfloat>
#include <cmath>
#include <limits>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Terrain/Tests/CameraPixels/TerrainSceneFixture.h"

namespace
{
HeightmapRecipe Flat(int size)
{
    HeightmapRecipe recipe;
    recipe.size = size;
    recipe.height = 0.0f;
    return recipe;
}

TerrainManager& Manager() { return *static_cast<TerrainManager*>(GetITerrainManager()); }

// The material instance IDs of the camera's one-frame renderers.
std::vector<int> DrawnMaterials(Camera& camera)
{
    std::vector<int> materials;
    for (const SceneNode& node : camera.GetIntermediateRenderers().GetSceneNodes())
        materials.push_back(node.renderer->GetMaterial(0));
    return materials;
}

void NoOpAfterCulling(IndexList*, const SceneNodeList*) {}
} // namespace

TEST_F(TerrainScene, AddingTwiceKeepsOneEntryAndRemovingAnUnlistedTerrainChangesNothing)
{
    Terrain& a = NewTerrain(&NewData(Flat(33)), Vector3f(0, 0, 0), "A");
    Terrain& b = NewTerrain(&NewData(Flat(33)), Vector3f(32, 0, 0), "B");
    Manager().AddTerrain(a);
    EXPECT_EQ(Manager().GetActiveTerrains(), (std::vector<Terrain*>{&a, &b}));
    b.SetEnabled(false);
    Manager().RemoveTerrain(b);
    EXPECT_EQ(Manager().GetActiveTerrains(), std::vector<Terrain*>{&a});
    EXPECT_EQ(Manager().GetFirstActiveTerrain(), &a);
}

TEST_F(TerrainScene, ATerrainOnALayerOutsideTheMaskIsNeitherPreparedNorANeighbour)
{
    Terrain& a = NewTerrain(&NewData(Flat(33)), Vector3f(0, 0, 0), "A");
    Terrain& b = NewTerrain(&NewData(Flat(33)), Vector3f(32, 0, 0), "B");
    a.neighbors[1] = b.GetInstanceID(); // +x
    b.neighbors[0] = a.GetInstanceID(); // -x
    b.GetGameObject()->SetLayer(8);
    Camera& camera = NewCamera("Eye", 0);
    camera.SetCullingMask(~(1u << 8));
    CullTerrains(camera);
    ASSERT_EQ(a.GetRendererSets().size(), 1u);
    EXPECT_TRUE(b.GetRendererSets().empty());
    EXPECT_EQ(a.GetRendererSets()[0].patchRenderer->GetNeighbor(kTerrainNeighborPosX), nullptr);
    camera.GetIntermediateRenderers().Clear(0);

    camera.SetCullingMask(~0u);
    CullTerrains(camera);
    ASSERT_EQ(b.GetRendererSets().size(), 1u);
    EXPECT_EQ(a.GetRendererSets()[0].patchRenderer->GetNeighbor(kTerrainNeighborPosX),
              b.GetRendererSets()[0].patchRenderer.get());
    EXPECT_EQ(b.GetRendererSets()[0].patchRenderer->GetNeighbor(kTerrainNeighborNegX),
              a.GetRendererSets()[0].patchRenderer.get());
    camera.GetIntermediateRenderers().Clear(0);
}

// With render flags exactly 1 the splat passes draw at every distance; with
// 7 the base-map distance applies (here 1 unit: everything is far).
TEST_F(TerrainScene, RenderFlagsOneUseSplatPassesEverywhereSevenApplyTheBaseMapDistance)
{
    AddTerrainShaders();
    TerrainData& data = NewData(Flat(33));
    AddSplitLayers(data, ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255), 32);
    Terrain& terrain = NewTerrain(&data);
    terrain.splatMapDistance = 1.0f;
    Camera& camera = NewTopDownCamera(Vector3f(16, 200, 16), 20);
    std::vector<Kyvex::Material*> passes;
    terrain.GetSplatMaterials()->GetPassMaterials(passes);
    ASSERT_EQ(passes.size(), 1u);
    const int splat = passes[0]->GetInstanceID();
    const int baseMap = terrain.GetSplatMaterials()->GetBaseMapMaterial()->GetInstanceID();
    for (int flags : {1, 7})
    {
        terrain.renderFlags = flags;
        CullTerrains(camera);
        const std::vector<int> drawn = DrawnMaterials(camera);
        ASSERT_FALSE(drawn.empty());
        for (int material : drawn)
            EXPECT_EQ(material, flags == 1 ? splat : baseMap) << flags;
        camera.GetIntermediateRenderers().Clear(0);
    }
    EXPECT_EQ(TerrainManager::BaseMapDistance(terrain), 1.0f);
    terrain.renderFlags = 1;
    EXPECT_EQ(TerrainManager::BaseMapDistance(terrain), FLT_MAX);
}

TEST_F(TerrainScene, DistancesOfAThousandthOrLessDisableDetailsAndTrees)
{
    Terrain& terrain = NewTerrain(&NewData(Flat(33)));
    const struct
    {
        float distance;
        int flags;
        bool foliage;
        bool draws;
    } cases[] = {{0.001f, 7, true, false},  {0.0011f, 7, true, true}, {0.0f, 7, true, false},
                 {-5.0f, 7, true, false},   {80.0f, 1, true, false},  {80.0f, 7, false, false},
                 {80.0f, 7, true, true}};
    for (const auto& c : cases)
    {
        terrain.renderFlags = c.flags;
        terrain.drawTreesAndFoliage = c.foliage;
        terrain.detailObjectDistance = terrain.treeDistance = c.distance;
        EXPECT_EQ(TerrainManager::DrawsDetails(terrain), c.draws) << c.distance << " " << c.flags;
        EXPECT_EQ(TerrainManager::DrawsTrees(terrain), c.draws) << c.distance << " " << c.flags;
    }
    terrain.renderFlags = kTerrainRenderDetails;
    EXPECT_TRUE(TerrainManager::DrawsDetails(terrain));
    EXPECT_FALSE(TerrainManager::DrawsTrees(terrain));
}

// A ramp 0..100 high along x over 32 units, placed at (10, 5, 20).
TEST_F(TerrainScene, SampleHeightOnTheBorderSamplesAndOutsideOrNotFiniteIsFalse)
{
    HeightmapRecipe ramp;
    ramp.shape = HeightmapShape::kRamp;
    ramp.size = 33;
    TerrainData& data = NewData(ramp);
    const Vector3f at(10, 5, 20);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        Vector3f point;
        bool found;
        float height = 0.0f; // where found
    } cases[] = {{{10, 0, 20}, true, 5},   {{42, 0, 52}, true, 105},      {{26, 0, 36}, true, 55},
                 {{42.01f, 0, 30}, false}, {{9.99f, 0, 30}, false},       {{20, 0, 19.99f}, false},
                 {{20, 0, 52.01f}, false}, {{nan, 0, 30}, false},         {{20, 0, nan}, false},
                 {{inf, 0, 30}, false},    {{20, 0, -inf}, false}};
    for (const auto& c : cases)
    {
        float height = -1.0f;
        EXPECT_EQ(Manager().SampleHeight(&data, at, c.point, height), c.found) << c.point.x << " " << c.point.z;
        if (c.found)
        {
            EXPECT_NEAR(height, c.height, 1e-3f) << c.point.x;
        }
    }
    float height = 0.0f;
    EXPECT_FALSE(Manager().SampleHeight(nullptr, at, Vector3f(20, 0, 30), height));
    EXPECT_FALSE(Manager().SampleHeight(m_Mapper, at, Vector3f(20, 0, 30), height));
    TerrainData& empty = NewData(Flat(33));
    empty.GetHeightmap().Clear();
    EXPECT_FALSE(Manager().SampleHeight(&empty, at, Vector3f(20, 0, 30), height));
}

TEST_F(TerrainScene, NoLightmapStaysNoneThroughBothIndexOperations)
{
    Terrain& terrain = NewTerrain(&NewData(Flat(33)));
    const struct
    {
        uint16_t staticIndex, realtimeIndex;
        uint16_t offsetStatic, offsetRealtime;   // after +3 and +7
        uint16_t shiftedStatic, shiftedRealtime; // after -2 from 4 up, +1 from 0 up
    } cases[] = {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
                 {0xFFFE, 1, 0xFFFE, 8, 0xFFFE, 9},
                 {5, 0xFFFD, 8, 4, 6, 5},
                 {0, 0xFFFF, 3, 0xFFFF, 3, 0xFFFF}};
    for (const auto& c : cases)
    {
        terrain.SetLightmapIndices(uint32_t(c.staticIndex) | uint32_t(c.realtimeIndex) << 16);
        Manager().OffsetLightmapIndicesOfLoadedTerrains({terrain.GetInstanceID(), 0, 999999}, 3, 7);
        EXPECT_EQ(terrain.GetLightmapIndex(0), c.offsetStatic) << c.staticIndex;
        EXPECT_EQ(terrain.GetLightmapIndex(1), c.offsetRealtime) << c.realtimeIndex;
        Manager().ShiftLightmapIndices(4, -2, 0, 1);
        EXPECT_EQ(terrain.GetLightmapIndex(0), c.shiftedStatic) << c.staticIndex;
        EXPECT_EQ(terrain.GetLightmapIndex(1), c.shiftedRealtime) << c.realtimeIndex;
    }
    Manager().ResetLightmapsOfAllTerrains();
    EXPECT_EQ(terrain.GetLightmapIndices(), 0xFFFFFFFFu);
}

TEST_F(TerrainScene, AFullCallbackArrayRefusesTheManagersCallbackWithTheMessage)
{
    DestroyTerrainManager();
    auto& afterCulling = GlobalCallbacks::Get().afterCulling;
    const uint32_t before = afterCulling.GetCount();
    while (afterCulling.GetCount() < 32)
        afterCulling.Register(NoOpAfterCulling);
    {
        LogRecorder log;
        CreateTerrainManager();
        EXPECT_EQ(log.Count("Callback registration failed. Increase kMaxCallback."), 1u);
    }
    while (afterCulling.GetCount() > before)
        afterCulling.Unregister(NoOpAfterCulling);
    DestroyTerrainManager();
    EXPECT_EQ(afterCulling.GetCount(), before);
    CreateTerrainManager();
    EXPECT_EQ(afterCulling.GetCount(), before + 1);
}

TEST_F(TerrainScene, CreatingATerrainGameObjectGivesItTheData)
{
    TerrainData& data = NewData(Flat(33));
    Kyvex::GameObject* gameObject = Manager().CreateTerrainGameObject(data);
    ASSERT_NE(gameObject, nullptr);
    Keep(*gameObject);
    EXPECT_STREQ(gameObject->GetName(), "Terrain");
    Terrain* terrain = gameObject->QueryComponent<Terrain>();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->GetTerrainData(), &data);
    EXPECT_TRUE(data.HasUser(gameObject));
    AABB bounds;
    EXPECT_TRUE(Manager().GetTerrainBounds(*gameObject, bounds));
    EXPECT_NEAR(bounds.m_Center.x, 16.0f, 1e-4f);
}

namespace
{
constexpr uint32_t kMagenta = Rgba(255, 0, 255);
bool Near(uint32_t pixel, ColorRGBA32 colour)
{
    const int want[3] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; ++c)
        if (std::abs(int((pixel >> (8 * c)) & 0xFF) - want[c]) > 2)
            return false;
    return true;
}
} // namespace

// A 129 x 129 terrain (one unit a sample step) painted red on the left half
// and blue on the right by its alphamap, seen straight down through the
// camera's own culling under a sun: the halves show their layers lit alike
// by the Standard terrain shader near (its splat passes) and far (its base
// map), and the clear colour past the terrain's edge.
TEST_F(TerrainScene, TheCameraDrawsTheSplatLayersNearAndTheBaseMapFar)
{
    AddTerrainShaders();
    NewSun();
    TerrainData& data = NewData(Flat(129));
    const ColorRGBA32 red(255, 0, 0, 255), blue(0, 0, 255, 255);
    AddSplitLayers(data, red, blue, 16);
    Terrain& terrain = NewTerrain(&data);
    Camera& camera = NewTopDownCamera(Vector3f(64, 50, 64), 64);
    for (float splatDistance : {1000.0f, 1.0f})
    {
        const ColorRGBA32 left = StandardLit(red), right = StandardLit(blue);
        terrain.splatMapDistance = splatDistance;
        RenderFrame();
        EXPECT_TRUE(Near(Pixel(40, 128), left)) << splatDistance << std::hex << " " << Pixel(40, 128);
        EXPECT_TRUE(Near(Pixel(216, 128), right)) << splatDistance << std::hex << " " << Pixel(216, 128);
        EXPECT_TRUE(Near(Pixel(40, 20), left)) << splatDistance;
        EXPECT_TRUE(Near(Pixel(216, 236), right)) << splatDistance;
    }
    // Past the far edge (z > 128) the clear colour.
    Get<Transform>(*camera.GetGameObject()).SetPosition(Vector3f(64, 50, 128));
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(40, 60), StandardLit(red)));
    EXPECT_EQ(Pixel(40, 200), kMagenta);
}

// The same ground with its right layer half metallic: far away the base
// map (its metallic base map beside it) shades each half as the splat pass
// does near, the metallic half darker than the other.
TEST_F(TerrainScene, AMetallicLayerIsShadedAlikeNearAndFar)
{
    AddTerrainShaders();
    NewSun();
    TerrainData& data = NewData(Flat(129));
    AddSplitLayers(data, ColorRGBA32(200, 60, 40, 255), ColorRGBA32(60, 90, 200, 255), 16);
    data.GetSplatDatabase().splats[1].specularMetallic = Vector4f(0, 0, 0, 0.5f);
    Terrain& terrain = NewTerrain(&data);
    NewTopDownCamera(Vector3f(64, 50, 64), 64);
    const struct
    {
        int x, y;
    } points[] = {{40, 128}, {216, 128}, {40, 20}, {216, 236}};
    std::vector<uint32_t> nearPixels;
    terrain.splatMapDistance = 1000.0f;
    RenderFrame();
    for (const auto& p : points)
        nearPixels.push_back(Pixel(p.x, p.y));
    // A dielectric keeps 156 of the blue's 200; half metallic about half that.
    EXPECT_LT((nearPixels[1] >> 16) & 0xFF, 120u) << std::hex << nearPixels[1];
    terrain.splatMapDistance = 1.0f;
    RenderFrame();
    for (size_t i = 0; i < std::size(points); ++i)
    {
        const uint32_t nearPixel = nearPixels[i];
        const ColorRGBA32 want(nearPixel & 0xFF, (nearPixel >> 8) & 0xFF, (nearPixel >> 16) & 0xFF, 255);
        EXPECT_TRUE(Near(Pixel(points[i].x, points[i].y), want))
            << i << std::hex << " near " << nearPixel << " far " << Pixel(points[i].x, points[i].y);
    }
}

// The split pair of layers drawn in the second pass (behind four layers of
// the first pass that weigh nothing), and in the first pass with a second
// pass that weighs nothing: each pass adds only its own layers' share of the
// light, so both show the pair as one pass does, not a reflection more.
TEST_F(TerrainScene, EachSplatPassAddsTheLightOfItsOwnLayersOnly)
{
    AddTerrainShaders();
    NewSun();
    const ColorRGBA32 red(255, 0, 0, 255), blue(0, 0, 255, 255), white(255, 255, 255, 255);
    Camera& camera = NewTopDownCamera(Vector3f(64, 50, 64), 64);
    for (const bool pairInSecondPass : {true, false})
    {
        TerrainData& data = NewData(Flat(129));
        SplatDatabase& splat = data.GetSplatDatabase();
        Texture2D& unpainted = NewSolidTexture(16, ColorRGBA32(0, 0, 0, 0), kTexFormatARGB32);
        auto addUnpaintedPass = [&](int layers) {
            for (int i = 0; i < layers; ++i)
            {
                SplatPrototype layer;
                layer.texture = PPtr<Texture2D>(&NewSolidTexture(4, white));
                splat.splats.push_back(layer);
            }
            splat.alphaTextures.push_back(PPtr<Texture2D>(&unpainted));
        };
        if (pairInSecondPass)
            addUnpaintedPass(4);
        AddSplitLayers(data, red, blue, 16);
        if (!pairInSecondPass)
            addUnpaintedPass(3);
        const float x = pairInSecondPass ? 0.0f : 1000.0f;
        NewTerrain(&data, Vector3f(x, 0, 0));
        Get<Transform>(*camera.GetGameObject()).SetPosition(Vector3f(x + 64, 50, 64));
        RenderFrame();
        EXPECT_TRUE(Near(Pixel(40, 128), StandardLit(red))) << pairInSecondPass << std::hex << " " << Pixel(40, 128);
        EXPECT_TRUE(Near(Pixel(216, 128), StandardLit(blue))) << pairInSecondPass << std::hex << " " << Pixel(216, 128);
    }
}
