using System;
using System.Reflection;
using KyvexEngine;
using KyvexEngine.SocialPlatforms;
using KyvexEngine.SocialPlatforms.GameCenter;

namespace KyvexEngineTests
{
    public static class GameCenterCases
    {
        static object Engine(string method, params object[] args) { return EngineSide.CallOn(typeof(GameCenterPlatform), method, args); }

        // As after start-up: no local user yet.
        static void ForgetLocalUser()
        {
            typeof(GameCenterPlatform).GetField("m_LocalUser", BindingFlags.Static | BindingFlags.NonPublic).SetValue(null, null);
        }

        static void LocalUser(CaseTable t, GameCenterPlatform platform)
        {
            RenderingFixture.SetAuthenticated(false);
            ForgetLocalUser();
            SocialLocalUser user = platform.localUser;
            t.That(!user.authenticated && !user.underage && user.friends.Length == 0 && user.state == 3, "defaults before login");
            string defaultID = user.id;

            RenderingFixture.SetAuthenticated(true);
            t.That(object.ReferenceEquals(platform.localUser, user), "one local user");
            t.That(user.authenticated && user.underage && user.id == "G:1" && user.userName == "Kim", "filled after login");
            typeof(SocialUserProfile).GetMethod("SetUserName", BindingFlags.Instance | BindingFlags.NonPublic).Invoke(user, new object[] { "Changed" });
            t.Same(platform.localUser.userName, "Changed", "filled once");
            t.That(defaultID != "G:1", "the default ID marks an unfilled user");
        }

        static void Leaderboards(CaseTable t, GameCenterPlatform platform)
        {
            SocialLeaderboard board = platform.CreateLeaderboard();
            CallLog.Take();
            platform.LoadScores(board, ok => {});
            platform.LoadScores(board, ok => {});
            t.Same(CallLog.Take(), "LoadScores unknown 1 10 0 2\nLoadScores unknown 1 10 0 2\n", "two requests with the default range");
            t.That((bool)platform.GetLoading(board), "loading answered by the first request");
            t.That(!platform.GetLoading(platform.CreateLeaderboard()), "a board never loaded");
            SocialLeaderboard friendsOnly = platform.CreateLeaderboard();
            typeof(SocialLeaderboard).GetMethod("SetUserFilter", BindingFlags.Instance | BindingFlags.NonPublic)
                .Invoke(friendsOnly, new object[] { new[] { "G:2", "G:3" } });
            platform.LoadScores(friendsOnly, ok => {});
            t.Same(CallLog.Take(), "LoadScoresWithUsers unknown 2 G:2,G:3\n", "a user filter asks for those users");
            t.Raises<InvalidCastException>(() => platform.LoadScores((object)"not a board", ok => {}), "another object");
        }

        static void Results(CaseTable t, GameCenterPlatform platform)
        {
            bool? friendsResult = null;
            platform.LoadFriends(ok => friendsResult = ok);
            t.Same(CallLog.Take(), "LoadFriends\n", "friends requested");
            GcUserProfileData friend = new GcUserProfileData();
            friend.userID = "F:1";
            friend.isFriend = 1;
            Engine("ClearFriends", 1);
            Engine("SetFriends", friend, 0);
            Engine("TriggerFriendsCallbackWrapper", 0);
            t.Same(friendsResult, (bool?)false, "result 0 passes false");
            t.Same(platform.localUser.friends.Length == 1 ? platform.localUser.friends[0].id : "none", "F:1", "the friends still reach the local user");
            friendsResult = null;
            platform.LoadFriends(ok => friendsResult = ok);
            CallLog.Take();
            Engine("FriendsCallbackWrapper", 0);
            t.Same(friendsResult, (bool?)false, "a request the engine could not make answers false");
            t.Same(platform.localUser.friends.Length, 1, "and leaves the local user's friends");

            SocialAchievement[] achievements = null;
            platform.LoadAchievements(list => achievements = list);
            LogFixture.TakeEntries();
            Engine("AchievementCallbackWrapper", (object)new GcAchievementData[0]);
            t.That(LogFixture.TakeEntries().StartsWith("3:"), "an empty result logs");
            t.Same(achievements != null ? achievements.Length : -1, 0, "then the callback gets it");

            RenderingFixture.SetAuthenticated(false);
            ForgetLocalUser();
            CallLog.Take();
            bool? reported = null;
            platform.ReportScore(10, "board", ok => reported = ok);
            t.Same(reported, (bool?)false, "not logged in: false at once");
            t.That(!CallLog.Take().Contains("ReportScore"), "and nothing sent");
            t.That(LogFixture.TakeEntries() != "", "but logged");
        }

        static void Descriptions(CaseTable t, GameCenterPlatform platform)
        {
            RenderingFixture.SetAuthenticated(true);
            SocialAchievementDescription[] received = null;
            platform.LoadAchievementDescriptions(list => received = list);
            t.Same(CallLog.Take(), "LoadAchievementDescriptions\n", "descriptions requested");
            GcAchievementDescriptionData data = new GcAchievementDescriptionData();
            data.m_Identifier = "d0";
            data.m_Points = 5;
            Engine("ClearAchievementDescriptions", 2);
            Engine("SetAchievementDescription", data, 0);
            Engine("TriggerAchievementDescriptionCallback");
            SocialAchievementDescription[] first = received;
            t.Same(first.Length == 2 ? first[0].id + first[0].points : "none", "d05", "descriptions converted");
            Engine("ClearAchievementDescriptions", 2);
            t.Same(first[0] != null ? first[0].id : "null", "d0", "the same size keeps the entries");
            t.Raises<IndexOutOfRangeException>(() => Engine("SetAchievementDescription", data, 2), "a description past the end");
            LogFixture.TakeEntries();
            Engine("SetAchievementDescriptionImage", null, 2);
            t.That(LogFixture.TakeEntries() != "", "an image past the end logs");
            Engine("ClearAchievementDescriptions", 0);
            Engine("TriggerAchievementDescriptionCallback");
            t.That(received.Length == 0 && LogFixture.TakeEntries() != "", "no descriptions: logged, then handed on");
        }

        // A login result fills the local user, made here when no script read it yet.
        static void Authentication(CaseTable t, GameCenterPlatform platform)
        {
            RenderingFixture.SetAuthenticated(true);
            ForgetLocalUser();
            bool? result = null;
            platform.Authenticate(ok => result = ok);
            t.Same(CallLog.Take(), "Authenticate\n", "login requested");
            Engine("AuthenticateCallbackWrapper", 1);
            t.Same(result, (bool?)true, "result 1 is true");
            t.Same(platform.localUser.userName, "Kim", "the local user filled");
            Engine("AuthenticateCallbackWrapper", 0);
            t.Same(result, (bool?)false, "result 0 is false");
        }

        // With no game service the engine reports the friends at once, before
        // any script read the local user: the script is still answered.
        static void FriendsWithoutLocalUser(CaseTable t, GameCenterPlatform platform)
        {
            RenderingFixture.SetAuthenticated(false);
            ForgetLocalUser();
            bool? result = null;
            platform.LoadFriends(ok => result = ok);
            Engine("TriggerFriendsCallbackWrapper", 0);
            t.Same(result, (bool?)false, "friends callback without a local user");
            t.Same(platform.localUser.friends.Length, 1, "the local user was made and given the friends");
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                GameCenterPlatform platform = new GameCenterPlatform();
                CallLog.Take();
                LocalUser(t, platform);
                Leaderboards(t, platform);
                Results(t, platform);
                Descriptions(t, platform);
                Authentication(t, platform);
                FriendsWithoutLocalUser(t, platform);
                RenderingFixture.SetAuthenticated(false);
            });
        }
    }
}
