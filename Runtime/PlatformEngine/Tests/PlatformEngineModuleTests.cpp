#include <gtest/gtest.h>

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
} // namespace
