#pragma once
// What the Game Center script bindings forward to, one plain entry per
// binding of GameCenterPlatform and GcLeaderboard. Each request goes to the
// game-services kit; its answers come back through GameCenterCallbacks.h.
//
// Threading: the entries run on the main thread. The kit's completions run
// on its worker thread and only carry or queue calls; the achievement cache
// and the batch counters they share with the main thread are locked or
// per batch.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gamekit {
class Leaderboard;
}

// GameCenterPlatform.
void GameCenterAuthenticate();
bool GameCenterAuthenticated();
std::string GameCenterUserName();  // empty when unavailable or nil
std::string GameCenterUserID();
bool GameCenterUnderage();
// The bridge's handle of the local player's image: the stored one while
// authenticated, otherwise the default image, made once and kept.
uint32_t GameCenterUserImage();
void GameCenterLoadFriends();
void GameCenterLoadUsers(const std::vector<std::string>& userIDs);
void GameCenterLoadAchievementDescriptions();
void GameCenterLoadAchievements();
void GameCenterReportProgress(const std::string& identifier, double percent);
void GameCenterResetAllAchievements();
void GameCenterShowDefaultAchievementBanner(bool show);
void GameCenterShowAchievementsUI();
void GameCenterReportScore(int64_t value, const std::string& category);
void GameCenterLoadScores(const std::string& category);
void GameCenterShowLeaderboardUI();
void GameCenterShowSpecificLeaderboardUI(const std::string& category, int timeScope);

// The native half of a script GcLeaderboard; the script object keeps a
// pointer to it. `owner` is the bridge's handle of the script object: the
// load keeps it until its answer has been delivered, then releases it.
struct GcLeaderboardNative
{
    std::shared_ptr<gamekit::Leaderboard> leaderboard;
    uint32_t owner = 0;
};

// GcLeaderboard. `native` is the script object's pointer: a load replaces
// (and frees) the previous native half; Dispose frees it and clears the
// pointer, and a load still running then completes safely.
void GcLeaderboardLoadScores(GcLeaderboardNative*& native, uint32_t owner, const std::string& category, int rangeStart,
                             int rangeLength, int playerScope, int timeScope);
void GcLeaderboardLoadScoresWithUsers(GcLeaderboardNative*& native, uint32_t owner, const std::string& category,
                                      int timeScope, const std::vector<std::string>& userIDs);
bool GcLeaderboardLoading(const GcLeaderboardNative* native);
void GcLeaderboardDispose(GcLeaderboardNative*& native);

// The system screens are presented from this controller (the application
// delegate's root view controller); null presents nothing.
namespace hostos {
class ViewController;
}
void SetGameCenterRootViewControllerAccessor(hostos::ViewController* (*accessor)());
// The screens' wrappers while they are open (tests).
class AchievementWrapper;
class LeaderboardWrapper;
AchievementWrapper* GetAchievementScreenWrapper();
LeaderboardWrapper* GetLeaderboardScreenWrapper();

// Forgets the achievement cache, the banner flag and the screen wrappers (tests).
void ResetGameCenterOperations();
