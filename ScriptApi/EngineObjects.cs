using System;
using System.Collections;
using System.Runtime.CompilerServices;

// The engine object classes that native code looks up by name when the
// scripting manager wakes, declared with their place in the class tree.
// Their members arrive with the script API of each class.
namespace KyvexEngine
{
    public class Component : Object {}
    public class Behaviour : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool isActiveAndEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }

    public class MonoBehaviour : Behaviour
    {
        public Coroutine StartCoroutine(IEnumerator routine) { return StartCoroutine_Auto(routine); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine_Auto(IEnumerator routine);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine(string methodName, object value);
        public Coroutine StartCoroutine(string methodName) { return StartCoroutine(methodName, null); }
        public void StopCoroutine(IEnumerator routine) { StopCoroutineViaEnumerator_Auto(routine); }
        public void StopCoroutine(Coroutine routine) { StopCoroutine_Auto(routine); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void StopCoroutineViaEnumerator_Auto(IEnumerator routine);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void StopCoroutine_Auto(Coroutine routine);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopAllCoroutines();
        public static void print(object message) { Debug.Log(message); }
    }
    public class ScriptableObject : Object {}
    public abstract class StateMachineBehaviour : ScriptableObject {}
    public class Texture : Object {}
    public class RenderTexture : Texture {}
    public class Texture2D : Texture {}

    public sealed class Camera : Behaviour
    {
        // The render loop's per-camera events.
        static void FireOnPreCull(Camera cam) {}
        static void FireOnPreRender(Camera cam) {}
        static void FireOnPostRender(Camera cam) {}
    }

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

    public sealed class GameObject : Object {}
}
