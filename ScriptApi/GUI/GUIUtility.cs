using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // Whether a control takes keyboard focus: Tab visits keyboard controls;
    // native and passive ones never get it.
    public enum FocusType
    {
        Native = 0,
        Keyboard = 1,
        Passive = 2
    }

    // Thrown to end a GUI pass quietly: the engine does not log it.
    public sealed class GUIExitException : Exception
    {
    }

    // Per-control state objects (slider drags, scroll areas, text editors)
    // by control ID. Objects stay while the behaviour whose OnGUI made them
    // lives; GUIUtility drops those of destroyed behaviours once a frame.
    internal static class ControlStateCache
    {
        internal static readonly Dictionary<int, object> stateCache;
        // The owner (behaviour instance ID) each control's object was made for; 0 for none.
        static readonly Dictionary<int, int> s_OwnerOfControl = new Dictionary<int, int>();

        static ControlStateCache() { stateCache = new Dictionary<int, object>(); }

        internal static void Store(int controlID, object state, int owner)
        {
            stateCache[controlID] = state;
            s_OwnerOfControl[controlID] = owner;
        }

        // Drops every object whose owner is gone.
        internal static void DropOwnersGone(Func<int, bool> isAlive)
        {
            List<int> gone = null;
            var checkedOwners = new Dictionary<int, bool>();
            foreach (KeyValuePair<int, int> entry in s_OwnerOfControl)
            {
                if (entry.Value == 0)
                    continue;
                bool alive;
                if (!checkedOwners.TryGetValue(entry.Value, out alive))
                    checkedOwners[entry.Value] = alive = isAlive(entry.Value);
                if (!alive)
                    (gone = gone ?? new List<int>()).Add(entry.Key);
            }
            if (gone == null)
                return;
            foreach (int controlID in gone)
            {
                stateCache.Remove(controlID);
                s_OwnerOfControl.Remove(controlID);
            }
        }
    }

    // The managed face of the native GUI state: it frames every OnGUI call
    // (the engine calls BeginGUI, EndGUI and EndGUIFromException by name),
    // hands out control IDs, keeps per-control state, fetches the default
    // skin and transforms GUI drawing about a point. Main thread only.
    public static class GUIUtility
    {
        internal static int skinMode;
        internal static int ownerInstanceID;
        static int s_LastSweptFrame = -1;

        public static float pixelsPerPoint { get { return Internal_GetPixelsPerPoint(); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetPixelsPerPoint();

        // The control that has captured the mouse; 0 for none.
        public static int hotControl { get { return Internal_GetHotControl(); } set { Internal_SetHotControl(value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetHotControl();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetHotControl(int value);

        public static extern int keyboardControl { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // A copy buffer of the process: not shared with other programs.
        public static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        internal static extern bool mouseUsed { [MethodImpl(MethodImplOptions.InternalCall)] set; }
        internal static extern bool textFieldInput { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetControlID(int hint, FocusType focus);

        public static int GetControlID(int hint, FocusType focus, Rect position)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, ref position);
        }

        public static int GetControlID(FocusType focus, Rect position) { return GetControlID(0, focus, position); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focusType, ref Rect rect);

        // The state object of the control: the stored one when it is of
        // exactly that type, otherwise a new one made with the type's
        // parameterless constructor in its place.
        public static object GetControlState(Type t, int controlID)
        {
            object state;
            if (ControlStateCache.stateCache.TryGetValue(controlID, out state) && state.GetType() == t)
                return state;
            state = Activator.CreateInstance(t);
            ControlStateCache.Store(controlID, state, ownerInstanceID);
            return state;
        }

        internal static GUISkin GetDefaultSkin() { return Internal_GetDefaultSkin(skinMode); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern GUISkin Internal_GetDefaultSkin(int skinMode);

        // Called by the engine once its OnGUI call has begun.
        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            GUIUtility.skinMode = skinMode;
            ownerInstanceID = instanceID;
            DropStateOfDestroyedOwners();
            GUI.ActiveSkin = null;
            if (useGUILayout != 0)
                GUILayoutUtility.BeginLayout(instanceID);
            GUI.changed = false;
        }

        // Called by the engine after OnGUI returned. In the layout event a
        // layout type of 1 lays the owner's tree out within the screen, 2
        // over the whole screen (the engine passes the behaviour's layout
        // flag, 0 or 1). The end of the pass needs its event.
        internal static void EndGUI(int layoutType)
        {
            try
            {
                Event current = Event.current;
                if (current == null)
                    throw new NullReferenceException();
                if (layoutType != 0 && current.type == EventType.Layout)
                {
                    if (layoutType == 1)
                        GUILayoutUtility.PerformLayout();
                    else if (layoutType == 2)
                        GUILayoutUtility.PerformFullScreenLayout();
                }
                GUILayoutUtility.SelectLayoutTree(ownerInstanceID, false);
                GUIContent.ResetScratch();
            }
            finally
            {
                Internal_ExitGUI();
            }
        }

        // Whether the exception (or the one it wraps) ends the pass quietly.
        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (exception.GetType() != typeof(GUIExitException) &&
                (exception.InnerException == null || exception.InnerException.GetType() != typeof(GUIExitException)))
                return false;
            Internal_ExitGUI();
            return true;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ExitGUI();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetGUIDepth();

        internal static void RequireInsideOnGUI()
        {
            if (Internal_GetGUIDepth() < 1)
                throw new ArgumentException(ScriptApiTexts.OutsideOnGUI);
        }

        // Once a frame: the state objects of behaviours that were destroyed go.
        static void DropStateOfDestroyedOwners()
        {
            int frame = Time.frameCount;
            if (frame == s_LastSweptFrame)
                return;
            s_LastSweptFrame = frame;
            ControlStateCache.DropOwnersGone(Internal_IsOwnerAlive);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_IsOwnerAlive(int instanceID);

        // Rotates later GUI drawing by angle degrees about pivot (a point of
        // the current group).
        public static void RotateAboutPoint(float angle, Vector2 pivot)
        {
            TransformAboutPoint(Quaternion.Euler(0, 0, angle), Vector3.one, pivot);
        }

        // Scales later GUI drawing about pivot.
        public static void ScaleAboutPoint(Vector2 scale, Vector2 pivot)
        {
            TransformAboutPoint(Quaternion.identity, new Vector3(scale.x, scale.y, 1), pivot);
        }

        // The GUI matrix becomes TRS(p, rotation, scale) x TRS(-p) x the old
        // matrix, p being the pivot in screen coordinates of the groups
        // (before any matrix).
        static void TransformAboutPoint(Quaternion rotation, Vector3 scale, Vector2 pivot)
        {
            Matrix4x4 saved = GUIClip.GetMatrix();
            GUIClip.SetMatrix(Matrix4x4.identity);
            Vector2 p = GUIClip.Unclip(pivot);
            Vector3 at = new Vector3(p.x, p.y, 0);
            Matrix4x4 about = Matrix4x4.TRS(at, rotation, scale) * Matrix4x4.TRS(-at, Quaternion.identity, Vector3.one);
            GUIClip.SetMatrix(about * saved);
        }
    }

    // The native clip stack and GUI matrix. Main thread, inside OnGUI.
    public static class GUIClip
    {
        public static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            INTERNAL_CALL_Push(ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Push(ref Rect screenRect, ref Vector2 scrollOffset, ref Vector2 renderOffset, bool resetOffset);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Pop();

        // A point of the current group in screen coordinates.
        public static Vector2 Unclip(Vector2 pos)
        {
            INTERNAL_CALL_Unclip_Vector2(ref pos);
            return pos;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Unclip_Vector2(ref Vector2 pos);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Matrix4x4 GetMatrix();
        // A matrix that cannot be inverted is refused (logged).
        public static void SetMatrix(Matrix4x4 m) { INTERNAL_CALL_SetMatrix(ref m); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetMatrix(ref Matrix4x4 m);
    }
}
