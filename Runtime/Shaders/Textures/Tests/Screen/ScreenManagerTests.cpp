// The screen manager's base: pending resolution requests completed from the
// current state, allowed orientations passed to the host, the cursor flags,
// the lower-resolution blit texture and the factory.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Textures/Screen/LowerResBlitTexture.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"

namespace
{
// Reports a constant 800 x 600 screen and records what the base class asks for instead of acting
// on it. The vectors keep whole call histories, so a test can tell one call from several and no
// call from a call with false.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 800; }
    int GetHeight() const override { return 600; }
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        applied = Resolution{width, height, refreshRate};
        appliedFullscreen = fullscreen;
        return true;
    }
    void SetLockCursor(bool lock) override { lockCalls.push_back(lock); }
    // SetShowCursor records its argument and leaves showCursor alone, so a test sets this answer
    // by hand and can then see what the base passes back.
    bool GetShowCursor() const override { return showCursor; }
    void SetShowCursor(bool show) override { showCalls.push_back(show); }
    Resolution applied{};
    bool appliedFullscreen = false;
    std::vector<bool> lockCalls;
    bool showCursor = false;
    std::vector<bool> showCalls;
};

// The hook lambdas capture nothing, so they report through this variable. It keeps its value from
// test to test; a check on it means something after the hook has run.
unsigned gReportedMask = 0;
}

TEST(ScreenManager, PendingRequestIsAppliedOnceWithMissingPartsFilledIn)
{
    FixedScreen screen;
    // Without a request there is nothing to apply, and the call says so by returning false.
    EXPECT_FALSE(screen.ApplyPendingResolution());
    // A part given as -1 is missing. The width is then taken from GetWidth(), giving 800, while
    // 480 is passed through.
    screen.RequestResolution(-1, 480, true, -1);
    EXPECT_TRUE(screen.HasPendingResolution());
    EXPECT_TRUE(screen.ApplyPendingResolution());
    EXPECT_EQ(screen.applied.width, 800);
    EXPECT_EQ(screen.applied.height, 480);
    // The missing refresh rate arrives as 0, not as the -1 of the request.
    EXPECT_EQ(screen.applied.refreshRate, 0);
    EXPECT_TRUE(screen.appliedFullscreen);
    // Applying uses the request up: a second call finds nothing, and the pending width reads -1
    // again.
    EXPECT_FALSE(screen.ApplyPendingResolution());
    EXPECT_EQ(screen.GetPendingResolution().width, -1);
}

TEST(ScreenManager, KeptFullScreenStateAndRefreshRateComeFromTheCurrentScreen)
{
    FixedScreen screen;
    // The full-screen argument also takes -1, which keeps the current state, where the previous
    // test passed true.
    screen.RequestResolution(-1, 480, -1, -1);
    EXPECT_TRUE(screen.ApplyPendingResolution());
    EXPECT_EQ(screen.applied.width, 800);
    EXPECT_EQ(screen.applied.height, 480);
    EXPECT_EQ(screen.appliedFullscreen, screen.IsFullscreen());
    EXPECT_EQ(screen.applied.refreshRate, 0);
    EXPECT_FALSE(screen.ApplyPendingResolution());

    screen.RequestResolution(-1, -1, -1, 60); // a refresh rate alone is a request
    EXPECT_TRUE(screen.ApplyPendingResolution());
    EXPECT_EQ(screen.applied.refreshRate, 60);
}

TEST(ScreenManager, EveryOrientationChangeNotifiesTheHost)
{
    FixedScreen screen;
    // Static because the lambda below has no captures. It is set to 0 again in the next statement,
    // since a static would carry its count into a repeated run of the test.
    static int notifications = 0;
    notifications = 0;
    SetAllowedOrientationsChangedHook([](unsigned mask) {
        gReportedMask = mask;
        ++notifications;
    });
    // This setter takes the orientation's bit, not its index. The mask goes 0x8, 0xA, 0x2, and the
    // host hears of each step, so three calls give three notifications.
    screen.SetIsOrientationEnabled(8, true);
    screen.SetIsOrientationEnabled(2, true);
    screen.SetIsOrientationEnabled(8, false);
    EXPECT_EQ(gReportedMask, 0x2u);
    EXPECT_EQ(notifications, 3);
    // The hook is not tied to the screen object, so it has to be removed here or it would stay
    // installed for later tests.
    SetAllowedOrientationsChangedHook(nullptr);
}

TEST(ScreenManager, DefaultOrientationIndicesMapToOrientations)
{
    FixedScreen screen;
    // The mapping is not simply index + 1: index 2 gives 4 and index 3 gives 3.
    const int expected[] = {1, 2, 4, 3};
    for (int index = 0; index < 4; ++index)
    {
        screen.RequestDefaultOrientation(index);
        EXPECT_EQ(screen.GetRequestedOrientation(), expected[index]);
    }
    screen.RequestDefaultOrientation(4); // automatic rotation
    // The loop's last step also left 3, so the request reads the same before and after index 4.
    EXPECT_EQ(screen.GetRequestedOrientation(), 3);
}

TEST(ScreenManager, DisallowingCursorLockUnlocks)
{
    FixedScreen screen;
    screen.SetAllowCursorLock(true);
    // Allowing the lock does not take it. Withdrawing the permission calls SetLockCursor(false)
    // exactly once.
    EXPECT_TRUE(screen.lockCalls.empty());
    screen.SetAllowCursorLock(false);
    EXPECT_EQ(screen.lockCalls, std::vector<bool>{false});
    EXPECT_FALSE(screen.GetAllowCursorLock());
}

TEST(ScreenManager, AllowedOrientationsReachTheHost)
{
    FixedScreen screen;
    SetAllowedOrientationsChangedHook([](unsigned mask) { gReportedMask = mask; });
    // This setter takes an index and turns it into a bit: 0 gives 0x1 and 3 gives 0x8, together
    // 0x9. Clearing index 0 leaves 0x8.
    screen.SetAllowedOrientation(0, true);
    screen.SetAllowedOrientation(3, true);
    EXPECT_EQ(gReportedMask, 0x9u);
    screen.SetAllowedOrientation(0, false);
    EXPECT_EQ(gReportedMask, 0x8u);
    EXPECT_TRUE(screen.GetAllowedOrientation(3));
    EXPECT_FALSE(screen.GetAllowedOrientation(4));
    SetAllowedOrientationsChangedHook(nullptr);
}

TEST(ScreenManager, FactoryMakesTheOneInstance)
{
    SetScreenManagerFactory([]() -> ScreenManager* { return new FixedScreen(); });
    InitScreenManager();
    ScreenManager* first = GetScreenManagerPtr();
    ASSERT_NE(first, nullptr);
    // A second init must keep the existing instance. Calling the factory again would leave a
    // different pointer, and the comparison below would fail.
    InitScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), first);
    EXPECT_EQ(GetScreenManager().GetWidth(), 800);
    ReleaseScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    // The factory outlives the instance, so it is cleared separately from the release.
    SetScreenManagerFactory(nullptr);
}

TEST(ScreenManager, TheFourAutoRotationSettingsBecomeTheirOrientationBits)
{
    // The class has to be registered before an object can be created from its ID. The object then
    // goes into the manager slot, where ApplyOrientationSettings finds the settings.
    PlayerSettings::RegisterClass();
    auto* settings = static_cast<PlayerSettings*>(Object::CreateByClassID(PlayerSettings::kClassID, 0, kMemBaseObject));
    GetManagerContext().SetManager(kPlayerSettingsSlot, settings);
    const struct
    {
        // A pointer to member lets one loop switch each of the four settings in turn. Landscape
        // right belongs to 8 and landscape left to 4.
        bool PlayerSettings::*flag;
        unsigned bit;
    } cases[] = {
        {&PlayerSettings::allowedAutorotateToPortrait, 1},
        {&PlayerSettings::allowedAutorotateToPortraitUpsideDown, 2},
        {&PlayerSettings::allowedAutorotateToLandscapeRight, 8},
        {&PlayerSettings::allowedAutorotateToLandscapeLeft, 4},
    };
    for (const auto& c : cases)
    {
        // All four flags are cleared first, so the mask can hold no bit left by the defaults or by
        // the case before.
        for (const auto& other : cases)
            settings->*other.flag = false;
        settings->*c.flag = true;
        FixedScreen screen;
        screen.ApplyOrientationSettings();
        EXPECT_EQ(screen.GetAllowedOrientationMask(), c.bit);
    }
    // The slot is emptied before the object is destroyed, so the context does not keep a pointer
    // to a dead object.
    GetManagerContext().SetManager(kPlayerSettingsSlot, nullptr);
    DestroyObjectByInstanceID(settings->GetInstanceID());
}

TEST(ScreenManager, TheCursorStartsOutsideAndEnteringReappliesItsVisibility)
{
    FixedScreen screen;
    EXPECT_FALSE(screen.GetCursorInsideWindow());
    EXPECT_FALSE(screen.IsFullscreen());
    // Changing the field makes no call by itself. Entering the window reads it through
    // GetShowCursor and hands it to SetShowCursor, hence the single true below.
    screen.showCursor = true;
    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    EXPECT_EQ(screen.showCalls, std::vector<bool>{true});
}

using LowerResBlitTextureTest = TextureTest;

TEST_F(LowerResBlitTextureTest, MadeOnceHiddenAndUnboundWhenTheScreenGoes)
{
    // Held by pointer so that the screen can be destroyed in the middle of the test.
    auto screen = std::make_unique<FixedScreen>();
    LowerResBlitTexture& texture = screen->GetLowerResBlitTexture();
    // The texture is made on the first request; a second request returns the same object.
    EXPECT_EQ(&screen->GetLowerResBlitTexture(), &texture);
    EXPECT_EQ(texture.GetHideFlags(), 61u);
    EXPECT_EQ(texture.GetDimension(), kTexDim2D);
    EXPECT_EQ(texture.GetDataWidth(), 0);

    texture.SetSize(320, 240);
    EXPECT_EQ(texture.GetDataWidth(), 320);
    EXPECT_EQ(texture.GetDataHeight(), 240);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeY(), 1.0f / 240);
    // The third argument turns the sign of the vertical texel size and leaves the horizontal one
    // positive.
    texture.SetSize(750, 1334, true);  // rows in the other order, as on Metal
    EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), 1.0f / 750);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeY(), -1.0f / 1334);
    texture.SetSize(320, 240);
    // The ID is copied because the texture goes away with the screen, and the last check still
    // needs it to look up the binding.
    const TextureID id = texture.GetTextureID();
    ASSERT_NE(id, 0u);
    texture.BindNativeTexture(77);
    EXPECT_EQ(FindNativeTexture(id), 77);
    EXPECT_STREQ(FastPropertyName::GetName(LowerResBlitTexture::GetMainTexPropertyName().index), "_MainTex");

    screen.reset();
    // Destroying the screen must also remove the texture's native binding: the lookup that gave 77
    // now gives 0.
    EXPECT_EQ(FindNativeTexture(id), 0);
}
