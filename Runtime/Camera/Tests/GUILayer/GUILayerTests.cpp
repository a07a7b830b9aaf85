// The screen-space GUI: element rectangles, edge rounding, hit tests with
// depth, ID and layer rules and the pending registrations, the padded
// texture scale, and the 9-slice vertices drawn on the recording device.
#include <gtest/gtest.h>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Camera/GUILayer/GUILayer.h"
#include "Runtime/Camera/GUILayer/GUITexture.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Camera/Tests/Effects/EffectsTestSupport.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

namespace
{
// Reports a fixed 1024 x 768 screen, so a normalized viewport rectangle turns into known pixel
// numbers.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 1024; }
    int GetHeight() const override { return 768; }
};

class GUILayerTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first. The recording device is installed after it and before the
        // camera and its GUILayer are created, and the device it replaces is kept for TearDown.
        CameraSceneTest::SetUp();
        previous = GetGfxDeviceNoCheck();
        SetGfxDevice(&device);
        camera = &NewCamera("Main", 0);
        camera->SetTargetSurfaceSize(1024, 768);
        Kyvex::GameObject& cameraObject = *camera->GetGameObject();
        layer = static_cast<GUILayer*>(AddComponentByName(cameraObject, "GUILayer", nullptr));
    }
    void TearDown() override
    {
        // The base teardown runs while the test device is still installed. The earlier device must
        // be back before the device member is destroyed, or the global pointer would dangle.
        CameraSceneTest::TearDown();
        SetGfxDevice(previous);
    }
    // Position x and y and scale x and y are fractions of the viewport, and position z is the
    // depth used to order hits. The element cannot be hit until the layer has rendered once after
    // its creation.
    GUITexture& NewElement(const Vector3f& position, const Vector3f& scale, int objectLayer = 0)
    {
        Kyvex::GameObject& gameObject = NewGameObject("element", "GUITexture");
        gameObject.SetLayer(objectLayer);
        Transform& transform = Get<Transform>(gameObject);
        transform.SetPosition(position);
        transform.SetLocalScale(scale);
        return Get<GUITexture>(gameObject);
    }
    TestGfxDevice device;
    GfxDevice* previous = nullptr;
    Camera* camera = nullptr;
    GUILayer* layer = nullptr;
};
} // namespace

TEST(GUIElements, EdgesRoundToTheNearestPixelHalvesUp)
{
    struct Case
    {
        float edge;
        int pixel;
    };
    // The results match floor(edge + 0.5): -1.5 becomes floor(-1.0) = -1 and -0.5 becomes floor(0)
    // = 0. Rounding halves away from zero would give -2 and -1, and truncating after adding 0.5
    // would turn -1.0 into 0.
    for (const Case c : {Case{10.5f, 11}, Case{-0.5f, 0}, Case{-1.5f, -1}, Case{-1.0f, -1}, Case{2.49f, 2}})
        EXPECT_EQ(RoundGUIEdge(c.edge), c.pixel) << c.edge;
}

TEST(GUIElements, APaddedTextureScalesMainTexByItsDataShare)
{
    // The scale is the data size over the device size: 100 / 128 = 0.78125 and 60 / 64 = 0.9375.
    const Vector2f scale = ComputeGUITextureScale(100, 60, 128, 64, 0);
    EXPECT_EQ(scale.x, 0.78125f);
    EXPECT_EQ(scale.y, 0.9375f);
    // The last argument shifts the device size down. A height of 1 shifted by 1 is 0, and the
    // scale falls back to 1 instead of dividing by it.
    const Vector2f tiny = ComputeGUITextureScale(100, 60, 128, 1, 1);
    EXPECT_EQ(tiny.y, 1.0f); // the shifted device height is below 1
}

TEST_F(GUILayerTest, TransformPlacesTheRectInViewportFractionsAndTheInsetInPixels)
{
    // The position is the centre of the rectangle: 0.5 * 1024 = 512 wide around x 512 starts at
    // 256, and 0.5 * 768 = 384 high around y 384 starts at 192.
    GUITexture& element = NewElement(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 1));
    const Rectf cameraRect(0, 0, 1024, 768);
    EXPECT_EQ(element.GetScreenRect(cameraRect), Rectf(256, 192, 512, 384));
    // With zero scale the rectangle shrinks to the point (512, 384). The inset then supplies the
    // whole size and shifts the corner by -16, to (496, 368).
    GUITexture& inset = NewElement(Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0, 1));
    inset.SetPixelInset(Rectf(-16, -16, 32, 32));
    EXPECT_EQ(inset.GetScreenRect(cameraRect), Rectf(496, 368, 32, 32));
}

TEST_F(GUILayerTest, HitTestsPreferDepthThenTheLowerIDAndMissRightAndTopEdges)
{
    // All three elements cover the same pixels, x 256 to 768 and y 192 to 576, so depth and
    // instance ID alone decide between them.
    GUITexture& low = NewElement(Vector3f(0.5f, 0.5f, 1), Vector3f(0.5f, 0.5f, 1));
    GUITexture& high = NewElement(Vector3f(0.5f, 0.5f, 2), Vector3f(0.5f, 0.5f, 1));
    GUITexture& equal = NewElement(Vector3f(0.5f, 0.5f, 2), Vector3f(0.5f, 0.5f, 1));
    // Rendering registers the pending elements. Without it the static hit tests below would find
    // none of them.
    layer->Render();
    const Rectf rect(0, 0, 1024, 768);
    // Two at z 2 above the one at z 1: the lower instance ID of the two wins.
    GUITexture* lowerID = high.GetInstanceID() < equal.GetInstanceID() ? &high : &equal;
    EXPECT_EQ(GUILayer::HitTestAt(Vector2f(300, 300), rect, ~0u), lowerID);
    EXPECT_EQ(GUILayer::HitTestAt(Vector2f(256, 192), rect, ~0u), lowerID); // left and bottom edges hit
    EXPECT_EQ(GUILayer::HitTestAt(Vector2f(768, 300), rect, ~0u), nullptr); // right edge misses
    EXPECT_EQ(GUILayer::HitTestAt(Vector2f(300, 576), rect, ~0u), nullptr); // top edge misses
    // The last argument is a mask of object layers, and an empty mask excludes every element.
    EXPECT_EQ(GUILayer::HitTestAt(Vector2f(300, 300), rect, 0u), nullptr);
    // The element moves in front at z 3, and the next hit test sees the new depth without another
    // Render.
    Get<Transform>(*low.GetGameObject()).SetLocalPosition(Vector3f(0.5f, 0.5f, 3));
    EXPECT_EQ(GUILayer::HitTestAt(Vector2f(300, 300), rect, ~0u), &low);
}

TEST_F(GUILayerTest, LayerTwoIsNeverHitAndNewElementsWaitForTheNextRender)
{
    NewElement(Vector3f(0.5f, 0.5f, 0), Vector3f(1, 1, 1), 2);
    // Rendering first makes sure the miss below comes from the object layer and not from a
    // registration that is still pending.
    layer->Render();
    EXPECT_EQ(layer->HitTest(512, 384), nullptr);
    GUITexture& later = NewElement(Vector3f(0.5f, 0.5f, 0), Vector3f(1, 1, 1));
    EXPECT_EQ(layer->HitTest(512, 384), nullptr);
    layer->Render();
    EXPECT_EQ(layer->HitTest(512, 384), &later);
    EXPECT_EQ(layer->HitTest(2000, 384), nullptr); // outside the camera
}

// Elements are drawn in the camera's viewport; a camera over the top-right
// quarter of a 1024 x 768 screen finds the element drawn under the point.
TEST_F(GUILayerTest, HitTestsOfAQuarterScreenCameraFindWhatIsDrawnUnderThePoint)
{
    // The factory must be set before InitScreenManager, which creates the manager through it.
    SetScreenManagerFactory([]() -> ScreenManager* { return new FixedScreen; });
    InitScreenManager();
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    GUITexture& element = NewElement(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 1));
    layer->Render();
    // Drawn at (128, 96, 256, 192) of the camera's (512, 384, 512, 384).
    const struct
    {
        // Points are in screen pixels, where the element covers x 640 to 896 and y 480 to 672. Its
        // lower left corner (640, 480) therefore hits, while x 896 and y 672 lie on the edges that
        // miss.
        float x, y;
        GUIElement* hit;
    } cases[] = {
        {700, 500, &element}, {880, 660, &element}, {640, 480, &element},
        {600, 450, nullptr},  {896, 500, nullptr},  {700, 672, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layer->HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
    // The screen manager and its factory are global, so both are cleared to keep the fixed size
    // out of later tests.
    ReleaseScreenManager();
    SetScreenManagerFactory(nullptr);
}

namespace
{
// Draws GUI textures through a shader registered under the builtin resource name, with a 64 x 32
// texture whose size gives exact UV fractions for whole-pixel borders.
class GUITextureDraw : public EffectsTest
{
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        Shader& shader = MappedShader("Hidden/GUITextureForTests");
        GetBuiltinResourceManager().RegisterResource("Internal-GUITexture.shader", Shader::kClassID,
                                                     shader.GetInstanceID());
        texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
        texture->InitTexture(64, 32, kTexFormatRGBA32, 0);
        gameObject = &CreateGameObject("gui", "Transform", "GUITexture", nullptr);
    }
    void TearDown() override
    {
        // The element goes before the texture it may still refer to, and the class-wide cleanup
        // comes before the base teardown.
        DestroyGameObjectHierarchy(*gameObject);
        DeleteSingleObject(texture);
        GUITexture::CleanupClass();
        EffectsTest::TearDown();
    }
    Texture2D* texture = nullptr;
    Kyvex::GameObject* gameObject = nullptr;
};
} // namespace

TEST_F(GUITextureDraw, NineSliceGridWithBordersInPixelsAndUVs)
{
    GUITexture& element = *gameObject->QueryComponent<GUITexture>();
    element.SetTexture(texture);
    element.SetColor(ColorRGBAf(1, 0.5f, 0, 1));
    // The order is left, right, top, bottom, as the expected columns and rows below show.
    element.SetBorders(8, 4, 2, 6);
    element.DrawElement(Rectf(10.5f, 20.2f, 100, 50));
    ASSERT_EQ(device.drawnRanges.size(), 1u);
    // Nine quads of two triangles each need 9 * 6 = 54 indices, and they share a grid of 4 x 4 =
    // 16 vertices.
    EXPECT_EQ(device.drawnRanges[0].indexCount, 54u);
    const auto v = DrawnVertices();
    ASSERT_EQ(v.size(), 16u);
    // The outer edges round before the borders are applied: 10.5 gives 11 and 110.5 gives 111, so
    // the inner columns are 11 + 8 = 19 and 111 - 4 = 107. Rows run from the bottom: 20.2 gives
    // 20, then 20 + 6 = 26 and 70 - 2 = 68.
    const float xs[4] = {11, 19, 107, 111}, ys[4] = {20, 26, 68, 70};
    // Borders are texture pixels here, divided by the width 64 for u and the height 32 for v.
    const float us[4] = {0, 8 / 64.0f, 1 - 4 / 64.0f, 1}, vs[4] = {0, 6 / 32.0f, 1 - 2 / 32.0f, 1};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const EffectVertex& vertex = v[size_t(4 * row + column)];
            EXPECT_EQ(vertex.position, Vector3f(xs[column], ys[row], 0)) << row << column;
            EXPECT_FLOAT_EQ(vertex.u, us[column]);
            EXPECT_FLOAT_EQ(vertex.v, vs[row]);
            // The green value 0.5 is 127.5 of 255 and packs as 128.
            EXPECT_EQ(vertex.color.GetPacked(), ColorRGBA32(255, 128, 0, 255).GetPacked());
        }

    // Borders wider than the rectangle: the inner columns cross, as drawn.
    element.SetBorders(4, 4, 4, 4);
    element.DrawElement(Rectf(0, 0, 6, 20));
    ASSERT_EQ(device.drawnRanges.size(), 2u);
    const auto crossed = DrawnVertices(1);
    ASSERT_EQ(crossed.size(), 16u);
    // The left border ends at 0 + 4 = 4 and the right one starts at 6 - 4 = 2. The borders are not
    // clamped to the width of 6.
    const float narrow[4] = {0, 4, 2, 6};
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(crossed[size_t(column)].position.x, narrow[column]) << column;
}

TEST_F(GUITextureDraw, DrawTextureWithoutTextureLogsAndDrawsNothing)
{
    ConsoleCapture console;
    DrawGUITextureSimple(Rectf(0, 0, 10, 10), nullptr, ColorRGBA32(255, 255, 255, 255), nullptr);
    EXPECT_NE(console.Text().find("DrawGUITexture: texture is null"), std::string::npos);
    EXPECT_TRUE(device.drawnRanges.empty());
}

TEST_F(GUITextureDraw, DrawTextureOfAQuadKeepsTheTextureUprightInYDownSpace)
{
    // With all four borders zero the draw needs a single quad, so 4 vertices come out instead of
    // 16.
    DrawGUITexture(Rectf(0, 0, 10, 20), texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(1, 2, 3, 4), nullptr);
    ASSERT_EQ(device.drawnRanges.size(), 1u);
    const auto v = DrawnVertices();
    ASSERT_EQ(v.size(), 4u);
    // In y-down space the bottom of the rectangle is y 20, and it takes v 0. The top right corner
    // (10, 0) takes u 1 and v 1.
    EXPECT_EQ(v[0].position, Vector3f(0, 20, 0));
    EXPECT_EQ(v[0].v, 0.0f);
    EXPECT_EQ(v[3].position, Vector3f(10, 0, 0));
    EXPECT_EQ(v[3].u, 1.0f);
    EXPECT_EQ(v[3].v, 1.0f);
}
