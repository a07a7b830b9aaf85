// The detail renderer of a terrain for a camera: the patches it considers,
// builds, keeps and forgets, and the values it gives the detail shaders.
#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/Tests/CameraPixels/TerrainSceneFixture.h"

namespace
{
// A flat 64 x 64 terrain with 8 x 8 patches of 4 x 4 samples, one waving
// grass layer of one object a sample in every patch.
class DetailScene : public TerrainScene
{
protected:
    // 33 samples make 32 quads of 2 units, hence 64 units a side and, with the default 8 patches,
    // 8 units a patch. The expected patch ranges in the tests below rest on these numbers.
    TerrainData& NewGrassData(int patchCount = 8)
    {
        HeightmapRecipe flat;
        flat.size = 33;
        flat.height = 0.0f;
        flat.scale = Vector3f(2.0f, 100.0f, 2.0f);
        TerrainData& data = NewData(flat);
        DetailDatabase& details = data.GetDetailDatabase();
        DetailPrototype grass;
        grass.prototypeTexture = PPtr<Texture2D>(&NewSolidTexture(8, ColorRGBA32(40, 200, 40, 255)));
        grass.renderMode = kDetailWavingGrass;
        details.prototypes.push_back(grass);
        details.patchCount = patchCount;
        details.patchSamples = 4;
        // One entry per patch in row order, so the patch at column c and row r is c + r *
        // patchCount. Each holds 4 x 4 = 16 counts, one per sample.
        details.patches.assign(size_t(patchCount * patchCount), DetailPatch());
        for (DetailPatch& patch : details.patches)
        {
            patch.layerIndices = {0};
            patch.numberOfObjects.assign(16, 1);
        }
        return data;
    }
    // Returns the keys in the cache's own order without sorting. The tests compare them directly
    // with Range, whose list is sorted, so the cache has to iterate in ascending order.
    static std::vector<uint32_t> Keys(const DetailRenderer& renderer, int mode)
    {
        std::vector<uint32_t> keys;
        for (const auto& entry : renderer.GetCache(mode))
            keys.push_back(entry.first);
        return keys;
    }
    // One draw from `position` at a detail distance of 10; answers how many
    // draws the camera got (and drops them).
    static size_t RenderAt(DetailRenderer& renderer, Camera& camera, const Vector3f& position, bool collect)
    {
        Get<Transform>(*camera.GetGameObject()).SetPosition(position);
        // Tells the camera that its transform moved, so that Render works from the new position.
        camera.TransformChanged();
        renderer.Render(camera, 0, collect, 10.0f, 1.0f);
        // Counted before the clear, which empties the list so that the next call counts its own
        // draws alone.
        const size_t draws = camera.GetIntermediateRenderers().size();
        camera.GetIntermediateRenderers().Clear(0);
        return draws;
    }
    void TearDown() override
    {
        // Runs before the base class tears the scene down, while the manager still lists the
        // active terrains and their data can be reached.
        for (Terrain* terrain : GetITerrainManager()->GetActiveTerrains())
            if (TerrainData* data = terrain->GetTerrainData())
                data->GetDetailDatabase().CleanupBeforeDestroy();
        TerrainScene::TearDown();
    }
};

// Keys of a block of patches, both ends included, for 8 patches a side: Range(5, 7, 5, 7) gives
// nine keys from 45 to 63.
std::vector<uint32_t> Range(int c0, int c1, int r0, int r1)
{
    std::vector<uint32_t> keys;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            keys.push_back(uint32_t(c + r * 8));
    std::sort(keys.begin(), keys.end());
    return keys;
}
} // namespace

TEST_F(DetailScene, NoPatchesDrawNothingAndCacheNothing)
{
    TerrainData& data = NewGrassData();
    // Set after the patches were filled in, so the database still has prototypes and patches and
    // the count alone must stop the renderer.
    data.GetDetailDatabase().patchCount = 0;
    DetailRenderer renderer(data.GetInstanceID(), Vector3f(0, 0, 0));
    Camera& camera = NewTopDownCamera(Vector3f(32, 50, 32), 40.0f);
    renderer.Render(camera, 0, true, 80.0f, 1.0f);
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
        EXPECT_TRUE(renderer.GetCache(mode).empty());
    EXPECT_EQ(camera.GetIntermediateRenderers().size(), 0u);
}

// The detail shaders are looked up on the first draw of a terrain that has
// detail layers, and only then: a missing one is named, once a renderer.
TEST_F(DetailScene, DetailShadersAreLookedUpOnlyForDetailLayersAndAMissingOneIsNamed)
{
    TerrainData& bare = NewGrassData();
    // Leaves the patches in place but removes the layers they refer to, so no detail shader is
    // needed and none may be reported.
    bare.GetDetailDatabase().prototypes.clear();
    DetailRenderer none(bare.GetInstanceID(), Vector3f(0, 0, 0));
    Camera& camera = NewTopDownCamera(Vector3f(32, 50, 32), 40.0f);
    ConsoleCapture capture;
    none.Render(camera, 0, true, 80.0f, 1.0f);
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
        EXPECT_EQ(none.GetMaterial(mode), nullptr) << mode;
    EXPECT_EQ(capture.Text().find("terrain detail shader"), std::string::npos) << capture.Text();

    AddTerrainShaders();
    // Just the billboard shader is supplied; the other two are missing, and the expected message
    // has to name both of them together.
    NewNamedShader(BuiltinShaderText(30108), DetailRenderer::kShaderNames[kDetailBillboard]);
    TerrainData& grass = NewGrassData();
    DetailRenderer renderer(grass.GetInstanceID(), Vector3f(0, 0, 0));
    // Drawn twice on purpose: the first and last occurrence of each message must coincide below,
    // which fails if the second draw reports again.
    renderer.Render(camera, 0, true, 80.0f, 1.0f);
    renderer.Render(camera, 0, true, 80.0f, 1.0f);
    const std::string text = capture.Text();
    const std::string error = "Unable to find shaders used for the terrain engine. Please include "
                              "Nature/Terrain/Diffuse shader in Graphics settings.";
    const std::string names = "The terrain detail shaders \"Hidden/TerrainEngine/Details/Vertexlit\", "
                              "\"Hidden/TerrainEngine/Details/WavingDoublePass\" are not in the project's shader map: "
                              "those details draw with \"Diffuse\".";
    for (const std::string& message : {error, names})
    {
        EXPECT_NE(text.find(message), std::string::npos) << text;
        EXPECT_EQ(text.find(message), text.rfind(message)) << text;
    }
    // The missing shader does not leave the mode without a material; it falls back to the diffuse
    // shader.
    ASSERT_NE(renderer.GetMaterial(kDetailWavingGrass), nullptr);
    EXPECT_STREQ(renderer.GetMaterial(kDetailWavingGrass)->GetShader()->GetName(), "Legacy Shaders/Diffuse");
}

TEST_F(DetailScene, TheRangeReachesTheEdgePatchesAndAZeroSizeIsClamped)
{
    // The range is a centre patch plus and minus a radius of ceil(patches * distance / size) + 1,
    // cut to the patches that exist. In the first case the centre is -1 and the radius 2, so -3 to
    // 1 becomes 0 to 1. At offset 76 the low end is already past the last patch, and both ends
    // become 7. The NaN row behaves like centre 0 with radius 3.
    const struct
    {
        float offset, size, distance;
        int patches, first, last;
    } cases[] = {
        {-12.0f, 64.0f, 1.0f, 8, 0, 1},   // 1.5 patches outside the low edge
        {76.0f, 64.0f, 1.0f, 8, 7, 7},    // beyond the high one
        {32.0f, 64.0f, 10.0f, 8, 1, 7},   // the middle: centre 4, radius 3
        {5.0f, 0.0f, 10.0f, 8, 0, 7},     // a zero size: infinite indices clamped
        {0.0f, 0.0f, 10.0f, 8, 0, 7},     // 0 / 0
        {NAN, 64.0f, 10.0f, 8, 0, 3},
    };
    for (const auto& c : cases)
    {
        // Starts at -1, which no case expects, so an output left unwritten shows up as a failure.
        int first = -1, last = -1;
        DetailRenderer::PatchRange(c.offset, c.size, c.distance, c.patches, first, last);
        EXPECT_EQ(first, c.first) << c.offset << " " << c.size;
        EXPECT_EQ(last, c.last) << c.offset << " " << c.size;
    }
}

TEST_F(DetailScene, ACameraLookingStraightDownGetsZeroVectors)
{
    Camera& down = NewTopDownCamera(Vector3f(32, 50, 32), 40.0f);
    Vector3f up, right;
    DetailRenderer::ComputeCameraVectors(down.GetWorldToCameraMatrix(), down.GetCameraToWorldMatrix(), up, right);
    // Looking straight down is the degenerate case and must give exact zeros, not NaN from
    // normalising a vector without length. The identity matrices after it show the ordinary
    // result, up along y and right along x.
    EXPECT_EQ(up, Vector3f(0, 0, 0));
    EXPECT_EQ(right, Vector3f(0, 0, 0));
    Matrix4x4f identity;
    identity.SetIdentity();
    DetailRenderer::ComputeCameraVectors(identity, identity, up, right);
    EXPECT_EQ(up, Vector3f(0, 1, 0));
    EXPECT_EQ(right, Vector3f(1, 0, 0));
}

TEST_F(DetailScene, OnlyTheVertexLitModeGetsNoWaveAmount)
{
    TerrainData& data = NewGrassData();
    data.GetDetailDatabase().wavingGrassAmount = 0.25f;
    DetailRenderer renderer(data.GetInstanceID(), Vector3f(0, 0, 0));
    Camera& camera = NewTopDownCamera(Vector3f(32, 50, 32), 40.0f);
    renderer.Render(camera, 0, true, 10.0f, 1.0f);
    const int32_t name = FastPropertyName::GetOrCreateIndex("_WaveAndDistance");
    // Indexed by render mode. A waving amount of 0.25 arrives in the third component as 1.5,
    // except in the vertex-lit mode, which gets 0.
    const float expected[kDetailRenderModeCount] = {1.5f, 0.0f, 1.5f};
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        float wave[4] = {};
        ASSERT_TRUE(renderer.GetModeProperties(mode).GetColor(name, wave)) << mode;
        EXPECT_EQ(wave[2], expected[mode]) << mode;
        // The fourth component is the square of the detail distance of 10, and it is the same in
        // all modes.
        EXPECT_EQ(wave[3], 100.0f) << mode;
    }
    camera.GetIntermediateRenderers().Clear(0);
}

TEST_F(DetailScene, CollectingForgetsPatchesThatLeaveTheRangeAndRebuildsThemOnReturn)
{
    TerrainData& data = NewGrassData();
    DetailRenderer renderer(data.GetInstanceID(), Vector3f(0, 0, 0));
    Camera& camera = NewTopDownCamera(Vector3f(4, 5, 4), 40.0f);
    EXPECT_GT(RenderAt(renderer, camera, Vector3f(4, 5, 4), true), 0u);
    // Centre patch 1, radius ceil(8 * 10 / 64) + 1 = 3.
    EXPECT_EQ(Keys(renderer, kDetailWavingGrass), Range(0, 4, 0, 4));
    // The cache of a mode without any layer gets the same 25 entries, as patches in range are
    // recorded for each mode whether or not they have something to draw.
    EXPECT_EQ(renderer.GetCache(kDetailVertexLit).size(), 25u);
    // Keeps the instance ID and not a pointer, because the mesh is expected to be destroyed; the
    // ID can still be looked up afterwards to prove that it is gone.
    const int first = renderer.GetCache(kDetailWavingGrass).at(0).mesh.GetInstanceID();
    ASSERT_NE(InstanceIDToObject(first), nullptr);

    RenderAt(renderer, camera, Vector3f(60, 5, 60), true);
    // Now the centre is patch 8 with radius 3, so 5 to 11 is cut to 5 to 7. This block shares no
    // patch with the first one, so all the earlier entries must go.
    EXPECT_EQ(Keys(renderer, kDetailWavingGrass), Range(5, 7, 5, 7));
    EXPECT_EQ(InstanceIDToObject(first), nullptr);

    RenderAt(renderer, camera, Vector3f(4, 5, 4), true);
    const int rebuilt = renderer.GetCache(kDetailWavingGrass).at(0).mesh.GetInstanceID();
    // A different ID shows that the patch was built again on return and not brought back from
    // storage.
    EXPECT_NE(rebuilt, first);
    EXPECT_NE(InstanceIDToObject(rebuilt), nullptr);
}

TEST_F(DetailScene, WithoutCollectingEveryPatchIsBuiltOnceAndKept)
{
    TerrainData& data = NewGrassData();
    DetailRenderer renderer(data.GetInstanceID(), Vector3f(0, 0, 0));
    Camera& camera = NewTopDownCamera(Vector3f(4, 5, 4), 40.0f);
    RenderAt(renderer, camera, Vector3f(4, 5, 4), false);
    // Without collecting, the distance no longer limits what is built: all 64 patches are cached
    // after one draw from the corner.
    EXPECT_EQ(Keys(renderer, kDetailWavingGrass), Range(0, 7, 0, 7));
    const int far = renderer.GetCache(kDetailWavingGrass).at(63).mesh.GetInstanceID();
    // Key 63 is the far corner, column 7 and row 7. It lies outside the 0 to 4 range around the
    // camera, so it is built but not shown.
    EXPECT_FALSE(renderer.GetCache(kDetailWavingGrass).at(63).visible);
    RenderAt(renderer, camera, Vector3f(60, 5, 60), false);
    EXPECT_EQ(renderer.GetCache(kDetailWavingGrass).size(), 64u);
    // The same ID after the move means the mesh was reused; only its visibility changed.
    EXPECT_EQ(renderer.GetCache(kDetailWavingGrass).at(63).mesh.GetInstanceID(), far);
    EXPECT_TRUE(renderer.GetCache(kDetailWavingGrass).at(63).visible);
}

TEST_F(DetailScene, ANegativeDensityBuildsEveryPatchEmpty)
{
    TerrainData& data = NewGrassData();
    DetailRenderer renderer(data.GetInstanceID(), Vector3f(0, 0, 0));
    Camera& camera = NewTopDownCamera(Vector3f(4, 5, 4), 40.0f);
    renderer.Render(camera, 0, true, 10.0f, -1.0f);
    ASSERT_FALSE(renderer.GetCache(kDetailWavingGrass).empty());
    // Patches must be marked as built although they are empty; a patch with nothing in it still
    // counts as finished.
    for (const auto& entry : renderer.GetCache(kDetailWavingGrass))
        EXPECT_TRUE(entry.second.empty && entry.second.built);
    EXPECT_EQ(camera.GetIntermediateRenderers().size(), 0u);
}

// A density above 1 draws as 1: each patch holds as many vertices as at
// density 1, not more.
TEST_F(DetailScene, ADensityAboveOneBuildsThePatchesOfDensityOne)
{
    // Builds fresh data, renderer and camera per density, so the second count cannot come from
    // meshes cached by the first. A patch without a mesh counts as 0, which keeps the two lists
    // aligned patch by patch.
    auto vertexCounts = [this](float density) {
        TerrainData& data = NewGrassData();
        DetailRenderer renderer(data.GetInstanceID(), Vector3f(0, 0, 0));
        renderer.Render(NewTopDownCamera(Vector3f(4, 5, 4), 40.0f), 0, true, 10.0f, density);
        std::vector<size_t> counts;
        for (const auto& entry : renderer.GetCache(kDetailWavingGrass))
            counts.push_back(entry.second.mesh.IsNull() ? 0u : size_t(entry.second.mesh->GetVertexCount()));
        return counts;
    };
    const std::vector<size_t> full = vertexCounts(1.0f);
    ASSERT_FALSE(full.empty());
    // Without this check, two lists of zeros would also compare equal.
    EXPECT_GT(full[0], 0u);
    EXPECT_EQ(vertexCounts(1.7f), full);
}

// A flat red terrain under dense green grass, seen from a camera two units
// above it looking along +z, 30 degrees down: the grass covers the ground
// near the camera and ends at the detail distance, beyond which the
// terrain's own colour shows; for the billboards and the waving meshes.
TEST_F(DetailScene, GrassNearTheCameraAndTheTerrainColourBeyondTheDetailDistance)
{
    AddTerrainShaders();
    // The three shader IDs follow each other in the order of kShaderNames, so subtracting 30108
    // gives the name's index.
    for (SInt64 id = 30108; id <= 30110; ++id)
        NewNamedShader(BuiltinShaderText(id), DetailRenderer::kShaderNames[id - 30108]);
    HeightmapRecipe flat;
    flat.size = 129;
    flat.height = 0.0f;
    TerrainData& data = NewData(flat);
    const ColorRGBA32 red(255, 0, 0, 255);
    // Both layers are red, so the ground has one colour wherever the split between them falls.
    AddSplitLayers(data, red, red, 16);
    DetailDatabase& details = data.GetDetailDatabase();
    DetailPrototype grass;
    grass.prototypeTexture = PPtr<Texture2D>(&NewSolidTexture(8, ColorRGBA32(0, 255, 0, 255)));
    grass.minWidth = 1.0f;
    grass.maxWidth = 1.5f;
    grass.minHeight = 0.6f;
    grass.maxHeight = 1.0f;
    details.prototypes.push_back(grass);
    details.patchCount = 16;
    details.patchSamples = 8;
    // 16 x 16 patches, each with 8 x 8 samples of 12 objects, dense enough to cover the ground
    // near the camera.
    details.patches.assign(256, DetailPatch());
    for (DetailPatch& patch : details.patches)
    {
        patch.layerIndices = {0};
        patch.numberOfObjects.assign(64, 12);
    }
    Terrain& terrain = NewTerrain(&data);
    terrain.detailObjectDistance = 8.0f;
    NewSun();
    Camera& camera = NewSolidCamera("Grazing", 0.0f, ColorRGBAf(1, 0, 1, 1));
    Transform& transform = Get<Transform>(*camera.GetGameObject());
    transform.SetPosition(Vector3f(64, 2, 8));
    // A turn about x: the components are the sine and cosine of 15 degrees, half of the 30 degree
    // pitch.
    transform.SetRotation(Quaternionf(0.258819f, 0, 0, 0.965926f));
    for (int mode : {kDetailWavingGrass, kDetailBillboard})
    {
        details.prototypes[0].renderMode = mode;
        // Both calls are needed when the mode changes: the layers are marked dirty and the
        // terrain's renderers are flushed, so the second pass does not draw patches kept from the
        // first.
        details.SetLayersDirty();
        terrain.FlushRenderers();
        RenderFrame();
        // 35 rows of 30 columns give 1050 samples, of which more than 787 must be green. The
        // remainder leaves room for gaps between the blades.
        int green = 0, near = 0;
        for (int y = 10; y < 150; y += 4)
            for (int x = 8; x < 248; x += 8, ++near)
            {
                const uint32_t p = Pixel(x, y);
                green += Channel(p, 1) > 100 && Channel(p, 0) < 60 ? 1 : 0;
            }
        EXPECT_GT(green, near * 3 / 4) << mode;
        for (int y = 232; y < 246; y += 2)
            for (int x = 8; x < 248; x += 8)
            {
                const uint32_t p = Pixel(x, y);
                ASSERT_TRUE(Channel(p, 0) > 180 && Channel(p, 1) < 40) << mode << " " << x << " " << y << std::hex
                                                                        << " " << p;
            }
    }
}

TEST_F(DetailScene, ChangeFlagsDropTheDirtyPatchesAtOnceAndEveryPatchWithTheHeightmap)
{
    TerrainData& data = NewGrassData();
    Terrain& terrain = NewTerrain(&data);
    terrain.detailObjectDistance = 10.0f;
    Camera& camera = NewTopDownCamera(Vector3f(4, 5, 4), 40.0f);
    // Culling makes the terrain create its renderer set for this camera; before it there is no
    // detail renderer to look at.
    CullTerrains(camera);
    camera.GetIntermediateRenderers().Clear(0);
    ASSERT_EQ(terrain.GetRendererSets().size(), 1u);
    const DetailRenderer& renderer = *terrain.GetRendererSets()[0].detailRenderer;
    ASSERT_EQ(renderer.GetCache(kDetailWavingGrass).size(), 25u);
    // Column 1, row 1, which is key 9 and lies within the 25 cached patches. The flag by itself
    // drops nothing until the change is reported on the next line.
    data.GetDetailDatabase().patches[1 + 1 * 8].dirty = true;
    terrain.OnTerrainDataChanged(kTerrainChangedRemoveDirtyDetailsImmediately);
    // Falls from 25 to 24 without waiting for ApplyPendingChanges, whereas the heightmap change
    // below is held back until that call.
    EXPECT_EQ(renderer.GetCache(kDetailWavingGrass).size(), 24u);
    EXPECT_EQ(renderer.GetCache(kDetailWavingGrass).count(9), 0u);
    terrain.OnTerrainDataChanged(kTerrainChangedHeightmap);
    EXPECT_EQ(renderer.GetCache(kDetailWavingGrass).size(), 24u); // applied with the next frame's changes
    terrain.ApplyPendingChanges();
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
        EXPECT_TRUE(renderer.GetCache(mode).empty()) << mode;
}

// A terrain hands the camera its ground first, then its details.
TEST_F(DetailScene, TheGroundIsHandedToTheCameraBeforeTheDetails)
{
    AddTerrainShaders();
    for (SInt64 id = 30108; id <= 30110; ++id)
        NewNamedShader(BuiltinShaderText(id), DetailRenderer::kShaderNames[id - 30108]);
    TerrainData& data = NewGrassData();
    Terrain& terrain = NewTerrain(&data);
    terrain.detailObjectDistance = 10.0f;
    Camera& camera = NewTopDownCamera(Vector3f(4, 5, 4), 40.0f);
    CullTerrains(camera);
    ASSERT_EQ(terrain.GetRendererSets().size(), 1u);
    const Kyvex::Material* grass = terrain.GetRendererSets()[0].detailRenderer->GetMaterial(kDetailWavingGrass);
    ASSERT_NE(grass, nullptr);
    std::vector<bool> isDetail;
    // Tells grass from ground by material: a node whose first material is the renderer's grass
    // material is a detail.
    for (const SceneNode& node : camera.GetIntermediateRenderers().GetSceneNodes())
        isDetail.push_back(node.renderer->GetMaterial(0) == grass->GetInstanceID());
    // Cleared after the loop, as the scene nodes read there point to the renderers in this list.
    camera.GetIntermediateRenderers().Clear(0);
    ASSERT_FALSE(isDetail.empty());
    // Ground in front and a detail at the back prove that both kinds are present. The partition
    // check then proves that no ground follows a detail anywhere between.
    EXPECT_FALSE(isDetail.front());
    EXPECT_TRUE(isDetail.back());
    EXPECT_TRUE(std::is_partitioned(isDetail.begin(), isDetail.end(), [](bool detail) { return !detail; }));
}

#include "Runtime/Shaders/Textures/BuiltinTextures.h"

namespace
{
// The first column from the left that is not the background, on row y.
int LeftEdge(const std::function<uint32_t(int, int)>& pixel, int y)
{
    for (int x = 0; x < kCameraPixelsSize; ++x)
        if (!IsBackground(pixel(x, y)))
            return x;
    // Outside the range of columns, so the caller can tell an empty row from an edge at column 0.
    return -1;
}
} // namespace

// The waving grass shader sways a blade's tip (here the whole quad: a mesh
// without colours reads alpha 1) along x by 0.1 x the wave x its amount:
// half a wave apart, at phases 0.25 and 0.75, the quad stands 0.6 units
// (about 26 pixels at 5 units) to one side and to the other.
TEST_F(DetailScene, WavingGrassSwaysWithTheWavesPhase)
{
    InitializeBuiltinTextures(); // the blade texture's default white
    NewSolidCamera("camera", 0, kBackground);
    Kyvex::Material& material = NewMaterial(BuiltinShaderText(30110), ColorRGBAf(1, 1, 1, 1));
    // Large enough, like the fourth component of the wave vector below, that distance plays no
    // part in the result.
    material.SetFloat(FastPropertyName::GetOrCreateIndex("_maxDistanceSqr"), 1e6f);
    NewObject("blade", *m_Quad, material, Vector3f(0, 0, 0));
    const int32_t wave = FastPropertyName::GetOrCreateIndex("_WaveAndDistance");
    int edges[2];
    for (int k = 0; k < 2; ++k)
    {
        // The first component is the phase and the third the amount. With 3 the sway is 0.1 * 3 =
        // 0.3 units each way, which makes the 0.6 between the two frames.
        material.SetColor(wave, ColorRGBAf(k == 0 ? 0.25f : 0.75f, 0.0f, 3.0f, 1e6f)); // a vector
        RenderFrame();
        // Row 128 is the middle of the 256 pixel image, where the quad at the origin is seen.
        edges[k] = LeftEdge([this](int x, int y) { return Pixel(x, y); }, 128);
        ASSERT_GE(edges[k], 0) << k;
    }
    // The visible height at 5 units is 2 * 5 * tan(30 degrees), about 5.77 units over 256 pixels,
    // so 0.6 units are about 26.6 pixels. The sign matters too: the quad stands further right at
    // phase 0.25. Two pixels of tolerance absorb the rounding of both edges.
    EXPECT_NEAR(edges[0] - edges[1], 0.6f * 256.0f / (2.0f * 5.0f * std::tan(3.14159265f / 6.0f)), 2.0f);
}
