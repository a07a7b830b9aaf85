// Lens flares: the viewport test, fading per camera with and without an
// occluding collider, the far plane, atlas cells, element placement and
// colours, and the reuse of entries.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/Effects/Flares.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Camera/Tests/Effects/EffectsTestSupport.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"

namespace
{
// A collider everywhere, or nowhere; counts the rays it was asked about.
class FakeRaycast : public IRaycast
{
public:
    // Gives the same answer for each ray and leaves the hit record untouched, so the flare code
    // can learn only whether something was in the way. The arguments are kept from the latest call
    // alone.
    bool Raycast(const Ray& ray, uint32_t mask, int triggers, RaycastHit&, float distance) override
    {
        ++rays;
        lastMask = mask;
        lastDistance = distance;
        lastTriggers = triggers;
        return hit;
    }
    bool hit = false;
    // -1 is not a value the tests expect, so it shows that no ray was cast.
    int rays = 0, lastTriggers = -1;
    uint32_t lastMask = 0;
    float lastDistance = 0;
};

class FlareVisibility : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        camera = &NewCamera("Main", 0);
        camera->SetTargetSurfaceSize(256, 256);
        camera->SetFarClipPlane(100);
        // Brightness is kept per camera, so the camera has to be known to the manager before Fade
        // asks for values.
        manager.AddCamera(*camera);
        SetIRaycast(&raycast);
    }
    void TearDown() override
    {
        // The fake is a member of the fixture, so the global pointer to it is cleared before it is
        // destroyed.
        SetIRaycast(nullptr);
        CameraSceneTest::TearDown();
    }
    int AddFlareAt(const Vector3f& position, bool directional = false)
    {
        const int handle = manager.AddFlare();
        // The 6 comes back inverted as the ray's mask, and the final 3 is the fade speed per
        // second. There is no flare asset, which visibility does not need.
        manager.UpdateFlare(handle, nullptr, position, directional, ColorRGBAf(1, 1, 1, 1), 6, 1, 3);
        return handle;
    }
    // Advances the manager by 0.1 seconds per frame and samples the brightness after each step.
    // The update covers every flare of the manager, not only `handle`, so other flares fade along
    // with it.
    std::vector<float> Fade(int handle, int frames)
    {
        std::vector<float> values;
        for (int i = 0; i < frames; ++i)
        {
            manager.UpdateVisibility(*camera, 0.1f);
            values.push_back(manager.GetBrightness(*camera, handle));
        }
        return values;
    }

    Camera* camera = nullptr;
    FlareManager manager;
    FakeRaycast raycast;
};
} // namespace

// The comparison is strict on all four sides: 0 and 1 are outside, while 0.001 and 0.999 are
// inside. Depth is positive in each case, so only x and y decide.
TEST(Flares, OnlyPointsStrictlyInsideTheViewportAreOnScreen)
{
    struct Case
    {
        float x, y;
        bool inside;
    };
    for (const Case c : {Case{0.5f, 0.5f, true}, Case{0, 0.5f, false}, Case{1, 0.5f, false}, Case{0.5f, 0, false},
                         Case{0.5f, 1, false}, Case{0.001f, 0.999f, true}, Case{-0.2f, 0.5f, false}})
        EXPECT_EQ(IsFlareOnScreen(Vector3f(c.x, c.y, 5)), c.inside) << c.x << " " << c.y;
}

TEST_F(FlareVisibility, FadesInAtTheFadeSpeedAndOutAtHalfOfIt)
{
    const int handle = AddFlareAt(Vector3f(0, 0, 10));
    // Speed 3 times 0.1 seconds adds 0.3 a frame: 0.3, 0.6, 0.9, and then 1.2 is clamped. The last
    // check can be exact because the clamp leaves no rounding error.
    const auto in = Fade(handle, 4);
    EXPECT_NEAR(in[0], 0.3f, 1e-6f);
    EXPECT_NEAR(in[1], 0.6f, 1e-6f);
    EXPECT_NEAR(in[2], 0.9f, 1e-6f);
    EXPECT_EQ(in[3], 1.0f);
    EXPECT_EQ(raycast.lastMask, ~6u);
    EXPECT_EQ(raycast.lastTriggers, 1);
    // The ray is only as long as the way between camera and flare, so a collider behind the flare
    // would not hide it.
    EXPECT_NEAR(raycast.lastDistance, 10.0f, 1e-5f);
    raycast.hit = true;
    // Fading out takes half the speed, 0.15 a frame, starting from the full 1.0: first 0.85, then
    // 0.70.
    const auto out = Fade(handle, 2);
    EXPECT_NEAR(out[0], 0.85f, 1e-6f);
    EXPECT_NEAR(out[1], 0.70f, 1e-6f);
}

TEST_F(FlareVisibility, BehindTheFarPlaneIsOutsideButDirectionalSourcesHaveNoFarTest)
{
    // 150 lies past the far plane at 100, so this flare never starts to fade in.
    const int far = AddFlareAt(Vector3f(0, 0, 150));
    const int directional = AddFlareAt(Vector3f(0, 0, 1), true);
    // One update moves both flares, so the directional one has its first 0.3 as well.
    Fade(far, 1);
    EXPECT_EQ(manager.GetBrightness(*camera, far), 0.0f);
    EXPECT_NEAR(manager.GetBrightness(*camera, directional), 0.3f, 1e-6f);
    // A directional source has no distance of its own, so its ray gets a fixed length. The value
    // also shows that the last ray belonged to it and not to the flare at 150.
    EXPECT_EQ(raycast.lastDistance, 10000.0f);
}

TEST_F(FlareVisibility, WithoutPhysicsEveryOnScreenFlareIsVisible)
{
    // With no raycaster there is nothing to ask about occlusion, and the flare fades in as if its
    // view were clear.
    SetIRaycast(nullptr);
    const int handle = AddFlareAt(Vector3f(1, 1, 20));
    EXPECT_NEAR(Fade(handle, 1)[0], 0.3f, 1e-6f);
}

TEST_F(FlareVisibility, AReusedEntryStartsAgainFromZero)
{
    const int first = AddFlareAt(Vector3f(0, 0, 10));
    // Two frames bring the entry to 0.6, so a brightness left over from the first owner would show
    // up in the check after reuse.
    Fade(first, 2);
    manager.RemoveFlare(first);
    const int second = manager.AddFlare();
    EXPECT_EQ(second, first);
    EXPECT_EQ(manager.GetBrightness(*camera, second), 0.0f);
    // The freed entry is taken by now, so the next flare gets a new one at the end.
    EXPECT_EQ(manager.AddFlare(), first + 1);
}

TEST(Flares, AtlasCellsOfEachLayout)
{
    struct Case
    {
        int layout;
        uint32_t image;
        FlareCell cell;
    };
    // The inset is passed for u and v and shrinks the cell on all four sides. Layout 5 is a grid
    // of 4 by 4: image 5 is column 1, row 1, so u and v both run from 0.25 to 0.5 before the
    // inset. In layout 2 a cell is the whole texture, and image 2 moves v on by two full units to
    // 2..3.
    const float h = 0.01f;
    for (const Case c : {Case{3, 3, {0.5f + h, 0.5f + h, 1 - h, 1 - h}}, Case{2, 0, {h, h, 1 - h, 1 - h}},
                         Case{2, 2, {h, 2 + h, 1 - h, 3 - h}}, Case{0, 0, {h, h, 1 - h, 0.5f - h}},
                         Case{0, 2, {0.5f + h, 0.5f + h, 1 - h, 0.75f - h}},
                         Case{1, 4, {0.75f + h, 0.5f + h, 1 - h, 0.625f - h}}, Case{5, 5, {0.25f + h, 0.25f + h, 0.5f - h, 0.5f - h}}})
    {
        const FlareCell got = GetFlareCell(c.layout, c.image, h, h);
        EXPECT_FLOAT_EQ(got.uMin, c.cell.uMin) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(got.vMin, c.cell.vMin) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(got.uMax, c.cell.uMax) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(got.vMax, c.cell.vMax) << c.layout << " " << c.image;
    }
}

class FlareVertices : public EffectsTest
{
protected:
    // The object system creates the flare, so the fixture keeps a list and deletes each one
    // itself.
    Flare& NewFlare()
    {
        auto* flare = static_cast<Flare*>(Object::CreateByClassID(Flare::kClassID, 0, kMemBaseObject));
        flare->ResetToDefaults();
        owned.push_back(flare);
        return *flare;
    }
    void TearDown() override
    {
        // The flares go before the base class takes down the shader runtime and the device they
        // were created under.
        for (Flare* flare : owned)
            DeleteSingleObject(flare);
        EffectsTest::TearDown();
    }
    std::vector<EffectVertex> Write(Flare& flare, const Vector3f& p, float brightness, bool linear = false)
    {
        // Four vertices per element. WriteVertices gets a bare byte pointer and no size, so the
        // buffer must be large enough beforehand.
        std::vector<EffectVertex> v(flare.GetElements().size() * 4);
        flare.WriteVertices(p, ColorRGBAf(1, 1, 1, 1), brightness, 0, linear, reinterpret_cast<uint8_t*>(v.data()));
        return v;
    }
    std::vector<Flare*> owned;
};

TEST_F(FlareVertices, PositionOneSitsAtTheCentreAndTwoMirrorsTheSource)
{
    Flare& flare = NewFlare();
    FlareElement element;
    element.m_Size = 10;
    element.m_Color = ColorRGBAf(1, 1, 1, 1);
    element.m_Position = 1;
    flare.GetElements() = {element};
    // The list holds a copy of the first element, so changing and adding `element` again leaves
    // that one at position 1.
    element.m_Position = 2;
    flare.GetElements().push_back(element);
    const auto v = Write(flare, Vector3f(2, 1, -10), 1);
    // Half size 10 * -10 * 0.01 = -1; the quad's first corner is (x + 1, y + 1).
    EXPECT_EQ(v[0].position, Vector3f(1, 1, -10));
    EXPECT_EQ(v[2].position, Vector3f(-1, -1, -10));
    // Position 2 puts the centre at (-2, -1), the source (2, 1) mirrored through the middle of the
    // view. Adding the corner offset of 1 gives (-1, 0), and taking it away gives (-3, -2) for the
    // opposite corner.
    EXPECT_EQ(v[4].position, Vector3f(-1, 0, -10));
    EXPECT_EQ(v[6].position, Vector3f(-3, -2, -10));
    // Without a texture there are no half-texel insets: the whole cell.
    EXPECT_EQ(v[0].u, 1.0f);
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[2].u, 0.0f);
    EXPECT_EQ(v[2].v, 0.5f);
}

TEST_F(FlareVertices, HalfBrightnessIsGammaEncodedAndLinearisedInLinearSpace)
{
    Flare& flare = NewFlare();
    FlareElement element;
    element.m_Size = 1;
    element.m_Color = ColorRGBAf(1, 1, 1, 1);
    flare.GetElements() = {element};
    // 0.5 encoded as sRGB is about 0.735, which is 188 of 255.
    EXPECT_EQ(Write(flare, Vector3f(0, 0, -5), 0.5f)[0].color.GetPacked(), ColorRGBA32(188, 188, 188, 188).GetPacked());
    // In linear space the 188 is decoded to 128 again for the colour channels, while alpha keeps
    // the encoded 188.
    EXPECT_EQ(Write(flare, Vector3f(0, 0, -5), 0.5f, true)[0].color.GetPacked(),
              ColorRGBA32(128, 128, 128, 188).GetPacked());
}

TEST_F(FlareVertices, TheManagerMakesItsMaterialFromTheMappedFlareShader)
{
    // Must be registered before GetMaterial, which looks the shader up by this name.
    MappedShader("Hidden/Internal-Flare");
    FlareManager manager;
    ASSERT_NE(manager.GetMaterial(), nullptr);
    // The test deletes the material itself, while the mapped shader it uses still exists.
    DeleteSingleObject(manager.GetMaterial());
}
