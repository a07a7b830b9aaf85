// Terrains in realtime GI's albedo rendering: a chunked terrain's entry
// placed on its chunk, and its material's meta pass drawn over the
// terrain's GI quad on the OpenGL ES device.
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Lighting/GI/GIAlbedoRendering.h"
#include "Runtime/Renderers/GIMetaPassRendering.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"
#include "Runtime/Terrain/Tests/CameraPixels/TerrainSceneFixture.h"

namespace
{
// Even, so that a scale or offset of 0.5 falls on a texel edge: 8 / 2 = 4.
constexpr int kTarget = 8;

// Values that differ give hashes that differ, in the first word.
Hash128 SystemHash(uint64_t value)
{
    Hash128 hash;
    hash.u64[0] = value;
    return hash;
}

// Systems 0..3 are the terrain's 2 x 2 chunks; system 4 also lists the
// terrain but is no chunk of it. Every system's one renderer is the terrain.
EnlightenSceneMapping ChunkedTerrainMapping(int terrainID, const Vector4f& lightmapST)
{
    EnlightenSceneMapping mapping;
    EnlightenRendererInformation renderer;
    renderer.renderer.SetInstanceID(terrainID);
    renderer.systemId = 0;
    renderer.dynamicLightmapSTInSystem = lightmapST;
    mapping.GetRenderers().push_back(renderer);
    for (uint64_t s = 0; s < 5; ++s)
    {
        // All five systems point at the same single entry of the renderer list, so only the
        // system's own index can tell one chunk from another.
        EnlightenSystemInformation system;
        system.rendererIndex = 0;
        system.rendererSize = 1;
        // The tests find a system by this hash: 103 is system 3 and 104 is system 4. The radiosity
        // hashes start at 200 so that the two kinds cannot be mixed up.
        system.inputSystemHash = SystemHash(100 + s);
        system.radiositySystemHash = SystemHash(200 + s);
        mapping.GetSystems().push_back(system);
    }
    // First system 0 and 2 x 2 chunks, which covers systems 0..3 and leaves 4 outside.
    mapping.GetTerrainChunks().push_back({0, 2, 2});
    // Comes after the renderer is in the list, since the lookup is built from it.
    mapping.RebuildRendererLookup();
    return mapping;
}

// A meta pass that draws the uv0 quad at kyvex_LightmapST and shows the
// "_MainTex" scale x and offset x it was drawn with as red and green.
std::string TextureSTMetaShader()
{
    // The position comes from uv0 alone and the vertex position is not used, so kyvex_LightmapST
    // decides which texels are covered. Alpha is 1 wherever the quad was drawn, which tells drawn
    // texels from cleared ones, and Cull Off draws the quad whichever way it faces.
    return "Shader \"Test/TerrainMeta\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { "
           "Tags { \"LightMode\" = \"Meta\" } Cull Off "
           "Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 \"!!GLES3\n"
           "#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\nuniform highp vec4 "
           "kyvex_LightmapST;\nin highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord0;\nvoid main() { "
           "gl_Position = glstate_matrix_mvp * vec4(_glesMultiTexCoord0.xy * kyvex_LightmapST.xy + "
           "kyvex_LightmapST.zw, 0.0, 1.0); }\n#endif\n#ifdef FRAGMENT\n#version 300 es\nuniform highp vec4 "
           "_MainTex_ST;\nout lowp vec4 c;\nvoid main() { c = vec4(_MainTex_ST.x, _MainTex_ST.z, 0.0, 1.0); }\n"
           "#endif\n\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } } } }";
}

HeightmapRecipe Flat33()
{
    HeightmapRecipe recipe;
    recipe.size = 33;
    recipe.height = 0.0f;
    return recipe;
}
} // namespace

TEST_F(TerrainScene, AChunkedTerrainsGIEntryTakesItsChunkPlaceAndTheChunkScaleOffset)
{
    Terrain& terrain = NewTerrain(&NewData(Flat33()));
    terrain.chunkDynamicUVST = Vector4f(0.5f, 0.25f, 0.125f, 0.5f);
    const EnlightenSceneMapping mapping =
        ChunkedTerrainMapping(terrain.GetInstanceID(), Vector4f(2.0f, 4.0f, 0.5f, 1.0f));

    // System 3 is 1 * 2 + 1, that is row 1 and column 1.
    const std::vector<GIMetaObject> chunk = CollectGIMetaObjects(mapping, SystemHash(103));
    ASSERT_EQ(chunk.size(), 1u);
    EXPECT_EQ(chunk[0].instanceID, terrain.GetInstanceID());
    // The chunk's own place applies first and the stored one after it: scales 0.5 * 2 = 1 and 0.25
    // * 4 = 1, offsets 0.125 * 2 + 0.5 = 0.75 and 0.5 * 4 + 1 = 3.
    EXPECT_EQ(chunk[0].lightmapST, Vector4f(1.0f, 1.0f, 0.75f, 3.0f));
    EXPECT_EQ(chunk[0].uvScale, Vector2f(0.5f, 0.5f)) << "column 1 and row 1 of 2 x 2";
    EXPECT_EQ(chunk[0].uvOffset, Vector2f(0.5f, 0.5f));

    const std::vector<GIMetaObject> outside = CollectGIMetaObjects(mapping, SystemHash(104));
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(outside[0].lightmapST, Vector4f(2.0f, 4.0f, 0.5f, 1.0f)) << "not one of its chunks: as stored";
    EXPECT_EQ(outside[0].uvScale, Vector2f(1.0f, 1.0f));
    EXPECT_EQ(outside[0].uvOffset, Vector2f(0.0f, 0.0f));
    // No system has this hash, and the result is an empty list.
    EXPECT_TRUE(CollectGIMetaObjects(mapping, SystemHash(99)).empty());
}

TEST_F(TerrainScene, ATerrainsAlbedoIsItsMaterialsMetaPassOverItsQuadOnItsChunk)
{
    // Done before the terrain and its base-map material are made. All three names get the same
    // shader, so the meta pass is the test's own whichever of them the material uses.
    for (const char* name :
         {"Diffuse", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", "Nature/Terrain/Standard"})
        NewNamedShader(TextureSTMetaShader(), name);
    Terrain& terrain = NewTerrain(&NewData(Flat33()));
    Kyvex::Material* material = GetITerrainManager()->GetBaseMapMaterial(terrain);
    ASSERT_NE(material, nullptr);
    // The chunk area is the lower-right quarter of the target; system 101
    // is chunk (1, 0) of 2 x 2.
    terrain.chunkDynamicUVST = Vector4f(0.5f, 0.5f, 0.5f, 0.0f);
    // The stored scale and offset change nothing, so the chunk's place alone decides where the
    // quad lands.
    const EnlightenSceneMapping mapping = ChunkedTerrainMapping(terrain.GetInstanceID(), Vector4f(1, 1, 0, 0));
    const std::vector<GIMetaObject> objects = CollectGIMetaObjects(mapping, SystemHash(101));
    ASSERT_EQ(objects.size(), 1u);

    CreateRenderTexturePool();
    InstallGIMetaPassRenderer();
    // The filler is neither of the alpha values checked below, so a texel that the render failed
    // to write would show.
    std::vector<uint8_t> rgba(kTarget * kTarget * 4, 0xEE);
    // The result is kept and asserted only after the renderer and the pool are taken down, because
    // a failed ASSERT returns at once and would leave both behind for later tests.
    const bool drawn = RenderGIAlbedo(kTarget, kTarget, objects, rgba.data(), 0, 0, kGIMetaAlbedo, false, nullptr);
    SetGIMetaPassRenderer(nullptr);
    GetRenderTexturePool()->Cleanup();
    DestroyRenderTexturePool();
    ASSERT_TRUE(drawn);

    for (int y = 0; y < kTarget; ++y)
        for (int x = 0; x < kTarget; ++x)
        {
            const uint8_t* texel = &rgba[size_t(y * kTarget + x) * 4];
            // Columns 4..7 and rows 0..3: row 0 is the bottom of the target.
            const bool inside = x >= kTarget / 2 && y < kTarget / 2;
            // Scale 0.5 and offset 0.5 of the chunk's texture place.
            EXPECT_NEAR(texel[0], inside ? 128 : 0, 1) << x << ", " << y;
            // 0.5 * 255 = 127.5, hence 128 with a tolerance of 1.
            EXPECT_NEAR(texel[1], inside ? 128 : 0, 1) << x << ", " << y;
            EXPECT_EQ(texel[3], inside ? 255 : 0) << x << ", " << y;
        }
    // The chunk's scale and offset reach the shader through the material's main texture. The
    // material belongs to the terrain's base map, so values left at 0.5 would shift its later
    // draws.
    const KyvexTexEnv& mainTex =
        material->GetSavedProperties().m_TexEnvs.at(GetITerrainManager()->GetMainTexPropertyName());
    EXPECT_EQ(std::vector<float>(mainTex.scale, mainTex.scale + 2), std::vector<float>({1.0f, 1.0f}))
        << "put back to the whole texture";
    EXPECT_EQ(std::vector<float>(mainTex.offset, mainTex.offset + 2), std::vector<float>({0.0f, 0.0f}));
}
