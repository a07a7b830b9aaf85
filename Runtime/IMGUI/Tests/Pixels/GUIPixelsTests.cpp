// GUI drawing on the OpenGL ES 3 device over Mesa, read back: a solid
// texture drawn through the GUI's clip material (over the built-in clip
// shader as the sample data folder stores it) shows only inside the clip
// rectangle, also under a quarter-turn GUI matrix; the clip-text material
// draws the vertex colour where the glyph texture's alpha is set.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestHost.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/ShaderServices.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIResources.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"
#include "Tools/DataBuilder/DataDescription.h"

namespace
{
const int kTargetSize = 64;
const int kClipShaderResource = 9000;      // "Internal-GUITextureClip.shader"
const int kClipTextShaderResource = 9001;  // "Internal-GUITextureClipText.shader"
const uint32_t kBlack = Rgba(0, 0, 0, 255);
const uint32_t kRed = Rgba(255, 0, 0, 255);
const uint32_t kGreen = Rgba(0, 255, 0, 255);

class TargetScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kTargetSize; }
    int GetHeight() const override { return kTargetSize; }
};

std::string BuiltinShaderText(SInt64 localIdentifier)
{
    std::ifstream stream(BuildTreePath(KYVEX_SAMPLE_DESCRIPTION));
    std::stringstream text;
    text << stream.rdbuf();
    DataDescription description;
    std::string error;
    EXPECT_TRUE(ParseDataDescription(text.str(), description, error)) << error;
    for (const DescribedFile& file : description.files)
        for (const DescribedObject& object : file.objects)
            if (file.name == "kyvex default resources" && object.localIdentifier == localIdentifier)
                for (const DescribedField& field : object.fields)
                    if (field.name == "m_Script")
                        return field.values[0];
    ADD_FAILURE() << "no built-in shader " << localIdentifier;
    return "";
}

class GUIPixels : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        m_SavedHooks = GetShaderServiceHooks();
        InstallShaderDeviceServices();
        Quillform::InitializeQuillform();
        InitializeGlobalPropertySheet();
        SetScreenManagerFactory([]() -> ScreenManager* { return new TargetScreen; });
        InitScreenManager();
        Device().InvalidateState();
        RegisterBuiltinShader("Internal-GUITextureClip.shader", kClipShaderResource);
        RegisterBuiltinShader("Internal-GUITextureClipText.shader", kClipTextShaderResource);
        // Made again by each test: the shaders they use are too.
        m_Material = GetClipMaterial();
        Track(*m_Material);
        m_TextMaterial = GetClipTextMaterial();
        Track(*m_TextMaterial);
        m_Texture = CreateGUITexture(
            "red", 4, 4, kTexFormatRGBA32,
            [](uint8_t* pixel, int, int, int, int) {
                const uint8_t red[4] = {255, 0, 0, 255};
                std::memcpy(pixel, red, 4);
            },
            0, false);
        Track(*m_Texture);
        // Made again by each test: the global sheet it binds itself into is too.
        Track(*GetGUIClipTexture());
        const float black[4] = {0, 0, 0, 1};
        Device().Clear(7, black, 1.0f, 0);
        state.currentEvent->type = InputEvent::kRepaint;
        state.clipState.Begin(*state.currentEvent);
    }
    void TearDown() override
    {
        CameraSceneTest::TearDown();
        GetBuiltinResourceManager().Clear();
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        Shader::ProcessQueuedShaders();
        CleanupGlobalPropertySheet();
        SetShaderServiceHooks(m_SavedHooks);
    }

    // A shader of the sample's built-in resources, entered under its built-in name.
    void RegisterBuiltinShader(const char* name, SInt64 localIdentifier)
    {
        auto* shader = static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
        Track(*shader);
        shader->SetScriptText(BuiltinShaderText(localIdentifier));
        ASSERT_TRUE(shader->IsSupported()) << name;
        GetBuiltinResourceManager().RegisterResource(name, Shader::kClassID, shader->GetInstanceID());
    }
    // Draws the red texture over the whole of the group's local space.
    void DrawEverywhere()
    {
        DrawTextureSimple(Rectf(-200, -200, 400, 400), m_Texture, ColorRGBA32(255, 255, 255, 255), m_Material);
    }
    // The pixel at GUI position (x, y): the GUI's y points down, GL's up.
    static uint32_t GUIPixel(int x, int y) { return ReadPixel(x, kTargetSize - 1 - y); }

    GUIControlState controls;
    GUIState state{controls};
    Kyvex::Material* m_Material = nullptr;
    Kyvex::Material* m_TextMaterial = nullptr;
    Texture2D* m_Texture = nullptr;
    ShaderServiceHooks m_SavedHooks;
};
} // namespace

TEST_F(GUIPixels, TheClipMaterialShowsTheTextureOnlyInsideTheClipRectangle)
{
    state.clipState.Push(Rectf(10, 20, 30, 16), Vector2f(), Vector2f(), false);  // x 10..40, y 20..36
    DrawEverywhere();
    struct Case
    {
        int x, y;
        uint32_t color;
    };
    for (const Case& c : {Case{12, 22, kRed}, Case{37, 33, kRed}, Case{25, 28, kRed}, Case{5, 28, kBlack},
                          Case{45, 28, kBlack}, Case{25, 15, kBlack}, Case{25, 40, kBlack}})
        EXPECT_EQ(GUIPixel(c.x, c.y), c.color) << c.x << "," << c.y;
}

TEST_F(GUIPixels, UnderAQuarterTurnTheClipTurnsWithTheDrawing)
{
    // (x, y) goes to (64 - y, x): the group (10, 20, 30, 16) lands on x 28..44, y 10..40.
    Matrix4x4f turn;
    turn.SetZero();
    turn.Get(0, 1) = -1;
    turn.Get(0, 3) = kTargetSize;
    turn.Get(1, 0) = 1;
    turn.Get(2, 2) = 1;
    turn.Get(3, 3) = 1;
    state.clipState.SetMatrix(turn);
    state.clipState.Push(Rectf(10, 20, 30, 16), Vector2f(), Vector2f(), false);
    DrawEverywhere();
    struct Case
    {
        int x, y;
        uint32_t color;
    };
    for (const Case& c : {Case{30, 12, kRed}, Case{42, 38, kRed}, Case{36, 25, kRed}, Case{24, 25, kBlack},
                          Case{48, 25, kBlack}, Case{36, 6, kBlack}, Case{36, 44, kBlack}})
        EXPECT_EQ(GUIPixel(c.x, c.y), c.color) << c.x << "," << c.y;
}

TEST_F(GUIPixels, AClipRectangleOfHeightZeroShowsNothing)
{
    state.clipState.Push(Rectf(10, 20, 30, 16), Vector2f(), Vector2f(), false);
    // The group's projection stays; only the clip-texture matrix says "nothing".
    SetClipRect(Rectf(10, 20, 100, 0));
    DrawEverywhere();
    for (int y = 0; y < kTargetSize; y += 3)
        for (int x = 0; x < kTargetSize; x += 3)
            ASSERT_EQ(GUIPixel(x, y), kBlack) << x << "," << y;
}

TEST_F(GUIPixels, TheClipTextMaterialDrawsTheVertexColourWhereTheGlyphIs)
{
    // A two-texel glyph texture: covered on the left, empty on the right.
    Texture2D* glyphs = CreateGUITexture(
        "glyphs", 2, 1, kTexFormatAlpha8, [](uint8_t* pixel, int x, int, int, int) { *pixel = x == 0 ? 255 : 0; }, 0,
        false);
    Track(*glyphs);
    glyphs->SetFilterMode(0);
    glyphs->SetWrapMode(1);
    glyphs->ApplySettings();
    state.clipState.Push(Rectf(10, 20, 30, 16), Vector2f(), Vector2f(), false);  // x 10..40, y 20..36
    // Wider than the clip on the left: the covered half reaches outside it.
    DrawTextureSimple(Rectf(-20, 0, 50, 16), glyphs, ColorRGBA32(0, 255, 0, 255), m_TextMaterial);
    struct Case
    {
        int x, y;
        uint32_t color;
    };
    // Local x -20..5 is covered (screen -10..15), 5..30 is not (screen 15..40).
    for (const Case& c : {Case{12, 22, kGreen}, Case{13, 33, kGreen}, Case{5, 28, kBlack}, Case{20, 28, kBlack},
                          Case{37, 28, kBlack}, Case{12, 40, kBlack}})
        EXPECT_EQ(GUIPixel(c.x, c.y), c.color) << c.x << "," << c.y;
}

int main(int argc, char** argv)
{
    StartTestRuntime();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RunDeviceTests(argc, argv, 3, kTargetSize);
    StopTestRuntime();
    return result;
}
