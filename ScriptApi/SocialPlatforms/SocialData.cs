using System;

namespace KyvexEngine.SocialPlatforms
{
    // The data objects the social platform hands to scripts. Only the Game
    // Center code calls the internal setters. Values not known yet are fixed
    // placeholder texts.

    public class SocialUserProfile
    {
        // Every profile made here is in this state.
        internal const int kStateUnknown = 3;

        string m_UserName;
        string m_ID;
        bool m_IsFriend;
        int m_State;
        Texture2D m_Image;

        public SocialUserProfile()
        {
            m_UserName = SocialTexts.DefaultUserName;
            m_ID = SocialTexts.DefaultUserID;
            m_IsFriend = false;
            m_State = kStateUnknown;
            m_Image = new Texture2D(32, 32);
        }

        public SocialUserProfile(string name, string id, bool friend, int state, Texture2D image)
        {
            m_UserName = name;
            m_ID = id;
            m_IsFriend = friend;
            m_State = state;
            m_Image = image;
        }

        public string userName { get { return m_UserName; } }
        public string id { get { return m_ID; } }
        public bool isFriend { get { return m_IsFriend; } }
        public int state { get { return m_State; } }
        public Texture2D image { get { return m_Image; } }

        internal void SetUserName(string name) { m_UserName = name; }
        internal void SetUserID(string id) { m_ID = id; }
        internal void SetImage(Texture2D image) { m_Image = image; }

        public override string ToString()
        {
            string s = SocialTexts.Separator;
            return m_ID + s + m_UserName + s + m_IsFriend + s + m_State;
        }
    }

    public class SocialLocalUser : SocialUserProfile
    {
        SocialUserProfile[] m_Friends;
        bool m_Authenticated;
        bool m_Underage;

        public SocialLocalUser()
        {
            m_Friends = new SocialUserProfile[0];
            m_Authenticated = false;
            m_Underage = false;
        }

        public SocialUserProfile[] friends { get { return m_Friends; } }
        public bool authenticated { get { return m_Authenticated; } }
        public bool underage { get { return m_Underage; } }

        internal void SetFriends(SocialUserProfile[] friends) { m_Friends = friends; }
        internal void SetAuthenticated(bool value) { m_Authenticated = value; }
        internal void SetUnderage(bool value) { m_Underage = value; }
    }

    public class SocialAchievement
    {
        bool m_Completed;
        bool m_Hidden;
        DateTime m_LastReportedDate;

        public SocialAchievement(string id, double percentCompleted, bool completed, bool hidden, DateTime lastReportedDate)
        {
            this.id = id;
            this.percentCompleted = percentCompleted;
            m_Completed = completed;
            m_Hidden = hidden;
            m_LastReportedDate = lastReportedDate;
        }

        public SocialAchievement(string id, double percent) : this(id, percent, false, false, DateTime.MinValue) {}

        public SocialAchievement() : this(SocialTexts.DefaultAchievementID, 0.0) {}

        public string id { get; set; }
        public double percentCompleted { get; set; }
        public bool completed { get { return m_Completed; } }
        public bool hidden { get { return m_Hidden; } }
        public DateTime lastReportedDate { get { return m_LastReportedDate; } }

        public override string ToString()
        {
            string s = SocialTexts.Separator;
            return id + s + percentCompleted + s + completed + s + hidden + s + lastReportedDate;
        }
    }

    public class SocialAchievementDescription
    {
        string m_Title;
        Texture2D m_Image;
        string m_AchievedDescription;
        string m_UnachievedDescription;
        bool m_Hidden;
        int m_Points;

        public SocialAchievementDescription(string id, string title, Texture2D image, string achievedDescription, string unachievedDescription,
                                            bool hidden, int points)
        {
            this.id = id;
            m_Title = title;
            m_Image = image;
            m_AchievedDescription = achievedDescription;
            m_UnachievedDescription = unachievedDescription;
            m_Hidden = hidden;
            m_Points = points;
        }

        public string id { get; set; }
        public string title { get { return m_Title; } }
        public Texture2D image { get { return m_Image; } }
        public string achievedDescription { get { return m_AchievedDescription; } }
        public string unachievedDescription { get { return m_UnachievedDescription; } }
        public bool hidden { get { return m_Hidden; } }
        public int points { get { return m_Points; } }

        internal void SetImage(Texture2D image) { m_Image = image; }

        public override string ToString()
        {
            string s = SocialTexts.Separator;
            return id + s + title + s + achievedDescription + s + unachievedDescription + s + points + s + hidden;
        }
    }

    public class SocialScore
    {
        DateTime m_Date;
        string m_FormattedValue;
        string m_UserID;
        int m_Rank;

        public SocialScore(string leaderboardID, long value, string userID, DateTime date, string formattedValue, int rank)
        {
            m_Date = date;
            m_FormattedValue = formattedValue;
            m_UserID = userID;
            m_Rank = rank;
            this.leaderboardID = leaderboardID;
            this.value = value;
        }

        public SocialScore(string leaderboardID, long value)
            : this(leaderboardID, value, SocialTexts.DefaultUserID, DateTime.Now, "", -1) {}

        public string leaderboardID { get; set; }
        public long value { get; set; }
        public DateTime date { get { return m_Date; } }
        public string formattedValue { get { return m_FormattedValue; } }
        public string userID { get { return m_UserID; } }
        public int rank { get { return m_Rank; } }

        public override string ToString()
        {
            return string.Format(SocialTexts.ScoreFormat, m_Rank, value, leaderboardID, m_UserID, m_Date);
        }
    }

    // A range of ranks: first rank (from 1) and how many.
    public struct SocialRange
    {
        public int from;
        public int count;

        public SocialRange(int fromValue, int valueCount)
        {
            from = fromValue;
            count = valueCount;
        }
    }

    // A leaderboard and the request for its scores: by default ranks 1 to 10,
    // everybody (user scope 0: global, 1: friends only), all time (time
    // scope 0: today, 1: week, 2: all time).
    public class SocialLeaderboard
    {
        bool m_Loading;
        SocialScore m_LocalUserScore;
        uint m_MaxRange;
        SocialScore[] m_Scores;
        string m_Title;
        string[] m_UserIDs;

        public SocialLeaderboard()
        {
            m_Loading = false;
            m_LocalUserScore = new SocialScore(SocialTexts.DefaultLeaderboard, 0);
            m_MaxRange = 0;
            m_Scores = new SocialScore[0];
            m_Title = SocialTexts.DefaultLeaderboard;
            m_UserIDs = new string[0];
            id = SocialTexts.DefaultLeaderboard;
            userScope = 0;
            range = new SocialRange(1, 10);
            timeScope = 2;
        }

        public string id { get; set; }
        public int userScope { get; set; }
        public SocialRange range { get; set; }
        public int timeScope { get; set; }

        public bool loading { get { return m_Loading; } }
        public SocialScore localUserScore { get { return m_LocalUserScore; } }
        public uint maxRange { get { return m_MaxRange; } }
        public SocialScore[] scores { get { return m_Scores; } }
        public string title { get { return m_Title; } }
        public string[] userFilter { get { return m_UserIDs; } }

        internal void SetLocalUserScore(SocialScore score) { m_LocalUserScore = score; }
        internal void SetMaxRange(uint maxRange) { m_MaxRange = maxRange; }
        internal void SetScores(SocialScore[] scores) { m_Scores = scores; }
        internal void SetTitle(string title) { m_Title = title; }
        internal void SetUserFilter(string[] userIDs) { m_UserIDs = userIDs; }

        public override string ToString()
        {
            return string.Format(SocialTexts.LeaderboardFormat, id, m_Title, m_Loading, range.from, range.count, m_MaxRange, m_Scores.Length,
                                 userScope, timeScope, m_UserIDs.Length);
        }
    }

    // The fixed texts of the social classes, written once.
    internal static class SocialTexts
    {
        public const string DefaultUserID = "0";
        public const string DefaultUserName = "Player";
        public const string DefaultAchievementID = "unknown";
        public const string DefaultLeaderboard = "unknown";
        public const string Separator = " - ";
        public const string ScoreFormat = "Rank: '{0}' Value: '{1}' Category: '{2}' PlayerID: '{3}' Date: '{4}'";
        public const string LeaderboardFormat = "ID: '{0}' Title: '{1}' Loading: '{2}' Range: [{3},{4}] MaxRange: '{5}' Scores: {6} UserScope: {7} TimeScope: {8} UserFilter: {9}";
        public const string NotAuthenticated = "Not authenticated with the Game Center: the request was not sent.";
        public const string NoAchievementDescriptions = "No achievement descriptions returned";
        public const string NoAchievements = "No achievements returned";
        public const string ImageIndexOutOfRange = "Image index is out of bounds";
        public const string UserIndexOutOfRange = "User index is out of bounds";
    }
}
