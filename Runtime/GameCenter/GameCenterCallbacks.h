#pragma once
// How Game Center answers reach the scripts. Every answer is a call of a
// static method of the script class GameCenterPlatform (or, for a
// leaderboard load, of the script GcLeaderboard that asked), found by name by
// the bridge the bindings install. Two ways:
//   - at once (InvokeGameCenterCallback): on the main thread the call is made
//     immediately; from any other thread (the kit's completions) it is
//     carried to the main thread and made at the next drain, in arrival
//     order, ahead of any queued call that arrived after it;
//   - queued (QueueGameCenterCallback): one such call per frame.
// No script code and no texture creation ever run on a completion thread:
// images travel as GameCenterImage and become textures at delivery.
//
// Threading: invoke and queue from any thread; DrainGameCenterCallbacks on
// the main thread, once per frame, holding the queue's recursive mutex while
// it calls the bridge (a call may queue further entries).
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "Kits/GameKit/GameKitTypes.h"

// The value of a queued call that takes no argument.
inline constexpr int32_t kGameCenterNoArgument = -1000;

// A texture to make on the main thread at delivery.
struct GameCenterImage
{
    enum Kind
    {
        kNone,     // null
        kDefault,  // the 76 x 76 default player image
        kImage,    // a texture of the image's size (truncated), then its PNG data loaded into it
    };
    Kind kind = kNone;
    gamekit::Image image;
};

// The result of a photo load: the photo when one came, else with an error the default image.
GameCenterImage ImageFromPhotoResult(const std::optional<gamekit::Image>& photo, const gamekit::Error& error);

// A user record with its image.
struct GameCenterUser
{
    gamekit::Player player;
    GameCenterImage image;
};

// The object argument of a call, by kind.
using GameCenterPayload = std::variant<std::monostate, GameCenterUser, gamekit::AchievementDescription,
                                       std::vector<gamekit::Achievement>, std::vector<gamekit::Score>, gamekit::Score,
                                       GameCenterImage, gamekit::Text, uint32_t>;

struct GameCenterCall
{
    const char* method = nullptr;  // a constant text
    GameCenterPayload object;      // first argument when not monostate; a Text is a (maybe null) string, uint32_t is boxed
    bool hasValue = false;         // then `value` is the next (int) argument
    int32_t value = 0;
    // The script GcLeaderboard the call is made on (its bridge handle), or 0
    // for a static method of GameCenterPlatform.
    uint32_t owner = 0;
    // When set, run on the main thread in place of a script call (engine-side
    // steps that must keep their place in the order, like storing an image).
    std::function<void()> nativeStep;
};

// What the bindings install at start-up (main thread). `deliver` makes the
// call (a missing method or a script exception is the bridge's to log);
// `releaseOwner` lets go of a leaderboard owner the operations were given;
// `createImage` makes the texture an image asks for and answers a handle
// the bridge keeps (0 when it cannot), `releaseImage` drops such a handle.
struct GameCenterScriptBridge
{
    void (*deliver)(const GameCenterCall& call) = nullptr;
    void (*releaseOwner)(uint32_t owner) = nullptr;
    uint32_t (*createImage)(const GameCenterImage& image) = nullptr;
    void (*releaseImage)(uint32_t image) = nullptr;
};
void SetGameCenterScriptBridge(const GameCenterScriptBridge& bridge);
const GameCenterScriptBridge& GetGameCenterScriptBridge();

void InvokeGameCenterCallback(GameCenterCall call);
void QueueGameCenterCallback(const char* method, int32_t value);
void QueueGameCenterCallback(const char* method);
// Delivers the carried calls at the front, then at most one queued call
// (and nothing after it): called by the player loop near the end of a frame.
void DrainGameCenterCallbacks();
// Entries waiting (carried and queued).
size_t GetGameCenterPendingCount();
// Drops every entry (tests, shutdown).
void ClearGameCenterCallbacks();

// Process-wide state, made on first use.
struct GameCenterState
{
    bool available = false;         // the kit is present and the system is at least 4.1
    uint32_t localPlayerImage = 0;  // the bridge's handle of the local player's image, or 0
    bool localPlayerImageIsDefault = false;
};
GameCenterState& GetGameCenter();
// Forgets the state and the kit (tests): the next GetGameCenter looks again.
void ResetGameCenter();

// The device's system version is at least `version`, compared numerically
// ("4.10" is above "4.1"); false without a device.
bool GameCenterSystemVersionAtLeast(const char* version);
