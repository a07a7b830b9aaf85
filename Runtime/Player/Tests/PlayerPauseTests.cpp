// The player's pause state, focus and quit notices: what each request
// reaches, requests before the build settings exist, the focus-message gate
// of old content and the run-in-background setting.
#include <gtest/gtest.h>

#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Startup/PlayerAssetServices.h"
#include "Runtime/Player/Tests/GameObjects/GameObjectsTestSupport.h"

namespace
{
// Shared by the audio and VR fakes, the service hooks and the message callback, so the tests can
// check the order between them.
std::vector<std::string> gCalls;

// Records just the player's pause and the stopping of video textures. The other calls are left
// empty so they cannot disturb the expected lists.
class PauseAudio : public IAudio
{
public:
    void SetListenerPause(bool) override {}
    void SetPausedByPlayer(bool paused) override { gCalls.push_back(paused ? "audio paused" : "audio resumed"); }
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override { gCalls.push_back("video textures stopped"); }
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
};

class PauseVRDevice : public IVRDevice
{
public:
    void SetPaused(bool paused) override { gCalls.push_back(paused ? "vr paused" : "vr resumed"); }
};

// The stand-in mesh filter listens for the lifecycle messages.
constexpr int kListenerClassID = 33;

void RecordMessage(Object*, int messageID, MessageData& data)
{
    std::string entry = GetMessageHandler().GetMessageName(messageID);
    // The parameter type says whether the bool holds anything. Focus messages are registered with
    // a bool and get " true" or " false" added; the quit message has none and is recorded by name
    // alone.
    if (data.type == kMessageParameterBool)
        entry += data.data.boolValue ? " true" : " false";
    gCalls.push_back(entry);
}

class PlayerPauseTest : public GameObjectsTest
{
protected:
    void SetUp() override
    {
        GameObjectsTest::SetUp();
        gCalls.clear();
        ResetPlayerPauseState();
        // Taken before the fakes go in, so that TearDown can put the same services back.
        m_SavedServices = GetPlayerLoopServices();
        // Starts from empty services; only the four slots the pause code is tested on are filled.
        PlayerLoopServices services;
        services.setCursorInsideScreen = [](bool inside) { gCalls.push_back(inside ? "cursor in" : "cursor out"); };
        services.hideScreenCursor = [] { gCalls.push_back("cursor hidden"); };
        services.inputFocusLost = [] { gCalls.push_back("focus lost hook"); };
        services.inputUnpause = [] { gCalls.push_back("unpause hook"); };
        SetPlayerLoopServices(services);
        SetIAudio(&m_Audio);
        SetIVRDevice(&m_VR);
        RegisterMessageCallback(kListenerClassID, kOnApplicationFocus, RecordMessage, kMessageParameterBool);
        RegisterMessageCallback(kListenerClassID, kOnApplicationQuit, RecordMessage, 0);
        // Comes after both registrations, so that the forwarders are set up with the listener's
        // callbacks already in place.
        InitializeMessageForwarders();
    }
    void TearDown() override
    {
        // Both fakes are members of this fixture, so the global pointers must be dropped before
        // the fixture is destroyed.
        SetIAudio(nullptr);
        SetIVRDevice(nullptr);
        SetPlayerLoopServices(m_SavedServices);
        for (int slot : {kBuildSettingsSlot, kPlayerSettingsSlot, kInputManagerSlot})
        {
            // Tests create only the managers they need, so a slot may be empty.
            if (Object* manager = GetManagerContext().GetManager(slot))
            {
                // The slot is emptied before the object is destroyed, so the context never points
                // at a dead manager.
                GetManagerContext().SetManager(slot, nullptr);
                DestroyObjectByInstanceID(manager->GetInstanceID());
            }
        }
        ResetPlayerPauseState();
        GameObjectsTest::TearDown();
    }

    // Creates a manager with default values and installs it in its slot. TearDown destroys it, but
    // only for the three slots listed there; a test using another slot would have to clean up
    // itself.
    template<class T>
    T& Manager(int slot)
    {
        T::RegisterClass();
        T& manager = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
        manager.ResetToDefaults();
        GetManagerContext().SetManager(slot, &manager);
        return manager;
    }
    BuildSettings& Build(const char* version)
    {
        BuildSettings& build = Manager<BuildSettings>(kBuildSettingsSlot);
        // Set after the reset to defaults inside Manager, which could otherwise overwrite it.
        build.m_Version = version;
        return build;
    }
    void Listener() { Track(CreateGameObject("Listener", "Transform", "MeshFilter", nullptr)); }

private:
    PlayerLoopServices m_SavedServices;
    PauseAudio m_Audio;
    PauseVRDevice m_VR;
};
}

TEST_F(PlayerPauseTest, PausingTwiceRunsTheStepsOnce)
{
    // Without build settings the request is dropped, not remembered: the state stays running, and
    // creating the settings afterwards does not pause the player.
    SetPlayerPause(kPlayerPausedByHost);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);  // no build settings yet
    EXPECT_TRUE(gCalls.empty());

    Build("5.3.4f1");
    SetPlayerPause(kPlayerPausedByHost);
    // Asks for the state already in force, so it adds nothing to the list checked below.
    SetPlayerPause(kPlayerPausedByHost);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedByHost);
    SetPlayerPause(kPlayerRunning);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"audio paused", "cursor out", "cursor hidden", "vr paused",
                                                "audio resumed", "unpause hook", "vr resumed"}));
}

TEST_F(PlayerPauseTest, TheVRDeviceIsPausedOnlyByTheHost)
{
    Build("5.3.4f1");
    // The device is told at each change of state, even when it was not paused: state 1 sends it a
    // resume, 2 pauses it and 0 resumes it. The audio and cursor entries are filtered out below.
    for (int state : {1, 2, 0})
        SetPlayerPause(state);
    std::vector<std::string> vr;
    std::copy_if(gCalls.begin(), gCalls.end(), std::back_inserter(vr),
                 [](const std::string& call) { return call.rfind("vr ", 0) == 0; });
    EXPECT_EQ(vr, (std::vector<std::string>{"vr resumed", "vr paused", "vr resumed"}));
}

TEST_F(PlayerPauseTest, OldContentNeverGetsFocusMessagesButTheHookRuns)
{
    // Losing focus runs the hook for both versions, and before the message is sent; gaining focus
    // never runs it. The 2.x content gets no message in either direction, the 3.0 content gets
    // both.
    struct Case { const char* version; std::vector<std::string> expected; } cases[] = {
        {"2.6.1f3", {"focus lost hook"}},
        {"3.0.0f1", {"focus lost hook", "OnApplicationFocus false", "OnApplicationFocus true"}},
    };
    Listener();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Each case starts from the initial state, so the focus changes of the previous version
        // have no influence.
        ResetPlayerPauseState();
        gCalls.clear();
        BuildSettings& build = Build(c.version);
        SendApplicationFocus(false);
        SendApplicationFocus(true);
        EXPECT_EQ(gCalls, c.expected);
        // Removes this version's settings before the next case installs its own. After the last
        // case TearDown finds the slot empty and skips it.
        GetManagerContext().SetManager(kBuildSettingsSlot, nullptr);
        DestroyObjectByInstanceID(build.GetInstanceID());
    }
}

TEST_F(PlayerPauseTest, QuitSetsTheFlagTellsScriptsAndStopsAudioAndPreloading)
{
    // TearDown does not restore the asset services, so this test saves them here and puts them
    // back at its end.
    const PlayerAssetServices savedAssets = GetPlayerAssetServices();
    PlayerAssetServices assets;
    assets.stopPreloadThread = [] { gCalls.push_back("preload thread stopped"); };
    SetPlayerAssetServices(assets);
    Listener();
    // Without player settings the call still returns true but reaches nobody, not even the
    // listener created above.
    EXPECT_TRUE(NotifyApplicationQuit(true));
    EXPECT_TRUE(gCalls.empty());  // no player settings yet

    Manager<PlayerSettings>(kPlayerSettingsSlot);
    // Built before the input manager is created, the same order that InputTest uses.
    BuildKeyNameMap();
    InputManager& input = Manager<InputManager>(kInputManagerSlot);
    EXPECT_TRUE(NotifyApplicationQuit(true));
    EXPECT_TRUE(input.quitRequested);
    // Scripts hear about the quit first, while video and preloading have not been stopped yet.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"OnApplicationQuit", "video textures stopped", "cursor out",
                                                "cursor hidden", "preload thread stopped"}));
    SetPlayerAssetServices(savedAssets);
}

TEST_F(PlayerPauseTest, RunInBackgroundResumesThePlayer)
{
    // Needed because pause requests are ignored while there are no build settings.
    Build("5.3.4f1");
    PlayerSettings& settings = Manager<PlayerSettings>(kPlayerSettingsSlot);
    SetPlayerPause(kPlayerPausedByHost);
    gCalls.clear();
    SetRunInBackground(false);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedByHost);
    // Turning the setting on lifts the host's pause at once, without a separate call to
    // SetPlayerPause.
    SetRunInBackground(true);
    EXPECT_TRUE(settings.runInBackground);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    // The host can still pause the player while the setting is on; only the moment of switching it
    // on resumes.
    SetPlayerPause(kPlayerPausedByHost);
    gCalls.clear();
    SetRunInBackground(true);  // unchanged: nothing happens
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedByHost);
    // A real change this time, from on to off, but it neither resumes the player nor runs any
    // pause step again.
    SetRunInBackground(false);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedByHost);
    EXPECT_TRUE(gCalls.empty());
}
