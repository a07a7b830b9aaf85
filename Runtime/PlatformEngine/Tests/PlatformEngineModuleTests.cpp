#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Storage/UserDefaults.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Assets/SceneHostHooks.h"
#include "Runtime/PlatformEngine/Keyboard/OnScreenKeyboard.h"
#include "Runtime/PlatformEngine/PlatformEngineModule.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"

namespace
{
// The module's screen manager is what start-up creates and what the frame
// loop asks: vertical sync 2 on its 60 Hz screen limits frames to 30.
TEST(PlatformEngineModuleTest, TheScreenManagerIsStartUpsAndTheFrameLoopsScreen)
{
    const PlayerStartupServices savedStartup = GetPlayerStartupServices();
    const PlayerLoopServices savedLoop = GetPlayerLoopServices();
    RegisterPlatformEngineModule();

    GetPlayerStartupServices().createScreenManager();
    ASSERT_NE(GetScreenManagerPtr(), nullptr);
    SetScreenSize(640, 1136);
    EXPECT_EQ(GetPlayerLoopServices().getScreenWidth(), 640);
    EXPECT_EQ(GetPlayerLoopServices().getScreenHeight(), 1136);
    EXPECT_EQ(ComputeFrameRateLimit(2), 30.0f);
    GetPlayerLoopServices().setCursorInsideScreen(true);
    EXPECT_TRUE(GetScreenManager().GetCursorInsideWindow());

    GetPlayerStartupServices().destroyScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(GetPlayerLoopServices().getScreenWidth(), 0);
    EXPECT_EQ(ComputeFrameRateLimit(2), 30.0f);  // 60 Hz is assumed without a screen
    SetScreenManagerFactory(nullptr);
    ResetScreenState();
    SetPlayerStartupServices(savedStartup);
    SetPlayerLoopServices(savedLoop);
}

// A replacing scene load puts the host's keyboard away through the module.
TEST(PlatformEngineModuleTest, SceneLoadsHideTheOnScreenKeyboard)
{
    const PlayerStartupServices savedStartup = GetPlayerStartupServices();
    const PlayerLoopServices savedLoop = GetPlayerLoopServices();
    RegisterPlatformEngineModule();
    EXPECT_EQ(GetSceneHostHooks().hideOnScreenKeyboard, &HideKeyboard);
    SetSceneHostHooks(SceneHostHooks());
    SetPlayerStartupServices(savedStartup);
    SetPlayerLoopServices(savedLoop);
}

// A script's resolution request is applied at the end of the frame, once:
// the loop then starts its present protocol over.
TEST(PlatformEngineModuleTest, TheFrameLoopAppliesAPendingResolutionOnce)
{
    const PlayerStartupServices savedStartup = GetPlayerStartupServices();
    const PlayerLoopServices savedLoop = GetPlayerLoopServices();
    RegisterPlatformEngineModule();
    EXPECT_FALSE(GetPlayerLoopServices().takeResolutionChanged());  // no screen yet

    GetPlayerStartupServices().createScreenManager();
    SetScreenSize(640, 1136);
    EXPECT_FALSE(GetPlayerLoopServices().takeResolutionChanged());
    GetScreenManager().RequestResolution(320, 568, -1, -1);
    EXPECT_TRUE(GetPlayerLoopServices().takeResolutionChanged());
    EXPECT_FALSE(GetPlayerLoopServices().takeResolutionChanged());

    GetPlayerStartupServices().destroyScreenManager();
    SetScreenManagerFactory(nullptr);
    ResetScreenState();
    SetPlayerStartupServices(savedStartup);
    SetPlayerLoopServices(savedLoop);
}

// Quitting writes the user defaults: a key the host set in memory only is
// in the home folder's preferences file afterwards.
TEST(PlatformEngineModuleTest, QuittingWritesTheUserDefaultsToTheHomeFolder)
{
    const PlayerStartupServices savedStartup = GetPlayerStartupServices();
    const PlayerLoopServices savedLoop = GetPlayerLoopServices();
    hostos_test::TempFolder home;
    hostos::UserDefaults::resetStandard();
    std::string error;
    ASSERT_TRUE(hostos::Device::boot(hostos::DeviceProfile(), home.file("home"), error)) << error;
    RegisterPlatformEngineModule();

    hostos::UserDefaults::standard().setString("lastLevel", "harbour");
    GetPlayerStartupServices().writeUserDefaults();
    std::stringstream written;
    written << std::ifstream(hostos::UserDefaults::standard().path()).rdbuf();
    EXPECT_NE(written.str().find("lastLevel"), std::string::npos) << written.str();
    EXPECT_NE(written.str().find("harbour"), std::string::npos) << written.str();

    hostos::UserDefaults::resetStandard();
    hostos::Device::shutdown();
    SetPlayerStartupServices(savedStartup);
    SetPlayerLoopServices(savedLoop);
}
} // namespace
