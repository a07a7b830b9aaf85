using System;
using System.Runtime.InteropServices;

namespace KyvexEngine.Experimental.Director
{
    public enum PlayState
    {
        Paused = 0,
        Playing = 1,
    }

    // The frame clock of a playable graph as its playables' PrepareFrame and
    // ProcessFrame receive it: four 8-byte words (the frame ID, the time, the
    // time before the last advance, the time scale).
    [StructLayout(LayoutKind.Explicit, Size = 32)]
    public struct FrameData
    {
        [FieldOffset(0)] internal uint m_FrameID;
        [FieldOffset(8)] internal double m_Time;
        [FieldOffset(16)] internal double m_LastTime;
        [FieldOffset(24)] internal float m_TimeScale;

        public int frameId { get { return (int)m_FrameID; } }
        public double time { get { return m_Time; } }
        public double lastTime { get { return m_LastTime; } }
        public float timeScale { get { return m_TimeScale; } }
    }

    // A node of a playable graph backed by a script. A script class derived
    // from it may declare any of PrepareFrame(FrameData), ProcessFrame(FrameData,
    // object playerData), OnSetTime(float) and OnSetPlayState(PlayState); the
    // engine calls those it finds below this class.
    [StructLayout(LayoutKind.Sequential)]
    public class Playable
    {
        // The engine's playable; zero once the engine has destroyed it.
        internal IntPtr m_Ptr;
    }
}
