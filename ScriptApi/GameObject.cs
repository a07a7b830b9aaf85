using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    public enum PrimitiveType
    {
        Sphere = 0,
        Capsule = 1,
        Cylinder = 2,
        Cube = 3,
        Plane = 4,
        Quad = 5
    }

    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1
    }

    // A scene object: a named holder of components, always with a transform.
    // One made by script gets its native object in its constructor. Main
    // thread only.
    public sealed class GameObject : Object
    {
        public GameObject(string name)
        {
            Internal_CreateGameObject(this, name);
        }

        public GameObject()
        {
            Internal_CreateGameObject(this, null);
        }

        // The object exists before the types are read: a null array raises
        // NullReferenceException after it was made.
        public GameObject(string name, params Type[] components)
        {
            Internal_CreateGameObject(this, name);
            foreach (Type t in components)
                Internal_AddComponentWithType(t);
        }

        // name: "New Game Object" when null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateGameObject(GameObject self, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject CreatePrimitive(PrimitiveType type);

        // The first own component of the type or a derived one, inactive
        // objects included; a null type raises ArgumentException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void GetComponentFastPath(Type type, IntPtr slot);

        // The last answer, kept while nothing changed that could alter it.
        ComponentLookupCache m_ComponentLookup;

        // The kept answer when it is still valid (the test is written out
        // here: this runs on every lookup a script makes), else the engine's.
        public unsafe T GetComponent<T>()
        {
            ComponentSlot<T> slot = new ComponentSlot<T>();
            IntPtr* answer = &slot.handle - 1;
            int* count = ComponentLookupCache.t_ChangeCount;
            if (count != null && cachedPtr != IntPtr.Zero && (object)m_ComponentLookup.type == (object)typeof(T) &&
                m_ComponentLookup.changeCount == *count)
            {
                *answer = m_ComponentLookup.found;
                return slot.component;
            }
            GetComponentFastPath(typeof(T), new IntPtr(&slot.handle));
            m_ComponentLookup.Keep(typeof(T), *answer);
            return slot.component;
        }

        // Own components first, then the children depth first in child
        // order; nothing of an object that is not active in the hierarchy.
        public Component GetComponentInChildren(Type type)
        {
            if (activeInHierarchy)
            {
                Component own = GetComponent(type);
                if ((object)own != null && own.HasNativeObject)
                    return own;
            }
            Transform t = transform;
            if ((object)t == null || !t.HasNativeObject)
                return null;
            IEnumerator children = t.GetEnumerator();
            try
            {
                while (children.MoveNext())
                {
                    Component found = ((Transform)children.Current).gameObject.GetComponentInChildren(type);
                    if ((object)found != null && found.HasNativeObject)
                        return found;
                }
            }
            finally
            {
                var disposable = children as IDisposable;
                if (disposable != null)
                    disposable.Dispose();
            }
            return null;
        }

        public T GetComponentInChildren<T>() { return (T)(object)GetComponentInChildren(typeof(T)); }

        // This object, then each ancestor towards the root; objects that are
        // not active in the hierarchy are passed over.
        public Component GetComponentInParent(Type type)
        {
            if (activeInHierarchy)
            {
                Component own = GetComponent(type);
                if ((object)own != null && own.HasNativeObject)
                    return own;
            }
            Transform p = transform.parentInternal;
            while ((object)p != null && p.HasNativeObject)
            {
                GameObject holder = p.gameObject;
                if (holder.activeInHierarchy)
                {
                    Component found = holder.GetComponent(type);
                    if ((object)found != null && found.HasNativeObject)
                        return found;
                }
                p = p.parentInternal;
            }
            return null;
        }

        public T GetComponentInParent<T>() { return (T)(object)GetComponentInParent(typeof(T)); }

        // typed: a new array has the search type as element type; recursive:
        // walk the hierarchy; includeInactive: search inactive objects too;
        // reverse: walk up through the parents; resultList: a list to fill, or
        // null for a new array.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Array GetComponentsInternal(Type type, bool typed, bool recursive, bool includeInactive, bool reverse, object resultList);

        public T[] GetComponents<T>() { return (T[])GetComponentsInternal(typeof(T), true, false, true, false, null); }
        public void GetComponents<T>(List<T> results) { GetComponentsInternal(typeof(T), false, false, true, false, results); }
        public T[] GetComponentsInChildren<T>([ParameterDefault("false")] bool includeInactive) { return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive, false, null); }
        public void GetComponentsInChildren<T>(bool includeInactive, List<T> results) { GetComponentsInternal(typeof(T), true, true, includeInactive, false, results); }
        public T[] GetComponentsInChildren<T>() { return GetComponentsInChildren<T>(false); }
        public void GetComponentsInParent<T>(bool includeInactive, List<T> results) { GetComponentsInternal(typeof(T), true, true, includeInactive, true, results); }

        public extern Transform transform { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int layer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActive(bool value);

        public extern bool activeSelf { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool activeInHierarchy { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // A null tag raises NullReferenceException, an undefined one KyvexException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject FindGameObjectWithTag(string tag);

        public static GameObject FindWithTag(string tag) { return FindGameObjectWithTag(tag); }

        // Calls the named method on every script component; an inactive
        // object receives nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessage(string methodName, [ParameterDefault("null")] object value,
                                       [ParameterDefault("SendMessageOptions.RequireReceiver")] SendMessageOptions options);

        // Null when the component cannot be added; the engine logs why.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Component Internal_AddComponentWithType(Type componentType);

        public Component AddComponent(Type componentType) { return Internal_AddComponentWithType(componentType); }

        public T AddComponent<T>() where T : Component
        {
            return Internal_AddComponentWithType(typeof(T)) as T;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject Find(string name);
    }
}
