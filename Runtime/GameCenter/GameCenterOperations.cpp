/*
 * Sends the scripts' game-services requests to the kit and turns its answers into script calls.
 * Entries check availability through Kit(), then start a request whose completion posts its
 * results with InvokeGameCenterCallback or QueueGameCenterCallback. A successful load of players
 * or achievement descriptions posts in a fixed order: the count, the records by index, any images,
 * and a queued trigger last. Progress reports pass through an achievement cache that both threads
 * share under gCacheMutex. A leaderboard load carries an owner handle, which is given back after
 * the answer, or at once when there is no kit.
 */
#include "Runtime/GameCenter/GameCenterOperations.h"

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>

#include "Kits/GameKit/GameKit.h"
#include "Kits/GameKit/GameKitScreens.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GameCenter/GameCenterCallbacks.h"

namespace {

using gamekit::GameKit;

// A kit to ask, or null when Game Center is not available.
GameKit* Kit()
{
    return GetGameCenter().available ? GameKit::shared() : nullptr;
}

bool LocalPlayerAuthenticated()
{
    GameKit* kit = Kit();
    return kit != nullptr && kit->isAuthenticated();
}

GameCenterCall Call(const char* method, GameCenterPayload object = {})
{
    GameCenterCall call;
    call.method = method;
    call.object = std::move(object);
    return call;
}

// The object comes before the number: Call("SetUser", user, 3) passes (user, 3), while an empty
// object, as in Call("ClearUsers", {}, 3), passes just 3.
GameCenterCall Call(const char* method, GameCenterPayload object, int32_t value)
{
    GameCenterCall call = Call(method, std::move(object));
    call.hasValue = true;
    call.value = value;
    return call;
}

// Takes over the handle `image` and drops the one it replaces, so the state holds at most one.
// Runs on the main thread, as the state has no lock. A handle of 0 is stored too, and makes the
// next GameCenterUserImage try again.
void SetLocalPlayerImage(uint32_t image, bool isDefault)
{
    GameCenterState& state = GetGameCenter();
    if (state.localPlayerImage != 0 && GetGameCenterScriptBridge().releaseImage)
        GetGameCenterScriptBridge().releaseImage(state.localPlayerImage);
    state.localPlayerImage = image;
    state.localPlayerImageIsDefault = isDefault;
}

uint32_t CreateImage(const GameCenterImage& image)
{
    return GetGameCenterScriptBridge().createImage ? GetGameCenterScriptBridge().createImage(image) : 0;
}

// Runs `step` on the main thread in its place among the calls.
void InvokeNativeStep(std::function<void()> step)
{
    GameCenterCall call;
    call.nativeStep = std::move(step);
    InvokeGameCenterCallback(std::move(call));
}

// Authentication's photo arrives on the kit's thread; its texture is made on
// the main thread before the answer is delivered.
void StoreLocalPhotoThenAnswer(const GameCenterImage& image)
{
    // The image is captured by value because the completion that passed it may have returned by
    // the time the step runs.
    InvokeNativeStep([image] { SetLocalPlayerImage(CreateImage(image), image.kind == GameCenterImage::kDefault); });
    QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
}

// A date as the system log writes one: "2027-01-02 21:55:08 +0000" (UTC).
std::string DateDescription(double secondsSince1970)
{
    // The conversion drops the fraction: 1.9 becomes 1 and prints as 1970-01-01 00:00:01 +0000.
    // With a four-digit year the text takes 25 characters and a terminator, within the 32 bytes.
    const std::time_t seconds = std::time_t(secondsSince1970);
    std::tm utc{};
    char text[32];
    if (gmtime_r(&seconds, &utc) == nullptr || std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &utc) == 0)
        return "(null)";
    return text;
}

// ---- Players --------------------------------------------------------------

void TriggerPlayersCallback(bool friends)
{
    if (friends)
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueGameCenterCallback("TriggerUsersCallbackWrapper");
}

// Runs in the completion of loadPlayers. From system 5.0 on, the records go out without an image
// and the photos follow one by one; on older systems each record already carries the default image
// and no photo is requested.
void ProcessUsers(const std::vector<gamekit::Player>& players, bool friends)
{
    const int n = int(players.size());
    const bool photos = GameCenterSystemVersionAtLeast("5.0");
    InvokeGameCenterCallback(Call(friends ? "ClearFriends" : "ClearUsers", {}, n));
    // Each batch counts its own photos, so two batches never share a count.
    auto loaded = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < n; ++i)
    {
        GameCenterImage image{photos ? GameCenterImage::kNone : GameCenterImage::kDefault, {}};
        InvokeGameCenterCallback(Call(friends ? "SetFriends" : "SetUser", GameCenterUser{players[i], image}, i));
    }
    if (photos)
        for (int i = 0; i < n; ++i)
            GameKit::shared()->loadPhoto(players[i].playerID.value_or(""),
                                         [i, n, friends, loaded](std::optional<gamekit::Image> photo, gamekit::Error error) {
                                             // The image is posted before it is counted. Photos
                                             // may finish in any order, but with 3 players the
                                             // completion that brings the count to 3 finds all
                                             // three images already posted, so the trigger follows
                                             // them.
                                             InvokeGameCenterCallback(Call(friends ? "SetFriendImage" : "SetUserImage",
                                                                           ImageFromPhotoResult(photo, error), i));
                                             if (++*loaded == n)
                                                 TriggerPlayersCallback(friends);
                                         });
    // No photo completion will run in these two cases, so the trigger is sent here. Otherwise the
    // last photo sends it, and doing both would answer the scripts twice.
    if (n == 0 || !photos)
        TriggerPlayersCallback(friends);
}

void LoadUsers(const std::optional<std::vector<std::string>>& ids, bool friends)
{
    GameKit* kit = GameKit::shared();
    // With nothing to ask the kit for, the trigger still goes out, so the request gets its answer.
    if (kit == nullptr || !ids || ids->empty())
        return TriggerPlayersCallback(friends);
    kit->loadPlayers(*ids, [friends](std::optional<std::vector<gamekit::Player>> players, gamekit::Error error) {
        if (!players || error)
            TriggerPlayersCallback(friends);
        else
            ProcessUsers(*players, friends);
    });
}

// ---- Achievements -----------------------------------------------------------

// Identifier -> achievement; absent until the first successful load.
std::mutex gCacheMutex;
std::optional<std::map<std::string, gamekit::Achievement>> gCache;
// Atomic because the main thread sets it while a report that follows a reload reads it on the
// kit's thread.
std::atomic<bool> gShowCompletionBanner{false};

// Call with gCacheMutex held. It replaces the whole cache, and the last record wins for a repeated
// identifier. An empty list still leaves a cache that is present, which tells "loaded, none yet"
// from "never loaded".
void FillCache(const std::vector<gamekit::Achievement>& achievements)
{
    gCache.emplace();
    for (const gamekit::Achievement& a : achievements)
        (*gCache)[a.identifier] = a;
}

// Progress only rises and a complete achievement is final: with 40 stored, 40 is refused and 41
// passes; with 100 stored, nothing passes.
bool Accepts(const gamekit::Achievement& a, double percent)
{
    return a.percentComplete < 100 && percent > a.percentComplete;
}

void ReportAchievement(const gamekit::Achievement& achievement)
{
    GameKit::shared()->reportAchievement(achievement, [](gamekit::Error error) {
        QueueGameCenterCallback("ProgressCallbackWrapper", error ? 0 : 1);
    });
}

// True when a report was sent.
bool ReportProgressWithCache(double percent, const std::string& identifier)
{
    // The decision is made under the lock and the report is sent after it. This is a copy, so the
    // other thread may change the cache in the meantime.
    std::optional<gamekit::Achievement> toReport;
    {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        // The cache must be present here, as the optional is dereferenced without a check; callers
        // load it first.
        std::map<std::string, gamekit::Achievement>& cache = *gCache;
        auto found = cache.find(identifier);
        if (found == cache.end())
        {
            ConsolePrintf("Looking for %s, cache count is %zu\n", identifier.c_str(), cache.size());
            found = cache.find(identifier);
            if (found == cache.end())
            {
                // An unknown identifier is entered and reported whatever the percent, even 0.
                // Later reports are judged against the stored value: after a first report of 25,
                // another 25 is refused and 50 passes.
                gamekit::Achievement created;
                created.identifier = identifier;
                created.percentComplete = percent;
                if (GameCenterSystemVersionAtLeast("5.0"))
                    created.showsCompletionBanner = gShowCompletionBanner;
                found = cache.emplace(identifier, created).first;
                toReport = created;
            }
            else if (!Accepts(found->second, percent))
                ConsolePrintf("Already reported %s\n", identifier.c_str());
        }
        // Skipped for a record created above, since toReport is already set. Accepted progress is
        // stored when it is decided, not when the kit answers, so a repeat of the same percent is
        // refused while the first report is still on its way.
        if (!toReport && Accepts(found->second, percent))
        {
            found->second.percentComplete = percent;
            toReport = found->second;
        }
    }
    if (!toReport)
    {
        QueueGameCenterCallback("ProgressCallbackWrapper", 0);
        return false;
    }
    ReportAchievement(*toReport);
    return true;
}

void LoadDescriptionsAnswer(const std::vector<gamekit::AchievementDescription>& descriptions, gamekit::Error error)
{
    if (error)
    {
        // Both calls below are queued, so the scripts see the emptied list first and the trigger
        // on a later frame.
        hostos::systemLog("Failed to load achievement descriptions %s\n", error->c_str());
        QueueGameCenterCallback("ClearAchievementDescriptions", 0);
        QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
        return;
    }
    const int n = int(descriptions.size());
    InvokeGameCenterCallback(Call("ClearAchievementDescriptions", {}, n));
    auto loaded = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < n; ++i)
    {
        InvokeGameCenterCallback(Call("SetAchievementDescription", descriptions[i], i));
        GameKit::shared()->loadDescriptionImage(
            descriptions[i].identifier, [i, n, loaded](std::optional<gamekit::Image> image, gamekit::Error error) {
                // A failed image makes no call but is still counted below; otherwise one missing
                // image would hold back the trigger for the whole list.
                if (!error)
                    InvokeGameCenterCallback(Call("SetAchievementDescriptionImage",
                                                  GameCenterImage{GameCenterImage::kImage, image.value_or(gamekit::Image{})}, i));
                if (++*loaded == n)
                    QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
            });
    }
    if (n == 0)
        QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
}

// ---- Scores -----------------------------------------------------------------

// Delivers a leaderboard's answer; `owner` 0 answers GameCenterPlatform.
void LeaderboardAnswer(const gamekit::Leaderboard& board, uint32_t owner, gamekit::Error error)
{
    const gamekit::LeaderboardResult& result = board.result();
    std::vector<gamekit::Score> scores = error ? std::vector<gamekit::Score>{} : result.scores;
    if (error)
        hostos::systemLog("Failed to load scores %s\n", error->c_str());
    else
        for (size_t i = 0; i < scores.size(); ++i)
            hostos::systemLog("Nr %d: %s - %s - %s\n", int(i), scores[i].playerID.value_or("(null)").c_str(),
                              scores[i].formattedValue.value_or("(null)").c_str(), DateDescription(scores[i].date).c_str());
    // GameCenterPlatform gets this one call whether or not the load worked, and an error shows as
    // an empty list. There is no owner to release, so the answer ends here.
    if (owner == 0)
        return InvokeGameCenterCallback(Call("ScoreLoaderCallbackWrapper", scores));
    if (!error)
    {
        auto onOwner = [owner](GameCenterCall call) {
            call.owner = owner;
            InvokeGameCenterCallback(std::move(call));
        };
        onOwner(Call("SetScores", scores));
        if (result.localPlayerScore)
            onOwner(Call("SetLocalScore", *result.localPlayerScore));
        onOwner(Call("SetMaxRange", result.maxRange));
        onOwner(Call("SetTitle", result.title));
    }
    // The owner was kept for this answer; it may go once the calls above are made.
    InvokeNativeStep([owner] {
        if (GetGameCenterScriptBridge().releaseOwner)
            GetGameCenterScriptBridge().releaseOwner(owner);
    });
    // The result flag goes to GameCenterPlatform, not to the owner. It is queued last, so the
    // setters above have been delivered by the time it runs.
    QueueGameCenterCallback("LeaderboardCallbackWrapper", error ? 0 : 1);
}

void LoadLeaderboard(GcLeaderboardNative*& native, uint32_t owner, std::shared_ptr<gamekit::Leaderboard> board)
{
    // Frees the previous native half first, since the assignment below would lose the pointer to
    // it. A load it started goes on and still answers its own owner.
    GcLeaderboardDispose(native);
    native = new GcLeaderboardNative{board, owner};
    GameKit* kit = Kit();
    if (kit == nullptr)
    {
        // Without a request no answer will come to release the owner, so it is released here.
        if (owner != 0 && GetGameCenterScriptBridge().releaseOwner)
            GetGameCenterScriptBridge().releaseOwner(owner);
        return;
    }
    // The completion holds the kit's leaderboard and the owner's handle, never the native half.
    kit->loadScores(board, [owner](const gamekit::Leaderboard& loaded, gamekit::Error error) {
        LeaderboardAnswer(loaded, owner, error);
    });
}

// ---- Screens ----------------------------------------------------------------

hostos::ViewController* (*gRootAccessor)() = nullptr;

hostos::ViewController* Root()
{
    // Asked again for each present and dismiss, so the root controller may change between them.
    // Until an accessor is installed this gives null and both do nothing.
    return gRootAccessor ? gRootAccessor() : nullptr;
}

}  // namespace

// Shares ownership of the achievements controller while its screen is up. It stands outside the
// unnamed namespace because the header declares the type for GetAchievementScreenWrapper.
class AchievementWrapper
{
public:
    void showAchievementsUI();
    std::shared_ptr<gamekit::AchievementViewController> m_AchievementsView;
};

class LeaderboardWrapper
{
public:
    void showLeaderboardUI(const gamekit::Text& category, int timeScope);
    std::shared_ptr<gamekit::LeaderboardViewController> m_LeaderboardController;
};

namespace {

std::unique_ptr<AchievementWrapper> gAchievementScreen;
std::unique_ptr<LeaderboardWrapper> gLeaderboardScreen;

void Present(const std::shared_ptr<hostos::ViewController>& screen)
{
    if (hostos::ViewController* root = Root())
        root->presentViewController(screen, true);
}

void Dismiss()
{
    if (hostos::ViewController* root = Root())
        root->dismissViewController(true);
}

}  // namespace

void AchievementWrapper::showAchievementsUI()
{
    if (Kit() == nullptr)
        return;  // no kit class: nothing to show
    m_AchievementsView = std::make_shared<gamekit::AchievementViewController>();
    // The delegate captures nothing and goes through the global. Capturing the shared pointer
    // would make the controller own itself and never be freed.
    m_AchievementsView->achievementDelegate = [](gamekit::AchievementViewController&) {
        gAchievementScreen.reset();
        Dismiss();
    };
    Present(m_AchievementsView);
}

void LeaderboardWrapper::showLeaderboardUI(const gamekit::Text& category, int timeScope)
{
    if (Kit() == nullptr)
        return;
    m_LeaderboardController = std::make_shared<gamekit::LeaderboardViewController>();
    m_LeaderboardController->leaderboardDelegate = [](gamekit::LeaderboardViewController&) {
        gLeaderboardScreen.reset();
        Dismiss();
    };
    // Without a category the time scope is ignored as well, and the controller keeps its own
    // settings. An empty string still counts as a category.
    if (category)
    {
        m_LeaderboardController->category = category;
        m_LeaderboardController->timeScope = timeScope;
    }
    Present(m_LeaderboardController);
}

// ---- Entries ----------------------------------------------------------------

void GameCenterAuthenticate()
{
    GameKit* kit = Kit();
    if (kit != nullptr && !kit->isAuthenticated())
    {
        kit->authenticate([](gamekit::Error) {
            GameKit* kit = GameKit::shared();
            // Success is judged by the kit's state, not by the error passed in.
            if (!kit->isAuthenticated())
                return QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
            if (!GameCenterSystemVersionAtLeast("5.0"))
                return StoreLocalPhotoThenAnswer({GameCenterImage::kDefault, {}});
            kit->loadPhoto(kit->playerID().value_or(""), [](std::optional<gamekit::Image> photo, gamekit::Error error) {
                StoreLocalPhotoThenAnswer(ImageFromPhotoResult(photo, error));
            });
        });
        return;
    }
    // Reached without a kit (0) or with a player already signed in (1). No request is needed, so
    // the answer is made at once instead of being queued.
    InvokeGameCenterCallback(Call("AuthenticateCallbackWrapper", {}, kit != nullptr ? 1 : 0));
}

bool GameCenterAuthenticated()
{
    return LocalPlayerAuthenticated();
}

std::string GameCenterUserName()
{
    GameKit* kit = Kit();
    return kit ? kit->alias().value_or("") : "";
}

std::string GameCenterUserID()
{
    GameKit* kit = Kit();
    return kit ? kit->playerID().value_or("") : "";
}

bool GameCenterUnderage()
{
    GameKit* kit = Kit();
    return kit != nullptr && kit->isUnderage();
}

uint32_t GameCenterUserImage()
{
    GameCenterState& state = GetGameCenter();
    const bool authenticated = LocalPlayerAuthenticated();
    // A stored photo is given out only while the player is authenticated; after that it fails this
    // test and the default replaces it below. A stored default passes either way, so it is not
    // made again.
    if (state.localPlayerImage != 0 && (authenticated || state.localPlayerImageIsDefault))
        return state.localPlayerImage;
    SetLocalPlayerImage(CreateImage({GameCenterImage::kDefault, {}}), true);
    return state.localPlayerImage;
}

void GameCenterLoadFriends()
{
    if (!LocalPlayerAuthenticated())
        return InvokeGameCenterCallback(Call("FriendsCallbackWrapper", {}, 0));
    GameKit::shared()->loadFriends([](std::optional<std::vector<std::string>> ids, gamekit::Error) { LoadUsers(ids, true); });
}

void GameCenterLoadUsers(const std::vector<std::string>& userIDs)
{
    if (Kit() == nullptr)
        return;
    LoadUsers(userIDs, false);
}

void GameCenterLoadAchievementDescriptions()
{
    if (GameKit* kit = Kit())
        kit->loadAchievementDescriptions(LoadDescriptionsAnswer);
}

void GameCenterLoadAchievements()
{
    GameKit* kit = Kit();
    if (kit == nullptr)
        return;
    kit->loadAchievements([](std::vector<gamekit::Achievement> achievements, gamekit::Error error) {
        if (error)
        {
            hostos::systemLog("Failed to load achievements %s\n", error->c_str());
            return InvokeGameCenterCallback(Call("AchievementCallbackWrapper", std::vector<gamekit::Achievement>{}));
        }
        {
            // A successful load replaces the cache, while the error path above leaves the earlier
            // one in place. The lock ends before the logging and the callback.
            std::lock_guard<std::mutex> lock(gCacheMutex);
            FillCache(achievements);
        }
        for (size_t i = 0; i < achievements.size(); ++i)
            hostos::systemLog("Nr %d: %s - %d - %s\n", int(i), achievements[i].identifier.c_str(),
                              int(achievements[i].isCompleted()),
                              DateDescription(double(achievements[i].lastReportedDate)).c_str());
        InvokeGameCenterCallback(Call("AchievementCallbackWrapper", achievements));
    });
}

void GameCenterReportProgress(const std::string& identifier, double percent)
{
    GameKit* kit = Kit();
    if (kit == nullptr)
        return;
    bool cached;
    {
        // The lock covers just this look, because ReportProgressWithCache takes the same mutex and
        // one thread cannot lock a std::mutex twice.
        std::lock_guard<std::mutex> lock(gCacheMutex);
        cached = gCache.has_value();
    }
    // A report made from the cache is the answer: the reload below must not
    // follow its success with a second (failing) pass.
    if (cached && ReportProgressWithCache(percent, identifier))
        return;
    kit->loadAchievements([identifier, percent](std::vector<gamekit::Achievement> achievements, gamekit::Error error) {
        if (error)
            return;
        {
            std::lock_guard<std::mutex> lock(gCacheMutex);
            // Another load may have filled the cache while this one was on its way. That cache is
            // kept, as it may hold progress accepted since then, which these records would set
            // back.
            if (!gCache)
                FillCache(achievements);
        }
        ReportProgressWithCache(percent, identifier);
    });
}

void GameCenterResetAllAchievements()
{
    if (GameKit* kit = Kit())
        kit->resetAchievements([](gamekit::Error error) { QueueGameCenterCallback("TriggerResetAchievementCallback", error ? 0 : 1); });
}

void GameCenterShowDefaultAchievementBanner(bool show)
{
    gShowCompletionBanner = show;
}

void GameCenterShowAchievementsUI()
{
    if (!gAchievementScreen)
        gAchievementScreen = std::make_unique<AchievementWrapper>();
    gAchievementScreen->showAchievementsUI();
}

void GameCenterReportScore(int64_t value, const std::string& category)
{
    GameKit* kit = Kit();
    if (kit == nullptr)
        return;
    gamekit::Score score;
    score.category = category;
    score.value = value;
    kit->reportScore(score, [](gamekit::Error error) { QueueGameCenterCallback("ScoreCallbackWrapper", error ? 0 : 1); });
}

void GameCenterLoadScores(const std::string& category)
{
    GameKit* kit = Kit();
    if (kit == nullptr)
        return;
    auto board = std::make_shared<gamekit::Leaderboard>();
    board->query.category = category;
    board->query.timeScope = gamekit::kTimeScopeAllTime;
    board->query.rangeStart = 1;
    board->query.rangeLength = 1;
    kit->loadScores(board, [](const gamekit::Leaderboard& loaded, gamekit::Error error) { LeaderboardAnswer(loaded, 0, error); });
}

void GameCenterShowLeaderboardUI()
{
    if (!gLeaderboardScreen)
        gLeaderboardScreen = std::make_unique<LeaderboardWrapper>();
    gLeaderboardScreen->showLeaderboardUI(std::nullopt, gamekit::kTimeScopeAllTime);
}

void GameCenterShowSpecificLeaderboardUI(const std::string& category, int timeScope)
{
    if (!gLeaderboardScreen)
        gLeaderboardScreen = std::make_unique<LeaderboardWrapper>();
    gLeaderboardScreen->showLeaderboardUI(category, timeScope);
}

void GcLeaderboardLoadScores(GcLeaderboardNative*& native, uint32_t owner, const std::string& category, int rangeStart,
                             int rangeLength, int playerScope, int timeScope)
{
    auto board = std::make_shared<gamekit::Leaderboard>();
    board->query.category = category;
    board->query.timeScope = timeScope;
    board->query.playerScope = playerScope;
    board->query.rangeStart = rangeStart;
    board->query.rangeLength = rangeLength;
    LoadLeaderboard(native, owner, std::move(board));
}

void GcLeaderboardLoadScoresWithUsers(GcLeaderboardNative*& native, uint32_t owner, const std::string& category,
                                      int timeScope, const std::vector<std::string>& userIDs)
{
    // The board is built for the given players, and the range is fixed at 10 entries from 1
    // because the caller passes none.
    auto board = std::make_shared<gamekit::Leaderboard>(userIDs);
    board->query.category = category;
    board->query.timeScope = timeScope;
    board->query.playerScope = gamekit::kPlayerScopeGlobal;
    board->query.rangeStart = 1;
    board->query.rangeLength = 10;
    LoadLeaderboard(native, owner, std::move(board));
}

bool GcLeaderboardLoading(const GcLeaderboardNative* native)
{
    return native != nullptr && native->leaderboard && native->leaderboard->isLoading();
}

void GcLeaderboardDispose(GcLeaderboardNative*& native)
{
    // Deleting null does nothing, so a repeated dispose is harmless. The owner's handle is not
    // released here; for a running load LeaderboardAnswer still does that.
    delete native;
    native = nullptr;
}

void SetGameCenterRootViewControllerAccessor(hostos::ViewController* (*accessor)())
{
    gRootAccessor = accessor;
}

AchievementWrapper* GetAchievementScreenWrapper()
{
    return gAchievementScreen.get();
}

LeaderboardWrapper* GetLeaderboardScreenWrapper()
{
    return gLeaderboardScreen.get();
}

void ResetGameCenterOperations()
{
    // Needed for the cache, which a completion may be using. The wrappers are dropped without
    // dismissing a presented screen, and the root accessor stays installed.
    std::lock_guard<std::mutex> lock(gCacheMutex);
    gCache.reset();
    gShowCompletionBanner = false;
    gAchievementScreen.reset();
    gLeaderboardScreen.reset();
}
