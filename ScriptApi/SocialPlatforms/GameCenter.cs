using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine.SocialPlatforms.GameCenter
{
    // The engine's records of Game Center results, filled by its Game Center
    // layer with these layouts.

    [StructLayout(LayoutKind.Sequential)]
    public struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;  // 1: a friend; any other value is not
        public Texture2D image;

        public SocialUserProfile ToUserProfile()
        {
            return new SocialUserProfile(userName, userID, isFriend == 1, SocialUserProfile.kStateUnknown, image);
        }

        // Stores the converted profile at index; an index outside the array logs and changes nothing.
        public void AddToArray(ref SocialUserProfile[] array, int number)
        {
            if (array.Length > number && number >= 0)
                array[number] = ToUserProfile();
            else
                Debug.Log(SocialTexts.UserIndexOutOfRange);
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementData
    {
        public string m_Identifier;
        public double m_PercentCompleted;
        public int m_Completed;
        public int m_Hidden;
        public int m_LastReportedDate;  // whole seconds since 1970-01-01 00:00:00

        public SocialAchievement ToAchievement()
        {
            return new SocialAchievement(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0,
                                         new DateTime(1970, 1, 1, 0, 0, 0, 0).AddSeconds(m_LastReportedDate));
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementDescriptionData
    {
        public string m_Identifier;
        public string m_Title;
        public Texture2D m_Image;
        public string m_AchievedDescription;
        public string m_UnachievedDescription;
        public int m_Hidden;
        public int m_Points;

        public SocialAchievementDescription ToAchievementDescription()
        {
            return new SocialAchievementDescription(m_Identifier, m_Title, m_Image, m_AchievedDescription, m_UnachievedDescription, m_Hidden != 0,
                                                    m_Points);
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData
    {
        public string m_Category;
        public int m_ValueLow;
        public int m_ValueHigh;
        public int m_Date;  // whole seconds since 1970-01-01 00:00:00
        public string m_FormattedValue;
        public string m_PlayerID;
        public int m_Rank;

        // The 64-bit value the engine split into two halves.
        internal long Value { get { return ((long)m_ValueHigh << 32) + (uint)m_ValueLow; } }

        public SocialScore ToScore()
        {
            return new SocialScore(m_Category, Value, m_PlayerID, new DateTime(1970, 1, 1, 0, 0, 0, 0).AddSeconds(m_Date), m_FormattedValue, m_Rank);
        }
    }

    // The script side of the Game Center platform. Requests go out through
    // bindings to the engine's Game Center layer; results come back as calls
    // of the static methods below, which the engine makes by name on the
    // thread it delivers on (queued ones on the main thread). A request that
    // needs the local user logged in answers at once (false, or an empty
    // array) when it is not. A stored callback stays until the next request
    // of its kind replaces it. The static state is not locked: the engine
    // delivers one load's calls in order.
    public class GameCenterPlatform
    {
        static Action<bool> s_AuthenticateCallback;
        static Action<bool> s_FriendsCallback;
        static Action<SocialAchievementDescription[]> s_AchievementDescriptionLoaderCallback;
        static Action<SocialAchievement[]> s_AchievementLoaderCallback;
        static Action<bool> s_ProgressCallback;
        static Action<bool> s_ScoreCallback;
        static Action<SocialScore[]> s_ScoreLoaderCallback;
        static Action<bool> s_LeaderboardCallback;
        static Action<SocialUserProfile[]> s_UsersCallback;
        static SocialAchievementDescription[] s_adCache;
        static SocialUserProfile[] s_friends;
        static SocialUserProfile[] s_users;
        static Action<bool> s_ResetAchievements;
        static SocialLocalUser m_LocalUser;
        static List<GcLeaderboard> m_GcBoards;

        static GameCenterPlatform()
        {
            s_adCache = new SocialAchievementDescription[0];
            s_friends = new SocialUserProfile[0];
            s_users = new SocialUserProfile[0];
            m_GcBoards = new List<GcLeaderboard>();
        }

        // Made on first read; filled once the player is authenticated.
        public SocialLocalUser localUser { get { return LocalUser; } }

        static SocialLocalUser LocalUser
        {
            get
            {
                if (m_LocalUser == null)
                    m_LocalUser = new SocialLocalUser();
                if (Internal_Authenticated() && m_LocalUser.id == SocialTexts.DefaultUserID)
                    PopulateLocalUser();
                return m_LocalUser;
            }
        }

        static void PopulateLocalUser()
        {
            m_LocalUser.SetAuthenticated(Internal_Authenticated());
            m_LocalUser.SetUserName(Internal_UserName());
            m_LocalUser.SetUserID(Internal_UserID());
            m_LocalUser.SetUnderage(Internal_Underage());
            m_LocalUser.SetImage(Internal_UserImage());
        }

        static bool VerifyAuthentication()
        {
            if (LocalUser.authenticated)
                return true;
            Debug.Log(SocialTexts.NotAuthenticated);
            return false;
        }

        public void Authenticate(Action<bool> callback)
        {
            s_AuthenticateCallback = callback;
            Internal_Authenticate();
        }

        public void LoadFriends(Action<bool> callback)
        {
            s_FriendsCallback = callback;
            Internal_LoadFriends();
        }

        public void LoadAchievementDescriptions(Action<SocialAchievementDescription[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new SocialAchievementDescription[0]);
                return;
            }
            s_AchievementDescriptionLoaderCallback = callback;
            Internal_LoadAchievementDescriptions();
        }

        public void LoadAchievements(Action<SocialAchievement[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new SocialAchievement[0]);
                return;
            }
            s_AchievementLoaderCallback = callback;
            Internal_LoadAchievements();
        }

        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            s_ProgressCallback = callback;
            Internal_ReportProgress(id, progress);
        }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            s_ScoreCallback = callback;
            Internal_ReportScore(score, board);
        }

        public void LoadScores(string category, Action<SocialScore[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new SocialScore[0]);
                return;
            }
            s_ScoreLoaderCallback = callback;
            Internal_LoadScores(category);
        }

        // Starts a request for the leaderboard's scores; the engine fills the
        // leaderboard, then calls the callback.
        public void LoadScores(object board, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            s_LeaderboardCallback = callback;
            SocialLeaderboard leaderboard = Object.CastTo<SocialLeaderboard>(board);
            GcLeaderboard request = new GcLeaderboard(leaderboard);
            m_GcBoards.Add(request);
            if (leaderboard.userFilter.Length > 0)
                request.Internal_LoadScoresWithUsers(leaderboard.id, leaderboard.timeScope, leaderboard.userFilter);
            else
                request.Internal_LoadScores(leaderboard.id, leaderboard.range.from, leaderboard.range.count, leaderboard.userScope,
                                            leaderboard.timeScope);
        }

        // Whether the first request made for the leaderboard is still loading.
        public bool GetLoading(object board)
        {
            if (!VerifyAuthentication())
                return false;
            foreach (GcLeaderboard request in m_GcBoards)
                if (request.Contains(board))
                    return request.Loading();
            return false;
        }

        public void LoadUsers(string[] userIDs, Action<SocialUserProfile[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new SocialUserProfile[0]);
                return;
            }
            s_UsersCallback = callback;
            Internal_LoadUsers(userIDs);
        }

        public static void ResetAllAchievements(Action<bool> callback)
        {
            s_ResetAchievements = callback;
            Internal_ResetAllAchievements();
        }

        public static void ShowDefaultAchievementCompletionBanner(bool value) { Internal_ShowDefaultAchievementBanner(value); }
        public void ShowAchievementsUI() { Internal_ShowAchievementsUI(); }
        public void ShowLeaderboardUI() { Internal_ShowLeaderboardUI(); }
        public static void ShowLeaderboardUI(string leaderboardID, int timeScope) { Internal_ShowSpecificLeaderboardUI(leaderboardID, timeScope); }

        public SocialLeaderboard CreateLeaderboard() { return new SocialLeaderboard(); }
        public SocialAchievement CreateAchievement() { return new SocialAchievement(); }

        // Results, called by the engine by name.

        static void AuthenticateCallbackWrapper(int result)
        {
            if (s_AuthenticateCallback == null)
                return;
            if (m_LocalUser == null)
                m_LocalUser = new SocialLocalUser();
            PopulateLocalUser();
            s_AuthenticateCallback(result == 1);
        }

        // A friends request the engine cannot make (no signed-in player) is
        // answered here at once, with no friends list.
        static void FriendsCallbackWrapper(int result)
        {
            if (s_FriendsCallback != null)
                s_FriendsCallback(result == 1);
        }

        static void ClearFriends(int size) { ClearArray(ref s_friends, size); }
        static void SetFriends(GcUserProfileData data, int number) { data.AddToArray(ref s_friends, number); }
        static void SetFriendImage(Texture2D texture, int number) { SetUserImageAt(s_friends, texture, number); }

        // The friends go to the local user, made here when no script read it
        // yet: without it the result would never reach the script.
        static void TriggerFriendsCallbackWrapper(int result)
        {
            if (s_friends != null)
                LocalUser.SetFriends(s_friends);
            if (s_FriendsCallback != null)
                s_FriendsCallback(result == 1);
        }

        static void ClearUsers(int size) { ClearArray(ref s_users, size); }
        static void SetUser(GcUserProfileData data, int number) { data.AddToArray(ref s_users, number); }
        static void SetUserImage(Texture2D texture, int number) { SetUserImageAt(s_users, texture, number); }

        static void TriggerUsersCallbackWrapper()
        {
            if (s_UsersCallback != null)
                s_UsersCallback(s_users);
        }

        static void ClearAchievementDescriptions(int size)
        {
            if (s_adCache == null || s_adCache.Length != size)
                s_adCache = new SocialAchievementDescription[size];
        }

        static void SetAchievementDescription(GcAchievementDescriptionData data, int number)
        {
            s_adCache[number] = data.ToAchievementDescription();
        }

        static void SetAchievementDescriptionImage(Texture2D texture, int number)
        {
            if (s_adCache.Length <= number || number < 0)
                Debug.Log(SocialTexts.ImageIndexOutOfRange);
            else
                s_adCache[number].SetImage(texture);
        }

        static void TriggerAchievementDescriptionCallback()
        {
            if (s_AchievementDescriptionLoaderCallback == null || s_adCache == null)
                return;
            if (s_adCache.Length == 0)
                Debug.Log(SocialTexts.NoAchievementDescriptions);
            s_AchievementDescriptionLoaderCallback(s_adCache);
        }

        static void AchievementCallbackWrapper(GcAchievementData[] result)
        {
            if (s_AchievementLoaderCallback == null)
                return;
            if (result.Length == 0)
                Debug.Log(SocialTexts.NoAchievements);
            SocialAchievement[] achievements = new SocialAchievement[result.Length];
            for (int i = 0; i < result.Length; ++i)
                achievements[i] = result[i].ToAchievement();
            s_AchievementLoaderCallback(achievements);
        }

        static void ProgressCallbackWrapper(bool success) { Invoke(s_ProgressCallback, success); }
        static void ScoreCallbackWrapper(bool success) { Invoke(s_ScoreCallback, success); }
        static void LeaderboardCallbackWrapper(bool success) { Invoke(s_LeaderboardCallback, success); }
        static void TriggerResetAchievementCallback(bool result) { Invoke(s_ResetAchievements, result); }

        static void Invoke(Action<bool> callback, bool value)
        {
            if (callback != null)
                callback(value);
        }

        static void ScoreLoaderCallbackWrapper(GcScoreData[] result)
        {
            if (s_ScoreLoaderCallback != null)
                s_ScoreLoaderCallback(GcLeaderboard.ToScores(result));
        }

        static void ClearArray(ref SocialUserProfile[] array, int size)
        {
            if (array == null || array.Length != size)
                array = new SocialUserProfile[size];
        }

        static void SetUserImageAt(SocialUserProfile[] array, Texture2D texture, int number)
        {
            if (array.Length <= number || number < 0)
                Debug.Log(SocialTexts.ImageIndexOutOfRange);
            else
                array[number].SetImage(texture);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Authenticate();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_Authenticated();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_UserName();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_UserID();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_Underage();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Texture2D Internal_UserImage();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadFriends();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadAchievementDescriptions();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ReportProgress(string id, double progress);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ReportScore(long score, string category);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadScores(string category);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowAchievementsUI();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowLeaderboardUI();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadUsers(string[] userIds);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ResetAllAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowDefaultAchievementBanner(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);
    }

    // One request for the scores of a leaderboard object; it keeps its native
    // request until it is finalised.
    [StructLayout(LayoutKind.Sequential)]
    public class GcLeaderboard
    {
        IntPtr m_InternalLeaderboard;
        SocialLeaderboard m_GenericLeaderboard;

        internal GcLeaderboard(SocialLeaderboard board) { m_GenericLeaderboard = board; }

        ~GcLeaderboard() { Dispose(); }

        internal bool Contains(object board) { return object.ReferenceEquals(m_GenericLeaderboard, board); }

        internal static SocialScore[] ToScores(GcScoreData[] records)
        {
            SocialScore[] scores = new SocialScore[records.Length];
            for (int i = 0; i < records.Length; ++i)
                scores[i] = records[i].ToScore();
            return scores;
        }

        // Called by the engine by name while it fills the leaderboard.
        internal void SetScores(GcScoreData[] scoreDatas)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetScores(ToScores(scoreDatas));
        }

        internal void SetLocalScore(GcScoreData scoreData)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetLocalUserScore(scoreData.ToScore());
        }

        internal void SetMaxRange(uint maxRange)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetMaxRange(maxRange);
        }

        internal void SetTitle(string title)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetTitle(title);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScores(string category, int from, int count, int playerScope, int timeScope);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern bool Loading();
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void Dispose();
    }
}
