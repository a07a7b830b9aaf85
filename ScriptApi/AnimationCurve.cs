using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // One key of a float curve, in the order of the engine's stored keys.
    [StructLayout(LayoutKind.Sequential)]
    public struct Keyframe
    {
        float m_Time;
        float m_Value;
        float m_InSlope;
        float m_OutSlope;

        public Keyframe(float time, float value)
        {
            m_Time = time;
            m_Value = value;
            m_InSlope = 0;
            m_OutSlope = 0;
        }

        public float time { get { return m_Time; } }
        public float value { get { return m_Value; } }
        public float inSlope { get { return m_InSlope; } }
        public float outSlope { get { return m_OutSlope; } }
    }

    // A float curve whose keys live in a native curve that this object owns
    // through its one field. Calls after Cleanup raise NullReferenceException.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationCurve
    {
        internal IntPtr handle;

        public AnimationCurve(params Keyframe[] keys) { Init(keys); }
        public AnimationCurve() { Init(null); }

        // Frees the native curve once; an explicit Cleanup before makes this do nothing.
        ~AnimationCurve() { Cleanup(); }

        // The curve's value at `time`; both ends clamp. 0 for a curve without keys.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float Evaluate(float time);

        // The number of keys.
        public extern int length { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The keys in time order (a copy; empty, never null, without keys).
        public Keyframe[] keys { get { return GetKeys(); } }

        // The key at `index` in time order; IndexOutOfRangeException outside the keys.
        public Keyframe this[int index] { get { return GetKey_Internal(index); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Keyframe[] GetKeys();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Keyframe GetKey_Internal(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init(Keyframe[] keys);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
    }
}
