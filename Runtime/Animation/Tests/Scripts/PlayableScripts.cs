using System;
using System.Collections.Generic;
using KyvexEngine.Experimental.Director;

namespace KyvexAnimationTests
{
    // What the script playables were called with, in order.
    public static class Journal
    {
        static readonly List<string> s_Lines = new List<string>();

        public static void Add(string line) { s_Lines.Add(line); }

        public static string Take()
        {
            string text = string.Join("|", s_Lines.ToArray());
            s_Lines.Clear();
            return text;
        }

        // The four 8-byte words of a frame as the engine passed it, in hexadecimal.
        public static unsafe string Words(FrameData info)
        {
            ulong* words = (ulong*)&info;
            return string.Format("{0:x} {1:x} {2:x} {3:x}", words[0], words[1], words[2], words[3]);
        }
    }

    public class NoMethods : Playable
    {
        public void Unrelated() { }
    }

    public class OnlyPrepare : Playable
    {
        void PrepareFrame(FrameData info) { Journal.Add("prepare " + info.frameId + " " + info.time); }
    }

    public class AllFour : Playable
    {
        void PrepareFrame(FrameData info) { Journal.Add(GetType().Name + " prepare " + Journal.Words(info)); }
        void ProcessFrame(FrameData info, object playerData)
        {
            Journal.Add(GetType().Name + " process " + info.frameId + " " + (playerData == null ? "no data" : playerData.ToString()));
        }
        void OnSetTime(float localTime) { Journal.Add(GetType().Name + " time " + localTime); }
        void OnSetPlayState(PlayState newState) { Journal.Add(GetType().Name + " state " + newState); }
    }

    // The methods are found in a base class below Playable.
    public class DerivedFromAllFour : AllFour
    {
    }

    public class ThrowsInPrepare : Playable
    {
        void PrepareFrame(FrameData info) { throw new InvalidOperationException("prepare failed"); }
    }
}
