/*
 * Runs whole player-loop frames against recording fakes and checks which steps ran and in what
 * order. StartRecordedEngine starts an engine on a clock the test controls, puts a recorder in
 * every hook and service, runs two warm-up frames and empties the journal. A test then moves the
 * clock or flips a flag, calls PlayerLoop and inspects gFrameJournal, the list shared by hooks,
 * services, audio and observer. The flags live at namespace scope because the fakes capture
 * nothing and read them when called. Separate tests cover the frame-rate limit, the layout of the
 * frame statistics and frames run with no engine.
 */
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Foundation/Threads/MainThreadTasks.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Tests/Startup/StartupTestSupport.h"

namespace
{
// One list for all the recorders, so the order between, say, a hook and an audio call can be
// checked, not just the order within each kind.
std::vector<std::string> gFrameJournal;
double gLoopHostNow = 0.0;       // seconds: the clock the time manager reads
bool gDeviceValid = true;
bool gDeviceRecovers = false;
bool gDeviceReady = true;
bool gResolutionChanged = false;
bool gAxesResetRequested = false;

void Journal(const std::string& entry)
{
    gFrameJournal.push_back(entry);
}

// A hook receives no argument that says which slot it sits in, so the slot number is compiled into
// a separate function for each one. A bare number in the journal is therefore a hook slot.
template<int Slot>
void RecordHook()
{
    Journal(std::to_string(Slot));
}

template<int... Slots>
void FillEveryHook(std::integer_sequence<int, Slots...>)
{
    ((GetPlayerLoopHooks().slots[Slots] = RecordHook<Slots>), ...);
}

// A recording fake in every service slot. Queries answer a working,
// ready device, a 100x50 screen at 60 Hz with the mouse inside.
PlayerLoopServices RecordingServices()
{
    PlayerLoopServices s;
    s.deviceIsValidState = [] { return gDeviceValid; };
    s.deviceHandleInvalidState = [] {
        Journal("recover device");
        return gDeviceRecovers;
    };
    s.deviceIsReadyForFrame = [] { return gDeviceReady; };
    s.deviceIsInsideFrame = [] { return false; };
    s.deviceBeginFrame = [] { Journal("begin frame"); };
    s.deviceEndFrame = [] { Journal("end frame"); };
    s.devicePresentFrame = [] {
        // The statistics have to be read here, during the present, because the loop zeroes them
        // afterwards. The "timed" suffix needs all three durations above zero, so a frame with
        // three fixed steps gives "present, fixed steps 3, timed" and one with none gives just
        // "present, fixed steps 0".
        const KyvexFrameStats& stats = GetFrameStats();
        const bool timed = stats.updateTime > 0 && stats.fixedBehaviourUpdateTime > 0 && stats.fixedPhysicsTime > 0;
        Journal("present, fixed steps " + std::to_string(stats.fixedStepCount) + (timed ? ", timed" : ""));
    };
    s.deviceWaitForAllGeometryJobs = [] { Journal("geometry jobs"); };
    // Reports sRGB writing as on, so the expected frame shows it switched off before hook 40 and
    // back on after it.
    s.deviceGetSRGBWrite = [] { return true; };
    s.deviceSetSRGBWrite = [](bool on) { Journal(on ? "sRGB on" : "sRGB off"); };
    s.deviceResetFrameStats = [] { Journal("reset frame stats"); };
    s.deviceIsCollectingFrameStats = [] { return true; };
    s.deviceDynamicVBOFrameHook = [] { Journal("dynamic VBO"); };
    s.renderOffscreenCameras = [] { Journal("offscreen cameras"); };
    s.renderCameras = [] { Journal("cameras"); };
    s.prepareCameras = [] { Journal("prepare cameras"); };
    s.updateAllRenderers = [] { Journal("renderers"); };
    s.applyPendingRendererUpdates = [] { Journal("pending renderer updates"); };
    s.releaseTemporaryRenderers = [] { Journal("release temporary renderers"); };
    s.updateTemporaryRenderTextures = [] { Journal("temporary render textures"); };
    s.updateProceduralTextures = [] { Journal("procedural textures"); };
    s.updateSkinnedMeshes = [] { Journal("skinning"); };
    s.shaderEndOfFrame = [] { Journal("shader end of frame"); };
    s.updateStreamedBundles = [] { Journal("streamed bundles"); };
    s.processInput = [] { Journal("input"); };
    s.clearInputFrameState = [] { Journal("clear input"); };
    // The query leaves no journal entry; only an actual reset does.
    s.isInputAxesResetRequested = [] { return gAxesResetRequested; };
    s.resetInputAxes = [] {
        Journal("reset axes");
        // Drops the request once it is served, as a standing flag would ask for another reset at
        // the next query.
        gAxesResetRequested = false;
    };
    s.getMousePosition = [](float& x, float& y) {
        // x equals the screen width of 100 and y is 0, so the position lies right on the border.
        // The frame test expects "cursor inside", which pins down that the border counts as
        // inside.
        x = 100.0f;
        y = 0.0f;
        return true;
    };
    s.clearGUIEventQueue = [] { Journal("clear GUI events"); };
    s.getScreenWidth = [] { return 100; };
    s.getScreenHeight = [] { return 50; };
    s.getScreenRefreshRate = [] { return 60; };
    s.setCursorInsideScreen = [](bool inside) { Journal(inside ? "cursor inside" : "cursor outside"); };
    // Returns the old flag and clears it in one step, so one change is reported to a single query
    // and does not repeat in later frames.
    s.takeResolutionChanged = [] { return std::exchange(gResolutionChanged, false); };
    s.processHostEvents = [] { Journal("host events"); };
    s.drainGameCenterCallbacks = [] { Journal("game center"); };
    s.sendMouseEvents = [] { Journal("mouse events"); };
    s.updateNetworkIdentity = [] { Journal("network identity"); };
    s.deliverQueuedScriptMessages = [] { Journal("plug-in messages"); };
    return s;
}

// Records the audio calls. Tests install it with SetIAudio as a raw pointer to a local object, so
// it must be taken out again before that object goes out of scope.
class RecordingAudio : public IAudio
{
public:
    void SetListenerPause(bool) override { Journal("audio listener pause"); }
    void SetPausedByPlayer(bool) override { Journal("audio pause"); }
    void FixedUpdate() override { Journal("audio fixed update"); }
    void Update() override { Journal("audio update"); }
    void StopVideoTextures() override { Journal("video textures stopped"); }
    void UpdateVideoTextures() override { Journal("video textures"); }
    void PauseVideoTextures() override { Journal("pause video textures"); }
};

class RecordingObserver : public PlayerLoopObserver
{
public:
    void OnFrameStep() override { Journal("observer"); }
};

// A manager whose connection poll is visible in the journal. It exists so that the frame has a
// network manager to update.
class PollingNetworkManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 149;
    PollingNetworkManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void UpdateConnections() override { Journal("network update"); }
};

void RegisterNetworkModule()
{
    // Only queues the class registration, so it has to be called before the engine is started.
    GetModuleLifecycleCallbacks().registerClasses.Register([] {
        RegisterClassCallbacks(PollingNetworkManager::kClassID, [] {
            RegisterClassAfterBase<PollingNetworkManager, GlobalGameManager>("NetworkManager", false);
        }, nullptr, nullptr, nullptr);
    });
}

// A started engine with its first scene, every hook and service recorded,
// and the time manager on the test's clock. The first frame after the
// level's reset keeps time 0 and runs one fixed step; the second advances
// one nominal 0.02 s frame; both are run here and forgotten.
void StartRecordedEngine(const std::string& data, const std::string& contents)
{
    // An arbitrary start value: the tests only ever add to it, and engine time begins from 0
    // regardless.
    gLoopHostNow = 10.0;
    // Set before the engine starts, so that the time manager works from the test's clock from the
    // beginning.
    TimeManager::SetHostClock([] { return gLoopHostNow; });
    ASSERT_TRUE(PlayerInitEngineNoGraphics(data, contents));
    ASSERT_TRUE(PlayerInitEngineGraphics());
    PlayerStartFirstScene();
    // Filled in after startup, so the recorders replace whatever the slots held until then.
    FillEveryHook(std::make_integer_sequence<int, kPlayerLoopHookCount>());
    SetPlayerLoopServices(RecordingServices());
    PlayerLoop();
    gLoopHostNow += 0.02;
    PlayerLoop();
    // Forgets the warm-up frames, so a test's journal begins with the first frame it runs itself.
    gFrameJournal.clear();
}

std::size_t CountOf(const std::string& entry)
{
    // Compares whole entries, so counting "4" does not also count "14" or "24".
    return std::size_t(std::count(gFrameJournal.begin(), gFrameJournal.end(), entry));
}

class PlayerLoopTest : public StartupTest
{
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        WriteData(MainDataDescription());
    }
};

TEST_F(PlayerLoopTest, AFrameRunsEveryStepInOrderWithEachFixedStepOwed)
{
    RunWithFreshEngine([&] {
        RegisterNetworkModule();
        StartRecordedEngine(DataFolder(), ContentsFolder());
        RecordingAudio audio;
        SetIAudio(&audio);
        RecordingObserver observer;
        gLoopHostNow += 0.065;  // the fixed clock now lags by three steps
        // Queued before the frame starts, yet expected only after the host events and before hook
        // 30, which shows where the loop drains the queue.
        QueueMainThreadTask([] { Journal("main-thread task"); });

        // The observer is expected twice in the frame: after hook 33 and again after the plug-in
        // messages.
        PlayerLoop(false, true, &observer);

        // The part of the frame before any fixed step. Numbers are hook slots and words are
        // services or other fakes.
        std::vector<std::string> expected = {"18", "17", "37", "34", "cursor inside", "streamed bundles",
                                             "pending renderer updates", "temporary render textures", "19", "14",
                                             "input", "host events", "main-thread task", "30"};
        // 0.065 s holds three whole steps of 0.02 s and leaves 0.005 s over, so the block below is
        // owed three times within this single frame.
        for (int step = 0; step < 3; ++step)
        {
            expected.push_back("31");
            // Hook 6 belongs to the first fixed step of a frame only; the other entries repeat in
            // each step.
            if (step == 0)
                expected.push_back("6");
            expected.insert(expected.end(), {"audio fixed update", "25", "10", "2", "8", "28"});
        }
        // The rest of the frame, run once however many fixed steps came before. Hooks 10 and 14
        // appear here for a second time because the loop calls them from two places. Presenting
        // comes before the input and event queues are cleared, and the statistics are reset last
        // of all.
        expected.insert(expected.end(), {
            "3", "7", "41", "mouse events", "0", "32", "23", "1", "26", "10", "27", "network update",
            "network identity", "20", "14", "15", "16", "36", "38", "24", "audio update", "22", "5", "21",
            "procedural textures", "renderers", "33", "observer", "skinning", "plug-in messages", "observer",
            "video textures", "29", "11", "12", "offscreen cameras", "cameras", "begin frame", "13", "sRGB off", "40",
            "sRGB on", "geometry jobs", "39", "end frame", "present, fixed steps 3, timed", "release temporary renderers",
            "clear input", "clear GUI events", "shader end of frame", "game center", "dynamic VBO",
            "reset frame stats"});
        EXPECT_EQ(gFrameJournal, expected);
        EXPECT_EQ(GetFrameStats().fixedStepCount, 0u);  // zeroed once presented
        // The fake is a local of this lambda, so the engine must let go of it before cleanup and
        // before it is destroyed.
        SetIAudio(nullptr);
        PlayerCleanup(true);
    });
}

TEST_F(PlayerLoopTest, WithoutAnAudioModuleTheFrameSkipsTheAudioSteps)
{
    RunWithFreshEngine([&] {
        StartRecordedEngine(DataFolder(), ContentsFolder());
        // A fatal check of the precondition: with an audio module present, the zero counts below
        // would mean nothing.
        ASSERT_EQ(GetIAudio(), nullptr);
        gLoopHostNow += 0.065;
        PlayerLoop();
        EXPECT_EQ(CountOf("audio fixed update"), 0u);
        EXPECT_EQ(CountOf("audio update"), 0u);
        EXPECT_EQ(CountOf("video textures"), 0u);
        EXPECT_EQ(CountOf("31"), 3u);   // the fixed steps ran all the same
        PlayerCleanup(true);
    });
}

TEST_F(PlayerLoopTest, ATimeScaleThatCountsAsZeroRunsHookFourAndNoFixedStep)
{
    RunWithFreshEngine([&] {
        StartRecordedEngine(DataFolder(), ContentsFolder());
        // Not exactly zero, so this tests the threshold and not an equality. Half a second at this
        // scale is 0.00000025 s of game time.
        GetTimeManagerPtr()->SetTimeScale(0.0000005f);
        gLoopHostNow += 0.5;

        PlayerLoop();

        // Hook 4 is absent from the ordinary frame's list above; it runs here in place of the
        // fixed steps.
        EXPECT_EQ(CountOf("4"), 1u);
        EXPECT_EQ(CountOf("31"), 0u);
        // CountOf matches the whole entry, so this also shows that the "timed" suffix is missing:
        // with no fixed step there is no fixed-step time.
        EXPECT_EQ(CountOf("present, fixed steps 0"), 1u);
        PlayerCleanup(true);
    });
}

TEST_F(PlayerLoopTest, ALostDeviceThatCannotRecoverSkipsTheWholeFrame)
{
    RunWithFreshEngine([&] {
        StartRecordedEngine(DataFolder(), ContentsFolder());
        // gDeviceRecovers is still false, so the recovery attempt is made and fails.
        gDeviceValid = false;
        ConsoleCapture console;

        PlayerLoop();

        EXPECT_NE(console.Text().find("Skipped frame because GfxDevice is in invalid state (device lost)"),
                  std::string::npos);
        // Three hooks run before the device is looked at, then one recovery attempt, and the frame
        // ends there: no input, no update, no present.
        EXPECT_EQ(gFrameJournal, (std::vector<std::string>{"18", "17", "37", "recover device"}));
        gFrameJournal.clear();
        // Rendering called on its own makes the same check with its own wording. The captured text
        // still holds the first message, but "Skipped rendering frame" cannot match "Skipped
        // frame".
        PlayerRender(true);
        EXPECT_NE(console.Text().find("Skipped rendering frame because GfxDevice is in invalid state (device lost)"),
                  std::string::npos);
        EXPECT_EQ(gFrameJournal, std::vector<std::string>{"recover device"});

        gFrameJournal.clear();
        gDeviceValid = true;
        PlayerLoop();  // the next frame tries again
        // Reaching the input step shows that the skipped frames left nothing behind that blocks
        // the next one.
        EXPECT_EQ(CountOf("input"), 1u);
        PlayerCleanup(true);
    });
}

// While the device is not ready a rendered frame stays pending and is
// presented first thing in the next frame; the first frame after a
// resolution change is presented at once.
TEST_F(PlayerLoopTest, AFrameRenderedWhileTheDeviceIsNotReadyIsPresentedAtTheNextFrame)
{
    RunWithFreshEngine([&] {
        StartRecordedEngine(DataFolder(), ContentsFolder());
        gDeviceReady = false;
        // Matches on the prefix because the entry goes on with the step count and perhaps "timed".
        auto isPresent = [](const std::string& entry) { return entry.rfind("present", 0) == 0; };
        PlayerLoop();  // rendered, left pending
        EXPECT_EQ(std::count_if(gFrameJournal.begin(), gFrameJournal.end(), isPresent), 0);
        gFrameJournal.clear();

        // Presents the frame left over from the previous call before drawing its own, which then
        // stays pending in turn. That is why exactly one present is expected, and before the
        // cameras.
        PlayerLoop();
        auto present = std::find_if(gFrameJournal.begin(), gFrameJournal.end(), isPresent);
        auto cameras = std::find(gFrameJournal.begin(), gFrameJournal.end(), "cameras");
        ASSERT_NE(present, gFrameJournal.end());
        EXPECT_LT(present, cameras);
        EXPECT_EQ(std::count_if(gFrameJournal.begin(), gFrameJournal.end(), isPresent), 1);

        gResolutionChanged = true;
        PlayerLoop();  // the change clears the pending frame and the first-present mark
        gFrameJournal.clear();
        // The device is still not ready, but this is the first present since the change, so it
        // comes after this frame's own cameras instead of waiting for the next call.
        PlayerLoop();
        present = std::find_if(gFrameJournal.begin(), gFrameJournal.end(), isPresent);
        ASSERT_NE(present, gFrameJournal.end());
        EXPECT_GT(present, std::find(gFrameJournal.begin(), gFrameJournal.end(), "cameras"));
        PlayerCleanup(true);
    });
}

TEST_F(PlayerLoopTest, AnAxesResetAskedDuringTheFrameHappensOnceAtItsEnd)
{
    RunWithFreshEngine([&] {
        StartRecordedEngine(DataFolder(), ContentsFolder());
        // Replaces the recorder in this slot with one that raises the request in mid-frame, after
        // the input step has already passed.
        GetPlayerLoopHooks().slots[kHookDirectorAfterUpdate] = [] {
            Journal("script asks for a reset");
            gAxesResetRequested = true;
        };

        PlayerLoop();

        EXPECT_EQ(CountOf("reset axes"), 1u);
        auto asked = std::find(gFrameJournal.begin(), gFrameJournal.end(), "script asks for a reset");
        auto reset = std::find(gFrameJournal.begin(), gFrameJournal.end(), "reset axes");
        // This marks "shader end of frame", which follows the clearing of input and GUI events, so
        // a reset found after it also comes after those.
        auto cleared = std::find(gFrameJournal.begin(), gFrameJournal.end(), "shader end of frame");
        EXPECT_TRUE(asked < reset && cleared < reset);

        // A request already standing when the frame started is the input step's.
        GetPlayerLoopHooks().slots[kHookDirectorAfterUpdate] = nullptr;
        // Raised before the frame begins, so the end-of-frame step must leave it alone. The fake
        // input step only writes its journal entry, which is why no reset at all is expected.
        gAxesResetRequested = true;
        gFrameJournal.clear();
        PlayerLoop();
        EXPECT_EQ(CountOf("reset axes"), 0u);
        PlayerCleanup(true);
    });
}

TEST_F(PlayerLoopTest, ANestedCallIsRefusedBeforeTimeMoves)
{
    RunWithFreshEngine([&] {
        StartRecordedEngine(DataFolder(), ContentsFolder());
        const int framesBefore = GetPlayerLoopFrameCount();
        const int countBefore = GetTimeManagerPtr()->GetFrameCount();
        // Starts at -1 so that the later comparison with 0.0 proves two things: the hook ran, and
        // the time did not move.
        double nestedTime = -1.0;
        // The hook captures nothing, so it reaches the local result through a static pointer. That
        // pointer is good only while this lambda runs, hence the hook is removed before cleanup.
        static double* seen = &nestedTime;
        GetPlayerLoopHooks().slots[kHookFontHousekeeping] = [] {
            const double before = GetTimeManagerPtr()->GetFrameTime();
            // Moves the clock a full second, so a nested call that updated the time before being
            // refused would show up as a difference.
            gLoopHostNow += 1.0;
            PlayerLoop();
            *seen = GetTimeManagerPtr()->GetFrameTime() - before;
        };
        ConsoleCapture console;

        PlayerLoop();

        // Logged as the engine's own error, with no source position.
        const std::string text = console.Text();
        const size_t logged = text.find("PlayerLoop called recursively!");
        EXPECT_NE(logged, std::string::npos) << text;
        if (logged != std::string::npos)
        {
            EXPECT_EQ(text.substr(text.find("(Filename:", logged), 20), "(Filename:  Line: 0)") << text;
        }
        EXPECT_EQ(nestedTime, 0.0);
        // The outer and the nested call together count as one frame, both in the time manager and
        // in the loop's own counter.
        EXPECT_EQ(GetTimeManagerPtr()->GetFrameCount(), countBefore + 1);
        EXPECT_EQ(GetPlayerLoopFrameCount(), framesBefore + 1);
        GetPlayerLoopHooks().slots[kHookFontHousekeeping] = nullptr;
        PlayerCleanup(true);
    });
}

TEST(FrameRateLimitTest, VSyncDividesTheRefreshRateAndTheTargetIsBounded)
{
    struct Case
    {
        int vSyncCount, targetFrameRate, refreshRate;
        float expected;
    };
    // With vsync on, the limit is the refresh rate divided by the count and the target is ignored:
    // 120 / 2 gives 60 although 45 was asked for. With vsync off the target applies, capped at
    // 1000, and -1 means no target and gives 1000 too. An unknown refresh rate of 0 is taken as
    // 60.
    const Case cases[] = {
        {2, -1, 60, 30.0f}, {1, -1, 60, 60.0f}, {0, -1, 60, 1000.0f}, {0, 45, 60, 45.0f},
        {0, 5000, 60, 1000.0f}, {1, -1, 0, 60.0f}, {2, 45, 120, 60.0f},
    };
    // Static so that the lambda below can read it without capturing anything.
    static int refresh = 0;
    PlayerLoopServices services;
    services.getScreenRefreshRate = [] { return refresh; };
    SetPlayerLoopServices(services);
    for (const Case& c : cases)
    {
        refresh = c.refreshRate;
        SetTargetFrameRate(c.targetFrameRate);
        EXPECT_EQ(ComputeFrameRateLimit(c.vSyncCount), c.expected)
            << c.vSyncCount << " " << c.targetFrameRate << " " << c.refreshRate;
    }
    // The target and the services are global, so both go back to their defaults for the tests that
    // follow.
    SetTargetFrameRate(-1);
    SetPlayerLoopServices(PlayerLoopServices());
}

TEST(FrameStatsTest, TheLoopsFieldsComeFirstInTheHostsLayout)
{
    // These numbers are a contract with whoever reads the structure by offset. Adding, removing or
    // reordering fields, or changing the size of one, moves the later offsets and fails here.
    EXPECT_EQ(sizeof(KyvexFrameStats), 144u);
    EXPECT_EQ(offsetof(KyvexFrameStats, fixedBehaviourUpdateTime), 0u);
    EXPECT_EQ(offsetof(KyvexFrameStats, renderTime), 48u);
    EXPECT_EQ(offsetof(KyvexFrameStats, fixedStepCount), 56u);
    EXPECT_EQ(offsetof(KyvexFrameStats, deviceCountsA), 72u);
    EXPECT_EQ(offsetof(KyvexFrameStats, deviceValueA), 80u);
    EXPECT_EQ(offsetof(KyvexFrameStats, deviceCountsB), 88u);
    EXPECT_EQ(offsetof(KyvexFrameStats, deviceValueB), 104u);
}

TEST_F(PlayerLoopTest, FramesRunWithoutAnEngine)
{
    ASSERT_FALSE(IsEngineInitialized());
    int framesBefore = GetPlayerLoopFrameCount();
    // Two calls, so the second also shows that the first finished properly and was not still
    // counted as running.
    PlayerLoop();
    PlayerLoop();
    EXPECT_EQ(GetPlayerLoopFrameCount(), framesBefore + 2);
}
} // namespace
