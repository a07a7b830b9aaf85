// Canvases drawn on the OpenGL ES 3 device over Mesa with the built-in
// "UI/Default" shader as the sample data folder stores it, through the
// frame's canvas hooks around the cameras' render, read back: overlay
// canvases over everything the cameras drew, in their sorting order; the
// texture of each sub-batch's property block; alpha blending; a world
// canvas depth-tested against the scene while an overlay canvas is not.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Camera/Tests/Pixels/CameraPixelsFixture.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/UI/Tests/CanvasBatchTestSupport.h"

namespace
{
constexpr SInt64 kUIDefaultShader = 10770;  // "UI-Default.shader"
constexpr int kHalf = kCameraPixelsSize / 2;
const ColorRGBA32 kWhite{255, 255, 255, 255};

class UIPixels : public CameraPixels
{
protected:
    void SetUp() override
    {
        CameraPixels::SetUp();
        m_SavedServices = GetPlayerLoopServices();
        PlayerLoopServices services = m_SavedServices;
        services.getScreenWidth = [] { return kCameraPixelsSize; };
        services.getScreenHeight = [] { return kCameraPixelsSize; };
        SetPlayerLoopServices(services);
        auto* shader = static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
        Track(*shader);
        shader->SetScriptText(BuiltinShaderText(kUIDefaultShader));
        ASSERT_TRUE(shader->IsSupported());
        m_Material = Kyvex::Material::CreateMaterial(*shader, 0);
        Track(*m_Material);
        m_White = &NewTexture(255, 255, 255);
        m_Red = &NewTexture(255, 0, 0);
    }
    void TearDown() override
    {
        CameraPixels::TearDown();
        SetPlayerLoopServices(m_SavedServices);
    }
    Texture2D& NewTexture(uint8_t r, uint8_t g, uint8_t b)
    {
        static uint8_t fill[4];
        fill[0] = r, fill[1] = g, fill[2] = b, fill[3] = 255;
        Texture2D* texture = CreateGUITexture(
            "solid", 4, 4, kTexFormatRGBA32, [](uint8_t* pixel, int, int, int, int) { std::memcpy(pixel, fill, 4); },
            0, false);
        Track(*texture);
        return *texture;
    }
    UI::Canvas& NewCanvas(UI::CanvasRenderMode mode, int sortingOrder = 0)
    {
        Kyvex::GameObject& gameObject = CreateGameObject("canvas", "RectTransform", nullptr);
        Track(gameObject);
        gameObject.SetActive(false);
        auto& canvas = *static_cast<UI::Canvas*>(AddComponentWithChecks(gameObject, UI::Canvas::kClassID));
        canvas.SetRenderMode(mode);
        canvas.SetSortingOrder(sortingOrder);
        gameObject.SetActive(true);
        return canvas;
    }
    // A quad in the canvas's space with the UI material, a texture and a colour.
    UI::CanvasRenderer& NewQuad(UI::Canvas& canvas, const QuadSpec& quad, Texture2D& texture,
                                Kyvex::Material* material = nullptr)
    {
        Kyvex::GameObject& gameObject = CreateGameObject("quad", "RectTransform", "CanvasRenderer", nullptr);
        // At the canvas's origin, wherever the canvas is.
        static_cast<Transform*>(gameObject.QueryTransform())
            ->SetParent(static_cast<Transform*>(canvas.GetGameObject()->QueryTransform()), kLocalPositionStays);
        auto& renderer =
            *static_cast<UI::CanvasRenderer*>(gameObject.QueryComponentOfClass(UI::CanvasRenderer::kClassID));
        AABB bounds;
        renderer.SetSharedMesh(NewQuadMeshData({quad}, false, bounds), bounds);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material ? material : m_Material, 0);
        renderer.SetTexture(&texture);
        return renderer;
    }
    // One frame as the player loop runs it: the canvases are sized and
    // rebuilt after the late update, submitted to the cameras, the cameras
    // render, then the overlay canvases draw over the finished frame.
    void RenderUIFrame()
    {
        const PlayerLoopHookFunction* slots = GetPlayerLoopHooks().slots;
        Device().BeginFrame();
        RenderManager::UpdateAllRenderers();
        for (PlayerLoopHook hook : {kHookCanvasScreenUpdate, kHookCanvasCameraPlacement, kHookCanvasWillRender,
                                    kHookCanvasWorldSubmission, kHookCanvasCameraSubmission})
            slots[hook]();
        GetRenderManager().RenderCameras();
        slots[kHookCanvasOverlayDrawing]();
        Device().GetFramebufferCache().ApplyTargets();
        m_Pixels.assign(size_t(kCameraPixelsSize) * kCameraPixelsSize, 0);
        ASSERT_TRUE(Device().CaptureScreenshot(0, 0, kCameraPixelsSize, kCameraPixelsSize,
                                               reinterpret_cast<uint8_t*>(m_Pixels.data())));
        Device().EndFrame();
        GetRendererScene().GetIntermediateRenderers().Clear(0);
    }
    // The pixel at an overlay canvas's point (its origin is the screen's centre).
    uint32_t OverlayPixel(int x, int y) const { return Pixel(kHalf + x, kHalf + y); }

    Kyvex::Material* m_Material = nullptr;
    Texture2D* m_White = nullptr;
    Texture2D* m_Red = nullptr;

private:
    PlayerLoopServices m_SavedServices;
};

bool Near(uint32_t pixel, uint32_t expected, int tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int((pixel >> (8 * c)) & 0xFF) - int((expected >> (8 * c)) & 0xFF)) > tolerance)
            return false;
    return true;
}
} // namespace

// Overlay canvases draw after the cameras (over the cube), in the order of
// their sorting order whatever order they were made in: the later on top.
// The red one's colour is its texture, set per sub-batch.
TEST_F(UIPixels, OverlayCanvasesDrawOverTheCamerasLaterOnesOnTop)
{
    NewSolidCamera("camera", 0, kBackground);
    NewObject("cube", *m_Cube, NewMaterial(UnlitShader(), ColorRGBAf(0, 1, 0, 1)), Vector3f(0, 0, 0));
    UI::Canvas& top = NewCanvas(UI::kRenderModeOverlay, 1);
    NewQuad(top, {-32, -32, 64, 64, {0, 0, 255, 255}}, *m_White);
    UI::Canvas& below = NewCanvas(UI::kRenderModeOverlay, 0);
    NewQuad(below, {-64, -64, 32, 32, kWhite}, *m_Red);
    RenderUIFrame();
    struct Case
    {
        int x, y;
        uint32_t color;
    };
    for (const Case& c : {Case{0, 0, Rgba(0, 0, 255)}, Case{-50, -50, Rgba(255, 0, 0)}, Case{50, 50, Rgba(0, 0, 255)},
                          Case{-50, 50, 0}, Case{-100, -100, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        if (c.color == 0)
            EXPECT_TRUE(IsBackground(OverlayPixel(c.x, c.y))) << std::hex << OverlayPixel(c.x, c.y);
        else
            EXPECT_EQ(OverlayPixel(c.x, c.y), c.color);
    }
}

// A quad without a texture (an image without a sprite) shows its plain
// colour, also right after a textured one (it overlaps it, so it draws
// after it): it draws with the white texture, not with the texture the
// sub-batch before bound.
TEST_F(UIPixels, AnUntexturedQuadAfterATexturedOneShowsItsOwnColour)
{
    InitializeBuiltinTextures();  // the white texture, as the player makes it at start-up
    NewSolidCamera("camera", 0, kBackground);
    UI::Canvas& canvas = NewCanvas(UI::kRenderModeOverlay);
    NewQuad(canvas, {-64, -64, 16, 16, kWhite}, *m_Red);
    NewQuad(canvas, {0, 0, 64, 64, {255, 255, 0, 255}}, *m_Red).SetTexture(nullptr);
    RenderUIFrame();
    EXPECT_EQ(OverlayPixel(-32, -32), Rgba(255, 0, 0));
    EXPECT_EQ(OverlayPixel(32, 32), Rgba(255, 255, 0)) << std::hex << OverlayPixel(32, 32);
}

// White at alpha 0.5 blends halfway over black, whether the alpha is the
// canvas group's or the renderer's colour.
TEST_F(UIPixels, WhiteAtHalfAlphaOverBlackReadsAbout128)
{
    NewSolidCamera("camera", 0, ColorRGBAf(0, 0, 0, 1));
    UI::Canvas& grouped = NewCanvas(UI::kRenderModeOverlay);
    NewQuad(grouped, {-100, -20, -10, 20}, *m_White);
    auto& group = *static_cast<UI::CanvasGroup*>(
        AddComponentUnchecked(*grouped.GetGameObject(), UI::CanvasGroup::kClassID, nullptr, nullptr));
    group.SetAlpha(0.5f);
    UI::Canvas& tinted = NewCanvas(UI::kRenderModeOverlay);
    NewQuad(tinted, {10, -20, 100, 20}, *m_White).SetColor(ColorRGBAf(1, 1, 1, 0.5f));
    RenderUIFrame();
    for (int x : {-50, 50})
    {
        SCOPED_TRACE(x);
        EXPECT_TRUE(Near(OverlayPixel(x, 0), Rgba(128, 128, 128), 1)) << std::hex << OverlayPixel(x, 0);
    }
    EXPECT_EQ(OverlayPixel(0, 0), Rgba(0, 0, 0));
}

// A world canvas behind a cube is depth-tested (less or equal): hidden where
// the cube covers it; an overlay canvas always passes.
TEST_F(UIPixels, AWorldCanvasBehindACubeIsHiddenAndAnOverlayIsNot)
{
    NewSolidCamera("camera", 0, kBackground);
    NewObject("cube", *m_Cube, NewMaterial(UnlitShader(), ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 0));
    UI::Canvas& world = NewCanvas(UI::kRenderModeWorld);
    static_cast<Transform*>(world.GetGameObject()->QueryTransform())->SetPosition(Vector3f(0, 0, 2));
    NewQuad(world, {-2, -2, 2, 2, {0, 255, 0, 255}}, *m_White);
    RenderUIFrame();
    EXPECT_EQ(Pixel(kHalf, kHalf), Rgba(255, 0, 0));       // the cube in front
    EXPECT_EQ(Pixel(kHalf + 45, kHalf), Rgba(0, 255, 0));  // the canvas beside it
    EXPECT_TRUE(IsBackground(Pixel(kHalf + 100, kHalf)));

    UI::Canvas& overlay = NewCanvas(UI::kRenderModeOverlay);
    NewQuad(overlay, {-8, -8, 8, 8, {0, 0, 255, 255}}, *m_White);
    RenderUIFrame();
    EXPECT_EQ(Pixel(kHalf, kHalf), Rgba(0, 0, 255));
    EXPECT_EQ(Pixel(kHalf + 45, kHalf), Rgba(0, 255, 0));
}

// A clip rectangle cuts the quad (root canvas space, per sub-batch).
TEST_F(UIPixels, AClipRectangleCutsItsQuad)
{
    NewSolidCamera("camera", 0, kBackground);
    UI::Canvas& canvas = NewCanvas(UI::kRenderModeOverlay);
    NewQuad(canvas, {-64, -64, 64, 64}, *m_Red).EnableRectClipping(Rectf(-64, -64, 128, 96));  // y up to 32
    RenderUIFrame();
    EXPECT_EQ(OverlayPixel(-40, -40), Rgba(255, 0, 0));
    EXPECT_EQ(OverlayPixel(40, 20), Rgba(255, 0, 0));
    EXPECT_TRUE(IsBackground(OverlayPixel(-40, 50))) << std::hex << OverlayPixel(-40, 50);
}

// The stencil test and the colour mask come from the material's properties.
TEST_F(UIPixels, TheMaterialsStencilAndColourMaskApply)
{
    NewSolidCamera("camera", 0, kBackground);
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> properties;
        bool drawn;
    };
    const Case cases[] = {
        {"defaults", {}, true},
        {"no colour written", {{"_ColorWriteMask", 0}}, false},
        {"stencil equal to 1 over a cleared buffer", {{"_StencilCompare", 3}, {"_StencilRef", 1}}, false},
        {"stencil equal to 0 over a cleared buffer", {{"_StencilCompare", 3}, {"_StencilRef", 0}}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kyvex::Material& material = *Kyvex::Material::CreateMaterial(*m_Material->GetShader(), 0);
        Track(material);
        for (const auto& [name, value] : c.properties)
            material.SetFloat(FastPropertyName::GetOrCreateIndex(name), value);
        UI::Canvas& canvas = NewCanvas(UI::kRenderModeOverlay);
        NewQuad(canvas, {-20, -20, 20, 20}, *m_Red, &material);
        RenderUIFrame();
        if (c.drawn)
            EXPECT_EQ(OverlayPixel(0, 0), Rgba(255, 0, 0));
        else
            EXPECT_TRUE(IsBackground(OverlayPixel(0, 0))) << std::hex << OverlayPixel(0, 0);
        canvas.GetGameObject()->SetActive(false);
    }
}
