#pragma once
// The game-services kit (our GameKit): the local player, other players and
// friends, achievements and their descriptions, scores and leaderboards.
// There is no Game Center service on this platform: everything lives in one
// text file under the home folder ("Library/GameKit/GameCenter.txt"), which
// tests and the host's options seed. Like the platform's kit it is optional:
// `shared` answers null unless the framework registry lists
// kGameKitFrameworkPath.
//
// Threading: requests may be made from any thread; every completion runs on
// the kit's worker thread, one at a time, in request order (never on the
// caller's thread). The store is guarded by the kit's mutex.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Kits/GameKit/GameKitTypes.h"

namespace gamekit {

class Leaderboard;

class GameKit {
 public:
  // The process's kit, made on first use when the framework is present;
  // null while it is absent.
  static GameKit* shared();
  // Lets the requests made so far complete, ends the worker and drops the
  // kit, so the next `shared` reads the file again.
  static void shutdown();

  // The local player.
  bool isAuthenticated() const;
  Text alias() const;
  Text playerID() const;
  bool isUnderage() const;
  void authenticate(std::function<void(Error)> completion);
  void loadFriends(std::function<void(std::optional<std::vector<std::string>>, Error)> completion);
  // Photo of the player with that ID; absent (no error) when it has none.
  void loadPhoto(const std::string& playerID, std::function<void(std::optional<Image>, Error)> completion);
  // Players by ID, unknown IDs left out; absent with an error on failure.
  void loadPlayers(const std::vector<std::string>& playerIDs,
                   std::function<void(std::optional<std::vector<Player>>, Error)> completion);

  void loadAchievements(std::function<void(std::vector<Achievement>, Error)> completion);
  // Stores the achievement's percent (and the report's date) for the local player.
  void reportAchievement(const Achievement& achievement, std::function<void(Error)> completion);
  void resetAchievements(std::function<void(Error)> completion);
  void loadAchievementDescriptions(std::function<void(std::vector<AchievementDescription>, Error)> completion);
  void loadDescriptionImage(const std::string& identifier, std::function<void(std::optional<Image>, Error)> completion);

  void reportScore(const Score& score, std::function<void(Error)> completion);
  void loadScores(const std::shared_ptr<Leaderboard>& leaderboard,
                  std::function<void(const Leaderboard&, Error)> completion);

  // Store editing (tests, host options); each edit is written to the file.
  void setLocalPlayer(const Player& player, bool canAuthenticate, bool underage = false);
  void addPlayer(const Player& player);
  void addDescription(const AchievementDescription& description);
  void setLeaderboardTitle(const std::string& category, const std::string& title);
  // The next request of that operation ("authenticate", "loadFriends",
  // "loadPhoto", "loadPlayers", "loadAchievements", "reportAchievement",
  // "resetAchievements", "loadAchievementDescriptions",
  // "loadDescriptionImage", "reportScore", "loadScores") fails with `description`.
  void failNext(const std::string& operation, const std::string& description);
  // Blocks until every request made so far has completed (tests).
  void waitUntilIdle();
  // Requests completed so far.
  int completedRequests() const;
  static std::string storePath();

 private:
  GameKit();
  ~GameKit();
  void post(const char* operation, std::function<void(Error)> task);
  void workerLoop();
  void load();
  void save() const;
  std::vector<Achievement>& localAchievements();

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false, stopping_ = false;
  int completed_ = 0;
  std::map<std::string, std::string> failures_;
  std::thread worker_;

  // The store.
  Player local_;
  bool canAuthenticate_ = false, underage_ = false, authenticated_ = false;
  std::vector<Player> players_;
  std::map<std::string, std::vector<Achievement>> achievements_;  // by player ID
  std::vector<AchievementDescription> descriptions_;
  std::vector<Score> scores_;
  std::map<std::string, std::string> titles_;  // by category
};

// A leaderboard request (the platform's GKLeaderboard): the query, and after
// a load its scores. Shared between its owner and a running load.
class Leaderboard {
 public:
  explicit Leaderboard(std::optional<std::vector<std::string>> playerIDs = std::nullopt) { query.playerIDs = std::move(playerIDs); }
  LeaderboardQuery query;
  bool isLoading() const { return loading_; }
  // Valid once a load has completed.
  const LeaderboardResult& result() const { return result_; }

 private:
  friend class GameKit;
  std::atomic<bool> loading_{false};
  LeaderboardResult result_;
};

}  // namespace gamekit
