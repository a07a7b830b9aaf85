/*
 * Drives the Game Center operations from request to script callback, with the kit on one side and
 * a recording bridge on the other. A typical test signs in the local player, makes a request and
 * calls Frames, which lets the kit finish and drains the callback queue. Comparing the recorded
 * lines then fixes both which calls are made and their order. The leaderboard tests also follow
 * the owner and the native half through replacement, disposal and failure, and the screen test
 * follows the wrappers from show to finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "Kits/GameKit/GameKitScreens.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Runtime/GameCenter/Tests/GameCenterTestSupport.h"

namespace {

using namespace gamecenter_test;
using Lines = std::vector<std::string>;

TEST_F(GameCenterTest, AuthenticateWhenAlreadySignedInAnswersAtOnceWithoutARequest)
{
    LocalPlayer(true);
    // LocalPlayer has already completed a sign-in with the kit, so the count is taken after it and
    // must not grow.
    const int requests = Kit().completedRequests();
    GameCenterAuthenticate();
    // Checked before any drain: this answer does not go through the queue.
    EXPECT_EQ(Lines{"AuthenticateCallbackWrapper 1"}, Calls());
    Frames(2);
    EXPECT_EQ(requests, Kit().completedRequests());
    EXPECT_EQ(0, gRecording.imagesMade);  // no photo loaded
}

TEST_F(GameCenterTest, AuthenticateSignsInStoresThePhotoOnTheMainThreadThenAnswers)
{
    LocalPlayer(false);
    GameCenterAuthenticate();
    // The request alone delivers nothing. The answer shows up once Frames has let the kit finish
    // and has drained.
    EXPECT_TRUE(Calls().empty());
    Frames(1);
    EXPECT_EQ(Lines{"AuthenticateCallbackWrapper 1"}, Calls());
    EXPECT_EQ(1, gRecording.imagesMade);
    // The bridge numbers images from 101, so this is the first and only image made, the player's
    // photo.
    EXPECT_EQ(101u, GameCenterUserImage());  // the photo, while signed in
    EXPECT_FALSE(gRecording.offMainThread);
    EXPECT_TRUE(GameCenterAuthenticated());
    EXPECT_EQ("Ann", GameCenterUserName());
    EXPECT_EQ("G:1", GameCenterUserID());
}

TEST_F(GameCenterTest, NotSignedIn)
{
    // The final false refuses the sign-in, so authentication answers 0.
    Kit().setLocalPlayer({"Ann", "G:1", false, std::nullopt}, false);
    GameCenterAuthenticate();
    Frames(1);
    // Without a sign-in the friends request answers at once: no drain runs between it and the
    // check.
    GameCenterLoadFriends();
    EXPECT_EQ((Lines{"AuthenticateCallbackWrapper 0", "FriendsCallbackWrapper 0"}), Calls());
    // The default image is made once, not per call.
    const uint32_t image = GameCenterUserImage();
    EXPECT_EQ(image, GameCenterUserImage());
    EXPECT_EQ(1, gRecording.imagesMade);
    // Without the kit nothing is available.
    Boot("8.2", false);
    // Boot keeps the recording, so the lines from the first half are dropped by hand.
    Calls().clear();
    GameCenterAuthenticate();
    EXPECT_EQ(Lines{"AuthenticateCallbackWrapper 0"}, Calls());
    EXPECT_EQ("", GameCenterUserName());
}

TEST_F(GameCenterTest, NoFriendsQueuesTheTriggerWithoutClearFriends)
{
    LocalPlayer(true);
    // The kit was given no other player, so there is no friend to report. The trigger still comes,
    // so a waiting script gets its answer.
    GameCenterLoadFriends();
    Frames(2);
    EXPECT_EQ(Lines{"TriggerFriendsCallbackWrapper 1"}, Calls());
}

TEST_F(GameCenterTest, ThreeUsersThenTheirPhotosThenOneTrigger)
{
    LocalPlayer(true);
    for (const char* id : {"G:2", "G:3", "G:4"})
        Kit().addPlayer({std::string("P") + id, id, false, gamekit::Image{10, 20, {}}});
    GameCenterLoadUsers({"G:2", "G:3", "G:4"});
    Frames(3);
    // The SetUser lines lack the default mark because the photos follow on their own. The trigger
    // must come once, behind the last of the three photos.
    EXPECT_EQ((Lines{"ClearUsers 3", "SetUser(G:2) 0", "SetUser(G:3) 1", "SetUser(G:4) 2", "SetUserImage(10x20) 0",
                     "SetUserImage(10x20) 1", "SetUserImage(10x20) 2", "TriggerUsersCallbackWrapper"}),
              Calls());
    EXPECT_FALSE(gRecording.offMainThread);
}

TEST_F(GameCenterTest, BeforeSystem50UsersGetTheDefaultImageAndTheTriggerAtOnce)
{
    Boot("4.3");
    LocalPlayer(true);
    Kit().addPlayer({"Bo", "G:2", false, gamekit::Image{10, 20, {}}});
    GameCenterLoadUsers({"G:2"});
    Frames(2);
    // The default image travels inside SetUser although the player has a photo. With no photo to
    // wait for, the trigger follows directly.
    EXPECT_EQ((Lines{"ClearUsers 1", "SetUser(G:2,default) 0", "TriggerUsersCallbackWrapper"}), Calls());
}

TEST_F(GameCenterTest, FriendAndUserBatchesCountTheirPhotosApart)
{
    LocalPlayer(true);
    Kit().addPlayer({"Bo", "G:2", true, std::nullopt});
    Kit().addPlayer({"Cy", "G:3", false, std::nullopt});
    // The two loads overlap and G:2 belongs to both. If they shared one photo count, a trigger
    // could come early, twice or not at all. Their lines may interleave, so the test counts them
    // and leaves the order open.
    GameCenterLoadFriends();
    GameCenterLoadUsers({"G:3", "G:2"});
    Frames(4);
    EXPECT_EQ(1, std::count(Calls().begin(), Calls().end(), "TriggerFriendsCallbackWrapper 1"));
    EXPECT_EQ(1, std::count(Calls().begin(), Calls().end(), "TriggerUsersCallbackWrapper"));
    EXPECT_EQ(1, std::count(Calls().begin(), Calls().end(), "ClearFriends 1"));
    EXPECT_EQ(1, std::count(Calls().begin(), Calls().end(), "ClearUsers 2"));
}

TEST_F(GameCenterTest, ReportingAnUnknownAchievementLoadsCachesAndReportsANewOne)
{
    LocalPlayer(true);
    testing::internal::CaptureStdout();
    GameCenterReportProgress("first", 100);
    Frames(2);
    // Reading the captured text also ends the capture. The exact match shows one lookup, made
    // while the cache was still empty.
    EXPECT_EQ("Looking for first, cache count is 0\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(Lines{"ProgressCallbackWrapper 1"}, Calls());
    // Loading afterwards shows that the report reached the kit, which now lists one achievement.
    GameCenterLoadAchievements();
    Frames(1);
    EXPECT_EQ((Lines{"ProgressCallbackWrapper 1", "AchievementCallbackWrapper[1]"}), Calls());
}

TEST_F(GameCenterTest, ACachedReportThatSucceedsIsNotFollowedByAFailure)
{
    LocalPlayer(true);
    // Reported through the kit itself, so no callback is recorded and the load below finds an
    // entry at 40 percent to cache.
    Kit().reportAchievement({"first", 40}, [](gamekit::Error) {});
    GameCenterLoadAchievements();  // builds the cache
    Frames(1);
    Calls().clear();
    GameCenterReportProgress("first", 50);
    // One frame would do for the success; the further frames give a wrong late failure the chance
    // to show.
    Frames(3);
    EXPECT_EQ(Lines{"ProgressCallbackWrapper 1"}, Calls());
    // Not above the cached percent: refused, one failure per pass.
    Calls().clear();
    // The accepted report raised the cached value from 40 to 50, so the same 50 no longer counts
    // as progress.
    GameCenterReportProgress("first", 50);
    Frames(3);
    EXPECT_EQ((Lines{"ProgressCallbackWrapper 0", "ProgressCallbackWrapper 0"}), Calls());
}

TEST_F(GameCenterTest, PlatformScoreLoadAsksForTheTopScoreOfAllTime)
{
    LocalPlayer(true);
    GameCenterReportScore(7, "board");
    GameCenterReportScore((int64_t(1) << 32) + 5, "board");
    GameCenterLoadScores("board");
    Frames(3);
    // Both reports are answered before the load, and the loaded list has one entry although two
    // scores were sent.
    EXPECT_EQ((Lines{"ScoreCallbackWrapper 1", "ScoreCallbackWrapper 1", "ScoreLoaderCallbackWrapper[1]"}), Calls());
}

TEST_F(GameCenterTest, LeaderboardQueriesAndTheOwnersLifetime)
{
    LocalPlayer(true);
    Kit().setLeaderboardTitle("board", "Best");
    // Gives the local player the score of 9 that both loads later deliver as SetLocalScore. Its
    // own callback line is cleared below.
    GameCenterReportScore(9, "board");
    Frames(1);
    Calls().clear();

    // The load takes the pointer by reference and stores the native half it creates there.
    GcLeaderboardNative* native = nullptr;
    GcLeaderboardLoadScores(native, 7, "board", 2, 5, 1, 0);
    ASSERT_NE(nullptr, native);
    const gamekit::LeaderboardQuery& query = native->leaderboard->query;
    EXPECT_EQ(2, query.rangeStart);
    EXPECT_EQ(5, query.rangeLength);
    EXPECT_EQ(1, query.playerScope);
    EXPECT_EQ(0, query.timeScope);
    // The weak pointer watches the first leaderboard without keeping it alive, so expired() can
    // later show that no completion still holds it.
    std::weak_ptr<gamekit::Leaderboard> first = native->leaderboard;

    // A new load replaces the native half; the owner stays held until its answer.
    GcLeaderboardLoadScoresWithUsers(native, 8, "board", 1, {"G:1"});
    // The second load starts from a fresh query: it reads 1, 10 and 0 and keeps nothing of the 2,
    // 5 and 1 set before.
    EXPECT_EQ(1, native->leaderboard->query.rangeStart);
    EXPECT_EQ(10, native->leaderboard->query.rangeLength);
    EXPECT_EQ(0, native->leaderboard->query.playerScope);
    EXPECT_TRUE(gRecording.released.empty());
    // Dispose during the load: the completion must still be safe.
    GcLeaderboardDispose(native);
    // Dispose sets the caller's pointer to null, and asking a null native half whether it is
    // loading answers false.
    EXPECT_EQ(nullptr, native);
    EXPECT_FALSE(GcLeaderboardLoading(native));
    Frames(2);
    EXPECT_TRUE(first.expired());
    // Each owner is released once, in load order, though the first load was replaced and the
    // second disposed before its answer came.
    EXPECT_EQ((std::vector<uint32_t>{7, 8}), gRecording.released);
    // Only one score exists, so the range that starts at 2 is empty for owner 7, while the range
    // from 1 finds it for owner 8. The local score arrives in both cases. Each answer's Set lines
    // come before its callback, so the script finds the data in place.
    EXPECT_EQ((Lines{"SetScores[0] on 7", "SetLocalScore(9) on 7", "SetMaxRange(1u) on 7", "SetTitle(Best) on 7", "LeaderboardCallbackWrapper 1",
                     "SetScores[1] on 8", "SetLocalScore(9) on 8", "SetMaxRange(1u) on 8", "SetTitle(Best) on 8",
                     "LeaderboardCallbackWrapper 1"}),
              Calls());
}

TEST_F(GameCenterTest, AFailedLeaderboardLoadAnswersZeroAndReleasesItsOwner)
{
    LocalPlayer(true);
    Kit().failNext("loadScores", "offline");
    GcLeaderboardNative* native = nullptr;
    GcLeaderboardLoadScores(native, 3, "board", 1, 10, 0, 2);
    Frames(1);
    // A failed load sends none of the Set lines, only the zero answer. The owner is released all
    // the same, or it would stay held for good.
    EXPECT_EQ(Lines{"LeaderboardCallbackWrapper 0"}, Calls());
    EXPECT_EQ(std::vector<uint32_t>{3}, gRecording.released);
    // The native half remains after a failure, so it still has to be disposed.
    GcLeaderboardDispose(native);
}

// Lets the accessor lambda, which captures nothing, reach the root controller. The test owns that
// controller; this pointer does not.
hostos::ViewController* gRoot = nullptr;

TEST_F(GameCenterTest, AnOpenLeaderboardScreenWrapperIsReused)
{
    auto root = std::make_shared<hostos::ViewController>();
    gRoot = root.get();
    SetGameCenterRootViewControllerAccessor([] { return gRoot; });
    GameCenterShowSpecificLeaderboardUI("board", 1);
    LeaderboardWrapper* wrapper = GetLeaderboardScreenWrapper();
    ASSERT_NE(nullptr, wrapper);
    auto* screen = dynamic_cast<gamekit::LeaderboardViewController*>(root->presentedViewController());
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ("board", screen->category);
    EXPECT_EQ(1, screen->timeScope);
    // Asked for while the first screen is still open, so the wrapper must be the same object as
    // before.
    GameCenterShowLeaderboardUI();
    EXPECT_EQ(wrapper, GetLeaderboardScreenWrapper());
    // Finishing the screen must both drop its wrapper and dismiss it from the root, or the next
    // screen could not be shown on a free root.
    static_cast<gamekit::LeaderboardViewController*>(root->presentedViewController())->finish();
    EXPECT_EQ(nullptr, GetLeaderboardScreenWrapper());
    EXPECT_EQ(nullptr, root->presentedViewController());
    GameCenterShowAchievementsUI();
    ASSERT_NE(nullptr, GetAchievementScreenWrapper());
    static_cast<gamekit::AchievementViewController*>(root->presentedViewController())->finish();
    EXPECT_EQ(nullptr, GetAchievementScreenWrapper());
    // Cleared while the root still exists, since the shared pointer that owns it ends with this
    // test.
    SetGameCenterRootViewControllerAccessor(nullptr);
}

}  // namespace

namespace {

using namespace gamecenter_test;
using Lines = std::vector<std::string>;

TEST_F(GameCenterTest, AchievementDescriptionsThenTheirImagesThenOneTrigger)
{
    LocalPlayer(true);
    Kit().addDescription({"first", "First", "Done", "Do it", false, 10, gamekit::Image{32, 32, {}}});
    Kit().addDescription({"second", std::nullopt, std::nullopt, std::nullopt, true, 20, std::nullopt});
    GameCenterLoadAchievementDescriptions();
    Frames(2);
    // The entry without an image still gets its image line, as 0x0. The trigger comes once, after
    // the lines of both entries.
    EXPECT_EQ((Lines{"ClearAchievementDescriptions 2", "SetAchievementDescription(first) 0",
                     "SetAchievementDescription(second) 1", "SetAchievementDescriptionImage(32x32) 0",
                     "SetAchievementDescriptionImage(0x0) 1", "TriggerAchievementDescriptionCallback"}),
              Calls());
}

TEST_F(GameCenterTest, FailuresAnswerWithZeroOrEmptyData)
{
    struct Case
    {
        const char* operation;
        // A plain function pointer, so the operations fit directly and lambdas fit as long as they
        // capture nothing.
        void (*request)();
        Lines expected;
    } cases[] = {
        {"loadAchievementDescriptions", GameCenterLoadAchievementDescriptions,
         {"ClearAchievementDescriptions 0", "TriggerAchievementDescriptionCallback"}},
        {"loadAchievements", GameCenterLoadAchievements, {"AchievementCallbackWrapper[0]"}},
        {"resetAchievements", GameCenterResetAllAchievements, {"TriggerResetAchievementCallback 0"}},
        {"reportScore", [] { GameCenterReportScore(5, "board"); }, {"ScoreCallbackWrapper 0"}},
        {"loadScores", [] { GameCenterLoadScores("board"); }, {"ScoreLoaderCallbackWrapper[0]"}},
        {"", GameCenterResetAllAchievements, {"TriggerResetAchievementCallback 1"}},
    };
    LocalPlayer(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        // Clearing here lets each expected list stand alone, without lines from the cases before.
        Calls().clear();
        if (*c.operation)
            Kit().failNext(c.operation, "offline");
        c.request();
        Frames(3);
        EXPECT_EQ(c.expected, Calls());
    }
}

TEST_F(GameCenterTest, LoadedAchievementsAndScoresAreLoggedWithTheirDates)
{
    LocalPlayer(true);
    // The kit is used directly here and below to set up data, so neither report leaves a callback
    // line.
    Kit().reportAchievement({"first", 40}, [](gamekit::Error) {});
    gamekit::Score reported;
    reported.category = "board";
    reported.value = 7;
    Kit().reportScore(reported, [](gamekit::Error) {});
    std::vector<std::string> lines;
    hostos::setSystemLogSink([&](const std::string& line) { lines.push_back(line); });
    GameCenterLoadAchievements();
    GameCenterLoadScores("board");
    Frames(3);
    // The sink holds a reference to the local vector, so it is removed as soon as the drains are
    // done.
    hostos::setSystemLogSink({});
    // Fixes the shape of the date and the +0000 zone but not the moment, which the test does not
    // set.
    const std::string date = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \+0000)";
    const std::regex achievement("Nr 0: first - 0 - " + date + "\n");
    const std::regex score("Nr 0: G:1 - .* - " + date + "\n");
    // Other log lines are allowed, but exactly one must match the whole pattern, line break
    // included.
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return std::regex_match(l, achievement); }))
        << testing::PrintToString(lines);
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return std::regex_match(l, score); }))
        << testing::PrintToString(lines);
}

}  // namespace
