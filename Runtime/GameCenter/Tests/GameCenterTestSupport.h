/*
 * Turns what the Game Center code sends to the scripts into text lines that tests can compare.
 * SetUp notes the main thread, clears the recording, boots a device and installs the bridge. From
 * then on each delivered call passes through Describe into one global recording, which tests read
 * through Calls(). Frames alternates between waiting for the kit and draining the queue, so
 * results do not hang on thread timing.
 */
#pragma once
// A recording bridge and a booted device with the game-services kit present
// under a fresh home folder, for the Game Center tests.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Kits/GameKit/GameKit.h"
#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/GameCenter/GameCenterCallbacks.h"
#include "Runtime/GameCenter/GameCenterOperations.h"

namespace gamecenter_test {

// What the bridge saw, as "Method value" / "Method(object) value" lines.
struct Recording
{
    std::vector<std::string> calls;
    std::vector<uint32_t> released;
    int imagesMade = 0;
    bool offMainThread = false;  // a bridge entry ran off the main thread
};
// Being inline, it is one object for all test sources that include this header, and the bridge's
// lambdas reach it without a capture.
inline Recording gRecording;
inline std::thread::id gMainThread;

// Writes the method, the payload in a form chosen by its type, then the value and the owner if
// there are any. User G:2 at index 0 gives "SetUser(G:2) 0", and score 9 for owner 7 gives
// "SetLocalScore(9) on 7". Owner 0 means that the call has none.
inline std::string Describe(const GameCenterCall& call)
{
    std::string line = call.method;
    // std::visit needs an overload for each payload type, so a new type in the payload needs one
    // here too.
    struct
    {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(const GameCenterUser& u) const
        {
            return "(" + u.player.playerID.value_or("nil") + (u.image.kind == GameCenterImage::kDefault ? ",default)" : ")");
        }
        std::string operator()(const gamekit::AchievementDescription& d) const { return "(" + d.identifier + ")"; }
        std::string operator()(const std::vector<gamekit::Achievement>& a) const { return "[" + std::to_string(a.size()) + "]"; }
        std::string operator()(const std::vector<gamekit::Score>& s) const { return "[" + std::to_string(s.size()) + "]"; }
        std::string operator()(const gamekit::Score& s) const { return "(" + std::to_string(s.value) + ")"; }
        std::string operator()(const GameCenterImage& i) const
        {
            // Sizes are truncated, so a photo of 96.7 x 96.2 is written as 96x96.
            return i.kind == GameCenterImage::kDefault ? "(default)" : "(" + std::to_string(int(i.image.width)) + "x" +
                                                                           std::to_string(int(i.image.height)) + ")";
        }
        std::string operator()(const gamekit::Text& t) const { return "(" + t.value_or("nil") + ")"; }
        std::string operator()(uint32_t v) const { return "(" + std::to_string(v) + "u)"; }
    } text;
    line += std::visit(text, call.object);
    if (call.hasValue)
        line += " " + std::to_string(call.value);
    if (call.owner != 0)
        line += " on " + std::to_string(call.owner);
    return line;
}

// The flag is set and not cleared again during a test, so a single stray call still shows at the
// end.
inline void NoteThread()
{
    if (std::this_thread::get_id() != gMainThread)
        gRecording.offMainThread = true;
}

inline GameCenterScriptBridge RecordingBridge()
{
    GameCenterScriptBridge bridge;
    bridge.deliver = [](const GameCenterCall& call) {
        NoteThread();
        gRecording.calls.push_back(Describe(call));
    };
    bridge.releaseOwner = [](uint32_t owner) {
        NoteThread();
        gRecording.released.push_back(owner);
    };
    bridge.createImage = [](const GameCenterImage&) {
        NoteThread();
        // Image ids run 101, 102 and so on. They are never 0 and tell which image was made first.
        return uint32_t(++gRecording.imagesMade + 100);
    };
    bridge.releaseImage = [](uint32_t) {};
    return bridge;
}

class GameCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gMainThread = std::this_thread::get_id();
        gRecording = {};
        Boot("8.2");
        SetGameCenterScriptBridge(RecordingBridge());
    }
    void TearDown() override
    {
        ResetGameCenterOperations();
        ClearGameCenterCallbacks();
        // The bridge is removed only after the operations, the queue and this state are reset, so
        // whatever they give back on the way still finds it.
        ResetGameCenter();
        SetGameCenterScriptBridge({});
        hostos::setFrameworkAvailable(gamekit::kGameKitFrameworkPath, false);
        hostos::Device::shutdown();
    }
    void Boot(const char* systemVersion, bool kitPresent = true)
    {
        // A test may call Boot again to change the system version or remove the kit. The old
        // device is shut down first, while the home folder, the recording and the bridge stay.
        ResetGameCenter();
        hostos::Device::shutdown();
        hostos::DeviceProfile profile;
        profile.systemVersion = systemVersion;
        std::string error;
        ASSERT_TRUE(hostos::Device::boot(profile, home.path(), error)) << error;
        hostos::setFrameworkAvailable(gamekit::kGameKitFrameworkPath, kitPresent);
    }
    gamekit::GameKit& Kit() { return *gamekit::GameKit::shared(); }
    // The local player "G:1" that may sign in, and signed in when asked.
    void LocalPlayer(bool signIn)
    {
        Kit().setLocalPlayer({"Ann", "G:1", false, gamekit::Image{96.7, 96.2, {}}}, true);
        if (signIn)
        {
            // Signs in through the kit and not through the operations, so no callback line is
            // recorded, and waits until the sign-in is complete.
            Kit().authenticate([](gamekit::Error) {});
            Kit().waitUntilIdle();
        }
    }
    // Waits for the kit, then runs `frames` drains.
    void Frames(int frames)
    {
        // The first wait lets pending answers reach the queue before a drain. The wait after each
        // drain does the same for requests started during it, so the next drain can deliver their
        // answers.
        Kit().waitUntilIdle();
        for (int i = 0; i < frames; ++i)
        {
            DrainGameCenterCallbacks();
            Kit().waitUntilIdle();
        }
    }
    std::vector<std::string>& Calls() { return gRecording.calls; }

    hostos_test::TempFolder home;
};

}  // namespace gamecenter_test
