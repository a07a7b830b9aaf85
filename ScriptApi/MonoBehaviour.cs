using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // Base of script components. Components are made by the engine, never by
    // script code. Coroutine members run on the main thread.
    public class MonoBehaviour : Behaviour
    {
        // Runs the first step at once: null when the coroutine ended in it,
        // else its handle.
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

    // A script data object: an engine object without game object.
    public class ScriptableObject : Object {}
}
