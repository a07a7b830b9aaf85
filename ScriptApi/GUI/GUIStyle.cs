using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // Four integer insets. A free-standing offset owns its native record; one
    // handed out by a style points into the style's record and keeps the
    // style alive instead.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        internal IntPtr nativePtr;
        GUIStyle sourceStyle;

        public RectOffset() { Init(); }

        ~RectOffset()
        {
            if (sourceStyle == null)
                Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
    }

    // The background and text colour of one interaction state of a style.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyleState
    {
        internal IntPtr nativePtr;
        GUIStyle sourceStyle;
        Texture2D m_Background;  // read once when made from a style
    }

    // How a control looks. The style owns its native record; the state and
    // offset wrappers it hands out are made on first use and kept.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        internal IntPtr nativePtr;
        GUIStyleState m_Normal;
        RectOffset m_Padding;
        RectOffset m_Margin;

        public GUIStyle() { Init(); }

        ~GUIStyle() { Cleanup(); }

        // Called by the engine after a read has replaced the native record:
        // wrappers made before cached values of the old record (a state's
        // background object), so they are made again on next use.
        internal void InternalOnAfterDeserialize()
        {
            m_Normal = null;
            m_Padding = null;
            m_Margin = null;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
    }
}
