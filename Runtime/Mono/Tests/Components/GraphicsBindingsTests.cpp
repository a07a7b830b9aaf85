// The immediate drawing bindings of Graphics and GL over a material pass a
// script set, driven from script code (GraphicsBindingScripts.cs).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/ScriptMaterialTestSupport.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
class GraphicsBindingsTest : public ScriptMaterialTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{RenderTexture::kClassID, &RenderTexture::RegisterClass}});
        ScriptMaterialTest::SetUpTestSuite();
    }

    // The first line of every error logged while `call` runs.
    template <typename Call>
    std::vector<std::string> LoggedBy(Call call)
    {
        LogCapture log;
        call();
        std::vector<std::string> texts;
        for (const CapturedLog& entry : log.Entries())
            texts.push_back(entry.text.substr(0, entry.text.find('\n')));
        return texts;
    }
};

// Records what each immediate primitive was begun with; binds programs as
// the real devices do.
class ImmediateDevice : public TestGfxDevice
{
public:
    ImmediateDevice() { m_SupportsThreadableShaders = true; }
    void ImmediateBegin(int primitive, const VertexChannelBindings* bindings) override { begun.push_back(bindings); }
    std::vector<const VertexChannelBindings*> begun;
};

TEST_F(GraphicsBindingsTest, RegistersTheBoundMembers)
{
    // Meshes, procedural draws, GUI textures, the three blits, targets and random writes.
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Graphics::"), 10u);
}

TEST_F(GraphicsBindingsTest, MeshesDrawOnlyAfterAPassWasSet)
{
    Kyvex::Material& material = NewMaterial(Lit());
    ScriptingObjectPtr mesh = CallStatic("GraphicsCalls", "Triangle");
    bool setPass = false;
    std::string text;
    EXPECT_THAT(LoggedBy([&] {
                    text = CallStaticForString("GraphicsCalls", "Draw", {ScriptingWrapperFor(&material), mesh, &setPass});
                }),
                ::testing::ElementsAre("DrawMesh requires material.SetPass before!",
                                       "DrawMesh requires material.SetPass before!"));
    EXPECT_EQ(text, "ok");
    EXPECT_TRUE(Device().drawnRanges.empty());

    setPass = true;
    EXPECT_THAT(LoggedBy([&] {
                    text = CallStaticForString("GraphicsCalls", "Draw", {ScriptingWrapperFor(&material), mesh, &setPass});
                }),
                ::testing::IsEmpty());
    EXPECT_EQ(text, "NullReferenceException");
    ASSERT_EQ(Device().drawnRanges.size(), 1u);
    EXPECT_EQ(Device().drawnRanges[0].indexCount, 3u);
    DestroyObjectByInstanceID(ScriptingObjectGetInstanceID(mesh));
}

// The pass's bindings go to GL.Begin until its shader is destroyed; from
// then on the device's default layout, never the freed bindings.
TEST_F(GraphicsBindingsTest, BeginTakesThePassBindingsWhileTheirShaderLives)
{
    Shader& lit = Lit();
    Kyvex::Material& material = NewMaterial(lit);
    ImmediateDevice immediate;
    CallStatic("GraphicsCalls", "SetPassAndBegin", {ScriptingWrapperFor(&material)});
    const VertexChannelBindings* bindings = GetScriptPassState().channels;
    ASSERT_NE(bindings, nullptr);
    SetGfxDevice(&immediate);
    CallStatic("GraphicsCalls", "Begin");
    DestroyObjectByInstanceID(lit.GetInstanceID());
    CallStatic("GraphicsCalls", "Begin");
    SetGfxDevice(&Device());
    EXPECT_THAT(immediate.begun, ::testing::ElementsAre(bindings, nullptr));
    EXPECT_THAT(LoggedBy([&] {
                    bool setPass = false;
                    CallStatic("GraphicsCalls", "Draw", {ScriptingWrapperFor(&material), nullptr, &setPass});
                }),
                ::testing::Contains("DrawMesh requires material.SetPass before!"));
}

// A blit's quad is drawn with the bindings of the pass it applied, so a
// pass that feeds its inputs from other channels reads them there.
TEST_F(GraphicsBindingsTest, BlitQuadsTakeTheBindingsOfTheirPass)
{
    Kyvex::Material& material = NewMaterial(Lit());
    const VertexChannelBindings* bindings = material.SetPass(0, GetGlobalShaderState(), 0);
    ASSERT_NE(bindings, nullptr);
    ImmediateDevice immediate;
    SetGfxDevice(&immediate);
    ImageFilters::BlitWithMaterial(nullptr, nullptr, material, 0, false, -1);
    SetGfxDevice(&Device());
    EXPECT_THAT(immediate.begun, ::testing::ElementsAre(bindings));
}

// The arguments reach the GUI texture drawing; a missing texture is
// reported there, nothing is drawn. (This test data has no built-in GUI
// texture shader, which is reported too.)
TEST_F(GraphicsBindingsTest, DrawTextureHandsItsArgumentsToTheGUITextureDrawing)
{
    EXPECT_THAT(LoggedBy([] { CallStatic("GraphicsCalls", "DrawTexture", {nullptr}); }),
                ::testing::Contains("DrawGUITexture: texture is null"));
    EXPECT_TRUE(Device().drawnRanges.empty());
}

TEST_F(GraphicsBindingsTest, IndirectDrawsNeedALiveBufferAndTargetsComeFromOneKind)
{
    EXPECT_THAT(LoggedBy([] { CallStatic("GraphicsCalls", "Indirect", {nullptr}); }),
                ::testing::ElementsAre("Graphics.DrawProceduralIndirect with null buffer"));
    auto* texture = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
    texture->ResetToDefaults();
    EXPECT_THAT(LoggedBy([&] { CallStatic("GraphicsCalls", "MixTargets", {ScriptingWrapperFor(texture)}); }),
                ::testing::ElementsAre("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're "
                                       "trying to set depth buffer from the screen.",
                                       "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're "
                                       "trying to set color buffer from the screen."));
    DeleteSingleObject(texture);
}
} // namespace
