using System;
using KyvexEngine;
using KyvexEngine.SocialPlatforms;
using KyvexEngine.SocialPlatforms.GameCenter;

namespace KyvexEngineTests
{
    public static class SocialRecordCases
    {
        static GcUserProfileData Profile(string id, int friendFlag)
        {
            GcUserProfileData data = new GcUserProfileData();
            data.userName = "name " + id;
            data.userID = id;
            data.isFriend = friendFlag;
            return data;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                // (low half, high half, value)
                var halves = new[] { Tuple.Create(-1, 0, 4294967295L), Tuple.Create(-1, -1, -1L), Tuple.Create(5, 1, 4294967301L) };
                foreach (var row in halves)
                {
                    GcScoreData data = new GcScoreData();
                    data.m_ValueLow = row.Item1;
                    data.m_ValueHigh = row.Item2;
                    data.m_Rank = 4;
                    t.Same(data.ToScore().value, row.Item3, "score halves " + row.Item1 + ", " + row.Item2);
                }
                t.Same(new GcScoreData().ToScore().date, new DateTime(1970, 1, 1), "score date 0");

                GcAchievementData achieved = new GcAchievementData();
                achieved.m_Identifier = "first";
                achieved.m_Completed = 2;
                t.Same(achieved.ToAchievement().lastReportedDate, new DateTime(1970, 1, 1, 0, 0, 0), "achievement date 0");
                t.That(achieved.ToAchievement().completed && !achieved.ToAchievement().hidden, "non-zero is completed");
                achieved.m_LastReportedDate = 86401;
                t.Same(achieved.ToAchievement().lastReportedDate, new DateTime(1970, 1, 2, 0, 0, 1), "a day and a second later");
                SocialAchievement made = new SocialAchievement("first", 50.0);
                t.Same(made.lastReportedDate, DateTime.MinValue, "achievement from ID and percent: minimum date");
                t.That(!made.completed && !made.hidden, "and neither completed nor hidden");

                SocialLeaderboard board = new SocialLeaderboard();
                t.Same(board.range.from * 100 + board.range.count, 110, "range 1..10");
                t.Same(board.userScope, 0, "user scope everybody");
                t.Same(board.timeScope, 2, "time scope all time");
                t.Same(board.userFilter.Length + board.scores.Length, 0, "no filter, no scores");

                // Only a flag of 1 is a friend.
                foreach (int flag in new[] { 0, 1, 2, -1 })
                {
                    SocialUserProfile profile = Profile("p", flag).ToUserProfile();
                    t.Same(profile.isFriend, flag == 1, "friend flag " + flag);
                    t.Same(profile.state, 3, "state");
                }

                SocialUserProfile[] users = { null, null };
                LogFixture.TakeEntries();
                foreach (int index in new[] { -1, 2 })
                {
                    Profile("x", 1).AddToArray(ref users, index);
                    t.That(LogFixture.TakeEntries() != "", "placing at " + index + " logs");
                }
                t.That(users[0] == null && users[1] == null, "and leaves the array as it was");
                Profile("y", 1).AddToArray(ref users, 1);
                t.Same(users[1].id, "y", "placing inside the array");

                CallLog.Take();
                SocialUserProfile blank = new SocialUserProfile();
                t.Same(CallLog.Take(), "CreateTexture2D 32 32 5 1 0 0\n", "a new profile's image");
                t.That(!blank.isFriend && blank.state == 3 && blank.image != null, "a new profile's values");
            });
        }
    }
}
