#pragma once
// Values the game-services kit hands out. Optional texts are absent where
// the platform answers nil. Plain values; no threading rule.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gamekit {

inline constexpr const char* kGameKitFrameworkPath = "/System/Library/Frameworks/GameKit.framework";

using Text = std::optional<std::string>;
// An error's localized description; absent when the request succeeded.
using Error = std::optional<std::string>;

// A picture: its size in points and its PNG bytes (empty for no data).
struct Image {
  double width = 0, height = 0;
  std::vector<uint8_t> png;
};

struct Player {
  Text alias, playerID;
  bool isFriend = false;
  std::optional<Image> photo;
};

struct Achievement {
  std::string identifier;
  double percentComplete = 0;  // 0-100
  bool hidden = false;
  int64_t lastReportedDate = 0;  // seconds since 1970
  bool showsCompletionBanner = false;
  bool isCompleted() const { return percentComplete >= 100; }
};

struct AchievementDescription {
  std::string identifier;
  Text title, achievedDescription, unachievedDescription;
  bool hidden = false;
  int maximumPoints = 0;
  std::optional<Image> image;
};

struct Score {
  Text category;
  int64_t value = 0;
  double date = 0;  // seconds since 1970
  Text formattedValue, playerID;
  int rank = 0;
};

enum TimeScope { kTimeScopeToday = 0, kTimeScopeWeek = 1, kTimeScopeAllTime = 2 };
enum PlayerScope { kPlayerScopeGlobal = 0, kPlayerScopeFriendsOnly = 1 };

// What a leaderboard load asks: ranks [rangeStart, rangeStart + rangeLength)
// (1-based) of one category, or only the listed players when `playerIDs` is set.
struct LeaderboardQuery {
  Text category;
  int timeScope = kTimeScopeAllTime;
  int playerScope = kPlayerScopeGlobal;
  int rangeStart = 1, rangeLength = 10;
  std::optional<std::vector<std::string>> playerIDs;
};

struct LeaderboardResult {
  std::vector<Score> scores;
  std::optional<Score> localPlayerScore;
  uint32_t maxRange = 0;
  Text title;
};

}  // namespace gamekit
