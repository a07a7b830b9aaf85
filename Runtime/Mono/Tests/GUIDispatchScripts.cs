using System;
using KyvexEngine;

// Script components with OnGUI, stand-ins for the GUI's managed statics
// (the test points the engine's method table at them), window functions for
// the engine's window call-back and a content record laid out as the GUI's. Every call reports a step; the
// test may answer that an OnGUI or a window function throws.
namespace KyvexTests
{
    public static class GUIStandIns
    {
        static bool handleExceptions;

        public static void SetHandleExceptions(bool handle) { handleExceptions = handle; }

        public static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            LifecycleHooks.Step(null, "BeginGUI:" + skinMode + ":" + useGUILayout);
        }

        public static void EndGUI(int useGUILayout) { LifecycleHooks.Step(null, "EndGUI:" + useGUILayout); }

        public static bool EndGUIFromException(Exception exception)
        {
            LifecycleHooks.Step(null, "EndGUIFromException:" + exception.Message);
            return handleExceptions;
        }

        public static void MakeMasterEventCurrent() { LifecycleHooks.Step(null, "MakeMasterEventCurrent"); }
        public static void SetMouseMoved() { LifecycleHooks.Step(null, "SetMouseMoved"); }

        static string throwingWindow;

        public static void SetThrowingWindow(string name) { throwingWindow = name; }

        static GUISkin windowSkin;

        // A window function reporting its name, its id and whether the
        // window's skin is current while it runs.
        public static GUI.WindowFunction MakeWindow(string name)
        {
            return id => {
                string step = name + ":" + id + ":" + (GUI.ActiveSkin == windowSkin);
                LifecycleHooks.Step(null, step);
                if (name == throwingWindow)
                    throw new InvalidOperationException(step + " failed");
            };
        }

        public static GUIStyle MakeStyle() { return new GUIStyle(); }
        public static GUISkin MakeSkin() { return windowSkin = ScriptableObject.CreateInstance<GUISkin>(); }

        public static ContentRecord MakeContent(string text, Texture image, string tooltip)
        {
            return new ContentRecord { text = text, image = image, tooltip = tooltip };
        }
    }

    // Text, image and tooltip first, in that order, as the GUI reads a content.
    public class ContentRecord
    {
        public static int alsoUnread;
        public string text;
        public Texture image;
        public string tooltip;
        public int unread;
    }

    public class GUIProbe : MonoBehaviour
    {
        void OnGUI()
        {
            string step = GetType().Name + ":OnGUI";
            if (LifecycleHooks.Step(this, step))
                throw new InvalidOperationException(step + " failed");
        }
    }

    public class OtherGUIProbe : GUIProbe
    {
    }
}
