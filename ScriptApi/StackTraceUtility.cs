using System;
using System.Diagnostics;
using System.Text;

namespace KyvexEngine
{
    // Text of exceptions and stack traces for the engine log. The engine calls
    // these static methods by name from native code.
    public static class StackTraceUtility
    {
        static string projectFolder = "";

        // Set once by the engine; paths under this folder are shown relative to it.
        internal static void SetProjectFolder(string folder)
        {
            projectFolder = folder ?? "";
        }

        // The managed call stack at this moment, without this method's own frame.
        public static string ExtractStackTrace()
        {
            return FormatFrames(new StackTrace(1, true));
        }

        // Message ("Type: text", inner exceptions appended) and stack trace of
        // an exception as the engine logs them.
        internal static void ExtractStringFromExceptionInternal(object exceptionObject, out string message, out string stackTrace)
        {
            var exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with a null or non-exception object");

            var trace = new StringBuilder();
            message = Describe(exception);
            for (Exception e = exception; e != null; e = e.InnerException)
            {
                if (e != exception)
                    trace.Append("Rethrow as ").Append(Describe(e)).Append('\n');
                if (e.StackTrace != null)
                    trace.Append(e.StackTrace).Append('\n');
            }
            stackTrace = trace.ToString();
        }

        // Drops the frames of this utility and empty lines; with strip, also
        // shortens paths under the project folder.
        internal static string PostprocessStacktrace(string stackTrace, bool strip)
        {
            if (stackTrace == null)
                return "";
            var result = new StringBuilder();
            foreach (var line in stackTrace.Split('\n'))
            {
                if (line.Length == 0 || line.Contains("KyvexEngine.StackTraceUtility"))
                    continue;
                var text = line.TrimStart();
                if (strip && projectFolder.Length > 0)
                    text = text.Replace(projectFolder, "");
                result.Append(text).Append('\n');
            }
            return result.ToString();
        }

        static string Describe(Exception e)
        {
            return e.Message.Length == 0 ? e.GetType().Name : e.GetType().Name + ": " + e.Message;
        }

        static string FormatFrames(StackTrace trace)
        {
            var text = new StringBuilder();
            for (int i = 0; i < trace.FrameCount; i++)
            {
                var method = trace.GetFrame(i).GetMethod();
                if (method == null)
                    continue;
                text.Append(method.DeclaringType != null ? method.DeclaringType.FullName : "")
                    .Append(':').Append(method.Name).Append("()\n");
            }
            return text.ToString();
        }
    }
}
