// The screen and handheld bindings over a screen manager of the test's own
// and the host's recorded movie player, driven from script code
// (DeviceBindingScripts.cs).
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/PlatformEngine/Handheld/HandheldMedia.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

namespace
{
// A 640 x 480 screen at 132 dots per inch that keeps its sleep timeout.
class TestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }
    float GetDPI() const override { return 132.0f; }
    void SetSleepTimeout(int seconds) override { sleepTimeout = seconds; }
    int sleepTimeout = -1;
};

class DeviceBindingsTest : public MonoBehaviourTest
{
protected:
    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        SetScreenManagerFactory([]() -> ScreenManager* { return new TestScreen(); });
        InitScreenManager();
        ResetHandheldMediaRecord();
    }

    void TearDown() override
    {
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        MonoBehaviourTest::TearDown();
    }
};

TEST_F(DeviceBindingsTest, EachClassRegistersItsMembers)
{
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Screen::"), 14u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Handheld::"), 2u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.SystemInfo::"), 10u);
}

// Without a graphics device no render texture is supported; a format
// outside the support table raises whatever the device.
TEST_F(DeviceBindingsTest, RenderTextureFormatsOutsideTheTableRaise)
{
    const std::string refused = " ArgumentException 'Failed SupportsRenderTextureFormat; format is not a valid "
                                "RenderTextureFormat'";
    EXPECT_EQ(CallStaticForString("DeviceCalls", "RenderTextureSupport"), "False False False" + refused + refused);
}

TEST_F(DeviceBindingsTest, ScreenSizeOrientationAndAutorotationBits)
{
    // Clearing landscape left takes bit 4 away and leaves the other three.
    EXPECT_EQ(CallStaticForString("DeviceCalls", "ScreenState"), "640x480 132 ---- PULR PU-R 1");
    EXPECT_EQ(GetScreenManager().GetAllowedOrientationMask(), 1u | 2u | 8u);
    EXPECT_EQ(GetScreenManager().GetRequestedOrientation(), 3);
    EXPECT_EQ(static_cast<TestScreen&>(GetScreenManager()).sleepTimeout, 30);
}

// An empty path asks for nothing and answers true; without a host player the
// real request cannot start, so it answers false.
TEST_F(DeviceBindingsTest, MoviesAndVibrationAreRecordedAndAnEmptyPathPlaysNothing)
{
    EXPECT_EQ(CallStaticForString("DeviceCalls", "Movies"), "True False");
    const HandheldMediaRecord& record = GetHandheldMediaRecord();
    EXPECT_EQ(record.moviesPlayed, 1);
    EXPECT_EQ(record.lastMovie.path, "intro.mp4");
    EXPECT_FLOAT_EQ(record.lastMovie.color[1], 128.0f / 255.0f);  // through an 8-bit channel
    EXPECT_EQ(record.lastMovie.controlMode, 3);
    EXPECT_EQ(record.lastMovie.scalingMode, 3);
    EXPECT_EQ(record.vibrations, 1);
}
} // namespace
