// What the player's installed modules give the frame loop.
#include "Classes/App/EngineModules.h"
#include "Classes/Kyvex/FullScreenMovie.h"
#include "Kits/Sound/System.h"
#include "Runtime/Animation/Clips/PropertyBindingCache.h"
#include "Runtime/Archives/StreamedArchive.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/PlatformEngine/Input/SensorInput.h"
#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/GameCenter/GameCenterCallbacks.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Tests/Startup/StartupTestSupport.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
class EngineModulesTest : public StartupTest
{
};

TEST_F(EngineModulesTest, StreamedArchivesAdvanceInTheStreamedBundlesStep)
{
    RunWithFreshEngine([&] {
        InstallEngineModules();
        EXPECT_EQ(GetPlayerLoopServices().updateStreamedBundles, &UpdateStreamedArchives);
        EXPECT_EQ(GetPlayerLoopServices().drainGameCenterCallbacks, &DrainGameCenterCallbacks);
    });
}

// The host's resign-active entry point ends a playing full-screen movie.
TEST_F(EngineModulesTest, LeavingTheForegroundFinishesTheFullScreenMovie)
{
    RunWithFreshEngine([&] {
        InstallEngineModules();
        EXPECT_EQ(GetHostEntryServices().finishFullScreenMovie, &KyvexFinishFullScreenMovie);
    });
}

TEST_F(EngineModulesTest, PoolAndModulesLiveFromEngineStartUpToCleanUp)
{
    WriteData(MainDataDescription());
    RunWithFreshEngine([&] {
        InstallEngineModules();
        EXPECT_EQ(GetRenderTexturePool(), nullptr);
        ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder()));
        EXPECT_NE(GetRenderTexturePool(), nullptr);
        // The immediate-mode GUI module's initialise callback ran.
        EXPECT_NE(GetPlayerLoopServices().clearGUIEventQueue, nullptr);
        EXPECT_TRUE(PlayerCleanup(true));
        EXPECT_EQ(GetRenderTexturePool(), nullptr);
        EXPECT_EQ(GetPlayerLoopServices().clearGUIEventQueue, nullptr);
    });
}

// After start-up every custom curve binding the player's classes bring is in
// the animation module's cache: the renderers' (blend shapes, materials,
// sprites: 20-23) and the script components' enabled flag (24).
TEST_F(EngineModulesTest, EveryCustomCurveBindingIsThereAfterStartUp)
{
    WriteData(MainDataDescription());
    RunWithFreshEngine([&] {
        InstallEngineModules();
        ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder()));
        for (int type = 20; type <= 24; ++type)
            EXPECT_NE(GetPropertyBindingCache()->GetCustomBinding(type), nullptr) << type;
        EXPECT_TRUE(PlayerCleanup(true));
    });
}

// The audio module is the engine's audio from start-up to clean-up; the
// audio manager (made from code: the data store none) starts the sound
// system on the null output.
TEST_F(EngineModulesTest, AudioStartsWithTheEngineOnTheNullOutput)
{
    WriteData(MainDataDescription());
    RunWithFreshEngine([&] {
        InstallEngineModules();
        EXPECT_EQ(GetIAudio(), nullptr);
        ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder()));
        ASSERT_TRUE(PlayerInitEngineGraphics());
        EXPECT_NE(dynamic_cast<AudioModule*>(GetIAudio()), nullptr);
        AudioManager* audio = GetAudioManagerPtr();
        ASSERT_NE(audio, nullptr);
        ASSERT_NE(audio->GetFMODSystem(), nullptr);
        ksound::OutputType output = ksound::OUTPUTTYPE_AUTODETECT;
        audio->GetFMODSystem()->getOutput(&output);
        EXPECT_EQ(output, ksound::OUTPUTTYPE_NOSOUND);
        EXPECT_NE(audio->GetSoundManager(), nullptr);
        EXPECT_TRUE(PlayerCleanup(true));
        EXPECT_EQ(GetIAudio(), nullptr);
        EXPECT_EQ(GetAudioManagerPtr(), nullptr);
    });
}

// The host's input step reads the sensors and advances the touches, and does
// nothing while the player is paused.
TEST_F(EngineModulesTest, HostInputStepReadsSensorsAndAdvancesTouchesUnlessPaused)
{
    WriteData(MainDataDescription());
    RunWithFreshEngine([&] {
        InstallEngineModules();
        ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder()));
        ASSERT_TRUE(PlayerInitEngineGraphics());
        InitializeInputLayer();
        struct Case
        {
            int pause;
            bool steps;
        };
        for (const Case& c : {Case{kPlayerPausedByHost, false}, Case{kPlayerRunning, true}})
        {
            SetGravity(5.0f, 5.0f, 5.0f);
            const uint32_t touchFrame = GetTouchFrame();
            SetPlayerPause(c.pause);
            UpdateInputForFrame();
            EXPECT_EQ(GetTouchFrame(), c.steps ? touchFrame + 1 : touchFrame) << c.pause;
            // Without a motion manager a poll hands zero gravity.
            EXPECT_EQ(GetGravity().x, c.steps ? 0.0f : 5.0f) << c.pause;
        }
        EXPECT_TRUE(PlayerCleanup(true));
    });
}
} // namespace
