using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using KyvexEngine;
using Object = KyvexEngine.Object;

namespace KyvexEngineTests
{
    public class FloatEvent : EngineEvent<float> {}

    public class RecorderBase : Object
    {
        // Not visible from the derived class's lookup: found only by walking to this class.
        void Take(int value) { EventCases.Log.Add("base int " + value); }
    }

    // Targets of stored and runtime listeners; every call is written to the log.
    public class Recorder : RecorderBase
    {
        public string tag = "";
        public void Ping() { EventCases.Log.Add(tag); }
        public void Second() { EventCases.Log.Add(tag + "2"); }
        public int Count() { return 0; }
        public void Take(object value) { EventCases.Log.Add("derived object"); }
        public static void Lonely() { EventCases.Log.Add("static"); }
        void Hidden() { EventCases.Log.Add(tag + " hidden"); }
        public void OnFloat(float value) { EventCases.Log.Add(tag + " float " + (int)value); }
        public void OnInt(int value) { EventCases.Log.Add(tag + " int " + value); }
        public void OnString(string value) { EventCases.Log.Add(tag + " string " + value); }
        public void OnBool(bool value) { EventCases.Log.Add(tag + " bool " + value); }
        public void OnComponent(Component value) { EventCases.Log.Add(tag + " component " + value.name); }
        public void OnObject(Object value) { EventCases.Log.Add(tag + " object " + value.name); }
        public void OnProbe(Probe value) { EventCases.Log.Add(tag + " probe " + ((object)value == null ? "null" : value.name)); }
    }

    public static class EventCases
    {
        public static readonly List<string> Log = new List<string>();

        const BindingFlags kFields = BindingFlags.Instance | BindingFlags.NonPublic;

        static object Field(object owner, string name) { return owner.GetType().GetField(name, kFields).GetValue(owner); }
        static void SetField(object owner, string name, object value) { owner.GetType().GetField(name, kFields).SetValue(owner, value); }

        // Appends a stored listener as the serializer would fill one; returns it.
        static object AddStored(EngineEventBase theEvent, Object target, string method, StoredListenerMode mode)
        {
            FieldInfo storedField = typeof(EngineEventBase).GetField("m_StoredCalls", kFields);
            IList listeners = (IList)Field(storedField.GetValue(theEvent), "m_Calls");
            Type listenerType = typeof(EngineEventBase).Assembly.GetType("KyvexEngine.StoredListener");
            object listener = Activator.CreateInstance(listenerType, true);
            SetField(listener, "m_Target", target);
            SetField(listener, "m_MethodName", method);
            SetField(listener, "m_Mode", mode);
            listeners.Add(listener);
            return listener;
        }

        static void SetArgument(object listener, string field, object value) { SetField(Field(listener, "m_Arguments"), field, value); }

        static Recorder Target(string tag)
        {
            Recorder recorder = NativeFixture.Live<Recorder>(tag);
            recorder.tag = tag;
            return recorder;
        }

        static string Run(Action invoke)
        {
            Log.Clear();
            invoke();
            return string.Join(" ", Log);
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Order(t);
                RuntimeListeners(t);
                StoredArguments(t);
                MethodSearch(t);
                Rebuilds(t);
                NestedInvocations(t);
                TypeNamesWithoutAssembly(t);
                CallChecks(t);
            });
        }

        // Invokes a listener call directly and gives what it raised.
        static void InvokeCall(object call, object[] args)
        {
            try
            {
                call.GetType().GetMethod("Invoke").Invoke(call, new object[] { args });
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static object MakeCall(Type definition, Type[] typeArguments, params object[] constructorArguments)
        {
            Type callType = definition.MakeGenericType(typeArguments);
            try
            {
                return Activator.CreateInstance(callType, BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic, null,
                                                constructorArguments, null);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static void CallChecks(CaseTable t)
        {
            Assembly engine = typeof(EngineEventBase).Assembly;
            Type oneArgument = engine.GetType("KyvexEngine.ListenerCall`1");
            EngineAction<float> record = value => Log.Add("float " + (int)value);
            object call = MakeCall(oneArgument, new[] { typeof(float) }, record);
            t.Same(Run(() => InvokeCall(call, new object[] { 4.0f })), "float 4", "a one-argument call");
            t.Raises<ArgumentException>(() => InvokeCall(call, new object[0]), "argument array of the wrong length");
            t.Raises<ArgumentException>(() => InvokeCall(call, new object[] { "text" }), "argument of the wrong type");
            t.Raises<NullReferenceException>(() => InvokeCall(call, new object[] { null }), "null for a value-type argument");
            MethodInfo ping = typeof(Recorder).GetMethod("Ping");
            t.Raises<ArgumentNullException>(() => MakeCall(oneArgument, new[] { typeof(float) }, null, ping), "call with a null target");

            Type argumentsType = engine.GetType("KyvexEngine.StoredListenerArguments");
            object arguments = Activator.CreateInstance(argumentsType, true);
            SetField(arguments, "m_ObjectArgumentAssemblyTypeName",
                     "KyvexEngineTests.Probe, KyvexEngineTests, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null");
            ((ISerializationCallbackReceiver)arguments).OnAfterDeserialize();
            t.Same((string)Field(arguments, "m_ObjectArgumentAssemblyTypeName"), "KyvexEngineTests.Probe, KyvexEngineTests",
                   "the stored type name drops version, culture and key token");
        }

        static void Order(CaseTable t)
        {
            EngineEvent e = new EngineEvent();
            Recorder r1 = Target("r1"), r2 = Target("r2"), s1 = Target("s1"), s2 = Target("s2");
            e.AddListener(r1.Ping);
            AddStored(e, s1, "Ping", StoredListenerMode.NoArgument);
            e.AddListener(r2.Ping);
            AddStored(e, s2, "Hidden", StoredListenerMode.NoArgument);
            t.Same(Run(e.Invoke), "s1 s2 hidden r1 r2", "stored calls first, each in order of addition");
            t.That(e.ToString().EndsWith("KyvexEngine.EngineEvent"), "text ends with the class name");
        }

        static void RuntimeListeners(CaseTable t)
        {
            EngineEvent e = new EngineEvent();
            Recorder a = Target("a"), b = Target("b");
            e.AddListener(a.Ping);
            e.AddListener(a.Ping);
            t.Same(Run(e.Invoke), "a a", "added twice runs twice");
            e.RemoveListener(a.Ping);
            t.Same(Run(e.Invoke), "", "one removal removes both");

            EngineEvent growing = new EngineEvent();
            growing.AddListener(() => { Log.Add("adder"); growing.AddListener(b.Ping); });
            t.Same(Run(growing.Invoke), "adder", "added during a pass: not in that pass");
            t.Same(Run(growing.Invoke), "adder b", "added during a pass: runs from the next");

            EngineEvent withDead = new EngineEvent();
            Recorder dying = Target("dying");
            withDead.AddListener(a.Ping);
            withDead.AddListener(dying.Ping);
            withDead.AddListener(b.Ping);
            NativeFixture.Release(dying);
            t.Same(Run(withDead.Invoke), "a b", "a destroyed target is skipped, the rest run");

            FloatEvent floats = new FloatEvent();
            floats.AddListener(a.OnFloat);
            t.Same(Run(() => floats.Invoke(9)), "a float 9", "one-argument runtime listener");
            t.Raises<NullReferenceException>(() => floats.RemoveListener(null), "RemoveListener(null)");
        }

        static void StoredArguments(CaseTable t)
        {
            FloatEvent e = new FloatEvent();
            Recorder r = Target("r");
            AddStored(e, r, "OnFloat", StoredListenerMode.EventSignature);
            SetArgument(AddStored(e, r, "OnInt", StoredListenerMode.IntArgument), "m_IntArgument", 5);
            SetArgument(AddStored(e, r, "OnFloat", StoredListenerMode.FloatArgument), "m_FloatArgument", 2.0f);
            SetArgument(AddStored(e, r, "OnString", StoredListenerMode.StringArgument), "m_StringArgument", "hi");
            SetArgument(AddStored(e, r, "OnBool", StoredListenerMode.BoolArgument), "m_BoolArgument", true);
            t.Same(Run(() => e.Invoke(9)), "r float 9 r int 5 r float 2 r string hi r bool True",
                   "fixed-argument listeners get their stored value, the event-signature one the event's");

            EngineEvent objects = new EngineEvent();
            object wrongType = AddStored(objects, r, "OnProbe", StoredListenerMode.ObjectArgument);
            SetArgument(wrongType, "m_ObjectArgument", NativeFixture.Live<OtherProbe>("other"));
            SetArgument(wrongType, "m_ObjectArgumentAssemblyTypeName", "KyvexEngineTests.Probe, KyvexEngineTests, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
            object rightType = AddStored(objects, r, "OnProbe", StoredListenerMode.ObjectArgument);
            SetArgument(rightType, "m_ObjectArgument", NativeFixture.Live<Probe>("probe"));
            SetArgument(rightType, "m_ObjectArgumentAssemblyTypeName", "KyvexEngineTests.Probe, KyvexEngineTests");
            t.Same(Run(objects.Invoke), "r probe null r probe probe", "a non-assignable stored object passes null");

            EngineEvent off = new EngineEvent();
            SetField(AddStored(off, r, "Ping", StoredListenerMode.NoArgument), "m_CallState", 0);
            AddStored(off, r, "Ping", (StoredListenerMode)7);
            AddStored(off, r, "", StoredListenerMode.NoArgument);
            AddStored(off, NativeFixture.Dead<Recorder>("dead"), "Ping", StoredListenerMode.NoArgument);
            t.Same(Run(off.Invoke), "", "unusable stored listeners make no call");
        }

        static void MethodSearch(CaseTable t)
        {
            Recorder r = Target("r");
            EngineEvent e = new EngineEvent();
            SetArgument(AddStored(e, r, "Take", StoredListenerMode.IntArgument), "m_IntArgument", 3);
            AddStored(e, r, "Lonely", StoredListenerMode.NoArgument);
            AddStored(e, r, "GetType", StoredListenerMode.NoArgument);
            t.Same(Run(e.Invoke), "base int 3", "primitive mismatch goes on to the base class; no static or root methods");
            t.That(EngineEventBase.FindValidMethod(r, "Take", new[] { typeof(int) }).DeclaringType == typeof(RecorderBase),
                   "FindValidMethod finds the base's int overload");
            t.Raises<NullReferenceException>(() => EngineEventBase.FindValidMethod(null, "Ping", new Type[0]), "FindValidMethod(null)");
        }

        static void NestedInvocations(CaseTable t)
        {
            FloatEvent floats = new FloatEvent();
            Recorder b = Target("b");
            floats.AddListener(value =>
            {
                Log.Add("a float " + (int)value);
                if (value == 1)
                    floats.Invoke(2);
            });
            floats.AddListener(b.OnFloat);
            t.Same(Run(() => floats.Invoke(1)), "a float 1 a float 2 b float 2 b float 2",
                   "the outer pass's later listeners get the nested argument");

            EngineEvent e = new EngineEvent();
            bool nested = false;
            e.AddListener(() =>
            {
                Log.Add("one");
                if (nested)
                    return;
                nested = true;
                e.AddListener(() => Log.Add("three"));
                e.Invoke();
            });
            e.AddListener(() => Log.Add("two"));
            t.Same(Run(e.Invoke), "one one two three two three",
                   "a nested invocation after a change rebuilds the shared copy; the outer pass goes on over it");
        }

        static void TypeNamesWithoutAssembly(CaseTable t)
        {
            Recorder r = Target("r");
            EngineEvent e = new EngineEvent();
            object engineType = AddStored(e, r, "OnComponent", StoredListenerMode.ObjectArgument);
            SetArgument(engineType, "m_ObjectArgument", NativeFixture.Live<Component>("part"));
            SetArgument(engineType, "m_ObjectArgumentAssemblyTypeName", "KyvexEngine.Component");
            object elsewhere = AddStored(e, r, "OnObject", StoredListenerMode.ObjectArgument);
            SetArgument(elsewhere, "m_ObjectArgument", NativeFixture.Live<OtherProbe>("other"));
            SetArgument(elsewhere, "m_ObjectArgumentAssemblyTypeName", "KyvexEngineTests.Probe");
            t.Same(Run(e.Invoke), "r component part r object other",
                   "a bare name is found in the engine assembly; one found nowhere means the engine object class");
        }

        static void Rebuilds(CaseTable t)
        {
            Recorder r = Target("r");
            EngineEvent e = new EngineEvent();
            object listener = AddStored(e, r, "Ping", StoredListenerMode.NoArgument);
            t.Same(Run(e.Invoke), "r", "first build");
            SetField(listener, "m_MethodName", "Second");
            t.Same(Run(e.Invoke), "r", "built once: later changes need a load");
            e.OnAfterDeserialize();
            t.Same(Run(e.Invoke), "r2", "OnAfterDeserialize makes the next invocation rebuild");

            EngineEvent failing = new EngineEvent();
            AddStored(failing, r, "Ping", StoredListenerMode.NoArgument);
            object bad = AddStored(failing, r, "Count", StoredListenerMode.NoArgument);
            t.Raises<ArgumentException>(() => failing.Invoke(), "a method that does not fit the action");
            t.Raises<ArgumentException>(() => failing.Invoke(), "a failed build is tried again");
            SetField(bad, "m_MethodName", "Second");
            t.Same(Run(failing.Invoke), "r r2", "the next build starts clean");
        }
    }
}
