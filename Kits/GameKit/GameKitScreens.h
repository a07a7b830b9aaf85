#pragma once
// The kit's system screens: the achievements list and a leaderboard. They
// are empty controllers here (no service to show); a user closing one is
// driven by `finish`, which tells the delegate. Main thread only.
#include <functional>
#include <string>

#include "Kits/GameKit/GameKitTypes.h"
#include "Kits/HostOS/Views/ViewController.h"

namespace gamekit {

class AchievementViewController : public hostos::ViewController {
 public:
  AchievementViewController() : hostos::ViewController("GKAchievementViewController") {}
  std::function<void(AchievementViewController&)> achievementDelegate;
  void finish()
  {
      if (achievementDelegate) achievementDelegate(*this);
  }
};

class LeaderboardViewController : public hostos::ViewController {
 public:
  LeaderboardViewController() : hostos::ViewController("GKLeaderboardViewController") {}
  std::function<void(LeaderboardViewController&)> leaderboardDelegate;
  Text category;
  int timeScope = kTimeScopeToday;
  void finish()
  {
      if (leaderboardDelegate) leaderboardDelegate(*this);
  }
};

}  // namespace gamekit
