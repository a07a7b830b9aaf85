using System;
using KyvexEngine;

// Script components with OnGUI, and stand-ins for the GUI's managed statics
// (the test points the engine's method table at them). Every call reports a
// step; the test may answer that an OnGUI throws.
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
