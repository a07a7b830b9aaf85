// The splat block at run time (missing alphamaps, layer weights, the base
// maps) and the splat materials made from it.
#include <thread>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Terrain/Tests/CameraPixels/TerrainSceneFixture.h"

namespace
{
// 129 samples a side make 128 cells. The tests that use this ground look at splat state and
// shaders, so its shape does not matter to them.
HeightmapRecipe Flat129()
{
    HeightmapRecipe recipe;
    recipe.size = 129;
    recipe.height = 0.0f;
    return recipe;
}

// Appends to the layers already there and points the new ones at one shared texture. With the
// default null the layers exist but have no picture, which is enough for tests that look at
// weights alone.
void AddLayers(SplatDatabase& splat, int count, Texture2D* texture = nullptr)
{
    for (int i = 0; i < count; ++i)
    {
        SplatPrototype layer;
        layer.texture = PPtr<Texture2D>(texture);
        splat.splats.push_back(layer);
    }
}

// Reads mip 0. A failed read is recorded as a test failure but does not stop the test, so the
// caller still gets a buffer of the full size.
std::vector<ColorRGBA32> Pixels(Texture2D& texture)
{
    std::vector<ColorRGBA32> pixels(size_t(texture.GetDataWidth()) * size_t(texture.GetDataHeight()));
    EXPECT_TRUE(texture.GetPixels32(0, pixels.data(), int(pixels.size())));
    return pixels;
}

// Compares all four channels, alpha included. As with std::all_of, an empty vector counts as
// equal.
bool AllEqual(const std::vector<ColorRGBA32>& pixels, ColorRGBA32 colour)
{
    return std::all_of(pixels.begin(), pixels.end(), [&](const ColorRGBA32& p) { return p == colour; });
}
} // namespace

// One alphamap holds the weights of four layers, so six layers need two maps. The list already has
// two entries, but their instance ID belongs to no object: the case is about references that do
// not resolve, not about a list that is too short.
TEST_F(TerrainScene, SixLayersWithUnresolvedAlphamapsGetTwoNamedTheFirstRedTheSecondZero)
{
    TerrainData& data = NewData(Flat129());
    SplatDatabase& splat = data.GetSplatDatabase();
    splat.alphamapResolution = 8;
    AddLayers(splat, 6);
    splat.alphaTextures.assign(2, PPtr<Texture2D>::FromInstanceID(987654));
    splat.CreateMissingAlphaTextures();
    ASSERT_EQ(splat.alphaTextures.size(), 2u);
    Texture2D* first = splat.GetAlphaTexture(0);
    Texture2D* second = splat.GetAlphaTexture(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Keep(*first);
    Keep(*second);
    // Both maps get the same name, so the name cannot tell slot 0 from slot 1.
    EXPECT_STREQ(first->GetName(), "SplatAlpha 2");
    EXPECT_STREQ(second->GetName(), "SplatAlpha 2");
    EXPECT_EQ(first->GetDataWidth(), 8);
    EXPECT_EQ(first->GetHideFlags(), 61u);
    // Red is the weight of layer 0 and alpha that of layer 3, hence alpha 0 here and not an opaque
    // 255. The second map holds layers 4 and 5 and has to be all zero, or the weights of a texel
    // would add up to more than 255.
    EXPECT_TRUE(AllEqual(Pixels(*first), ColorRGBA32(255, 0, 0, 0)));
    EXPECT_TRUE(AllEqual(Pixels(*second), ColorRGBA32(0, 0, 0, 0)));
    EXPECT_TRUE(splat.IsBasemapDirty());
    // Weights: layer 0 everywhere, the others nothing.
    std::vector<UInt8> weights;
    ASSERT_TRUE(splat.GetSplatWeights(weights));
    // Weights are interleaved by texel: the index is 6 * texel + layer. The last of the 64 texels
    // starts at 6 * 63 = 378, and 378 + 4 is its layer 4, the first one that comes from the second
    // map.
    ASSERT_EQ(weights.size(), 6u * 8 * 8);
    EXPECT_EQ(weights[0], 255);
    EXPECT_EQ(weights[6 * 63], 255);
    EXPECT_EQ(weights[6 * 63 + 4], 0);
}

// The first alphamap decides the resolution for the whole block. The setting of 512 gives way to
// its 256, and the second map is then rejected although its 512 matched the old setting.
TEST_F(TerrainScene, AMisSizedFirstAlphamapSetsTheResolutionAndALaterOneWeighsNothing)
{
    TerrainData& data = NewData(Flat129());
    SplatDatabase& splat = data.GetSplatDatabase();
    splat.alphamapResolution = 512;
    AddLayers(splat, 5);
    splat.alphaTextures = {PPtr<Texture2D>(&NewSolidTexture(256, ColorRGBA32(10, 20, 30, 40))),
                           PPtr<Texture2D>(&NewSolidTexture(512, ColorRGBA32(50, 0, 0, 0)))};
    // Has to exist before GetSplatWeights runs, since that call logs the messages counted below.
    LogRecorder log;
    std::vector<UInt8> weights;
    ASSERT_TRUE(splat.GetSplatWeights(weights));
    EXPECT_EQ(splat.alphamapResolution, 256);
    EXPECT_EQ(log.Count("splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: please "
                        "resave the terrain asset."),
              1u);
    EXPECT_EQ(log.Count("splatdatabase alphamap 1 texture size doesn't match to other alphamap textures."), 1u);
    EXPECT_EQ(log.Count("splatdatabase alphamap 1 is invalid"), 1u);
    // The splat block reports its problems under the instance ID of the TerrainData it belongs to.
    for (const LogRecorder::Entry& entry : log.entries)
        EXPECT_EQ(entry.instanceID, data.GetInstanceID()) << entry.text;
    ASSERT_EQ(weights.size(), 5u * 256 * 256);
    // The first four weights are the red, green, blue and alpha of map 0. Layer 4 would have had
    // 50 from the red of map 1, but a rejected map counts as zero; the call still succeeds and
    // returns an entry for all five layers.
    EXPECT_EQ((std::vector<UInt8>(weights.begin(), weights.begin() + 5)), (std::vector<UInt8>{10, 20, 30, 40, 0}));
}

// The metallic map has a size of its own, here a quarter of the base map's side. The block has
// neither layers nor alphamaps, and generating must still produce both maps and clear the dirty
// flag.
TEST_F(TerrainScene, BaseMapOf512WithAlphamapsOf1024GivesA128MetallicMap)
{
    TerrainData& data = NewData(Flat129());
    SplatDatabase& splat = data.GetSplatDatabase();
    splat.alphamapResolution = 1024;
    splat.baseMapResolution = 512;
    splat.GenerateBasemap(false);
    ASSERT_NE(splat.GetBasemap(), nullptr);
    EXPECT_EQ(splat.GetBasemap()->GetDataWidth(), 512);
    ASSERT_NE(splat.GetMetallicBasemap(), nullptr);
    EXPECT_EQ(splat.GetMetallicBasemap()->GetDataWidth(), 128);
    EXPECT_EQ(splat.GetMetallicBasemap()->GetDataHeight(), 128);
    EXPECT_EQ(splat.GetBasemap()->GetHideFlags(), 61u);
    // No layers: white and opaque; the companion map zero.
    EXPECT_TRUE(AllEqual(Pixels(*splat.GetBasemap()), ColorRGBA32(255, 255, 255, 255)));
    EXPECT_TRUE(AllEqual(Pixels(*splat.GetMetallicBasemap()), ColorRGBA32(0, 0, 0, 0)));
    EXPECT_FALSE(splat.IsBasemapDirty());
}

TEST_F(TerrainScene, TheLayerMipMatchesTheBaseMapDensityAndIsZeroForSmallTextures)
{
    // A 1024 x 1024 layer tiled once over the terrain, base map 512: q = 1.
    const int64_t perTile = 512 * 512;
    // A mip level has a quarter of the texels of the one before, so the level is the number of
    // times texels can be divided by 4 before it reaches perTile: 4096 * 4096 over 512 * 512 is
    // 64, or 4 * 4 * 4, level 3. With just 2 mips the same texture stops at its last level, 1. A
    // texture with fewer texels than perTile stays at level 0, as does the row whose perTile is 0,
    // where there is no ratio to take.
    const struct
    {
        int64_t texels, perTile;
        int mips, level;
    } cases[] = {{1024 * 1024, perTile, 11, 1}, {256 * 256, perTile, 9, 0}, {4096 * 4096, perTile, 13, 3},
                 {4096 * 4096, perTile, 2, 1},  {16, 0, 3, 0},              {1, 1, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ChooseSplatMipLevel(c.texels, c.perTile, c.mips), c.level) << c.texels << " " << c.perTile;
}

// Two layers whose weights sum above 255: each channel stops at 255 and
// never carries into its neighbour.
TEST_F(TerrainScene, TheBaseMapBlendSaturatesEachChannel)
{
    TerrainData& data = NewSmallSplatData();
    SplatDatabase& splat = data.GetSplatDatabase();
    splat.materialRequiresSmoothness = false;
    Texture2D& bright = NewSolidTexture(4, ColorRGBA32(250, 200, 10, 255));
    AddLayers(splat, 2, &bright);
    // The texture is one solid colour, so the tiling has no influence on the expected values.
    for (SplatPrototype& layer : splat.splats)
        layer.tileSize = Vector2f(128, 128);
    // ARGB32 keeps alpha in the first byte, so the weights must be taken by channel and not by
    // byte position. Read as plain RGBA the bytes 0, 255, 255, 0 would give layer 0 nothing, and
    // red would end at 249 instead of 255.
    splat.alphaTextures = {PPtr<Texture2D>(&NewSolidTexture(4, ColorRGBA32(255, 255, 0, 0), kTexFormatARGB32))};
    // Red adds up to 249 + 249 = 498, more than a byte holds: without the clamp 242 would remain
    // and a carry would be left over. Blue, at 9 + 9 = 18, stays under the limit and would show a
    // stray carry as 19.
    splat.GenerateBasemap(false);
    ASSERT_NE(splat.GetBasemap(), nullptr);
    // 250 * 255 >> 8 = 249 twice, 200 * 255 >> 8 = 199 twice, 10 * 255 >> 8 = 9 twice.
    EXPECT_TRUE(AllEqual(Pixels(*splat.GetBasemap()), ColorRGBA32(255, 255, 18, 255)))
        << int(Pixels(*splat.GetBasemap())[0].r) << " " << int(Pixels(*splat.GetBasemap())[0].g);
}

// A layer without a texture is blended as white and still weighted. The single weight of 128 is
// not scaled up to a full one, so the result is 255 * 128 >> 8 = 127 in all channels, alpha too.
TEST_F(TerrainScene, AMissingLayerTextureBlendsWhiteWithTheError)
{
    TerrainData& data = NewSmallSplatData();
    SplatDatabase& splat = data.GetSplatDatabase();
    AddLayers(splat, 1);
    splat.alphaTextures = {PPtr<Texture2D>(&NewSolidTexture(4, ColorRGBA32(128, 0, 0, 0)))};
    LogRecorder log;
    splat.GenerateBasemap(false);
    EXPECT_EQ(log.Count("TerrainData is missing splat texture 0."), 1u);
    EXPECT_TRUE(AllEqual(Pixels(*splat.GetBasemap()), ColorRGBA32(127, 127, 127, 127)));
}

// Nine layers fill two alphamaps and put one layer in a third, and each map gets its own pass. The
// first pass uses the main shader and the second the add-pass shader; the queues must rise by one
// so that the added passes are drawn after the first.
TEST_F(TerrainScene, ThreeAlphamapsGiveThreePassesInConsecutiveQueues)
{
    // Comes before the terrain is made: without these shaders the splat materials fall back to
    // plain diffuse.
    AddTerrainShaders();
    TerrainData& data = NewSmallSplatData();
    SplatDatabase& splat = data.GetSplatDatabase();
    Texture2D& green = NewSolidTexture(4, ColorRGBA32(0, 255, 0, 255));
    AddLayers(splat, 9, &green);
    for (int i = 0; i < 3; ++i)
        splat.alphaTextures.push_back(PPtr<Texture2D>(&NewSolidTexture(4, ColorRGBA32(0, 0, 0, 0))));
    Terrain& terrain = NewTerrain(&data);
    std::vector<Kyvex::Material*> passes;
    terrain.GetSplatMaterials()->GetPassMaterials(passes);
    ASSERT_EQ(passes.size(), 3u);
    // The first queue is read and not fixed, because the test depends on the order of the passes
    // and not on where they start.
    const int q = passes[0]->GetCustomRenderQueue();
    EXPECT_EQ(passes[1]->GetCustomRenderQueue(), q + 1);
    EXPECT_EQ(passes[2]->GetCustomRenderQueue(), q + 2);
    EXPECT_EQ(passes[0]->GetShader(), terrain.GetSplatMaterials()->GetMainShader());
    EXPECT_EQ(passes[1]->GetShader(), terrain.GetSplatMaterials()->GetAddPassShader());
    // Far away the base map is shaded in the metallic workflow too.
    EXPECT_STREQ(terrain.GetSplatMaterials()->GetBaseMapShader()->GetName(),
                 "Hidden/TerrainEngine/Splatmap/Standard-Base");
    const int32_t control = FastPropertyName::GetOrCreateIndex("_Control");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(passes[size_t(i)]->GetTexture(control), splat.GetAlphaTexture(i)) << i;
    // The slots count from zero again in every pass. Pass 2 starts at layer 2 * 4 = 8, the ninth
    // and last, so its "_Splat0" is that layer's texture and "_Splat1" stays empty.
    EXPECT_EQ(passes[2]->GetTexture(FastPropertyName::GetOrCreateIndex("_Splat0")), &green);
    EXPECT_EQ(passes[2]->GetTexture(FastPropertyName::GetOrCreateIndex("_Splat1")), nullptr);
    for (Kyvex::Material* pass : passes)
        EXPECT_EQ(pass->GetHideFlags(), 61u);
}

// The legacy diffuse splat shader has no "_Smoothness0": the terrain's
// materials no longer need smoothness, which makes the base map dirty; the
// next frame regenerates it.
TEST_F(TerrainScene, ATemplateWithoutSmoothnessRegeneratesTheBaseMapNextFrame)
{
    AddTerrainShaders(true);
    TerrainData& data = NewSmallSplatData();
    SplatDatabase& splat = data.GetSplatDatabase();
    // Starts from a clean base map made with smoothness, so that a dirty flag seen later can come
    // from the change of material alone.
    splat.GenerateBasemap(false);
    ASSERT_TRUE(splat.materialRequiresSmoothness);
    ASSERT_FALSE(splat.IsBasemapDirty());
    Kyvex::GameObject& gameObject = NewGameObject("Legacy", "Terrain");
    Terrain& terrain = Get<Terrain>(gameObject);
    // Data and material type are set while the terrain is disabled, so it is never enabled on this
    // data with another type.
    terrain.SetEnabled(false);
    terrain.SetTerrainData(PPtr<TerrainData>(&data));
    terrain.SetMaterialType(kTerrainMaterialBuiltinLegacyDiffuse);
    terrain.SetEnabled(true);
    EXPECT_FALSE(splat.materialRequiresSmoothness);
    EXPECT_TRUE(splat.IsBasemapDirty());
    Camera& camera = NewTopDownCamera(Vector3f(64, 50, 64), 64);
    // Culling stands for the next frame: there is no call to GenerateBasemap here, so a cleared
    // flag shows that the cull did the work.
    CullTerrains(camera);
    EXPECT_FALSE(splat.IsBasemapDirty());
    // No frame is drawn after the cull, so the camera's intermediate renderers are emptied by
    // hand.
    camera.GetIntermediateRenderers().Clear(0);
    EXPECT_EQ(GetITerrainManager()->GetBaseMapMaterial(terrain), terrain.GetSplatMaterials()->GetBaseMapMaterial());
}

TEST_F(TerrainScene, WithoutTheTerrainShadersDiffuseStandsInAndTheErrorIsLoggedOnce)
{
    AddDiffuseShader();
    // Set up before NewTerrain, because the error is logged while the terrain makes its materials.
    LogRecorder log;
    Terrain& terrain = NewTerrain(&NewData(Flat129()));
    EXPECT_EQ(log.Count("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                        "shader in Graphics settings."),
              1u);
    EXPECT_STREQ(terrain.GetSplatMaterials()->GetMainShader()->GetName(), "Legacy Shaders/Diffuse");
    // "Diffuse" has no "SplatCount" tag: the pass gets only the base map.
    std::vector<Kyvex::Material*> passes;
    terrain.GetSplatMaterials()->GetPassMaterials(passes);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_FALSE(passes[0]->HasProperty(FastPropertyName::GetOrCreateIndex("_Control")));
}

// The loading thread blends the base maps without registering them; the
// main thread's awake gives them instance IDs and uploads them.
TEST_F(TerrainScene, BaseMapsMadeOnTheLoadingThreadAreRegisteredOnTheMainThread)
{
    TerrainData& data = NewSmallSplatData();
    SplatDatabase& splat = data.GetSplatDatabase();
    AddLayers(splat, 1, &NewSolidTexture(4, ColorRGBA32(0, 128, 255, 255)));
    splat.alphaTextures = {PPtr<Texture2D>(&NewSolidTexture(4, ColorRGBA32(255, 0, 0, 0)))};
    // Joining at once keeps the two stages in strict order: the blend has ended before the main
    // thread looks at the data, and the captured reference outlives the thread.
    std::thread([&data] { data.AwakeAfterLoadThreaded(); }).join();
    // The dirty flag and the getters answer different questions here. The flag is already clear
    // because the pixels are blended, while the getters return null until the maps are registered,
    // so a clean flag alone does not promise a base map.
    EXPECT_FALSE(splat.IsBasemapDirty());
    EXPECT_EQ(splat.GetBasemap(), nullptr); // made, not yet registered
    EXPECT_EQ(splat.GetMetallicBasemap(), nullptr);
    data.AwakeAfterLoad(kDidLoadFromFile);
    Texture2D* baseMap = splat.GetBasemap();
    ASSERT_NE(baseMap, nullptr);
    EXPECT_NE(baseMap->GetInstanceID(), 0);
    // The lookup by ID has to lead back to the same object, which shows that the map is really
    // registered and not just numbered.
    EXPECT_EQ(InstanceIDToObject(baseMap->GetInstanceID()), baseMap);
    ASSERT_NE(splat.GetMetallicBasemap(), nullptr);
    EXPECT_EQ(InstanceIDToObject(splat.GetMetallicBasemap()->GetInstanceID()), splat.GetMetallicBasemap());
    EXPECT_EQ(baseMap->GetHideFlags(), 61u);
    EXPECT_TRUE(baseMap->IsUploaded());
    // A full weight of 255 is slightly less than one because of the shift by 8: 128 * 255 >> 8 =
    // 127 and 255 * 255 >> 8 = 254.
    EXPECT_TRUE(AllEqual(Pixels(*baseMap), ColorRGBA32(0, 127, 254, 254)));
}

// A custom material whose shader has "_Smoothness0" needs smoothness in the
// base map's alpha; switching to one whose shader lacks it marks the base
// map dirty, and the next frame regenerates it without.
TEST_F(TerrainScene, SwitchingToATemplateWithoutSmoothnessRegeneratesTheBaseMapNextFrame)
{
    AddTerrainShaders();
    // Builds a minimal shader around the given Properties block and returns a material made from
    // it. The name goes in twice, once in the shader text and once as the name argument, and the
    // two must agree.
    auto templateWith = [&](const char* name, const std::string& properties) -> Kyvex::Material& {
        Shader& shader = NewNamedShader("Shader \"" + std::string(name) + "\" { Properties { " + properties +
                                            " } SubShader { Pass { " + Program("v = vec4(1.0);", "c = v;") +
                                            " } } }",
                                        name);
        return static_cast<Kyvex::Material&>(Keep(*Kyvex::Material::CreateMaterial(shader, 0)));
    };
    // The decision rests on the property being declared: the shader program is the same constant
    // white for both templates and never reads "_Smoothness0".
    Kyvex::Material& smooth = templateWith("Test/Smooth", "_Smoothness0 (\"s\", Float) = 0.5");
    Kyvex::Material& plain = templateWith("Test/Plain", "_Color (\"c\", Color) = (1, 1, 1, 1)");
    TerrainData& data = NewSmallSplatData();
    SplatDatabase& splat = data.GetSplatDatabase();
    Kyvex::GameObject& gameObject = NewGameObject("Custom", "Terrain");
    Terrain& terrain = Get<Terrain>(gameObject);
    terrain.SetEnabled(false);
    terrain.SetTerrainData(PPtr<TerrainData>(&data));
    terrain.SetMaterialType(kTerrainMaterialCustom);
    terrain.SetMaterialTemplate(PPtr<Kyvex::Material>(&smooth));
    terrain.SetEnabled(true);
    EXPECT_EQ(terrain.GetSplatMaterials()->GetMainShader(), smooth.GetShader());
    EXPECT_TRUE(splat.materialRequiresSmoothness);
    splat.GenerateBasemap(false);
    ASSERT_FALSE(splat.IsBasemapDirty());

    // The template is swapped while the terrain is enabled. The shader, the smoothness flag and
    // the dirty flag must all follow at once, before any cull; only the regeneration waits for the
    // next frame.
    terrain.SetMaterialTemplate(PPtr<Kyvex::Material>(&plain));
    EXPECT_EQ(terrain.GetSplatMaterials()->GetMainShader(), plain.GetShader());
    EXPECT_FALSE(splat.materialRequiresSmoothness);
    EXPECT_TRUE(splat.IsBasemapDirty());
    Camera& camera = NewTopDownCamera(Vector3f(64, 50, 64), 64);
    CullTerrains(camera);
    EXPECT_FALSE(splat.IsBasemapDirty());
    camera.GetIntermediateRenderers().Clear(0);
}

TEST_F(TerrainScene, EachMaterialTypeFindsItsShaderSetThroughTheMainShadersDependencies)
{
    AddTerrainShaders(true);
    Terrain& terrain = NewTerrain(&NewData(Flat129()));
    // The type is a plain int so that a value such as 7 can be tried. Types 3 and 7 get the same
    // diffuse set as type 1; no material template is set on this terrain.
    const struct
    {
        int type;
        const char *main, *addPass, *baseMap;
    } cases[] = {
        {0, "Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass",
         "Hidden/TerrainEngine/Splatmap/Standard-Base"},
        {1, "Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Legacy Shaders/Diffuse"},
        {2, "Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
         "Hidden/TerrainEngine/Splatmap/Specular-Base"},
        {3, "Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Legacy Shaders/Diffuse"},
        {7, "Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Legacy Shaders/Diffuse"},
    };
    for (const auto& c : cases)
    {
        // A new recorder for each round, so messages from an earlier type are not counted again.
        LogRecorder log;
        terrain.SetEnabled(false);
        terrain.SetMaterialType(c.type);
        terrain.SetEnabled(true);
        const SplatMaterials& materials = *terrain.GetSplatMaterials();
        EXPECT_STREQ(materials.GetMainShader()->GetName(), c.main) << c.type;
        EXPECT_STREQ(materials.GetAddPassShader()->GetName(), c.addPass) << c.type;
        EXPECT_STREQ(materials.GetBaseMapShader()->GetName(), c.baseMap) << c.type;
        EXPECT_EQ(log.Count("Unable to find shaders"), 0u) << c.type;
    }
}

// While every reflection is the black cube the Standard splat pass is drawn
// without its probe read ("_BLACK_REFLECTIONS" on its materials, the
// base-map material's too), and the
// picture is the same to the bit as with a black cube of the scene's own,
// which the pass then reads; a grey cube shows, so that read is live. A
// probe without a picture is black too, one with a picture is not. Hilly
// ground under a low sun, one layer half metallic and both smooth, so the
// reflection's terms vary over the picture.
TEST_F(TerrainScene, BlackReflectionsLeaveTheProbeReadOutAndTheSamePixels)
{
    InitializeBuiltinTextures(); // the black cube
    GetReflectionProbes().SetDefaultReflection(0, 1.0f); // no sky: the black cube
    // Ambient light from sky, horizon and ground, which the pass adds beside the reflection.
    ManagerContext& context = GetManagerContext();
    // The render settings are swapped for this test's own, and the old pointer is kept because the
    // slot has to be put back at the end.
    Object* savedSettings = context.GetManager(kRenderSettingsSlot);
    auto* settings = static_cast<RenderSettings*>(Object::CreateByClassID(RenderSettings::kClassID, 0, kMemDefault));
    settings->ResetToDefaults();
    settings->SetAmbientMode(kAmbientTrilight);
    settings->SetAmbientColors(ColorRGBAf(0.3f, 0.35f, 0.4f, 1), ColorRGBAf(0.2f, 0.2f, 0.2f, 1),
                               ColorRGBAf(0.1f, 0.08f, 0.05f, 1));
    // Follows the mode and the colours, since the probe is computed from them.
    settings->UpdateAmbientProbe();
    context.SetManager(kRenderSettingsSlot, settings);
    AddTerrainShaders();
    // 0.5 and 0.866025 are the sine and cosine of 30 degrees, so the light is turned by 60 degrees
    // about the x axis.
    NewLight(1, Vector3f(0, 10, 0), Quaternionf(0.5f, 0, 0, 0.866025f), ColorRGBAf(1, 1, 1, 1));
    HeightmapRecipe hills;
    hills.shape = HeightmapShape::kFractal;
    hills.size = 129;
    hills.height = 0.5f;
    // One unit per cell makes the ground 128 x 128, with its middle at (64, 64), where the camera
    // below is placed.
    hills.scale = Vector3f(1, 40, 1);
    TerrainData& data = NewData(hills);
    AddSplitLayers(data, ColorRGBA32(200, 60, 40, 255), ColorRGBA32(60, 90, 200, 255), 16);
    // The fourth component is the metallic value; layer 0 keeps its default, so the two halves of
    // the ground reflect differently.
    data.GetSplatDatabase().splats[1].specularMetallic = Vector4f(0, 0, 0, 0.5f);
    Terrain& terrain = NewTerrain(&data);
    NewTopDownCamera(Vector3f(64, 80, 64), 64);
    // Makes a cube map of six 4 x 4 faces with the same level in all channels of all texels. Even
    // at level 0 it is a texture with an instance ID of its own, unlike the built-in black cube
    // that ID 0 selects.
    const auto cube = [this](UInt8 level) -> Cubemap& {
        auto* cubemap = static_cast<Cubemap*>(Object::CreateByClassID(Cubemap::kClassID, 0, kMemBaseObject));
        Keep(*cubemap);
        cubemap->InitTexture(4, 4, kTexFormatRGBA32, 0, 6);
        for (int face = 0; face < 6; ++face)
        {
            // A face is 16 texels of 4 bytes, written in one run from the start of its level 0.
            UInt8* texel = cubemap->GetImageData()->GetLevelData(face, 0);
            for (int i = 0; i < 16; ++i, texel += 4)
                texel[0] = texel[1] = texel[2] = texel[3] = level;
        }
        cubemap->UploadWithoutMipRebuild();
        return *cubemap;
    };
    const int keyword = GetOrCreateShaderKeyword("_BLACK_REFLECTIONS");
    // Reads the keyword off the current materials, so a frame has to be rendered before each call.
    // It returns the state of the first pass and also checks that the base-map material agrees; a
    // mismatch would shade near and far ground differently.
    const auto skipsTheRead = [&] {
        std::vector<Kyvex::Material*> passes;
        terrain.GetSplatMaterials()->GetPassMaterials(passes);
        const bool skipped = !passes.empty() && passes[0]->GetShaderKeywordSet().IsEnabled(keyword);
        // The far ground's base-map material goes with the passes.
        const Kyvex::Material* baseMap = terrain.GetSplatMaterials()->GetBaseMapMaterial();
        EXPECT_TRUE(baseMap != nullptr && baseMap->GetShaderKeywordSet().IsEnabled(keyword) == skipped);
        return skipped;
    };
    // Counts the pixels of the latest frame that differ from a saved one. Both must have the same
    // size, as the index runs over m_Pixels.
    const auto differing = [this](const std::vector<uint32_t>& other) {
        int count = 0;
        for (size_t i = 0; i < m_Pixels.size(); ++i)
            count += m_Pixels[i] != other[i];
        return count;
    };

    RenderFrame();
    EXPECT_TRUE(skipsTheRead());
    // A copy, because the next RenderFrame replaces m_Pixels. It is the reference for the
    // comparisons that follow.
    const std::vector<uint32_t> skipped = m_Pixels;
    // A pixel without ground would look the same in all the frames and make an equal picture prove
    // less.
    EXPECT_EQ(std::count(skipped.begin(), skipped.end(), Rgba(255, 0, 255)), 0); // ground everywhere

    // The cube is black as well, but it is the scene's own texture, and its content is not what
    // sets the keyword. The pass now reads it, and zero differences show that leaving the read out
    // changes nothing.
    GetReflectionProbes().SetDefaultReflection(cube(0).GetInstanceID(), 1.0f);
    RenderFrame();
    EXPECT_FALSE(skipsTheRead());
    EXPECT_EQ(differing(skipped), 0);

    // The counter-check: if the read had no effect, the equal picture above would mean nothing.
    // More than half of the pixels must change.
    GetReflectionProbes().SetDefaultReflection(cube(128).GetInstanceID(), 1.0f);
    RenderFrame();
    EXPECT_FALSE(skipsTheRead());
    EXPECT_GT(differing(skipped), int(m_Pixels.size()) / 2);

    // Back to the built-in cube: the keyword must come on again on materials that have just been
    // drawn without it.
    GetReflectionProbes().SetDefaultReflection(0, 1.0f);
    RenderFrame();
    EXPECT_TRUE(skipsTheRead());
    EXPECT_EQ(differing(skipped), 0);

    // A probe reflects black until it has a picture; then the pass reads it.
    ReflectionProbe& probe = Get<ReflectionProbe>(NewGameObject("Probe", "ReflectionProbe"));
    // Lets the manager take in the new probe before the frame. The default reflection is still the
    // black cube, so the probe is the one thing that could change the result.
    GetReflectionProbes().RebuildProbeData();
    RenderFrame();
    EXPECT_TRUE(skipsTheRead());
    // The default stays black, so a single probe with a picture is enough to bring the read back.
    GetReflectionProbes().UpdateProbeTexture(probe, &cube(128));
    RenderFrame();
    EXPECT_FALSE(skipsTheRead());
    // The old settings go back into the slot before the test's own are deleted, or the manager
    // would be left with a pointer to a dead object.
    context.SetManager(kRenderSettingsSlot, savedSettings);
    DeleteSingleObject(settings);
}
