// Start-up methods run by the player's RuntimeInitializeOnLoadManager: each
// records its call, one throws, one is inherited from a base class.
using System;

namespace KyvexStartupTests
{
    public class StartupBase
    {
        public static void Inherited() { StartupRecord.Add("Inherited"); }
    }

    public class StartupMethods : StartupBase
    {
        public static void First() { StartupRecord.Add("First"); }
        public static void Second() { StartupRecord.Add("Second"); }
        public static void Throws() { StartupRecord.Add("Throws"); throw new InvalidOperationException("start-up failed"); }
    }

    public static class StartupRecord
    {
        static string s_Calls = "";
        public static void Add(string call) { s_Calls += (s_Calls.Length == 0 ? "" : " ") + call; }
        public static string Take() { string calls = s_Calls; s_Calls = ""; return calls; }
    }
}
