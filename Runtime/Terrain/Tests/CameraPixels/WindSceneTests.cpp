// Trees under wind through the engine: the player loop's wind step and a
// camera's frame, whose render preparation hands the tree its renderer's
// wind properties, and the tree shader that reads them.
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Terrain/Tests/CameraPixels/TerrainSceneFixture.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"

namespace
{
// Paints the mesh with the wind direction the renderer's block carries.
std::string WindDirectionShader()
{
    return "Shader \"Test/WindDirection\" { Properties { _WindQuality (\"q\", Float) = 1 } SubShader { Pass { "
           "Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex \"!!GLES3\n"
           "#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\nuniform highp vec4 "
           "_ST_WindVector;\nuniform highp float _WindEnabled;\nin highp vec4 _glesVertex;\nout lowp vec4 v;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v = vec4(_ST_WindVector.xyz * "
           "_WindEnabled, 1.0); }\n#endif\n#ifdef FRAGMENT\n#version 300 es\nin lowp vec4 v;\nout lowp vec4 c;\n"
           "void main() { c = v; }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } } } }";
}
} // namespace

TEST_F(TerrainScene, ATreeUnderAParallelZoneAlongZBlowsAlongZAfterTenSeconds)
{
    CreateSpeedTreeWindManager(); // a fresh manager at time 0
    auto& asset = static_cast<SpeedTreeWindAsset&>(
        Keep(*Object::CreateByClassID(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject)));
    asset.AwakeAfterLoad(kDidLoadFromCode);
    Kyvex::GameObject& zoneObject = NewGameObject("Zone", "WindZone");
    Get<WindZone>(zoneObject).mode = kWindZoneParallel; // the zone's own +z

    Kyvex::Material& material = NewMaterial(WindDirectionShader(), ColorRGBAf(1, 1, 1, 1));
    material.GetSavedProperties().m_Floats[FastPropertyName::GetOrCreateIndex("_WindQuality")] = 1.0f;
    MeshRenderer& renderer = NewObject("Tree", *m_Cube, material, Vector3f(0, 0, 0));
    Tree& tree = *static_cast<Tree*>(AddComponentByName(*renderer.GetGameObject(), "Tree", nullptr));
    tree.SetWindAsset(PPtr<SpeedTreeWindAsset>::FromInstanceID(asset.GetInstanceID()));
    NewSolidCamera("Camera", 0, kBackground);

    const PlayerLoopHookFunction windStep = GetPlayerLoopHooks().slots[kHookWindUpdate];
    ASSERT_NE(windStep, nullptr);
    for (int frame = 1; frame <= 150; ++frame) // 10 s at 15 frames a second
    {
        m_Time->SetFrameTime(frame / 15.0);
        windStep();
        RenderFrame();
    }
    const ShaderPropertyBlock* block = renderer.GetCustomProperties();
    ASSERT_NE(block, nullptr);
    const float* enabled = block->GetFloat(FastPropertyName::GetOrCreateIndex("_WindEnabled"));
    const float* vector = block->GetVector(FastPropertyName::GetOrCreateIndex("_ST_WindVector"));
    ASSERT_NE(enabled, nullptr);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(*enabled, 1.0f);
    EXPECT_EQ(std::vector<float>(vector, vector + 3), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(vector[3], 1.0f); // full strength
    EXPECT_TRUE(renderer.IsWindEnabled());
    EXPECT_EQ(Pixel(128, 128), Rgba(0, 0, 255));
}
