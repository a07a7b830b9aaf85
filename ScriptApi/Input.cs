using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    public enum TouchPhase
    {
        Began = 0,
        Moved = 1,
        Stationary = 2,
        Ended = 3,
        Canceled = 4
    }

    // Key codes the input manager tests (1..569); the commonly used ones.
    public enum KeyCode
    {
        None = 0,
        Backspace = 8,
        Tab = 9,
        Return = 13,
        Escape = 27,
        Space = 32,
        Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
        A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
        Delete = 127,
        Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
        KeypadPeriod = 266, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter, KeypadEquals,
        UpArrow = 273, DownArrow, RightArrow, LeftArrow,
        Insert = 277, Home, End, PageUp, PageDown,
        F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15,
        Mouse0 = 323, Mouse1, Mouse2, Mouse3, Mouse4, Mouse5, Mouse6
    }

    public enum IMECompositionMode
    {
        Auto = 0,
        On = 1,
        Off = 2
    }

    // One touch as the input manager keeps it: the first 40 bytes of the
    // native touch entry, copied as they are, so the field order is fixed.
    [StructLayout(LayoutKind.Sequential)]
    public struct Touch
    {
        int m_FingerId;            // touch slot following this finger, 0..127
        Vector2 m_Position;        // screen pixels, origin bottom left
        Vector2 m_RawPosition;     // view points as the host reported them
        Vector2 m_PositionDelta;   // screen pixels since the last frame step
        float m_TimeDelta;         // seconds between the last updates
        int m_TapCount;
        TouchPhase m_Phase;

        public int fingerId { get { return m_FingerId; } }
        public Vector2 position { get { return m_Position; } }
        public Vector2 deltaPosition { get { return m_PositionDelta; } }
        public TouchPhase phase { get { return m_Phase; } }
    }

    // One motion device, by the index every gyroscope binding takes.
    public class Gyroscope
    {
        int gyroIndex;

        internal Gyroscope(int index)
        {
            gyroIndex = index;
        }

        // Radians per second.
        public Vector3 rotationRateUnbiased { get { return rotationRateUnbiased_Internal(gyroIndex); } }
        public bool enabled { set { setEnabled_Internal(gyroIndex, value); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 rotationRateUnbiased_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void setEnabled_Internal(int idx, bool enabled);
    }

    // Keys, buttons, axes, the touch-emulated mouse, touches, the gyroscope
    // and text composition, as the input manager holds them for this frame.
    // Main thread only.
    public static class Input
    {
        static Gyroscope mainGyroscope;

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int mainGyroIndex_Internal();

        // Made on first use and kept for the process.
        public static Gyroscope gyro
        {
            get
            {
                if (mainGyroscope == null)
                    mainGyroscope = new Gyroscope(mainGyroIndex_Internal());
                return mainGyroscope;
            }
        }

        // key: 0..569; another value raises ArgumentException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetKeyDownInt(int key);

        public static bool GetKeyDown(KeyCode key) { return GetKeyDownInt((int)key); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAxisRaw(string axisName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButtonDown(string buttonName);

        // button: 0..6; another value raises ArgumentException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButton(int button);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonDown(int button);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonUp(int button);

        // Screen pixels; z is 0.
        public static Vector3 mousePosition { get { Vector3 v; INTERNAL_get_mousePosition(out v); return v; } }
        public static Vector2 mouseScrollDelta { get { Vector2 v; INTERNAL_get_mouseScrollDelta(out v); return v; } }

        public static extern bool mousePresent { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int touchCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // index: 0..touchCount-1; another value raises ArgumentException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Touch GetTouch(int index);

        // The count is read once.
        public static Touch[] touches
        {
            get
            {
                int count = touchCount;
                if (count <= 0)
                    return new Touch[0];
                Touch[] all = new Touch[count];
                for (int i = 0; i < count; i++)
                    all[i] = GetTouch(i);
                return all;
            }
        }

        public static bool touchSupported { get { return true; } }

        public static extern IMECompositionMode imeCompositionMode { [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern string compositionString { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static Vector2 compositionCursorPos { set { INTERNAL_set_compositionCursorPos(ref value); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_mousePosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_mouseScrollDelta(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_compositionCursorPos(ref Vector2 value);
    }

    // The frame and game clocks of the time manager, in seconds.
    public static class Time
    {
        public static extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float timeSinceLevelLoad { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float deltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float unscaledTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float unscaledDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int frameCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float realtimeSinceStartup { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    // The engine's one pseudo-random generator, shared by every caller.
    public static class Random
    {
        // f * min + (1 - f) * max for the next value f; min above max is accepted.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float Range(float min, float max);

        // 0..1, both ends included.
        public static extern float value { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Starts the shared generator again from the seed.
        public static extern int seed { [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public class PlayerPrefsException : Exception
    {
        public PlayerPrefsException(string error) : base(error) {}
    }

    // Preferences kept by the host across runs, by key.
    public static class PlayerPrefs
    {
        const string kStoreRefused = "Could not store preference value";

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool TrySetInt(string key, int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool TrySetSetString(string key, string value);

        public static void SetInt(string key, int value)
        {
            if (!TrySetInt(key, value))
                throw new PlayerPrefsException(kStoreRefused);
        }

        public static void SetString(string key, string value)
        {
            if (!TrySetSetString(key, value))
                throw new PlayerPrefsException(kStoreRefused);
        }

        // The default unless the key holds an integer.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetInt(string key, int defaultValue);

        // The default unless the key holds text.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetString(string key, [ParameterDefault("\"\"")] string defaultValue);

        public static string GetString(string key) { return GetString(key, ""); }
    }
}
