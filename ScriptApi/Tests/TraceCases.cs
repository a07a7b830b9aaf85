using System;
using System.Diagnostics;
using System.Reflection;
using KyvexEngine;

public class GlobalScope
{
    public static void Go() {}
}

namespace KyvexEngineTests
{
    // A frame with the method and file position a table gives it.
    class GivenFrame : StackFrame
    {
        readonly MethodBase m_Method;
        readonly string m_File;
        readonly int m_Line;
        public GivenFrame(MethodBase method, string file, int line) { m_Method = method; m_File = file; m_Line = line; }
        public override MethodBase GetMethod() { return m_Method; }
        public override string GetFileName() { return m_File; }
        public override int GetFileLineNumber() { return m_Line; }
    }

    class GivenTrace : StackTrace
    {
        readonly StackFrame[] m_Frames;
        public GivenTrace(params StackFrame[] frames) { m_Frames = frames; }
        public override int FrameCount { get { return m_Frames.Length; } }
        public override StackFrame GetFrame(int index) { return m_Frames[index]; }
    }

    public static class TraceCases
    {
        static string Call(string method, params object[] args) { return (string)EngineSide.Call("StackTraceUtility", method, args); }
        static string Postprocess(string text, bool strip) { return Call("PostprocessStacktrace", text, strip); }

        static string Capture(int depth, string label) { return StackTraceUtility.ExtractStackTrace(); }

        static void Thrower(int value) { throw new InvalidOperationException("inner " + value); }

        static Exception Caught(Action action)
        {
            try { action(); }
            catch (Exception e) { return e; }
            return null;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                FieldInfo folderField = typeof(StackTraceUtility).GetField("projectFolder", BindingFlags.Static | BindingFlags.NonPublic);
                object savedFolder = folderField.GetValue(null);
                try
                {
                    Cases(t);
                }
                finally
                {
                    folderField.SetValue(null, savedFolder);
                }
            });
        }

        static void Cases(CaseTable t)
        {
            string[] frames = Capture(1, "x").Split('\n');
            t.That(frames[0].StartsWith("KyvexEngineTests.TraceCases:Capture(Int32, String)"), "first frame: " + frames[0]);
            t.That(frames[1].StartsWith("KyvexEngineTests.TraceCases:Cases(CaseTable)"), "second frame: " + frames[1]);
            t.Same(frames[frames.Length - 1], "", "every frame ends with a line break");
            foreach (string frame in frames)
                t.That(frame.Length == 0 || (frame.Contains(":") && frame.Contains("(")), "a frame line names type and method: " + frame);

            // The formatter's file position: the project folder comes off the front only.
            EngineSide.Call("StackTraceUtility", "SetProjectFolder", "/a/b/");
            MethodBase thrower = typeof(TraceCases).GetMethod("Thrower", BindingFlags.Static | BindingFlags.NonPublic);
            MethodBase capture = typeof(TraceCases).GetMethod("Capture", BindingFlags.Static | BindingFlags.NonPublic);
            var formatted = new[]
            {
                new { frame = new GivenFrame(thrower, "/a/b/Scripts/X.cs", 12), expected = "KyvexEngineTests.TraceCases:Thrower(Int32) (at Scripts/X.cs:12)\n" },
                new { frame = new GivenFrame(capture, "/c/a/b/X.cs", 3), expected = "KyvexEngineTests.TraceCases:Capture(Int32, String) (at /c/a/b/X.cs:3)\n" },
                new { frame = new GivenFrame(capture, null, 3), expected = "KyvexEngineTests.TraceCases:Capture(Int32, String)\n" },
                new { frame = new GivenFrame(typeof(GlobalScope).GetMethod("Go"), "/a/b/G.cs", 1), expected = "GlobalScope:Go() (at G.cs:1)\n" },
                new { frame = new GivenFrame(typeof(KyvexEngine.Debug).GetMethod("Log", new[] { typeof(object) }), "/a/b/Debug.cs", 9), expected = "KyvexEngine.Debug:Log(Object)\n" },
                new { frame = new GivenFrame(null, "/a/b/X.cs", 1), expected = "" },
                new { frame = new GivenFrame(new System.Reflection.Emit.DynamicMethod("free", typeof(void), null), "/a/b/X.cs", 1), expected = "" },
            };
            MethodInfo format = typeof(StackTraceUtility).GetMethod("FormatStackTrace", BindingFlags.Static | BindingFlags.NonPublic);
            foreach (var row in formatted)
                t.Same((string)format.Invoke(null, new object[] { new GivenTrace(row.frame) }), row.expected, "format of " + row.expected);

            // Post-processing of the runtime's own trace lines.
            var lines = new[]
            {
                new { raw = "  at Game.Mover.Step (System.Single dt) [0x0001c] in /a/b/Scripts/X.cs:12 ", expected = "Game.Mover.Step (System.Single dt) (at Scripts/X.cs:12)\n" },
                new { raw = "  at Game.Mover.Step () [0x0001c] in /c/Scripts/X.cs:12 ", expected = "Game.Mover.Step () (at /c/Scripts/X.cs:12)\n" },
                new { raw = "  at Game.Mover.Step () [0x00000] in <filename unknown>:0 ", expected = "Game.Mover.Step ()\n" },
                new { raw = "  at Game.Mover.Step () [0x00000] in <9752b5ae46484369ae974df56ef7a6e5>:0 ", expected = "Game.Mover.Step ()\n" },
                new { raw = "  at Game.Mover.Step () [0x00000] in <9752b5ae46484369ae974df56ef7a6e5#1f2e-3d4c>:0 ", expected = "Game.Mover.Step ()\n" },
                new { raw = "  at (wrapper managed-to-native) Game.Mover.Native(intptr)", expected = "" },
                new { raw = "Game.Mover:Step() (at C:\\a\\b\\X.cs:3)", expected = "Game.Mover:Step() (at C:/a/b/X.cs:3)\n" },
                new { raw = "   \n\n  ", expected = "" },
                new { raw = "Game:A()\n  at (wrapper runtime-invoke) object.runtime_invoke_void(object,intptr,intptr,intptr)\nGame:B()", expected = "Game:A()\n" },
                new { raw = "System.Collections.Generic.List:A() (at x:1)\nSystem.Collections.Generic.List:B() (at x:2)\nSystem.Reflection.Invoke:C() (at x:3)\nGame:Run()",
                      expected = "System.Reflection.Invoke:C()\nGame:Run()\n" },
                new { raw = "[0x00001]\nGame:Run()", expected = "Game:Run()\n" },
                new { raw = "log text\n[Native.cpp line 7]", expected = "log text\n[Native.cpp line 7]\n" },
            };
            foreach (var row in lines)
                t.Same(Postprocess(row.raw, true), row.expected, "postprocess of " + row.raw);
            t.Same(Postprocess(null, true), "", "postprocess of null");
            t.Same(Postprocess("[0x00001]", false), "\n", "delimited lines stay without strip");

            // A trace the runtime wrote itself.
            Exception thrown = Caught(() => Thrower(3));
            foreach (string line in Postprocess(thrown.StackTrace, true).Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries))
                t.That(!line.StartsWith("at ") && line.EndsWith(")") && !line.Contains("[0x") && !line.Contains(" in <"),
                       "runtime line in the engine's shape: " + line);

            // Nested exceptions: the innermost described, its frames first.
            Exception nested = Caught(() =>
            {
                try { Thrower(1); }
                catch (Exception inner) { throw new ArgumentException("outer", inner); }
            });
            var args = new object[] { nested, null, null };
            typeof(StackTraceUtility).GetMethod("ExtractStringFromExceptionInternal", BindingFlags.Static | BindingFlags.NonPublic).Invoke(null, args);
            t.Same((string)args[1], "InvalidOperationException: inner 1", "message of the innermost exception");
            string expectedStart = nested.InnerException.StackTrace + "\nRethrow as ArgumentException: outer\n" + nested.StackTrace + "\n";
            t.That(((string)args[2]).StartsWith(expectedStart), "inner trace, rethrow line, outer trace: " + args[2]);
            t.Same(StackTraceUtility.ExtractStringFromException(new KyvexException("  ")).Split('\n')[0], "KyvexException", "a blank message is left out");
            t.Raises<ArgumentException>(() => StackTraceUtility.ExtractStringFromException(null), "null exception");
            t.Raises<ArgumentException>(() => StackTraceUtility.ExtractStringFromException("text"), "not an exception");
            t.Raises<InvalidCastException>(() => StackTraceUtility.IsSystemFrameLine(3), "system frame test of a number");

            t.Same(new KyvexException().HResult, unchecked((int)0x80004003), "result code");
            t.Same(new KyvexException("m", new Exception()).HResult, unchecked((int)0x80004003), "result code with inner");

            var epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);
            t.Same(EpochTime.ToUnixMilliseconds(epoch.AddTicks(5000)), 0L, "0.5 ms rounds to even 0");
            t.Same(EpochTime.ToUnixMilliseconds(epoch.AddTicks(15000)), 2L, "1.5 ms rounds to even 2");
            t.Same(EpochTime.ToUnixMilliseconds(epoch.AddSeconds(-1)), -1000L, "before the epoch");
        }
    }
}
