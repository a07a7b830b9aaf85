using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // The automatic layout's view of the native GUI windows: where a window
    // is, and moving it. Main thread, inside OnGUI.
    public class GUILayoutUtility
    {
        // (0, 0, 0, 0) when there is no such window.
        internal static Rect GetWindowRect(int windowID) { return Internal_GetWindowRect(windowID); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect Internal_GetWindowRect(int windowID);

        // The next declaration of the window keeps r.
        internal static void MoveWindow(int windowID, Rect r) { INTERNAL_CALL_Internal_MoveWindow(windowID, ref r); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
    }
}
