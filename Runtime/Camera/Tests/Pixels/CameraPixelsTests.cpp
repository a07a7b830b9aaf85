// Scenes drawn by cameras through the render manager on the OpenGL ES
// device, read back pixel by pixel: the clear and an unlit cube, a second
// camera's viewport, a Lambert sphere lit by a directional and a point
// light, and two transparent quads blended back to front.
#include "Runtime/Camera/Tests/Pixels/CameraPixelsFixture.h"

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

TEST_F(CameraPixels, APointLightAddsItsPassOnlyToObjectsWithinItsRange)
{
    // One quality level with two pixel lights.
    QualitySettings quality(kMemBaseObject, kCreateObjectDefault);
    QualitySetting level;
    level.pixelLightCount = 2;
    quality.SetLevels({level}, 0);
    Object* savedQuality = GetManagerContext().GetManager(kQualitySettingsSlot);
    GetManagerContext().SetManager(kQualitySettingsSlot, &quality);
    NewSolidCamera("Main", 0.0f, kBackground);
    Kyvex::Material& lambert = NewMaterial(LambertShader(), ColorRGBAf(1, 1, 1, 1));
    NewObject("left", *m_Sphere, lambert, Vector3f(-1.6f, 0, 0), Vector3f(2, 2, 2));
    NewObject("right", *m_Sphere, lambert, Vector3f(1.6f, 0, 0), Vector3f(2, 2, 2));
    NewLight(kLightDirectional, Vector3f(0, 0, -10), Quaternionf::identity(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    RenderFrame();
    // Where each sphere faces the camera: 1.6 / (4 tan 30) x 128 = 89 pixels either side.
    const int leftX = 128 - 89, rightX = 128 + 89;
    const uint32_t leftBefore = Pixel(leftX, 128), rightBefore = Pixel(rightX, 128);

    // A red point light just in front of the right sphere, range 1.2.
    NewLight(kLightPoint, Vector3f(1.6f, 0, -1.6f), Quaternionf::identity(), ColorRGBAf(1, 0, 0, 1)).SetRange(1.2f);
    RenderFrame();
    EXPECT_EQ(Pixel(leftX, 128), leftBefore);
    EXPECT_GT(Channel(Pixel(rightX, 128), 0), Channel(rightBefore, 0) + 50);
    EXPECT_EQ(Channel(Pixel(rightX, 128), 1), Channel(rightBefore, 1));
    EXPECT_TRUE(IsBackground(Pixel(128, 128)));
    GetManagerContext().SetManager(kQualitySettingsSlot, savedQuality);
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
} // namespace
