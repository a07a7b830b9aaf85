using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // A part attached to one game object. Members that go through the game
    // object raise NullReferenceException when the receiver is null.
    // Main thread only.
    public class Component : Object
    {
        // A component without game object raises KyvexException.
        public extern Transform transform { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern GameObject gameObject { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Component GetComponent(Type type)
        {
            return gameObject.GetComponent(type);
        }

        // Writes the component found on this game object (or null) into the
        // word just before `slot`.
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

        public Component GetComponentInChildren(Type t) { return gameObject.GetComponentInChildren(t); }
        public T GetComponentInChildren<T>() { return (T)(object)GetComponentInChildren(typeof(T)); }
        public Component GetComponentInParent(Type t) { return gameObject.GetComponentInParent(t); }
        public T GetComponentInParent<T>() { return (T)(object)GetComponentInParent(typeof(T)); }

        public T[] GetComponentsInChildren<T>([ParameterDefault("false")] bool includeInactive) { return gameObject.GetComponentsInChildren<T>(includeInactive); }
        public void GetComponentsInChildren<T>(bool includeInactive, List<T> result) { gameObject.GetComponentsInChildren<T>(includeInactive, result); }
        public T[] GetComponentsInChildren<T>() { return GetComponentsInChildren<T>(false); }
        public void GetComponentsInChildren<T>(List<T> results) { GetComponentsInChildren<T>(false, results); }

        // Own components of the type, inactive included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetComponentsForListInternal(Type searchType, object resultList);

        public void GetComponents(Type type, List<Component> results) { GetComponentsForListInternal(type, results); }
        public void GetComponents<T>(List<T> results) { GetComponentsForListInternal(typeof(T), results); }
        public T[] GetComponents<T>() { return gameObject.GetComponents<T>(); }
    }

    // The typed result slot of the fast component lookup: the binding gets
    // the address of `handle` and writes the result into the word before it.
    internal struct ComponentSlot<T>
    {
        public T component;
        public IntPtr handle;
    }

    // A component that can be enabled and disabled.
    public class Behaviour : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Enabled, and its game object active in the hierarchy.
        public extern bool isActiveAndEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
