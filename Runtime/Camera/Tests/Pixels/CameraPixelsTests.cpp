// Scenes drawn by cameras through the render manager on the OpenGL ES
// device, read back pixel by pixel: the clear and an unlit cube, a second
// camera's viewport, overlay cameras by clear flags, viewport rects and
// orthographic sizes, near planes behind an orthographic camera, cameras
// sharing a render texture, manual and replacement renders, one-frame
// meshes, a Lambert sphere lit by a directional and a point light (mirrored
// too), and two transparent quads blended back to front.
#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/Camera/Tests/Pixels/CameraPixelsFixture.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Tools/DataBuilder/Testing/BuiltinResources.h"

namespace
{
TEST_F(CameraPixels, AnUnlitCubeFillsItsProjectedBoundsOverTheClearColour)
{
    NewSolidCamera("Main", 0.0f, kBackground);
    NewObject("cube", *m_Cube, NewMaterial(UnlitShader(), ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 0));
    RenderFrame();
    EXPECT_EQ(Pixel(128, 128), Rgba(255, 0, 0));
    for (const auto& [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}})
        EXPECT_TRUE(IsBackground(Pixel(x, y))) << x << ", " << y << ": " << std::hex << Pixel(x, y);
    // The front face (z = -0.5, 4.5 in front of the camera) spans
    // +-0.5 / (4.5 tan 30) of the half width: 128 +- 24.6 pixels.
    int minX = kCameraPixelsSize, maxX = -1, minY = kCameraPixelsSize, maxY = -1;
    for (int y = 0; y < kCameraPixelsSize; ++y)
        for (int x = 0; x < kCameraPixelsSize; ++x)
            if (Pixel(x, y) == Rgba(255, 0, 0))
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    const float half = 0.5f / (4.5f * std::tan(30.0f * 3.14159265f / 180.0f)) * 128.0f;
    EXPECT_NEAR(minX, 128.0f - half, 1.0f);
    EXPECT_NEAR(maxX + 1, 128.0f + half, 1.0f);
    EXPECT_NEAR(minY, 128.0f - half, 1.0f);
    EXPECT_NEAR(maxY + 1, 128.0f + half, 1.0f);
}

// The built-in "Hidden/Internal-Colored" draws its colour, blended over what
// is there by its default alpha blending.
TEST_F(CameraPixels, TheBuiltinColoredShaderDrawsItsColourAlphaBlended)
{
    NewSolidCamera("Main", 0.0f, ColorRGBAf(0, 0, 0, 1));
    NewObject("quad", *m_Quad, NewMaterial(BuiltinShaderText(69), ColorRGBAf(1, 0.5f, 0, 0.5f)), Vector3f(0, 0, 0));
    RenderFrame();
    const uint32_t centre = Pixel(128, 128);
    EXPECT_NEAR(Channel(centre, 0), 128, 1) << std::hex << centre;
    EXPECT_NEAR(Channel(centre, 1), 64, 1) << std::hex << centre;
    EXPECT_EQ(Channel(centre, 2), 0) << std::hex << centre;
}

TEST_F(CameraPixels, ASecondCameraWithAQuarterViewportCoversExactlyTheTopRightQuadrant)
{
    NewSolidCamera("Main", 0.0f, kBackground);
    Camera& second = NewSolidCamera("Second", 1.0f, ColorRGBAf(0, 1, 0, 1));
    second.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    RenderFrame();
    int wrong = 0;
    for (int y = 0; y < kCameraPixelsSize; ++y)
        for (int x = 0; x < kCameraPixelsSize; ++x)
        {
            const bool inside = x >= 128 && y >= 128;
            const bool right = inside ? Pixel(x, y) == Rgba(0, 255, 0) : IsBackground(Pixel(x, y));
            if (!right && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << Pixel(x, y);
        }
    EXPECT_EQ(wrong, 0);
}

// An overlay camera of a higher depth draws only its layer over the main
// camera's picture: clearing depth only, its quad behind the main camera's
// shows through; clearing nothing, the main camera's depth still hides it.
TEST_F(CameraPixels, AnOverlayCameraDrawsItsLayerOverTheMainPictureByItsClearFlags)
{
    constexpr unsigned kOverlayLayer = 8;
    Camera& main = NewSolidCamera("Main", 0.0f, kBackground);
    main.SetCullingMask(~(1u << kOverlayLayer));
    Camera& overlay = NewSolidCamera("Overlay", 1.0f, ColorRGBAf(1, 1, 1, 1));
    overlay.SetCullingMask(1u << kOverlayLayer);
    NewObject("near", *m_Quad, NewMaterial(UnlitShader(), ColorRGBAf(1, 0, 0, 1)), Vector3f(-0.5f, 0, 0));
    MeshRenderer& far =
        NewObject("far", *m_Quad, NewMaterial(UnlitShader(), ColorRGBAf(0, 1, 0, 1)), Vector3f(0, 0, 1));
    far.GetGameObject()->SetLayer(kOverlayLayer);
    // The near quad covers x -1..0 (pixels 84..128 five units away), the
    // far one x -0.5..0.5 one unit further back (pixels 110..146).
    const struct
    {
        uint32_t clearFlags;
        uint32_t overlap; // where the far quad lies behind the near one
    } cases[] = {
        {kCameraClearDepthOnly, Rgba(0, 255, 0)},
        {kCameraClearNothing, Rgba(255, 0, 0)},
    };
    for (const auto& c : cases)
    {
        overlay.SetClearFlags(c.clearFlags);
        RenderFrame();
        EXPECT_EQ(Pixel(95, 128), Rgba(255, 0, 0)) << c.clearFlags;
        EXPECT_EQ(Pixel(120, 128), c.overlap) << c.clearFlags;
        EXPECT_EQ(Pixel(140, 128), Rgba(0, 255, 0)) << c.clearFlags;
        EXPECT_TRUE(IsBackground(Pixel(10, 10))) << c.clearFlags;
        EXPECT_TRUE(IsBackground(Pixel(128, 200))) << c.clearFlags;
    }
}

TEST_F(CameraPixels, ALambertSphereLitFromTheCamerasSideIsBrighterAtItsCentreThanAtItsRim)
{
    NewSolidCamera("Main", 0.0f, kBackground);
    NewObject("sphere", *m_Sphere, NewMaterial(LambertShader(), ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 0, 0),
              Vector3f(2, 2, 2));
    // The directional light shines along +z, from the camera's side.
    NewLight(kLightDirectional, Vector3f(0, 0, -10), Quaternionf::identity(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    RenderFrame();
    // The sphere (radius 1, 5 units away) covers about 45 pixels around the centre.
    const uint32_t centre = Pixel(128, 128);
    EXPECT_NEAR(Channel(centre, 0), 128, 2);
    for (const auto& [x, y] : {std::pair{128 - 40, 128}, {128 + 40, 128}, {128, 128 - 40}, {128, 128 + 40}})
        EXPECT_GT(Brightness(centre), Brightness(Pixel(x, y)) + 60) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}, {128, 200}})
        EXPECT_TRUE(IsBackground(Pixel(x, y))) << x << ", " << y;
}

// Mirrored spheres show their lit front as an unmirrored one does, alone,
// side by side (one run of the batch renderer) and next to an unmirrored one:
// drawn with the wrong faces culled, the dark inside of the far half shows.
TEST_F(CameraPixels, MirroredSpheresShowTheirLitFront)
{
    NewSolidCamera("Main", 0.0f, kBackground);
    Kyvex::Material& lambert = NewMaterial(LambertShader(), ColorRGBAf(1, 1, 1, 1));
    MeshRenderer& left = NewObject("left", *m_Sphere, lambert, Vector3f(-1.6f, 0, 0), Vector3f(2, 2, 2));
    MeshRenderer& right = NewObject("right", *m_Sphere, lambert, Vector3f(1.6f, 0, 0), Vector3f(2, 2, 2));
    NewLight(kLightDirectional, Vector3f(0, 0, -10), Quaternionf::identity(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    RenderFrame();
    // Where each sphere faces the camera: 1.6 / (4 tan 30) x 128 = 89 pixels either side.
    const int leftX = 128 - 89, rightX = 128 + 89;
    const uint32_t lit = Pixel(leftX, 128);
    ASSERT_NEAR(Channel(lit, 0), 128, 2);
    const struct
    {
        Vector3f left, right;
    } cases[] = {
        {Vector3f(-2, 2, 2), Vector3f(2, 2, 2)},
        {Vector3f(-2, 2, 2), Vector3f(2, -2, 2)},
        {Vector3f(2, 2, -2), Vector3f(-2, -2, -2)},
    };
    for (const auto& c : cases)
    {
        Get<Transform>(*left.GetGameObject()).SetLocalScale(c.left);
        Get<Transform>(*right.GetGameObject()).SetLocalScale(c.right);
        RenderFrame();
        EXPECT_NEAR(Channel(Pixel(leftX, 128), 0), Channel(lit, 0), 2) << c.left.x << " " << c.right.x;
        EXPECT_NEAR(Channel(Pixel(rightX, 128), 0), Channel(lit, 0), 2) << c.left.x << " " << c.right.x;
    }
}

TEST_F(CameraPixels, APointLightAddsItsPassOnlyToObjectsWithinItsRange)
{
    // One quality level with two pixel lights.
    QualitySettings quality(kMemBaseObject, kCreateObjectDefault);
    QualitySetting level;
    level.pixelLightCount = 2;
    quality.SetLevels({level}, 0);
    Object* savedQuality = GetManagerContext().GetManager(kQualitySettingsSlot);
    GetManagerContext().SetManager(kQualitySettingsSlot, &quality);
    Camera& camera = NewSolidCamera("Main", 0.0f, kBackground);
    Kyvex::Material& lambert = NewMaterial(LambertShader(), ColorRGBAf(1, 1, 1, 1));
    NewObject("left", *m_Sphere, lambert, Vector3f(-1.6f, 0, 0), Vector3f(2, 2, 2));
    NewObject("right", *m_Sphere, lambert, Vector3f(1.6f, 0, 0), Vector3f(2, 2, 2));
    NewLight(kLightDirectional, Vector3f(0, 0, -10), Quaternionf::identity(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    // The whole screen and its top-right quarter, where the point light's
    // scissor rectangle follows the viewport.
    const struct
    {
        Rectf viewport;
        int centre, half; // of the viewport, in pixels
    } cases[] = {
        {Rectf(0, 0, 1, 1), 128, 128},
        {Rectf(0.5f, 0.5f, 0.5f, 0.5f), 192, 64},
    };
    Light* point = nullptr;
    for (const auto& c : cases)
    {
        if (point != nullptr)
            point->SetEnabled(false);
        camera.SetNormalizedViewportRect(c.viewport);
        RenderFrame();
        // Where each sphere faces the camera: 1.6 / (4 tan 30) of the half viewport either side.
        const int aside = int(1.6f / (4.0f * std::tan(30.0f * 3.14159265f / 180.0f)) * c.half);
        const int leftX = c.centre - aside, rightX = c.centre + aside, y = c.centre;
        const uint32_t leftBefore = Pixel(leftX, y), rightBefore = Pixel(rightX, y);

        // A red point light just in front of the right sphere, range 1.2.
        if (point == nullptr)
            point = &NewLight(kLightPoint, Vector3f(1.6f, 0, -1.6f), Quaternionf::identity(), ColorRGBAf(1, 0, 0, 1));
        point->SetRange(1.2f);
        point->SetEnabled(true);
        RenderFrame();
        EXPECT_EQ(Pixel(leftX, y), leftBefore) << c.half;
        EXPECT_GT(Channel(Pixel(rightX, y), 0), Channel(rightBefore, 0) + 50) << c.half;
        EXPECT_EQ(Channel(Pixel(rightX, y), 1), Channel(rightBefore, 1)) << c.half;
        EXPECT_TRUE(IsBackground(Pixel(c.centre, c.centre))) << c.half;
    }
    GetManagerContext().SetManager(kQualitySettingsSlot, savedQuality);
}

TEST_F(CameraPixels, AnOffscreenCamerasTextureShowsThisFramesPictureOnAQuad)
{
    RenderTexture* target = &NewTextureOnAQuad();
    Camera& offscreen = NewSolidCamera("Offscreen", -1.0f, ColorRGBAf(1, 1, 0, 1));
    offscreen.SetTargetTexture(target);
    NewSolidCamera("Main", 0.0f, kBackground);
    for (const ColorRGBAf& picture : {ColorRGBAf(1, 1, 0, 1), ColorRGBAf(0, 1, 1, 1)})
    {
        offscreen.SetBackgroundColor(picture);
        GetRenderManager().RenderOffscreenCameras();
        RenderFrame();
        EXPECT_EQ(Pixel(128, 128), Rgba(uint32_t(picture.r * 255), uint32_t(picture.g * 255), uint32_t(picture.b * 255)));
        EXPECT_TRUE(IsBackground(Pixel(0, 0)));
    }
    offscreen.SetTargetTexture(nullptr);
    target->Release();
    DestroyObjectByInstanceID(target->GetInstanceID());
}

TEST_F(CameraPixels, TransparentQuadsBlendBackToFront)
{
    NewSolidCamera("Main", 0.0f, kBackground);
    // Red behind blue, both at 50 % alpha, overlapping in the middle.
    NewObject("red", *m_Quad, NewMaterial(TransparentShader(), ColorRGBAf(1, 0, 0, 0.5f)), Vector3f(-0.25f, 0, 1));
    NewObject("blue", *m_Quad, NewMaterial(TransparentShader(), ColorRGBAf(0, 0, 1, 0.5f)), Vector3f(0.25f, 0, 0));
    RenderFrame();
    // Background, then red over it, then blue over that.
    const float background[3] = {51, 76.5f, 102};
    for (int c = 0; c < 3; ++c)
    {
        const float red = (c == 0 ? 255.0f : 0.0f) * 0.5f + background[c] * 0.5f;
        const float blue = (c == 2 ? 255.0f : 0.0f) * 0.5f + red * 0.5f;
        EXPECT_NEAR(Channel(Pixel(128, 128), c), blue, 2.0f) << c;
    }
}

// The pixels of a colour in one row or column of the frame: [first, end).
struct Span
{
    int first = -1, end = -1;
};
Span SpanOf(const std::function<uint32_t(int)>& at, uint32_t colour)
{
    Span span;
    for (int i = 0; i < kCameraPixelsSize; ++i)
        if (at(i) == colour)
        {
            if (span.first < 0)
                span.first = i;
            span.end = i + 1;
        }
    return span;
}

// An orthographic camera over a green screen-wide camera that draws no
// layer: its viewport is
// the part of the screen it clears and draws in (clipped to the screen), and
// a unit quad spans 1 / (2 size) of the viewport's height and, through the
// viewport's aspect, the same number of pixels across.
TEST_F(CameraPixels, ViewportRectsAndOrthographicSizesPlaceAUnitQuad)
{
    NewSolidCamera("Under", -1.0f, ColorRGBAf(0, 1, 0, 1)).SetCullingMask(0);
    Camera& camera = NewSolidCamera("Ortho", 0.0f, kBackground);
    camera.SetOrthographic(true);
    NewObject("quad", *m_Quad, NewMaterial(UnlitShader(), ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 0));
    const struct
    {
        float size;
        Rectf viewport;
        RectInt pixels; // where the camera draws
        Span x, y;      // of the quad
    } cases[] = {
        {1.0f, Rectf(0, 0, 1, 1), RectInt(0, 0, 256, 256), {64, 192}, {64, 192}},
        {2.0f, Rectf(0, 0, 1, 1), RectInt(0, 0, 256, 256), {96, 160}, {96, 160}},
        {0.25f, Rectf(0, 0, 1, 1), RectInt(0, 0, 256, 256), {0, 256}, {0, 256}},
        {1.0f, Rectf(0, 0, 0.5f, 1), RectInt(0, 0, 128, 256), {0, 128}, {64, 192}},
        {1.0f, Rectf(-0.5f, 0, 1, 1), RectInt(0, 0, 128, 256), {0, 128}, {64, 192}},
        {1.0f, Rectf(0.5f, 0.5f, 1, 1), RectInt(128, 128, 128, 128), {160, 224}, {160, 224}},
        {1.0f, Rectf(0.25f, 0, 0.5f, 0.5f), RectInt(64, 0, 128, 128), {96, 160}, {32, 96}},
    };
    for (const auto& c : cases)
    {
        camera.SetOrthographicSize(c.size);
        camera.SetNormalizedViewportRect(c.viewport);
        RenderFrame();
        const auto inside = [&c](int x, int y) {
            return x >= c.pixels.x && x < c.pixels.x + c.pixels.width && y >= c.pixels.y &&
                   y < c.pixels.y + c.pixels.height;
        };
        const int midX = (c.x.first + c.x.end) / 2, midY = (c.y.first + c.y.end) / 2;
        const Span x = SpanOf([&](int i) { return Pixel(i, midY); }, Rgba(255, 0, 0));
        const Span y = SpanOf([&](int i) { return Pixel(midX, i); }, Rgba(255, 0, 0));
        EXPECT_EQ(x.first, c.x.first) << c.size << " " << c.viewport.x;
        EXPECT_EQ(x.end, c.x.end) << c.size << " " << c.viewport.x;
        EXPECT_EQ(y.first, c.y.first) << c.size << " " << c.viewport.x;
        EXPECT_EQ(y.end, c.y.end) << c.size << " " << c.viewport.x;
        int wrong = 0;
        for (int py = 0; py < kCameraPixelsSize; py += 3)
            for (int px = 0; px < kCameraPixelsSize; px += 3)
            {
                const bool quad = px >= c.x.first && px < c.x.end && py >= c.y.first && py < c.y.end;
                const uint32_t pixel = Pixel(px, py);
                const bool right = !inside(px, py) ? pixel == Rgba(0, 255, 0)
                                                   : (quad ? pixel == Rgba(255, 0, 0) : IsBackground(pixel));
                if (!right && wrong++ < 3)
                    ADD_FAILURE() << c.size << " " << c.viewport.x << ": (" << px << ", " << py << ") is " << std::hex
                                  << pixel;
            }
    }
}

// The default clear, the sky, falls back to the background colour when the
// scene has no sky material.
TEST_F(CameraPixels, ASkyClearWithoutASkyMaterialClearsToTheBackgroundColour)
{
    Camera& camera = NewSolidCamera("Main", 0.0f, kBackground);
    camera.SetClearFlags(kCameraClearSkybox);
    RenderFrame();
    EXPECT_TRUE(IsBackground(Pixel(128, 128))) << std::hex << Pixel(128, 128);
}

// A script renders a disabled camera into its texture between frames; the
// frame then shows that picture, and the screen camera is not disturbed.
TEST_F(CameraPixels, AManualRenderOfADisabledCameraFillsItsTextureForTheFrame)
{
    RenderTexture* target = &NewTextureOnAQuad();
    Camera& probe = NewSolidCamera("Probe", -1.0f, ColorRGBAf(0, 1, 1, 1));
    probe.SetTargetTexture(target);
    probe.SetCullingMask(0);
    probe.SetEnabled(false);
    Camera& main = NewSolidCamera("Main", 0.0f, kBackground);
    main.SetNormalizedViewportRect(Rectf(0.25f, 0.25f, 0.5f, 0.5f));
    for (const ColorRGBAf& picture : {ColorRGBAf(0, 1, 1, 1), ColorRGBAf(1, 0, 1, 1)})
    {
        Device().BeginFrame();
        probe.SetBackgroundColor(picture);
        probe.RenderManual(kRenderFlagSetupTargetAndViewport, nullptr, "");
        Device().EndFrame();
        RenderFrame();
        EXPECT_EQ(Pixel(128, 128), Rgba(uint32_t(picture.r * 255), uint32_t(picture.g * 255), uint32_t(picture.b * 255)));
        EXPECT_TRUE(IsBackground(Pixel(70, 70))) << std::hex << Pixel(70, 70);
    }
    probe.SetTargetTexture(nullptr);
    target->Release();
    DestroyObjectByInstanceID(target->GetInstanceID());
}

// An orthographic camera's near plane may lie behind it: what lies between
// the two planes is drawn, in front of the camera or behind it.
TEST_F(CameraPixels, AnOrthographicCameraDrawsBetweenANearPlaneBehindItAndItsFarPlane)
{
    Camera& camera = NewSolidCamera("Main", 0.0f, kBackground);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0f);
    camera.SetNearClipPlane(-4.0f);
    camera.SetFarClipPlane(6.0f);
    NewObject("behind", *m_Quad, NewMaterial(UnlitShader(), ColorRGBAf(1, 0, 0, 1)), Vector3f(-0.5f, 0, -8));
    NewObject("ahead", *m_Quad, NewMaterial(UnlitShader(), ColorRGBAf(0, 0, 1, 1)), Vector3f(0.5f, 0, 0));
    NewObject("beyond", *m_Quad, NewMaterial(UnlitShader(), ColorRGBAf(0, 1, 0, 1)), Vector3f(0, 0.5f, 2));
    NewObject("too far behind", *m_Quad, NewMaterial(UnlitShader(), ColorRGBAf(1, 1, 0, 1)), Vector3f(0, -0.5f, -10));
    RenderFrame();
    EXPECT_EQ(Pixel(80, 128), Rgba(255, 0, 0));
    EXPECT_EQ(Pixel(176, 128), Rgba(0, 0, 255));
    EXPECT_TRUE(IsBackground(Pixel(128, 200))) << std::hex << Pixel(128, 200);
    EXPECT_TRUE(IsBackground(Pixel(128, 56))) << std::hex << Pixel(128, 56);
}

// A one-frame mesh for one camera is drawn by that camera only, on its
// layer's terms; one for the scene by every camera; neither outlives its frame.
TEST_F(CameraPixels, OneFrameMeshesAreDrawnByTheirCameraOrByAllForOneFrame)
{
    Camera& left = NewSolidCamera("Left", 0.0f, kBackground);
    left.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    Camera& right = NewSolidCamera("Right", 1.0f, kBackground);
    right.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    right.SetCullingMask(~(1u << 9));
    Kyvex::Material& red = NewMaterial(UnlitShader(), ColorRGBAf(1, 0, 0, 1));
    Matrix4x4f above;
    above.SetTranslate(Vector3f(0, 1, 0));
    // Each half's centre column, a unit above the middle.
    const auto shown = [this](int x, int y) { return Pixel(x, y) == Rgba(255, 0, 0); };
    const struct
    {
        Camera* camera;
        int layer;
        bool leftShows, rightShows;
    } cases[] = {
        {&left, 0, true, false},
        {&right, 0, false, true},
        {nullptr, 0, true, true},
        {nullptr, 9, true, false},
    };
    for (const auto& c : cases)
    {
        AddMeshIntermediateRenderer(above, m_Cube, red.GetInstanceID(), c.layer, 0, false, 0, c.camera);
        RenderFrame();
        GetRendererScene().ClearIntermediateRenderers(); // the player's end of frame
        EXPECT_EQ(shown(64, 128 + 36), c.leftShows) << c.layer;
        EXPECT_EQ(shown(192, 128 + 36), c.rightShows) << c.layer;
        RenderFrame();
        EXPECT_FALSE(shown(64, 128 + 36)) << c.layer;
        EXPECT_FALSE(shown(192, 128 + 36)) << c.layer;
    }
}

// A render with a replacement shader draws each object with the replacement's
// sub-shader of the object's tag value, skips objects whose shader has none,
// and with an empty tag draws every object with the first sub-shader.
TEST_F(CameraPixels, ARenderWithAReplacementShaderDrawsEachObjectByItsTag)
{
    const auto tagged = [](const std::string& name, const std::string& tag, const std::string& colour) {
        const std::string tags = tag.empty() ? "" : "Tags { \"RenderType\" = \"" + tag + "\" } ";
        return "Shader \"" + name + "\" { " + kColorProperty + "SubShader { " + tags + "Pass { " +
               Program("v = " + colour + ";", "c = v;") + " } } }";
    };
    Kyvex::Material& replacementHolder = NewMaterial(
        "Shader \"Test/Replacement\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { " +
            Program("v = vec4(0.0, 1.0, 0.0, 1.0);", "c = v;") +
            " } } SubShader { Tags { \"RenderType\" = \"Other\" } Pass { " +
            Program("v = vec4(0.0, 0.0, 1.0, 1.0);", "c = v;") + " } } }",
        ColorRGBAf(1, 1, 1, 1));
    Shader* replacement = replacementHolder.GetShader();
    NewObject("opaque", *m_Cube, NewMaterial(tagged("Test/Opaque", "Opaque", "_Color"), ColorRGBAf(1, 0, 0, 1)),
              Vector3f(-1.5f, 0, 0));
    NewObject("other", *m_Cube, NewMaterial(tagged("Test/Other", "Other", "_Color"), ColorRGBAf(1, 0, 0, 1)),
              Vector3f(0, 0, 0));
    NewObject("untagged", *m_Cube, NewMaterial(tagged("Test/Untagged", "", "_Color"), ColorRGBAf(1, 0, 0, 1)),
              Vector3f(1.5f, 0, 0));
    Camera& camera = NewSolidCamera("Main", 0.0f, kBackground);
    camera.SetEnabled(false);
    // The cubes' centres: 1.5 / (5 tan 30) x 128 = 67 pixels aside.
    const int xs[3] = {128 - 67, 128, 128 + 67};
    const uint32_t green = Rgba(0, 255, 0), blue = Rgba(0, 0, 255), none = 0;
    const struct
    {
        const char* tag;
        uint32_t shown[3]; // 0: the background
    } cases[] = {
        {"RenderType", {green, blue, none}},
        {"", {green, green, green}},
    };
    for (const auto& c : cases)
    {
        Device().BeginFrame();
        RenderManager::UpdateAllRenderers();
        camera.RenderManual(kRenderFlagSetupTargetAndViewport, replacement, c.tag);
        Device().GetFramebufferCache().ApplyTargets();
        m_Pixels.assign(size_t(kCameraPixelsSize) * kCameraPixelsSize, 0);
        ASSERT_TRUE(Device().CaptureScreenshot(0, 0, kCameraPixelsSize, kCameraPixelsSize,
                                               reinterpret_cast<uint8_t*>(m_Pixels.data())));
        Device().EndFrame();
        for (int i = 0; i < 3; ++i)
            if (c.shown[i] == none)
                EXPECT_TRUE(IsBackground(Pixel(xs[i], 128))) << c.tag << " " << i << std::hex << " " << Pixel(xs[i], 128);
            else
                EXPECT_EQ(Pixel(xs[i], 128), c.shown[i]) << c.tag << " " << i;
    }
}

// An oblique projection (water reflections) clips at its camera-space
// plane instead of the near plane: the side of the plane it faces away from
// is not drawn; the sky clear around it is unchanged.
TEST_F(CameraPixels, AnObliqueProjectionClipsAtItsPlane)
{
    Camera& camera = NewSolidCamera("Main", 0.0f, kBackground);
    NewObject("wall", *m_Quad, NewMaterial(UnlitShader(), ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 0),
              Vector3f(4, 4, 1));
    const struct
    {
        Vector4f plane; // in camera space
        bool leftShown, rightShown;
    } cases[] = {
        {Vector4f(1, 0, 0, 0), false, true},
        {Vector4f(-1, 0, 0, 0), true, false},
    };
    for (const auto& c : cases)
    {
        camera.ResetProjectionMatrix();
        camera.SetProjectionMatrix(camera.CalculateObliqueMatrix(c.plane));
        RenderFrame();
        EXPECT_EQ(Pixel(90, 128) == Rgba(255, 0, 0), c.leftShown) << c.plane.x << std::hex << " " << Pixel(90, 128);
        EXPECT_EQ(Pixel(166, 128) == Rgba(255, 0, 0), c.rightShown) << c.plane.x << std::hex << " " << Pixel(166, 128);
        EXPECT_TRUE(IsBackground(Pixel(10, 10))) << c.plane.x;
    }
    camera.ResetProjectionMatrix();
}

// Two cameras share one render texture: the second, of a higher depth, draws
// into the texture's left half only, over the first one's picture.
TEST_F(CameraPixels, ATargetTextureTakesEachCamerasViewportOfIt)
{
    RenderTexture* target = &NewTextureOnAQuad();
    Camera& whole = NewSolidCamera("Whole", -2.0f, ColorRGBAf(1, 1, 0, 1));
    whole.SetTargetTexture(target);
    whole.SetCullingMask(0);
    Camera& half = NewSolidCamera("Half", -1.0f, ColorRGBAf(0, 1, 1, 1));
    half.SetTargetTexture(target);
    half.SetCullingMask(0);
    half.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    Camera& main = NewSolidCamera("Main", 0.0f, kBackground);
    main.SetOrthographic(true);
    main.SetOrthographicSize(1.0f);
    GetRenderManager().RenderOffscreenCameras();
    RenderFrame();
    // The quad of two units fills the orthographic view.
    EXPECT_EQ(Pixel(32, 128), Rgba(0, 255, 255));
    EXPECT_EQ(Pixel(100, 40), Rgba(0, 255, 255));
    EXPECT_EQ(Pixel(160, 128), Rgba(255, 255, 0));
    EXPECT_EQ(Pixel(224, 220), Rgba(255, 255, 0));
    whole.SetTargetTexture(nullptr);
    half.SetTargetTexture(nullptr);
    target->Release();
    DestroyObjectByInstanceID(target->GetInstanceID());
}
} // namespace

namespace
{
// Every pass the loops apply, with the light colour the device holds then.
struct AppliedPass
{
    int lightMode;
    float lightRed;
};
std::vector<AppliedPass>& AppliedPasses()
{
    static std::vector<AppliedPass> passes;
    return passes;
}

class ForwardPasses : public CameraPixels
{
protected:
    void SetUp() override
    {
        CameraPixels::SetUp();
        m_SavedServices = GetShaderAssetServices();
        ShaderAssetServices services = m_SavedServices;
        services.applyPass = [](Quillform::Pass& pass, uint32_t hash, const Quillform::PropertySheet* sheet,
                                GlobalShaderState& state, Shader* shader, int) {
            static const int color = BuiltinVectorIndexOf("_LightColor0");
            AppliedPasses().push_back({pass.GetLightMode(), Device().GetBuiltinParamValues().Vector(color).x});
            return pass.Apply(int32_t(hash), sheet, state, shader);
        };
        SetShaderAssetServices(services);
        AppliedPasses().clear();
        m_Quality.SetLevels({Level(2)}, 0);
        m_SavedQuality = GetManagerContext().GetManager(kQualitySettingsSlot);
        GetManagerContext().SetManager(kQualitySettingsSlot, &m_Quality);
        m_Camera = &NewSolidCamera("Main", 0.0f, kBackground);
    }
    void TearDown() override
    {
        GetManagerContext().SetManager(kQualitySettingsSlot, m_SavedQuality);
        SetShaderAssetServices(m_SavedServices);
        CameraPixels::TearDown();
    }
    static QualitySetting Level(int pixelLights)
    {
        QualitySetting level;
        level.pixelLightCount = pixelLights;
        return level;
    }
    std::vector<int> Modes() const
    {
        std::vector<int> modes;
        for (const AppliedPass& pass : AppliedPasses())
            modes.push_back(pass.lightMode);
        return modes;
    }

    Camera* m_Camera = nullptr;

private:
    ShaderAssetServices m_SavedServices;
    QualitySettings m_Quality{kMemBaseObject, kCreateObjectDefault};
    Object* m_SavedQuality = nullptr;
};

// Before drawing, the forward loop publishes where shadows fade from: the
// centre of the shadow sphere ahead of the camera for a stable fit (w 1), the
// camera itself for a close fit (w 0).
TEST_F(ForwardPasses, TheShadowFadeCentreIsTheSphereAheadOrTheCameraByShadowProjection)
{
    NewObject("sphere", *m_Sphere, NewMaterial(LambertShader(), ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 0, 0));
    QualitySettings& quality = *GetQualitySettingsPtr();
    for (const int projection : {1, 0})
    {
        QualitySetting level = Level(2);
        level.shadowProjection = projection;
        quality.SetLevels({level}, 0);
        RenderFrame();
        const BuiltinVector& fade =
            Device().GetBuiltinParamValues().Vector(BuiltinVectorIndexOf("kyvex_ShadowFadeCenterAndType"));
        EXPECT_FLOAT_EQ(fade.x, 0.0f) << projection;
        EXPECT_FLOAT_EQ(fade.y, 0.0f) << projection;
        if (projection == 1)
            EXPECT_GT(fade.z, -5.0f + 0.5f); // some way along the view direction (+z)
        else
            EXPECT_FLOAT_EQ(fade.z, -5.0f);
        EXPECT_FLOAT_EQ(fade.w, projection == 1 ? 1.0f : 0.0f) << projection;
    }
}

TEST_F(ForwardPasses, BaseAndAddPassesWithoutAFurtherLightDrawTheBasePassOnly)
{
    NewObject("sphere", *m_Sphere, NewMaterial(LambertShader(), ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 0, 0));
    NewLight(kLightDirectional, Vector3f(0, 0, -10), Quaternionf::identity(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    RenderFrame();
    EXPECT_EQ(Modes(), (std::vector<int>{kPassForwardBase}));
}

TEST_F(ForwardPasses, TwoFurtherPixelLightsDrawTheAdditivePassOncePerLight)
{
    NewObject("sphere", *m_Sphere, NewMaterial(LambertShader(), ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 0, 0));
    NewLight(kLightDirectional, Vector3f(0, 0, -10), Quaternionf::identity(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    NewLight(kLightPoint, Vector3f(0.5f, 0, -1), Quaternionf::identity(), ColorRGBAf(0.25f, 0, 0, 1)).SetRange(5.0f);
    NewLight(kLightPoint, Vector3f(-0.5f, 0, -1), Quaternionf::identity(), ColorRGBAf(0.75f, 0, 0, 1)).SetRange(5.0f);
    RenderFrame();
    ASSERT_EQ(Modes(), (std::vector<int>{kPassForwardBase, kPassForwardAdd, kPassForwardAdd}));
    // Both lights at full strength (the last one's fade is 1 here), each its own draw.
    std::vector<float> reds{AppliedPasses()[1].lightRed, AppliedPasses()[2].lightRed};
    std::sort(reds.begin(), reds.end());
    EXPECT_NEAR(reds[0], 0.25f, 1e-3f);
    EXPECT_NEAR(reds[1], 0.75f, 1e-3f);
}

// Three point lights for two pixel-light slots: the cut falls on the second,
// which fades by how far its importance lies between its neighbours'. The
// first additional pass draws at full strength, the second with that fade.
TEST_F(ForwardPasses, TwoAddLightsDrawTheAdditivePassTwiceFadingOnlyTheLast)
{
    NewObject("sphere", *m_Sphere, NewMaterial(LambertShader(), ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 0, 0));
    const float range = 5.0f;
    // Equidistant from the sphere's centre, so importance follows brightness.
    Light& strong = NewLight(kLightPoint, Vector3f(1, 0, -1), Quaternionf::identity(), ColorRGBAf(0.9f, 0, 0, 1));
    Light& middle = NewLight(kLightPoint, Vector3f(-1, 0, -1), Quaternionf::identity(), ColorRGBAf(0.6f, 0, 0, 1));
    Light& weak = NewLight(kLightPoint, Vector3f(0, 1, -1), Quaternionf::identity(), ColorRGBAf(0.3f, 0, 0, 1));
    for (Light* light : {&strong, &middle, &weak})
        light->SetRange(range);
    RenderFrame();
    ASSERT_EQ(Modes(), (std::vector<int>{kPassForwardBase, kPassForwardAdd, kPassForwardAdd}));
    const float falloff = 1.0f / (1.0f + 25.0f * 2.0f / (range * range));
    const float a = strong.GetBrightness() * falloff, b = middle.GetBrightness() * falloff,
                c = weak.GetBrightness() * falloff;
    const float fade = (b - c) / (a - c + 0.001f);
    ASSERT_GT(fade, 0.05f);
    ASSERT_LT(fade, 0.95f);
    EXPECT_NEAR(AppliedPasses()[1].lightRed, strong.GetFinalColor().r, 1e-5f);
    EXPECT_NEAR(AppliedPasses()[2].lightRed, middle.GetFinalColor().r * fade, 1e-4f);
}

// The entries of a base-and-add shader: without an additional light only the
// base pass, marked first and not multi-pass (it batches with its neighbours);
// with one both passes, each marked multi-pass.
TEST_F(ForwardPasses, ABasePassWithoutAnAddLightIsFirstAndNotMultiPass)
{
    const Shader& shader = *NewMaterial(LambertShader(), ColorRGBAf(1, 1, 1, 1)).GetShader();
    const Quillform::RuntimeShader& runtime = *shader.GetRuntimeShader();
    const Quillform::SubShader& sub = runtime.GetSubShader(runtime.pathSubShader[2]);
    dynamic_array<ForwardPassEntry> entries;
    AppendForwardPassEntries(sub, 7, 0, false, false, false, false, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].objectIndex, 7u);
    EXPECT_EQ(entries[0].GetPassType(), kPassForwardBase);
    EXPECT_EQ(entries[0].data & (kForwardFirstPassBit | kForwardMultiPassBit), kForwardFirstPassBit);

    entries.clear();
    AppendForwardPassEntries(sub, 7, 0, false, false, false, true, entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].data & (kForwardFirstPassBit | kForwardMultiPassBit), kForwardFirstPassBit | kForwardMultiPassBit);
    EXPECT_EQ(entries[1].GetPassType(), kPassForwardAdd);
    EXPECT_EQ(entries[1].data & (kForwardFirstPassBit | kForwardMultiPassBit), kForwardMultiPassBit);
}

// A renderable between the scene's objects, counted by queue range.
struct CountingRenderable : Renderable
{
    void RenderRenderable(const CullResults&, GlobalShaderState&) override { ++calls; }
    int calls = 0;
};

TEST_F(ForwardPasses, ARenderableAtQueue2000IsDrawnInTheOpaqueCallOnly)
{
    NewObject("opaque", *m_Cube, NewMaterial(UnlitShader(), ColorRGBAf(1, 0, 0, 1)), Vector3f(-1, 0, 0));
    NewObject("glass", *m_Quad, NewMaterial(TransparentShader(), ColorRGBAf(0, 0, 1, 0.5f)), Vector3f(1, 0, 0));
    CountingRenderable renderable;
    GetRenderManager().AddRenderable(renderable, 2000);
    RenderFrame();
    GetRenderManager().RemoveRenderable(renderable);
    EXPECT_EQ(renderable.calls, 1);
    EXPECT_EQ(Modes().size(), 2u);
}
// Two cubes of one material drawn by the forward loop: an ordinary opaque
// call merges them into one dynamic batch, a leftovers call submits them
// one by one.
TEST_F(ForwardPasses, LeftoversAreSubmittedOneByOne)
{
    Kyvex::Material& red = NewMaterial(UnlitShader(), ColorRGBAf(1, 0, 0, 1));
    NewObject("a", *m_Cube, red, Vector3f(-1, 0, 0));
    NewObject("b", *m_Cube, red, Vector3f(1, 0, 0));
    Camera& camera = *m_Camera;
    RenderManager::UpdateAllRenderers();
    for (const bool leftovers : {false, true})
    {
        CullResults results;
        camera.Cull(results);
        Device().BeginFrame();
        camera.SetupRenderWithFlags(GetGlobalShaderState(), kRenderFlagSetupTargetAndViewport);
        RenderLoop& loop = camera.GetRenderLoop();
        loop.PrepareForCamera(false);
        loop.SetCullResults(&results);
        BuildRenderObjectLists(loop, results);
        ASSERT_EQ(loop.GetOpaqueObjects().size(), 2u);
        Device().GetFrameStats().ResetFrameCounters();
        ForwardRenderLoop(loop, loop.GetOpaqueObjects(), true, leftovers, false);
        loop.SetCullResults(nullptr);
        EXPECT_EQ(Device().GetFrameStats().GetDynamicBatches(), leftovers ? 0u : 1u) << leftovers;
        Device().EndFrame();
    }
}
} // namespace
