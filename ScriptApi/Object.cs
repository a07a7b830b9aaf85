using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // How an object shows up and whether it is saved or unloaded; the six
    // bits of the native object's hide flags.
    [Flags]
    public enum HideFlags
    {
        None = 0,
        HideInHierarchy = 1,
        HideInInspector = 2,
        DontSaveInEditor = 4,
        NotEditable = 8,
        DontSaveInBuild = 16,
        DontUnloadUnusedAsset = 32,
        DontSave = 52,
        HideAndDontSave = 61
    }

    // Base of every managed wrapper of an engine object. The engine finds the
    // two fields below by name and writes them directly: both are set when
    // the native object gets this wrapper, and both are cleared (ID 0,
    // pointer null) when it is released; a released wrapper is never
    // attached again. A wrapper is alive while its pointer is set.
    // Threading: members may be called from any thread; the fields are
    // written under the engine's wrapper lock and read plainly here.
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
        // Instance ID of the native object; 0 when there is none.
        private int instanceID;
        // The native object; IntPtr.Zero when there is none.
        internal IntPtr cachedPtr;

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern HideFlags hideFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public override extern string ToString();

        public int GetInstanceID()
        {
            return instanceID;
        }

        public override int GetHashCode()
        {
            return instanceID;
        }

        internal IntPtr GetCachedPtr()
        {
            return cachedPtr;
        }

        // Whether the native object behind this wrapper still exists.
        internal bool HasNativeObject
        {
            get { return cachedPtr != IntPtr.Zero; }
        }

        internal static bool IsNativeObjectAlive(Object o)
        {
            if ((object)o == null)
                throw new NullReferenceException();
            return o.cachedPtr != IntPtr.Zero;
        }

        // Two null references are equal; two wrappers are equal when their
        // instance IDs are (so two dead wrappers are); a null reference
        // equals a wrapper that is dead.
        internal static bool CompareBaseObjects(Object a, Object b)
        {
            bool aIsNull = (object)a == null;
            bool bIsNull = (object)b == null;
            if (aIsNull && bIsNull)
                return true;
            if (aIsNull)
                return !IsNativeObjectAlive(b);
            if (bIsNull)
                return !IsNativeObjectAlive(a);
            return a.instanceID == b.instanceID;
        }

        public override bool Equals(object other)
        {
            return CompareBaseObjects(this, other as Object);
        }

        public static bool operator==(Object a, Object b)
        {
            return CompareBaseObjects(a, b);
        }

        public static bool operator!=(Object a, Object b)
        {
            return !CompareBaseObjects(a, b);
        }

        public static implicit operator bool(Object o)
        {
            return (object)o != null && IsNativeObjectAlive(o);
        }

        // Raises for a null reference only: a dead wrapper passes, and the
        // binding it goes to reports it.
        internal static void CheckNullArgument(object arg, string message)
        {
            if (arg == null)
                throw new ArgumentException(message);
        }

        public static Object Instantiate(Object original)
        {
            CheckNullArgument(original, ScriptApiTexts.InstantiateNullSource);
            return Internal_CloneSingle(original);
        }

        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            CheckNullArgument(original, ScriptApiTexts.InstantiateNullSource);
            return INTERNAL_CALL_Internal_InstantiateSingle(original, ref position, ref rotation);
        }

        public static T Instantiate<T>(T original) where T : Object
        {
            CheckNullArgument(original, ScriptApiTexts.InstantiateNullSource);
            return CastTo<T>(Internal_CloneSingle(original));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object Internal_CloneSingle(Object data);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object data, ref Vector3 pos, ref Quaternion rot);

        // t: delay in seconds; 0 or less destroys at the next processing of delayed calls.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, [ParameterDefault("0.0F")] float t);

        public static void Destroy(Object obj)
        {
            Destroy(obj, 0.0f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object obj, [ParameterDefault("false")] bool allowDestroyingAssets);

        public static void DestroyImmediate(Object obj)
        {
            DestroyImmediate(obj, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);

        public static Object FindObjectOfType(Type type)
        {
            Object[] found = FindObjectsOfType(type);
            return found.Length > 0 ? found[0] : null;
        }

        public static T FindObjectOfType<T>() where T : Object
        {
            return CastTo<T>(FindObjectOfType(typeof(T)));
        }

        public static T[] FindObjectsOfType<T>() where T : Object
        {
            return Resources.ConvertObjects<T>(FindObjectsOfType(typeof(T)));
        }

        // A verified cast: a value of another class raises InvalidCastException
        // naming both types.
        internal static T CastTo<T>(object value) where T : class
        {
            if (value == null || value is T)
                return (T)value;
            throw new InvalidCastException(string.Format(ScriptApiTexts.InvalidCast, value.GetType().FullName, typeof(T).FullName));
        }
    }
}
