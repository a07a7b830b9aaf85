using System;
using System.Reflection;

namespace KyvexEngine
{
    // A serializable event: stored listeners configured in content plus
    // runtime listeners added by script code, all called by Invoke (stored
    // ones first). Stored listeners are resolved by reflection on the first
    // invocation after construction or loading. Main thread only.
    [Serializable]
    public abstract class EngineEventBase : ISerializationCallbackReceiver
    {
        ListenerCallList m_Calls;
        [SerializeField, FormerlySerializedAs("m_PersistentListeners")] StoredListenerList m_StoredCalls;
#pragma warning disable 414  // written for the serializer; never read at run time
        [SerializeField] string m_TypeName;
#pragma warning restore 414
        bool m_CallsDirty = true;

        protected EngineEventBase()
        {
            m_CallsDirty = true;
            m_Calls = new ListenerCallList();
            m_StoredCalls = new StoredListenerList();
            m_TypeName = GetType().AssemblyQualifiedName;
        }

        // The listener method that takes this event's own arguments.
        protected internal abstract MethodInfo FindEventMethod(string name, object targetObj);
        // A call that passes this event's own arguments.
        internal abstract ListenerCallBase MakeCall(object target, MethodInfo method);

        internal MethodInfo FindMethod(StoredListener listener)
        {
            Type argumentType = StoredListener.ResolveObjectArgumentType(listener.arguments);
            return FindMethod(listener.methodName, listener.target, listener.mode, argumentType);
        }

        internal MethodInfo FindMethod(string name, object listener, StoredListenerMode mode, Type argumentType)
        {
            switch (mode)
            {
                case StoredListenerMode.EventSignature: return FindEventMethod(name, listener);
                case StoredListenerMode.NoArgument: return FindValidMethod(listener, name, new Type[0]);
                case StoredListenerMode.ObjectArgument: return FindValidMethod(listener, name, new[] { argumentType ?? typeof(Object) });
                case StoredListenerMode.IntArgument: return FindValidMethod(listener, name, new[] { typeof(int) });
                case StoredListenerMode.FloatArgument: return FindValidMethod(listener, name, new[] { typeof(float) });
                case StoredListenerMode.StringArgument: return FindValidMethod(listener, name, new[] { typeof(string) });
                case StoredListenerMode.BoolArgument: return FindValidMethod(listener, name, new[] { typeof(bool) });
                default: return null;
            }
        }

        // An instance method (public or not) of the target's class or a base
        // below the root object class, with exactly these parameter types and
        // agreeing on which are primitive. Static methods are never found.
        public static MethodInfo FindValidMethod(object obj, string functionName, Type[] argumentTypes)
        {
            const BindingFlags kInstanceMethods = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
            for (Type type = obj.GetType(); type != null && type != typeof(object); type = type.BaseType)
            {
                MethodInfo method = type.GetMethod(functionName, kInstanceMethods, null, argumentTypes, null);
                if (method != null && method.DeclaringType != typeof(object) && PrimitivesAgree(method, argumentTypes))
                    return method;
            }
            return null;
        }

        static bool PrimitivesAgree(MethodInfo method, Type[] argumentTypes)
        {
            ParameterInfo[] parameters = method.GetParameters();
            for (int i = 0; i < parameters.Length; i++)
            {
                if (argumentTypes[i].IsPrimitive != parameters[i].ParameterType.IsPrimitive)
                    return false;
            }
            return true;
        }

        internal void AddCall(ListenerCallBase call) { m_Calls.AddRuntimeCall(call); }

        protected void RemoveListener(object targetObj, MethodInfo method) { m_Calls.RemoveRuntimeCalls(targetObj, method); }

        // Builds the stored calls when they are out of date. A build that fails
        // part-way leaves its flag set, and the next one starts from an empty
        // list rather than appending after the calls made before the failure.
        void RebuildStoredCalls()
        {
            if (!m_CallsDirty)
                return;
            m_Calls.ClearStoredCalls();
            m_StoredCalls.BuildCalls(m_Calls, this);
            m_CallsDirty = false;
        }

        internal void DirtyStoredCalls()
        {
            m_Calls.ClearStoredCalls();
            m_CallsDirty = true;
        }

        protected void Invoke(object[] parameters)
        {
            RebuildStoredCalls();
            m_Calls.Invoke(parameters);
        }

        public void OnBeforeSerialize() {}

        public void OnAfterDeserialize()
        {
            DirtyStoredCalls();
            m_TypeName = GetType().AssemblyQualifiedName;
        }

        public override string ToString() { return base.ToString() + ScriptApiTexts.EventTextSeparator + GetType().FullName; }
    }

    [Serializable]
    public class EngineEvent : EngineEventBase
    {
        readonly object[] m_InvokeArray = new object[0];

        public void AddListener(EngineAction call) { AddCall(MakeActionCall(call)); }

        public void RemoveListener(EngineAction call) { RemoveListener(call.Target, DelegateUtility.GetMethod(call)); }

        public void Invoke() { Invoke(m_InvokeArray); }

        protected internal override MethodInfo FindEventMethod(string name, object targetObj) { return FindValidMethod(targetObj, name, new Type[0]); }
        internal override ListenerCallBase MakeCall(object target, MethodInfo theFunction) { return new ListenerCall(target, theFunction); }

        static ListenerCallBase MakeActionCall(EngineAction action) { return new ListenerCall(action); }
    }

    [Serializable]
    public class EngineEvent<T0> : EngineEventBase
    {
        readonly object[] m_InvokeArray = new object[1];

        public void AddListener(EngineAction<T0> call) { AddCall(new ListenerCall<T0>(call)); }

        public void RemoveListener(EngineAction<T0> call) { RemoveListener(call.Target, DelegateUtility.GetMethod(call)); }

        public void Invoke(T0 arg0)
        {
            m_InvokeArray[0] = arg0;
            Invoke(m_InvokeArray);
        }

        protected internal override MethodInfo FindEventMethod(string name, object targetObj)
        {
            return FindValidMethod(targetObj, name, new[] { typeof(T0) });
        }

        internal override ListenerCallBase MakeCall(object target, MethodInfo theFunction) { return new ListenerCall<T0>(target, theFunction); }
    }

    [Serializable]
    public class EngineEvent<T0, T1> : EngineEventBase
    {
        readonly object[] m_InvokeArray = new object[2];

        public void Invoke(T0 arg0, T1 arg1)
        {
            m_InvokeArray[0] = arg0;
            m_InvokeArray[1] = arg1;
            Invoke(m_InvokeArray);
        }

        protected internal override MethodInfo FindEventMethod(string name, object targetObj)
        {
            return FindValidMethod(targetObj, name, new[] { typeof(T0), typeof(T1) });
        }

        internal override ListenerCallBase MakeCall(object target, MethodInfo theFunction)
        {
            return new ListenerCall<T0, T1>(target, theFunction);
        }
    }

    [Serializable]
    public class EngineEvent<T0, T1, T2> : EngineEventBase
    {
        readonly object[] m_InvokeArray = new object[3];

        public void Invoke(T0 arg0, T1 arg1, T2 arg2)
        {
            m_InvokeArray[0] = arg0;
            m_InvokeArray[1] = arg1;
            m_InvokeArray[2] = arg2;
            Invoke(m_InvokeArray);
        }

        protected internal override MethodInfo FindEventMethod(string name, object targetObj)
        {
            return FindValidMethod(targetObj, name, new[] { typeof(T0), typeof(T1), typeof(T2) });
        }

        internal override ListenerCallBase MakeCall(object target, MethodInfo theFunction)
        {
            return new ListenerCall<T0, T1, T2>(target, theFunction);
        }
    }

    [Serializable]
    public class EngineEvent<T0, T1, T2, T3> : EngineEventBase
    {
        readonly object[] m_InvokeArray = new object[4];

        public void Invoke(T0 arg0, T1 arg1, T2 arg2, T3 arg3)
        {
            m_InvokeArray[0] = arg0;
            m_InvokeArray[1] = arg1;
            m_InvokeArray[2] = arg2;
            m_InvokeArray[3] = arg3;
            Invoke(m_InvokeArray);
        }

        protected internal override MethodInfo FindEventMethod(string name, object targetObj)
        {
            return FindValidMethod(targetObj, name, new[] { typeof(T0), typeof(T1), typeof(T2), typeof(T3) });
        }

        internal override ListenerCallBase MakeCall(object target, MethodInfo theFunction)
        {
            return new ListenerCall<T0, T1, T2, T3>(target, theFunction);
        }
    }
}
