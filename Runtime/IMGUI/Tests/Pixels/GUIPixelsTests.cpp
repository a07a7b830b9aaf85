// GUI drawing on the OpenGL ES 3 device over Mesa, read back: a solid
// texture drawn through the GUI's clip material (over the built-in clip
// shader as the sample data folder stores it) shows only inside the clip
// rectangle, also under a quarter-turn GUI matrix; the clip-text material
// draws the vertex colour where the glyph texture's alpha is set; the blit
// material draws a texture without its alpha, clipped the same way.
#include <gtest/gtest.h>

#include <initializer_list>

#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestHost.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIResources.h"
#include "Runtime/IMGUI/Tests/Pixels/GUIPixelsTestSupport.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/TextRenderingModule.h"

namespace
{
const uint32_t kBlack = Rgba(0, 0, 0, 255);
const uint32_t kRed = Rgba(255, 0, 0, 255);
const uint32_t kGreen = Rgba(0, 255, 0, 255);

class ClipPixels : public GUIPixels
{
protected:
    void SetUp() override
    {
        GUIPixels::SetUp();
        m_Texture = NewTexture(4, 4, [](int, int) { return kRed; });
    }
    // Draws the red texture over the whole of the group's local space.
    void DrawEverywhere()
    {
        DrawTextureSimple(Rectf(-200, -200, 400, 400), m_Texture, ColorRGBA32(255, 255, 255, 255), m_Material);
    }

    struct PixelCase
    {
        int x, y;
        uint32_t color;
    };
    static void ExpectPixels(std::initializer_list<PixelCase> cases)
    {
        for (const PixelCase& c : cases)
            EXPECT_EQ(GUIPixel(c.x, c.y), c.color) << c.x << "," << c.y;
    }

    Texture2D* m_Texture = nullptr;
};
} // namespace

TEST_F(ClipPixels, TheClipMaterialShowsTheTextureOnlyInsideTheClipRectangle)
{
    state.clipState.Push(Rectf(10, 20, 30, 16), Vector2f(), Vector2f(), false);  // x 10..40, y 20..36
    DrawEverywhere();
    ExpectPixels({{12, 22, kRed}, {37, 33, kRed}, {25, 28, kRed}, {5, 28, kBlack},
                  {45, 28, kBlack}, {25, 15, kBlack}, {25, 40, kBlack}});
}

TEST_F(ClipPixels, UnderAQuarterTurnTheClipTurnsWithTheDrawing)
{
    // (x, y) goes to (64 - y, x): the group (10, 20, 30, 16) lands on x 28..44, y 10..40.
    Matrix4x4f turn;
    turn.SetZero();
    turn.Get(0, 1) = -1;
    turn.Get(0, 3) = 64;
    turn.Get(1, 0) = 1;
    turn.Get(2, 2) = 1;
    turn.Get(3, 3) = 1;
    state.clipState.SetMatrix(turn);
    state.clipState.Push(Rectf(10, 20, 30, 16), Vector2f(), Vector2f(), false);
    DrawEverywhere();
    ExpectPixels({{30, 12, kRed}, {42, 38, kRed}, {36, 25, kRed}, {24, 25, kBlack},
                  {48, 25, kBlack}, {36, 6, kBlack}, {36, 44, kBlack}});
}

TEST_F(ClipPixels, AClipRectangleOfHeightZeroShowsNothing)
{
    state.clipState.Push(Rectf(10, 20, 30, 16), Vector2f(), Vector2f(), false);
    // The group's projection stays; only the clip-texture matrix says "nothing".
    SetClipRect(Rectf(10, 20, 100, 0));
    DrawEverywhere();
    for (int y = 0; y < kGUITargetSize; y += 3)
        for (int x = 0; x < kGUITargetSize; x += 3)
            ASSERT_EQ(GUIPixel(x, y), kBlack) << x << "," << y;
}

TEST_F(ClipPixels, TheClipTextMaterialDrawsTheVertexColourWhereTheGlyphIs)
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
    // Local x -20..5 is covered (screen -10..15), 5..30 is not (screen 15..40).
    ExpectPixels({{12, 22, kGreen}, {13, 33, kGreen}, {5, 28, kBlack}, {20, 28, kBlack},
                  {37, 28, kBlack}, {12, 40, kBlack}});
}

TEST_F(ClipPixels, TheBlitMaterialDrawsATextureOpaqueAndOnlyInsideTheClipRectangle)
{
    RegisterBuiltinShader("Internal-GUITextureBlit.shader", 9003);
    Kyvex::Material* blit = GetBlitMaterial();
    Track(*blit);
    // Half transparent: the blit draws its colour as it is, not blended.
    Texture2D* halfRed = NewTexture(4, 4, [](int, int) { return Rgba(255, 0, 0, 128); });
    state.clipState.Push(Rectf(10, 20, 30, 16), Vector2f(), Vector2f(), false);  // x 10..40, y 20..36
    DrawTextureSimple(Rectf(-200, -200, 400, 400), halfRed, ColorRGBA32(255, 255, 255, 255), blit);
    ExpectPixels({{12, 22, kRed}, {37, 33, kRed}, {5, 28, kBlack}, {45, 28, kBlack},
                  {25, 15, kBlack}, {25, 40, kBlack}});
}

int main(int argc, char** argv)
{
    StartTestRuntime();
    // Fonts and the font engine join the camera tests' classes.
    RegisterTextRenderingClasses();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new HiddenTexturesEnvironment);
    const int result = RunDeviceTests(argc, argv, 3, kGUITargetSize);
    StopTestRuntime();
    return result;
}
