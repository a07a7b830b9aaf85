// What a repaint's clip entries set on the device: the viewport over the
// whole target, an identity view, a projection that sends local points to
// their target pixels (also under a GUI matrix), and the clip-texture matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

namespace
{
const int kScreenWidth = 400;
const int kScreenHeight = 300;

// Variables rather than constants so that a test can give the target a width or height of 0; the
// fixture's destructor puts the normal size back for the next test.
int gScreenWidth = kScreenWidth;
int gScreenHeight = kScreenHeight;

class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return gScreenWidth; }
    int GetHeight() const override { return gScreenHeight; }
};

// The device's built-in matrix "_GUIClipTextureMatrix".
const Matrix4x4f& ClipTextureMatrix(TestGfxDevice& device)
{
    int index = -1;
    EXPECT_TRUE(FindBuiltinMatrix("_GUIClipTextureMatrix", index));
    return device.GetBuiltinParamValues().Matrix(index);
}

class GUIClipDeviceTest : public testing::Test
{
protected:
    GUIClipDeviceTest()
    {
        SetScreenManagerFactory([]() -> ScreenManager* { return new FixedScreen; });
        InitScreenManager();
        SetGfxDevice(&device);
        // Must come before Begin: clip entries reach the device during repaints only, so with
        // another type the tests would read matrices that nothing has set.
        state.currentEvent->type = InputEvent::kRepaint;
        state.clipState.Begin(*state.currentEvent);
    }
    ~GUIClipDeviceTest() override
    {
        gScreenWidth = kScreenWidth;
        gScreenHeight = kScreenHeight;
        // The destructor body runs before the members are destroyed, so the global device pointer
        // is cleared while the device still exists.
        SetGfxDevice(nullptr);
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
    }

    // The target pixel (origin top left) the device's projection sends a local point to.
    Vector2f TargetPixel(const Vector2f& local) const
    {
        // Local z is taken as 0, which is why column 2 is left out. After the division by w, x
        // runs from -1 at the left to 1 at the right and y from 1 at the top to -1 at the bottom:
        // x / w = -0.95 gives 0.05 * 0.5 * 400 = pixel 10.
        const Matrix4x4f& p = device.GetProjectionMatrix();
        const float x = p.Get(0, 0) * local.x + p.Get(0, 1) * local.y + p.Get(0, 3);
        const float y = p.Get(1, 0) * local.x + p.Get(1, 1) * local.y + p.Get(1, 3);
        const float w = p.Get(3, 0) * local.x + p.Get(3, 1) * local.y + p.Get(3, 3);
        return Vector2f((x / w + 1) * 0.5f * kScreenWidth, (1 - y / w) * 0.5f * kScreenHeight);
    }

    TestGfxDevice device;
    GUIControlState controls;
    GUIState state{controls};
};

void ExpectPixel(const Vector2f& actual, const Vector2f& expected, const char* name)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << name;
}
}

TEST_F(GUIClipDeviceTest, AGroupDrawsAtItsScreenPlaceOverTheWholeTarget)
{
    state.clipState.Push(Rectf(10, 20, 100, 50), Vector2f(0, 0), Vector2f(), false);
    EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, kScreenWidth, kScreenHeight}));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(device.GetViewMatrix()[i], Matrix4x4f()[i]);
    ExpectPixel(TargetPixel(Vector2f(0, 0)), Vector2f(10, 20), "group origin");
    ExpectPixel(TargetPixel(Vector2f(100, 50)), Vector2f(110, 70), "far corner");
    const Matrix4x4f expectedClip = ComputeGUIClipTextureMatrix(state.clipState.GetVisibleRectLocal());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ClipTextureMatrix(device)[i], expectedClip[i]);
}

TEST_F(GUIClipDeviceTest, TheGUIMatrixAppliesOnTopOfTheGroup)
{
    // A quarter turn about the screen origin: (x, y) goes to (-y, x).
    Matrix4x4f turn;
    // Zeroed first because only four entries are written below, and a quarter turn needs 0 at (0,
    // 0) and (1, 1).
    turn.SetZero();
    turn.Get(0, 1) = -1;
    turn.Get(1, 0) = 1;
    turn.Get(2, 2) = 1;
    turn.Get(3, 3) = 1;
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(200, 0, 0));
    // The product turns first and then moves right by 200, which brings the negative x values back
    // onto the target. The group origin (10, 20) turns to (-20, 10) and lands at (180, 10); the
    // local point (5, 7) is (15, 27) on the screen, turns to (-27, 15) and lands at (173, 15).
    state.clipState.SetMatrix(shift * turn);
    state.clipState.Push(Rectf(10, 20, 100, 50), Vector2f(0, 0), Vector2f(), false);
    ExpectPixel(TargetPixel(Vector2f(0, 0)), Vector2f(200 - 20, 10), "group origin");
    ExpectPixel(TargetPixel(Vector2f(5, 7)), Vector2f(200 - 27, 15), "inside");
}

TEST_F(GUIClipDeviceTest, AnEmptyGroupOrTargetFeedsNoNaNToTheDeviceAndShowsNothing)
{
    struct Case
    {
        const char* name;
        Rectf group;
        int screenWidth, screenHeight;
    };
    // Each case empties just one side, yet the checks below expect 0 on both axes of both
    // matrices.
    const Case cases[] = {
        {"a group of height 0", Rectf(10, 20, 100, 0), kScreenWidth, kScreenHeight},
        {"a group of width 0 at the origin", Rectf(0, 0, 0, 30), kScreenWidth, kScreenHeight},
        {"a target of width 0", Rectf(10, 20, 100, 50), 0, kScreenHeight},
        {"a target of height 0", Rectf(0, 0, 100, 50), kScreenWidth, 0},
    };
    for (const Case& c : cases)
    {
        gScreenWidth = c.screenWidth;
        gScreenHeight = c.screenHeight;
        // Begin starts a new stack, so the group of the previous case needs no pop, and the root
        // is entered with this case's target size.
        state.clipState.Begin(*state.currentEvent);
        state.clipState.Push(c.group, Vector2f(), Vector2f(), false);
        const Matrix4x4f& clip = ClipTextureMatrix(device);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_TRUE(std::isfinite(device.GetProjectionMatrix()[i])) << c.name << " " << i;
            EXPECT_TRUE(std::isfinite(clip[i])) << c.name << " " << i;
        }
        // Scale 0 and offset 0: every point reads the transparent texel (0, 0).
        EXPECT_EQ(clip.Get(0, 0), 0.0f) << c.name;
        EXPECT_EQ(clip.Get(1, 1), 0.0f) << c.name;
        EXPECT_EQ(clip.Get(0, 3), 0.0f) << c.name;
        EXPECT_EQ(clip.Get(1, 3), 0.0f) << c.name;
        // And every point lands on one spot: nothing is drawn.
        const Matrix4x4f& p = device.GetProjectionMatrix();
        EXPECT_EQ(p.Get(0, 0), 0.0f) << c.name;
        EXPECT_EQ(p.Get(1, 1), 0.0f) << c.name;
    }
}

TEST_F(GUIClipDeviceTest, OnlyRepaintsTouchTheDevice)
{
    // The fixture's Begin has already run as a repaint, so the type is changed and a marker
    // viewport written before the push. A push that touched the device would replace the marker
    // with (0, 0, 400, 300).
    state.currentEvent->type = InputEvent::kMouseDown;
    device.SetViewport(RectInt{1, 2, 3, 4});
    state.clipState.Push(Rectf(10, 20, 100, 50), Vector2f(), Vector2f(), false);
    EXPECT_EQ(device.GetViewport(), (RectInt{1, 2, 3, 4}));
}
