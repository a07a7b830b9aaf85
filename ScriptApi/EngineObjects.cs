using System;

// The engine object classes that native code looks up by name when the
// scripting manager wakes, declared with their place in the class tree.
// Their members arrive with the script API of each class.
namespace KyvexEngine
{
    public abstract class StateMachineBehaviour : ScriptableObject {}
    public class Texture : Object {}
    public class RenderTexture : Texture {}
    public class Texture2D : Texture {}

    public class Display
    {
        // The host's display list changed.
        public delegate void DisplaysUpdatedDelegate();
        // Raised on the main thread once a frame saw the display list change.
        public static event DisplaysUpdatedDelegate onDisplaysUpdated;

        static void RecreateDisplayList(IntPtr[] nativeDisplay) {}
        static void FireDisplaysUpdated()
        {
            if (onDisplaysUpdated != null)
                onDisplaysUpdated();
        }
    }

    public sealed class CullingGroup
    {
        // Visibility and distance changes of the group's spheres.
        static void SendEvents(CullingGroup cullingGroup, IntPtr eventsPtr, int count) {}
    }
}
