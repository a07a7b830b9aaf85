using System;
using System.Collections;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // Base of engine handles that are not engine objects: one native
    // pointer, which is all that crosses to native code.
    [StructLayout(LayoutKind.Sequential)]
    public class TrackedNativeReference
    {
        internal IntPtr m_Ptr;

        // A null reference equals a reference whose pointer is 0.
        public static bool operator==(TrackedNativeReference x, TrackedNativeReference y)
        {
            bool xIsNull = (object)x == null;
            bool yIsNull = (object)y == null;
            if (xIsNull && yIsNull)
                return true;
            if (xIsNull)
                return y.m_Ptr == IntPtr.Zero;
            if (yIsNull)
                return x.m_Ptr == IntPtr.Zero;
            return x.m_Ptr == y.m_Ptr;
        }

        public static bool operator!=(TrackedNativeReference x, TrackedNativeReference y) { return !(x == y); }

        // An object of another class compares as null.
        public override bool Equals(object o) { return this == (o as TrackedNativeReference); }

        // The pointer's low 32 bits.
        public override int GetHashCode() { return unchecked((int)m_Ptr.ToInt64()); }
    }

    // A screen mode: width and height in pixels, refresh rate in hertz.
    public struct Resolution
    {
        int m_Width;
        int m_Height;
        int m_RefreshRate;

        public int width { get { return m_Width; } set { m_Width = value; } }
        public int height { get { return m_Height; } set { m_Height = value; } }
        public int refreshRate { get { return m_RefreshRate; } set { m_RefreshRate = value; } }

        public override string ToString() { return string.Format(ScriptApiTexts.ResolutionFormat, m_Width, m_Height, m_RefreshRate); }
    }

    // The immediate-mode GUI's stack of saved state.
    public class GuiStack : Stack
    {
        const int kInitialCapacity = 16;

        public GuiStack() : base(kInitialCapacity) {}
    }

    // Told about application-level notifications: a message and a flag.
    public delegate void ApplicationNotification(string message, bool flag);
}
