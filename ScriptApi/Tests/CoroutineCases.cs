using System;
using System.Reflection;
using KyvexEngine;

namespace KyvexEngineTests
{
    public class InvokeTarget
    {
        public string called = "";
        void NoArguments() { called = "none"; }
        void OneArgument(int value) { called = "one " + value; }
        static string Shout(string text) { return text.ToUpper(); }
        static string Quiet() { return "quiet"; }
    }

    public static class CoroutineCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var wait = new WaitForSeconds(0.5f);
                FieldInfo[] fields = typeof(WaitForSeconds).GetFields(BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Public);
                t.Same(fields.Length == 1 ? fields[0].Name : "", "seconds", "the wait's one field");
                t.Bits((float)fields[0].GetValue(wait), 0.5f, "the wait holds its seconds");

                var target = new InvokeTarget();
                EngineSide.Call("SetupCoroutine", "InvokeMember", target, "NoArguments", null);
                t.Same(target.called, "none", "a null variable calls the method without arguments");
                EngineSide.Call("SetupCoroutine", "InvokeMember", target, "OneArgument", 7);
                t.Same(target.called, "one 7", "a variable is the one argument");
                t.Same(EngineSide.Call("SetupCoroutine", "InvokeStatic", typeof(InvokeTarget), "Shout", "hi"), (object)"HI", "static with an argument");
                t.Same(EngineSide.Call("SetupCoroutine", "InvokeStatic", typeof(InvokeTarget), "Quiet", null), (object)"quiet", "static without");
                t.Raises<NullReferenceException>(() => EngineSide.Call("SetupCoroutine", "InvokeMember", null, "NoArguments", null), "null behaviour");
                t.Raises<NullReferenceException>(() => EngineSide.Call("SetupCoroutine", "InvokeStatic", null, "Quiet", null), "null class");
                var setup = typeof(KyvexEngine.Object).Assembly.GetType("KyvexEngine.SetupCoroutine");
                var flags = new[] { new { name = "kMemberFlags", value = 308 }, new { name = "kStaticFlags", value = 312 } };
                foreach (var row in flags)
                    t.Same((int)(BindingFlags)setup.GetField(row.name, BindingFlags.Static | BindingFlags.NonPublic).GetValue(null), row.value, row.name);

                // An exception chain: one error entry per exception, outermost first.
                var chain = new InvalidOperationException("outer", new ArgumentException("middle", new FormatException("inner")));
                LogFixture.TakeEntries();
                EngineSide.Call("UnhandledExceptionHandler", "PrintException", "Unhandled Exception: ", chain);
                string[] entries = LogFixture.TakeEntries().Split(new[] { "\n0:" }, StringSplitOptions.None);
                t.Same(entries.Length, 3, "three error entries");
                t.That(entries[0].StartsWith("0:Unhandled Exception: System.InvalidOperationException: outer"), "outermost first: " + entries[0]);
                t.That(entries.Length == 3 && entries[1].StartsWith("Inner Exception: System.ArgumentException: middle"), "then the middle one");
                t.That(entries.Length == 3 && entries[2].StartsWith("Inner Exception: System.FormatException: inner"), "innermost last");
            });
        }
    }
}
