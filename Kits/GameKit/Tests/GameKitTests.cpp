/*
 * Drives the game-services kit through its shared instance, with a temporary home folder and the
 * framework marked present around each test. Completions run on the kit's worker thread, so a test
 * queues its requests, calls waitUntilIdle, and then reads the locals they filled in. Shutting the
 * kit down and asking for the shared instance again plays the part of an application restart.
 */
#include "Kits/GameKit/GameKit.h"

#include <gtest/gtest.h>

#include <thread>

#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Storage/SearchPaths.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"

namespace {

class GameKitTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
      std::string error;
      ASSERT_TRUE(hostos::setHomeFolder(home_.path(), error)) << error;
      hostos::setFrameworkAvailable(gamekit::kGameKitFrameworkPath, true);
  }
  void TearDown() override
  {
      // The kit goes down while the home folder still exists, since home_ is destroyed after
      // TearDown returns.
      gamekit::GameKit::shutdown();
      hostos::setFrameworkAvailable(gamekit::kGameKitFrameworkPath, false);
  }
  hostos_test::TempFolder home_;
};

TEST_F(GameKitTest, AbsentUnlessTheFrameworkIsMarkedPresent)
{
    // SetUp has already marked the framework present, so the mark is taken away before the first
    // request for the shared instance.
    hostos::setFrameworkAvailable(gamekit::kGameKitFrameworkPath, false);
    EXPECT_EQ(nullptr, gamekit::GameKit::shared());
    hostos::setFrameworkAvailable(gamekit::kGameKitFrameworkPath, true);
    EXPECT_NE(nullptr, gamekit::GameKit::shared());
}

TEST_F(GameKitTest, CompletionsRunInOrderOnTheWorkerThread)
{
    gamekit::GameKit& kit = *gamekit::GameKit::shared();
    kit.setLocalPlayer({"Ann", "G:1", false, std::nullopt}, true);
    // The completions write these locals by reference from the worker without a lock, so they are
    // not read until waitUntilIdle returns.
    std::vector<std::string> order;
    std::thread::id caller = std::this_thread::get_id(), worker;
    // The failure is armed by request name and used up once: authenticate passes, the first
    // loadFriends reports "offline", and the second succeeds with 0 friends, as none were added.
    kit.failNext("loadFriends", "offline");
    kit.authenticate([&](gamekit::Error e) {
        worker = std::this_thread::get_id();
        order.push_back(e ? *e : "authenticated");
    });
    kit.loadFriends([&](auto ids, gamekit::Error e) { order.push_back(ids ? "friends" : "friends failed: " + *e); });
    kit.loadFriends([&](auto ids, gamekit::Error) { order.push_back(std::to_string(ids->size()) + " friends"); });
    kit.waitUntilIdle();
    EXPECT_NE(caller, worker);
    EXPECT_EQ((std::vector<std::string>{"authenticated", "friends failed: offline", "0 friends"}), order);
    EXPECT_TRUE(kit.isAuthenticated());
}

TEST_F(GameKitTest, StoreSurvivesARestartWithNilTextsKept)
{
    {
        gamekit::GameKit& kit = *gamekit::GameKit::shared();
        kit.setLocalPlayer({"Ann", "G:1", false, gamekit::Image{64, 48, {}}}, true);
        kit.addPlayer({std::nullopt, "G:2", true, std::nullopt});
        kit.addDescription({"first", "First", std::nullopt, "Do it", true, 10, std::nullopt});
        kit.reportAchievement({"first", 40}, [](gamekit::Error) {});
        gamekit::Score score;
        score.category = "board";
        // 4294967301 needs more than 32 bits; a store that cut it to 32 would give back 5.
        score.value = (int64_t(1) << 32) + 5;
        kit.reportScore(score, [](gamekit::Error) {});
        kit.waitUntilIdle();
    }
    gamekit::GameKit::shutdown();
    gamekit::GameKit& kit = *gamekit::GameKit::shared();
    EXPECT_EQ("Ann", kit.alias());
    std::optional<std::vector<gamekit::Player>> players;
    std::vector<gamekit::Achievement> achievements;
    std::vector<gamekit::AchievementDescription> descriptions;
    auto board = std::make_shared<gamekit::Leaderboard>();
    board->query.category = "board";
    // "G:9" was never added, so the answer is expected to hold one player and no placeholder for
    // the other.
    kit.loadPlayers({"G:2", "G:9"}, [&](auto p, gamekit::Error) { players = p; });
    kit.loadAchievements([&](auto a, gamekit::Error) { achievements = a; });
    kit.loadAchievementDescriptions([&](auto d, gamekit::Error) { descriptions = d; });
    kit.loadScores(board, [](const gamekit::Leaderboard&, gamekit::Error) {});
    kit.waitUntilIdle();
    ASSERT_EQ(1u, players->size());
    EXPECT_FALSE((*players)[0].alias.has_value());
    EXPECT_TRUE((*players)[0].isFriend);
    ASSERT_EQ(1u, achievements.size());
    EXPECT_EQ(40, achievements[0].percentComplete);
    ASSERT_EQ(1u, descriptions.size());
    EXPECT_FALSE(descriptions[0].achievedDescription.has_value());
    EXPECT_EQ("Do it", descriptions[0].unachievedDescription);
    ASSERT_EQ(1u, board->result().scores.size());
    EXPECT_EQ((int64_t(1) << 32) + 5, board->result().scores[0].value);
    // The score was reported with the default rank 0, so the 1 has to come from the load.
    EXPECT_EQ(1, board->result().scores[0].rank);
    EXPECT_FALSE(board->isLoading());
}

}  // namespace
