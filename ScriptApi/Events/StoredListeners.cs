using System;
using System.Collections.Generic;
using System.Reflection;

namespace KyvexEngine
{
    // Which argument a stored listener's method takes. Stored content
    // carries these values.
    public enum StoredListenerMode
    {
        EventSignature = 0,
        NoArgument = 1,
        ObjectArgument = 2,
        IntArgument = 3,
        FloatArgument = 4,
        StringArgument = 5,
        BoolArgument = 6
    }

    // The fixed argument of a stored listener, one field per mode.
    [Serializable]
    internal class StoredListenerArguments : ISerializationCallbackReceiver
    {
        [SerializeField, FormerlySerializedAs("objectArgument")] Object m_ObjectArgument;
        [SerializeField, FormerlySerializedAs("objectArgumentAssemblyTypeName")] string m_ObjectArgumentAssemblyTypeName;
        [SerializeField, FormerlySerializedAs("intArgument")] int m_IntArgument;
        [SerializeField, FormerlySerializedAs("floatArgument")] float m_FloatArgument;
        [SerializeField, FormerlySerializedAs("stringArgument")] string m_StringArgument;
        [SerializeField] bool m_BoolArgument;

        public Object objectArgument { get { return m_ObjectArgument; } }
        public string objectArgumentAssemblyTypeName { get { return m_ObjectArgumentAssemblyTypeName; } }
        public int intArgument { get { return m_IntArgument; } }
        public float floatArgument { get { return m_FloatArgument; } }
        public string stringArgument { get { return m_StringArgument; } }
        public bool boolArgument { get { return m_BoolArgument; } }

        // Drops version, culture and key token from the stored type name, so
        // that a type stored by another build of its assembly is still found.
        void TidyTypeName()
        {
            if (string.IsNullOrEmpty(m_ObjectArgumentAssemblyTypeName))
                return;
            string name = m_ObjectArgumentAssemblyTypeName;
            foreach (string part in ScriptApiTexts.TypeNameDroppedParts)
                name = RemoveNamePart(name, part);
            m_ObjectArgumentAssemblyTypeName = name;
        }

        // Removes `key` and its value (up to the next comma) from the name.
        static string RemoveNamePart(string name, string key)
        {
            int start = name.IndexOf(key, StringComparison.Ordinal);
            if (start < 0)
                return name;
            int end = name.IndexOf(',', start + key.Length);
            return end < 0 ? name.Substring(0, start) : name.Remove(start, end - start);
        }

        public void OnBeforeSerialize() { TidyTypeName(); }
        public void OnAfterDeserialize() { TidyTypeName(); }
    }

    // One listener configured in content: a target object, a method name, a
    // mode and a fixed argument. It becomes a call the first time its event
    // is invoked after loading.
    [Serializable]
    internal class StoredListener
    {
        // Call state of a new listener; 0 means off, any other value on.
        const int kCallStateOn = 2;

        [SerializeField, FormerlySerializedAs("instance")] Object m_Target;
        [SerializeField, FormerlySerializedAs("methodName")] string m_MethodName;
        [SerializeField, FormerlySerializedAs("mode")] StoredListenerMode m_Mode;
        [SerializeField, FormerlySerializedAs("arguments")] StoredListenerArguments m_Arguments = new StoredListenerArguments();
        [SerializeField, FormerlySerializedAs("m_Enabled"), FormerlySerializedAs("enabled")] int m_CallState = kCallStateOn;

        public Object target { get { return m_Target; } }
        public string methodName { get { return m_MethodName; } }
        public StoredListenerMode mode { get { return m_Mode; } }
        public StoredListenerArguments arguments { get { return m_Arguments; } }
        public int callState { get { return m_CallState; } }

        public bool IsUsable()
        {
            return target != null && !string.IsNullOrEmpty(methodName);
        }

        // Null when the listener is off, its method is not found or its mode is unknown.
        public ListenerCallBase MakeRuntimeCall(EngineEventBase theEvent)
        {
            if (theEvent == null || m_CallState == 0)
                return null;
            MethodInfo method = theEvent.FindMethod(this);
            if (method == null)
                return null;
            switch (m_Mode)
            {
                case StoredListenerMode.EventSignature: return theEvent.MakeCall(target, method);
                case StoredListenerMode.NoArgument: return new ListenerCall(target, method);
                case StoredListenerMode.ObjectArgument: return MakeObjectArgumentCall(target, method, m_Arguments);
                case StoredListenerMode.IntArgument: return new FixedArgumentListenerCall<int>(target, method, m_Arguments.intArgument);
                case StoredListenerMode.FloatArgument: return new FixedArgumentListenerCall<float>(target, method, m_Arguments.floatArgument);
                case StoredListenerMode.StringArgument: return new FixedArgumentListenerCall<string>(target, method, m_Arguments.stringArgument);
                case StoredListenerMode.BoolArgument: return new FixedArgumentListenerCall<bool>(target, method, m_Arguments.boolArgument);
                default: return null;
            }
        }

        // The stored object argument, or null when it is not of the stored type.
        public static ListenerCallBase MakeObjectArgumentCall(Object target, MethodInfo method, StoredListenerArguments arguments)
        {
            Type argumentType = ResolveObjectArgumentType(arguments);
            Type callType = typeof(FixedArgumentListenerCall<>).MakeGenericType(argumentType);
            ConstructorInfo constructor = callType.GetConstructor(new[] { typeof(Object), typeof(MethodInfo), argumentType });
            Object argument = arguments.objectArgument;
            if (argument != null && !argumentType.IsAssignableFrom(argument.GetType()))
                argument = null;
            return constructor.Invoke(new object[] { target, method, argument }) as ListenerCallBase;
        }

        // The stored type, looked up in the engine assembly first; the engine
        // object class when it cannot be found.
        public static Type ResolveObjectArgumentType(StoredListenerArguments arguments)
        {
            string typeName = arguments.objectArgumentAssemblyTypeName;
            if (string.IsNullOrEmpty(typeName))
                return typeof(Object);
            string qualified = typeName.IndexOf(',') < 0 ? typeName + ", " + typeof(Object).Assembly.GetName().Name : typeName;
            Type found = Type.GetType(qualified, false) ?? Type.GetType(typeName, false);
            return found ?? typeof(Object);
        }
    }

    [Serializable]
    internal class StoredListenerList
    {
        [SerializeField, FormerlySerializedAs("m_Listeners")] List<StoredListener> m_Calls = new List<StoredListener>();

        public void BuildCalls(ListenerCallList calls, EngineEventBase theEvent)
        {
            foreach (StoredListener listener in m_Calls)
            {
                if (!listener.IsUsable())
                    continue;
                ListenerCallBase call = listener.MakeRuntimeCall(theEvent);
                if (call != null)
                    calls.AddStoredCall(call);
            }
        }
    }
}
