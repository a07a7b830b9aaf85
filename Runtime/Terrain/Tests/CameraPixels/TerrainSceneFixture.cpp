/*
 * Puts a terrain world around the camera pixel fixture for the length of one test. SetUp swaps its
 * own script mapper and time manager into the global manager context and creates the terrain
 * manager; TearDown reverses this. Assets the helpers make are recorded by Keep as instance IDs
 * and destroyed in TearDown, so their references must not outlive the test. Shaders reach each
 * other by name through the mapper, so the order in which they are added matters.
 */
#include "Runtime/Terrain/Tests/CameraPixels/TerrainSceneFixture.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

void TerrainScene::SetUp()
{
    CameraPixels::SetUp();
    ManagerContext& context = GetManagerContext();
    // Both slots are read before SetManager overwrites them below; these pointers are the only
    // record of what TearDown has to put back.
    m_SavedMapper = context.GetManager(kScriptMapperSlot);
    m_SavedTime = context.GetManager(kTimeManagerSlot);
    m_Mapper = static_cast<ScriptMapper*>(Object::CreateByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    m_Time = static_cast<TimeManager*>(Object::CreateByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    context.SetManager(kScriptMapperSlot, m_Mapper);
    context.SetManager(kTimeManagerSlot, m_Time);
    CreateTerrainManager();
}

// Kept objects are destroyed newest first, so a shader goes before the earlier ones it was parsed
// against. The lookup by instance ID skips an object the test has already destroyed, which a
// stored pointer could not do.
void TerrainScene::TearDown()
{
    // The kept objects go while the camera fixture's shader services are still
    // installed: a shader's programs are freed through them.
    for (auto id = m_Kept.rbegin(); id != m_Kept.rend(); ++id)
        if (Object* object = FindLoadedObject(*id))
            DestroyObjectWithChecks(object);
    // Runs before the managers are taken down, so whatever it destroys still finds the terrain
    // manager and this fixture's mapper and time manager installed.
    CameraPixels::TearDown();
    DestroyTerrainManager();
    ManagerContext& context = GetManagerContext();
    context.SetManager(kScriptMapperSlot, m_SavedMapper);
    context.SetManager(kTimeManagerSlot, m_SavedTime);
    // Deleted only after the saved managers are back in their slots, so the context never points
    // at a freed object. Neither manager goes through Keep, so this is their one deletion.
    DeleteSingleObject(m_Mapper);
    DeleteSingleObject(m_Time);
}

// The text is set before the name is listed, so a shader can find by name only those added by
// earlier calls. An unsupported shader fails the test but is still listed and returned.
Shader& TerrainScene::NewNamedShader(const std::string& text, const char* name)
{
    Shader& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
    Keep(shader);
    shader.SetScriptText(text);
    EXPECT_TRUE(shader.IsSupported()) << name;
    m_Mapper->AddShader(shader, name);
    return shader;
}

void TerrainScene::AddTerrainShaders(bool legacySets)
{
    // Dependencies first: a splat shader finds its passes by name as it is parsed.
    struct Entry
    {
        SInt64 id;
        const char* name;
        bool legacySet;
    };
    const Entry shaders[] = {
        {40010, "Hidden/Legacy Shaders/Lit", false},
        {kDiffuseShaderID, "Diffuse", false},
        // Its vertex-lit passes serve every set.
        {30104, "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", false},
        {kSplatAddPassShaderID, "Hidden/TerrainEngine/Splatmap/Standard-AddPass", false},
        {kSplatBaseShaderID, "Hidden/TerrainEngine/Splatmap/Standard-Base", false},
        {kSplatShaderID, "Nature/Terrain/Standard", false},
        {30103, "Nature/Terrain/Diffuse", true},
        {30106, "Hidden/TerrainEngine/Splatmap/Specular-AddPass", true},
        {30107, "Hidden/TerrainEngine/Splatmap/Specular-Base", true},
        {30105, "Nature/Terrain/Specular", true},
    };
    // Table order is kept whichever sets are chosen: without `legacySets` the first six entries
    // are added, with it all ten.
    for (const Entry& entry : shaders)
        if (legacySets || !entry.legacySet)
            NewNamedShader(BuiltinShaderText(entry.id), entry.name);
}

Shader& TerrainScene::AddDiffuseShader()
{
    NewNamedShader(BuiltinShaderText(40010), "Hidden/Legacy Shaders/Lit");
    return NewNamedShader(BuiltinShaderText(kDiffuseShaderID), "Diffuse");
}

// A heightmap that can't be filled is recorded as a test failure, yet the data are still returned
// and freed with the other kept objects.
TerrainData& TerrainScene::NewData(const HeightmapRecipe& recipe)
{
    auto* data = static_cast<TerrainData*>(Object::CreateByClassID(TerrainData::kClassID, 0, kMemBaseObject));
    Keep(*data);
    data->SetName("Ground");
    EXPECT_TRUE(FillHeightmap(data->GetHeightmap(), recipe));
    return *data;
}

TerrainData& TerrainScene::NewSmallSplatData()
{
    HeightmapRecipe flat;
    flat.size = 129;
    flat.height = 0.0f;
    TerrainData& data = NewData(flat);
    data.GetSplatDatabase().alphamapResolution = 4;
    data.GetSplatDatabase().baseMapResolution = 16;
    return data;
}

Terrain& TerrainScene::NewTerrain(TerrainData* data, const Vector3f& position, const char* name)
{
    Kyvex::GameObject& gameObject = NewGameObject(name, "Terrain");
    Get<Transform>(gameObject).SetPosition(position);
    Terrain& terrain = Get<Terrain>(gameObject);
    terrain.SetTerrainData(PPtr<TerrainData>(data));
    return terrain;
}

Texture2D& TerrainScene::NewSolidTexture(int side, ColorRGBA32 colour, int format)
{
    auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    Keep(*texture);
    texture->InitTexture(side, side, format, kTextureInitMipMaps);
    // Both factors are widened before multiplying, so the pixel count is not computed in int.
    const std::vector<ColorRGBA32> pixels(size_t(side) * size_t(side), colour);
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    // SetPixels32 wrote level 0 only; the smaller levels are derived from it here, so this has to
    // come after it.
    texture->RebuildMipsAndUpload();
    return *texture;
}

// Layers and alphamap are appended, so `data` should come without any: the red and green weights
// are meant for the first two layers.
void TerrainScene::AddSplitLayers(TerrainData& data, ColorRGBA32 left, ColorRGBA32 right, float tile)
{
    SplatDatabase& splat = data.GetSplatDatabase();
    splat.alphamapResolution = 16;
    splat.baseMapResolution = 64;
    for (ColorRGBA32 colour : {left, right})
    {
        SplatPrototype layer;
        layer.texture = PPtr<Texture2D>(&NewSolidTexture(4, colour));
        layer.tileSize = Vector2f(tile, tile);
        splat.splats.push_back(layer);
    }
    auto* alphamap = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    Keep(*alphamap);
    alphamap->InitTexture(16, 16, kTexFormatARGB32, kTextureInitMipMaps);
    std::vector<ColorRGBA32> weights(16 * 16);
    // Columns 0 to 7 give the left layer full weight and columns 8 to 15 the right one, so the
    // weights of a texel add up to 255.
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            weights[size_t(row * 16 + column)] = column < 8 ? ColorRGBA32(255, 0, 0, 0) : ColorRGBA32(0, 255, 0, 0);
    alphamap->SetPixels32(0, weights.data(), int(weights.size()));
    alphamap->SetWrapMode(1);
    alphamap->RebuildMipsAndUpload();
    splat.alphaTextures.push_back(PPtr<Texture2D>(alphamap));
}

Camera& TerrainScene::NewTopDownCamera(const Vector3f& position, float size)
{
    Camera& camera = NewSolidCamera("Top", 0.0f, ColorRGBAf(1, 0, 1, 1));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(size);
    camera.SetFarClipPlane(1000.0f);
    Transform& transform = Get<Transform>(*camera.GetGameObject());
    transform.SetPosition(position);
    // A quarter turn about x, sin 45° and cos 45° being the two equal parts. It also takes +y to
    // +z, so the top of the picture faces world +z.
    transform.SetRotation(Quaternionf(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f))); // +z to -y
    return camera;
}

void TerrainScene::CullTerrains(Camera& camera)
{
    // Only the mask is taken from the camera; the other parameters keep their defaults. The
    // terrain manager must exist, so this works only between SetUp and TearDown.
    SceneCullingParameters parameters;
    parameters.cullingMask = camera.GetCullingMask();
    GetITerrainManager()->CullAllTerrains(camera, parameters);
}
