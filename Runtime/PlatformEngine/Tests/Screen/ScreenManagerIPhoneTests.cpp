// The platform's screen manager: surface reports and orientation
// correction, requests fitted to the orientation, the sleep timeout, and the
// target resolution of the player settings on profiled devices.
#include <gtest/gtest.h>

#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Platform/Device/DeviceInfo.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
class ScreenManagerIPhoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetScreenState();
        PlayerSettings::RegisterClass();
    }
    void TearDown() override
    {
        ResetScreenState();
        if (m_Settings)
        {
            GetManagerContext().SetManager(kPlayerSettingsSlot, nullptr);
            DestroyObjectByInstanceID(m_Settings->GetInstanceID());
        }
        hostos::Device::shutdown();
        ResetDeviceInfoCaches();
    }
    PlayerSettings& Settings()
    {
        if (!m_Settings)
        {
            m_Settings = static_cast<PlayerSettings*>(Object::CreateByClassID(PlayerSettings::kClassID, 0, kMemBaseObject));
            m_Settings->ResetToDefaults();
            GetManagerContext().SetManager(kPlayerSettingsSlot, m_Settings);
        }
        return *m_Settings;
    }
    void Boot(const std::string& model, const std::string& screen)
    {
        hostos::Device::shutdown();
        ResetDeviceInfoCaches();
        m_Home.write("device.profile", "model = " + model + "\nscreen = " + screen + "\n");
        hostos::DeviceProfile profile;
        std::string error;
        ASSERT_TRUE(profile.loadFile(m_Home.file("device.profile"), error)) << error;
        ASSERT_TRUE(hostos::Device::boot(profile, m_Home.file("home"), error)) << error;
    }

    ScreenManagerIPhone screen;
    PlayerSettings* m_Settings = nullptr;
    hostos_test::TempFolder m_Home;
};
}

TEST_F(ScreenManagerIPhoneTest, SurfaceReportsCorrectTheOrientationToTheShape)
{
    struct Case { unsigned w, h; int reported, expected; } cases[] = {
        {1024, 768, 1, 3}, {1024, 768, 2, 4}, {768, 1024, 4, 1}, {768, 1024, 3, 2}, {768, 1024, 1, 1}, {1024, 768, 4, 4}};
    for (const Case& c : cases)
    {
        ResetScreenState();
        EXPECT_EQ(UpdateScreenSizeAndOrientation(c.w, c.h, c.reported), c.expected) << c.w << "x" << c.h << " " << c.reported;
        EXPECT_EQ(screen.GetScreenOrientation(), c.expected);
        EXPECT_EQ(screen.GetWidth(), int(c.w));
        EXPECT_EQ(screen.GetHeight(), int(c.h));
    }
    // Orientation 0 stores the surface and changes nothing else.
    EXPECT_EQ(UpdateScreenSizeAndOrientation(10, 20, 0), 0);
    EXPECT_EQ(GetScreenState().surfaceWidth, 10u);
    EXPECT_EQ(screen.GetWidth(), 1024);
}

TEST_F(ScreenManagerIPhoneTest, RequestedResolutionTakesTheOrientationsShape)
{
    screen.RequestResolution(960, 640, true, -1);
    EXPECT_EQ(UpdateScreenSizeAndOrientation(640, 1136, 1), 1);
    EXPECT_EQ(GetScreenState().requestedWidth, 640);
    EXPECT_EQ(GetScreenState().requestedHeight, 960);
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 960);
    const Resolution current = screen.GetCurrentResolution();
    EXPECT_EQ(current.refreshRate, 60);
    EXPECT_TRUE(screen.SetResolutionImmediate(1, 1, true, 1));

    // A native request follows the surface.
    screen.RequestResolution(0, 0, true, -1);
    UpdateScreenSizeAndOrientation(1136, 640, 3);
    EXPECT_EQ(screen.GetWidth(), 1136);
}

TEST_F(ScreenManagerIPhoneTest, OrientationRequests)
{
    screen.RequestOrientation(5);
    UpdateScreenSizeAndOrientation(1024, 768, 3);
    EXPECT_EQ(GetScreenState().requestedOrientation, 5);
    EXPECT_TRUE(IsAutorotationRequested());
    EXPECT_EQ(GetOrientationToApply(), 3);

    screen.RequestOrientation(1);
    EXPECT_EQ(screen.GetRequestedOrientation(), 1);
    EXPECT_EQ(GetOrientationToApply(), 1);
    UpdateScreenSizeAndOrientation(1024, 768, 3);
    EXPECT_EQ(GetScreenState().requestedOrientation, 3);

    for (int ignored : {0, 6, -1})
    {
        screen.RequestOrientation(ignored);
        EXPECT_EQ(GetScreenState().requestedOrientation, 3);
    }

    ConsoleCapture console;
    screen.SetScreenOrientation(2);
    EXPECT_EQ(console.Text(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(screen.GetScreenOrientation(), 3);
}

TEST_F(ScreenManagerIPhoneTest, SleepTimeout)
{
    EXPECT_EQ(screen.GetSleepTimeout(), 15);
    screen.SetSleepTimeout(-1);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    screen.SetSleepTimeout(-2);
    EXPECT_EQ(screen.GetSleepTimeout(), 15);
}

TEST_F(ScreenManagerIPhoneTest, TargetResolutionOnProfiledDevices)
{
    struct Case { const char* model; const char* screen; int target; int width, height; } cases[] = {
        {"iPhone3,1", "320x480@2", 3, 384, 576},
        {"iPhone3,1", "320x480@2", 4, 512, 768},
        {"iPhone7,2", "375x667@2", 3, 562, 1000},
        {"iPhone7,2", "375x667@2", 4, 0, 0},
        {"iPhone7,2", "375x667@2", 5, 320, 480},
        {"iPhone7,2", "375x667@2", 6, 640, 960},
        {"iPhone7,2", "375x667@2", 7, 768, 1024},
        {"iPhone7,2", "375x667@2", 0, 0, 0},
        {"iPhone7,2", "375x667@2", 9, 0, 0},
    };
    for (const Case& c : cases)
    {
        Boot(c.model, c.screen);
        Settings().targetResolution = c.target;
        int width = -1, height = -1;
        GetTargetResolutionSize(width, height);
        EXPECT_EQ(width, c.width) << c.model << " " << c.target;
        EXPECT_EQ(height, c.height) << c.model << " " << c.target;
    }
    EXPECT_EQ(screen.GetDPI(), 326.0f);
}

TEST_F(ScreenManagerIPhoneTest, FactoryTakesAllowedOrientationsFromThePlayerSettings)
{
    Settings().allowedAutorotateToLandscapeRight = false;
    RegisterScreenManagerIPhone();
    InitScreenManager();
    ASSERT_NE(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(GetScreenManager().GetAllowedOrientationMask(), 0x7u); // landscape right is bit 8
    ReleaseScreenManager();
    SetScreenManagerFactory(nullptr);
}
