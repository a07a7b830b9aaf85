// Managed side of the scripting layer's tests.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Threading;

namespace KyvexTests
{
    public class MarkerAttribute : Attribute {}

    public interface IShape { int Corners(); }

    // Method search: a base declaring Update, overloads in declaration order.
    public class Base
    {
        public void Update() {}
        public virtual int Corners() { return 0; }
    }

    [Marker]
    public class Derived : Base, IShape
    {
        [Marker] public int publicField;
        private int privateField;
        public static int staticField;
        [Marker] public void Run(int x) { privateField = x; }
        public void Run() {}
        public static void Run(string s) {}
        public void Generic<T>() {}
        public void Generic(int x) {}
        public override int Corners() { return 4; }
    }

    public class Holder<T> { public T value; }
    public class Outer { public class Inner {} public Mixed[] items; public Inner inner; }
    public class IntHolder : Holder<int> {}

    public enum SmallEnum : short { A, B }
    public struct Mixed { public int a; public int b; public byte c; }

    public static class Strings
    {
        public static string Sample(int which)
        {
            switch (which)
            {
                case 0: return "A\u00E9\u20AC\uD83D\uDE00";
                case 1: return "\uD800";
                case 2: return "";
                default: return null;
            }
        }
        public static bool Equal(string a, string b) { return a == b; }
        public static int Length(string s) { return s.Length; }
        public static int CharAt(string s, int i) { return s[i]; }
    }

    // Invocation: arguments, results, exceptions.
    public class Calls
    {
        public static int calls;
        public int instanceValue = 5;

        public static int Add(int a, int b) { calls++; return a + b; }
        public static float Scale(float x, float by) { return x * by; }
        public static bool Not(bool b) { return !b; }
        public static bool ReturnsFalse() { return false; }
        public static bool ThrowsForBool() { throw new InvalidOperationException("no bool"); }
        public static string Join(string a, int b, SmallEnum e) { return a + b + e; }
        public static int SumMixed(Mixed m) { return m.a + m.b + m.c; }
        public static int Length(int[] values) { return values == null ? -1 : values.Length; }
        public static object Echo(object o) { return o; }
        public static void NoArguments() { calls++; }
        public static void Throw() { throw new InvalidOperationException("boom"); }
        public int Instance(int x) { return instanceValue + x; }
        public static int AddOptional(int a) { return a; }
    }

    // Parameterless methods of each result kind, for the native entries the
    // engine calls them through (small bodies kept out of line, as the
    // runtime would inline them into the entry).
    public class ThunkCalls
    {
        public int count;
        public string name = "thunk";
        [MethodImpl(MethodImplOptions.NoInlining)] public void Count() { count++; }
        [MethodImpl(MethodImplOptions.NoInlining)] public string Name() { return name + count; }
        [MethodImpl(MethodImplOptions.NoInlining)] public bool IsOdd() { return (count & 1) == 1; }
        [MethodImpl(MethodImplOptions.NoInlining)] public int Number() { return count; }
        [MethodImpl(MethodImplOptions.NoInlining)] public Mixed Value() { return new Mixed(); }
        [MethodImpl(MethodImplOptions.NoInlining)] public static bool StaticTrue() { return true; }
        public string FieldRead() { return name; }
        public void SmallThrow() { Throw(); }
        public void Throw()
        {
            string message = name;
            for (int i = 0; i < 2; i++)
                message += " boom";
            throw new InvalidOperationException(message.Substring(0, 10));
        }
        public static object MakeHolder() { return new ThunkHolder<string> { held = "x" }; }
    }

    public class ThunkHolder<T>
    {
        public T held;
        [MethodImpl(MethodImplOptions.NoInlining)] public bool HasValue() { return held != null; }
    }

    public class ThrowingConstructor
    {
        public static int constructed;
        public ThrowingConstructor() { constructed++; throw new ArgumentException("ctor failed"); }
    }

    public class CountingConstructor
    {
        public static int constructed;
        public int value;
        public CountingConstructor() { constructed++; value = 9; }
    }

    // Get-or-create of a field's object, in a class owner and in raw value-type data.
    public class FieldOwner { public CountingConstructor held; public ThrowingConstructor throwing; }
    public struct FieldOwnerValue { public long first; public CountingConstructor held; }
    public static class FieldObjects { public static int Constructed() { return CountingConstructor.constructed; } }

    // Bindings, as scripts declare and call them.
    public class NativeCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int BareName(int x);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int FullSignature(int x, string s);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RaiseWithGuard(int kind);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int ReceiverID(KyvexEngine.Object receiver);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string EchoString(string s);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool StringIsNull(string s);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int[] MakeArray(int length);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int Trivial(int x);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int Replaced();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int NeverRegistered();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void LogFromNative();

        public static void ScriptCallingLogFromNative() { LogFromNative(); }

        // Which exception RaiseWithGuard(kind) surfaced as, and its message.
        public static string CatchRaised(int kind)
        {
            try { RaiseWithGuard(kind); return "none"; }
            catch (Exception e) { return e.GetType().FullName + ":" + e.Message; }
        }

        public static string CatchReceiver(KyvexEngine.Object receiver)
        {
            try { return "id " + ReceiverID(receiver); }
            catch (NullReferenceException e) { return "NullReferenceException:" + e.Message; }
        }

        public static string CatchMakeArray(int length)
        {
            try { return "length " + MakeArray(length).Length; }
            catch (Exception e) { return e.GetType().FullName + ":" + e.Message; }
        }

        public static string CatchNeverRegistered()
        {
            try { NeverRegistered(); return "none"; }
            catch (Exception e) { return e.GetType().FullName; }
        }

        public static int LoopNative(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; i++) sum += Trivial(i);
            return sum;
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static int TrivialManaged(int x) { return x + 1; }

        public static int LoopManaged(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; i++) sum += TrivialManaged(i);
            return sum;
        }
    }

    // The calling convention of value types by reference and booleans.
    public struct Vector3 { public float x, y, z; }

    public class TransformLike
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_position(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_Negate(bool value);

        public static float SumOfPosition()
        {
            var position = new Vector3();
            INTERNAL_get_position(ref position);
            return position.x + position.y + position.z;
        }

        public static bool Negate(bool value) { return Internal_Negate(value); }
    }

    // Engine object wrappers.
    public class Texture : KyvexEngine.Object {}

    // Liveness: engine objects reachable through statics, cycles and struct arrays.
    public struct Slot { public int weight; public KyvexEngine.Object item; public Pair pair; }
    public struct Pair { public object first; public KyvexEngine.Object second; }
    public class Node { public Node next; public KyvexEngine.Object payload; }
    public class Graph
    {
        public static KyvexEngine.Object fromStatic;
        public static Slot staticSlot;
        public static Node ring;
        public Slot[] slots;
        public List<KyvexEngine.Object> list;
        public object boxed;
        public Graph self;

        // Statics reach o[0..2]; the returned root reaches o[3..6]; o[7] stays unreachable.
        public static Graph Build(KyvexEngine.Object[] o)
        {
            fromStatic = o[0];
            staticSlot.item = o[1];
            var first = new Node();
            var second = new Node();
            first.next = second;
            second.next = first;
            second.payload = o[2];
            ring = first;

            var root = new Graph();
            root.slots = new Slot[2];
            root.slots[1].item = o[3];
            root.slots[0].pair.first = "not an engine object";
            root.slots[0].pair.second = o[4];
            root.list = new List<KyvexEngine.Object> { o[5] };
            root.boxed = new Slot { item = o[6] };
            root.self = root;
            return root;
        }

        public static void Clear()
        {
            fromStatic = null;
            staticSlot = default(Slot);
            ring = null;
        }
    }

    // Twin of a native record: its first field holds the record's address.
    public class RecordTwin { public IntPtr record; }

    public static class Workers
    {
        // Runs a thread whose code throws and nothing catches; true once it has ended.
        public static bool RunThrowingThread()
        {
            var thread = new Thread(() => { throw new InvalidOperationException("worker failure"); });
            thread.Start();
            return thread.Join(10000);
        }

        public static void LogFromScript(string text) { KyvexEngine.Debug.Log(text); }
    }

    public static class Traces
    {
        public static int extracted;
    }
}

// Managed twins of the native probe classes of the wrapper tests.
namespace KyvexEngine
{
    public class WrapperProbe : Object
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public extern int NativeValue();
    }
    // Named like an engine class but not an engine object: never used for wrappers.
    public class NotAnEngineObject {}
}

namespace KyvexTests
{
    public class UserScript : KyvexEngine.MonoBehaviour {}

    public static class WrapperCalls
    {
        public static string CallNative(KyvexEngine.WrapperProbe probe)
        {
            try { return "value " + probe.NativeValue(); }
            catch (NullReferenceException e) { return "NullReferenceException:" + e.Message; }
        }
    }
}
