/*
 * Checks how kit values become script records, in what order and at what pace callbacks arrive,
 * when Game Center counts as available, and which image a photo answer yields. The record test
 * passes a fake string maker that logs its input. The callback tests use the shared fixture, whose
 * bridge adds a line to Calls() when a call is delivered. Queued callbacks move on only when the
 * test drains, so one drain stands for one frame.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/GameCenter/GameCenterRecords.h"
#include "Runtime/GameCenter/Tests/GameCenterTestSupport.h"

namespace {

using namespace gamecenter_test;

// Texts become distinct fake strings; nil texts must never reach the maker.
std::vector<std::string> gMade;
// Returns the number of texts made so far, cast to a pointer: 1 for the first text, so a result is
// never null. It is a marker only and must not be dereferenced.
ScriptingStringPtr FakeString(const char* utf8)
{
    gMade.push_back(utf8);
    return reinterpret_cast<ScriptingStringPtr>(gMade.size());
}

TEST(GameCenterRecords, ValuesAndNilTexts)
{
    gMade.clear();
    gamekit::Score score;
    score.category = "board";
    // 2^32 + 5 splits into a high half of 1 and a low half of 5, so swapped or lost halves would
    // show.
    score.value = (int64_t(1) << 32) + 5;
    // The .9 shows that the date is cut to whole seconds, not rounded up.
    score.date = 1700000000.9;
    score.rank = 3;
    GcScoreData data = MakeScoreData(score, FakeString);
    EXPECT_EQ(5, data.valueLow);
    EXPECT_EQ(1, data.valueHigh);
    EXPECT_EQ(1700000000, data.date);
    EXPECT_EQ(3, data.rank);
    EXPECT_NE(nullptr, data.category);
    EXPECT_EQ(nullptr, data.formattedValue);
    EXPECT_EQ(nullptr, data.playerID);
    // In 64 bits -1 has every bit set, so the high half must read -1 as well.
    EXPECT_EQ(-1, MakeScoreData(gamekit::Score{{}, -1, 0, {}, {}, 0}, FakeString).valueHigh);

    GcUserProfileData user = MakeUserProfileData({std::nullopt, "G:2", true, std::nullopt}, nullptr, FakeString);
    EXPECT_EQ(nullptr, user.userName);
    EXPECT_NE(nullptr, user.userID);
    EXPECT_EQ(1, user.isFriend);

    GcAchievementDescriptionData description =
        MakeAchievementDescriptionData({"first", std::nullopt, "Done", std::nullopt, true, 25, std::nullopt}, FakeString);
    EXPECT_EQ(nullptr, description.title);
    EXPECT_EQ(nullptr, description.image);
    EXPECT_EQ(nullptr, description.unachievedDescription);
    EXPECT_EQ(1, description.hidden);
    EXPECT_EQ(25, description.points);

    // Neither flag passed here is true, so completed can only come from the 100 percent.
    GcAchievementData achievement = MakeAchievementData({"first", 100, false, 1234, false}, FakeString);
    EXPECT_EQ(100.0, achievement.percentCompleted);
    EXPECT_EQ(1, achievement.completed);
    EXPECT_EQ(1234, achievement.lastReportedDate);
    // The log holds just the texts that were present, in call order. The five nil texts above left
    // no entry.
    EXPECT_EQ((std::vector<std::string>{"board", "G:2", "first", "Done", "first"}), gMade);
}

TEST_F(GameCenterTest, QueuedCallbacksArriveOnePerFrameInOrder)
{
    QueueGameCenterCallback("ScoreCallbackWrapper", 1);
    QueueGameCenterCallback("TriggerUsersCallbackWrapper");
    QueueGameCenterCallback("ProgressCallbackWrapper", -5);
    const std::vector<std::string> expected = {"ScoreCallbackWrapper 1", "TriggerUsersCallbackWrapper",
                                               "ProgressCallbackWrapper -5"};
    for (size_t frame = 1; frame <= 3; ++frame)
    {
        DrainGameCenterCallbacks();
        // After frame n exactly the first n lines may be there: a drain that delivers two at once
        // or swaps them fails.
        EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.begin() + frame), Calls());
    }
    // A drain with nothing left in the queue must add no line.
    DrainGameCenterCallbacks();
    EXPECT_EQ(3u, Calls().size());
}

GameCenterCall WithValue(const char* method, GameCenterPayload object, int32_t value)
{
    GameCenterCall call;
    call.method = method;
    call.object = std::move(object);
    call.hasValue = true;
    call.value = value;
    return call;
}

TEST_F(GameCenterTest, CallsFromOtherThreadsAreCarriedToTheMainThreadInOrder)
{
    InvokeGameCenterCallback(WithValue("ClearUsers", {}, 0));  // main thread: made at once
    EXPECT_EQ(std::vector<std::string>{"ClearUsers 0"}, Calls());
    std::thread worker([] {
        InvokeGameCenterCallback(WithValue("ClearUsers", {}, 2));
        QueueGameCenterCallback("TriggerUsersCallbackWrapper");
        InvokeGameCenterCallback(WithValue("SetUserImage", GameCenterImage{GameCenterImage::kDefault, {}}, 1));
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", 1);
    });
    // Once joined, the worker has made all four of its requests, so the count below shows that
    // they wait for a drain.
    worker.join();
    EXPECT_EQ(1u, Calls().size());  // nothing ran on the worker
    // One drain makes the carried calls up to and including the first queued callback.
    // SetUserImage was sent after that callback, so it waits for the next drain.
    DrainGameCenterCallbacks();
    EXPECT_EQ((std::vector<std::string>{"ClearUsers 0", "ClearUsers 2", "TriggerUsersCallbackWrapper"}), Calls());
    DrainGameCenterCallbacks();
    EXPECT_EQ((std::vector<std::string>{"ClearUsers 0", "ClearUsers 2", "TriggerUsersCallbackWrapper",
                                        "SetUserImage(default) 1", "TriggerFriendsCallbackWrapper 1"}),
              Calls());
    EXPECT_FALSE(gRecording.offMainThread);
}

TEST_F(GameCenterTest, AvailableFromSystem41WithTheKitPresent)
{
    struct Case
    {
        const char* system;
        bool kit, available;
    } cases[] = {{"4.0", true, false}, {"4.1", true, true}, {"4.10", true, true}, {"4.2", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.system);
        // Boot resets the Game Center state and the device, so a case does not build on the one
        // before.
        Boot(c.system, c.kit);
        EXPECT_EQ(c.available, GetGameCenter().available);
    }
    // The parts of a version are compared as whole numbers: 9 is below 10, while a decimal or text
    // comparison would put 4.9 above 4.10.
    Boot("4.9");
    EXPECT_FALSE(GameCenterSystemVersionAtLeast("4.10"));
}

TEST(GameCenterImages, PhotoResults)
{
    gamekit::Image photo{40.9, 30.2, {}};
    EXPECT_EQ(GameCenterImage::kImage, ImageFromPhotoResult(photo, std::nullopt).kind);
    EXPECT_EQ(GameCenterImage::kImage, ImageFromPhotoResult(photo, "failed").kind);  // a photo came anyway
    EXPECT_EQ(GameCenterImage::kDefault, ImageFromPhotoResult(std::nullopt, "failed").kind);
    // Only an error without a photo falls back to the default image; no photo and no error still
    // counts as an image.
    GameCenterImage none = ImageFromPhotoResult(std::nullopt, std::nullopt);
    EXPECT_EQ(GameCenterImage::kImage, none.kind);  // a texture of size 0 x 0
    EXPECT_EQ(0, none.image.width);
}

}  // namespace
