// Managed side of the font hook's tests: a listener of the managed Font's
// rebuilt event that records the font it was given, and throws while asked to.
using System;
using KyvexEngine;

namespace KyvexTests
{
    public static class FontEventCalls
    {
        static int s_Calls;
        static int s_LastFont;
        static bool s_Refuse;
        static bool s_Listening;

        static void Record(Font font)
        {
            s_Calls++;
            s_LastFont = font.GetInstanceID();
            if (s_Refuse)
                throw new InvalidOperationException("font rebuild refused");
        }

        public static void Reset(bool refuse)
        {
            if (!s_Listening)
                Font.textureRebuilt += Record;
            s_Listening = true;
            s_Calls = 0;
            s_LastFont = 0;
            s_Refuse = refuse;
        }

        // The calls and the instance ID of the font last given, as "calls,id".
        public static string Calls() { return s_Calls + "," + s_LastFont; }
    }
}
