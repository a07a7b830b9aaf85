using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace KyvexEngine
{
    // Turns the managed runtime's stack information into the engine's trace
    // format: one line per frame, "Namespace.Class:Method(ParamType, ...)"
    // followed by " (at file:line)" when the frame knows its file. The
    // engine calls ExtractStackTrace, ExtractStringFromExceptionInternal,
    // PostprocessStacktrace and SetProjectFolder by name from native code.
    // ExtractStackTrace runs on the main thread only; projectFolder is
    // written once by the engine before the first post-processing call.
    public class StackTraceUtility
    {
        const string kNamespaceSeparator = ".";
        const string kMemberSeparator = ":";
        const string kParametersOpen = "(";
        const string kParametersClose = ")";
        const string kParameterSeparator = ", ";
        const string kFilePositionOpen = " (at ";
        const string kLineBreak = "\n";
        const string kTypeMessageSeparator = ": ";
        const string kRethrowPrefix = "Rethrow as ";
        // Frames of the logging class itself carry no file position.
        const string kPositionlessClass = "Debug";
        const string kPositionlessNamespace = "KyvexEngine";

        // Frames of the class library whose runs post-processing collapses to
        // their last line, in the engine's format and in the runtime's own.
        static readonly string[] kSystemFramePrefixes =
        {
            "System.Collections.Generic.", "System.Reflection.", "System.Runtime.",
            "at System.Collections.Generic.", "at System.Reflection.", "at System.Runtime.",
        };

        // The runtime's own trace texts (Mono 6.8) that post-processing
        // drops or rewrites into the engine's shape.
        const string kSkipPrefix = "--- End of inner exception stack trace ---";
        const string kStopPrefix = "at (wrapper runtime-invoke)";
        const string kCutMarker = " (at ";
        static readonly string[] kSkipTexts = { "(wrapper managed-to-native)", "(wrapper delegate-invoke)", "(wrapper remoting-invoke-with-check)" };
        // A line that is only an instruction offset; the engine's own
        // "[file line n]" lines stay.
        const string kDelimiterOpen = "[0x";
        const string kDelimiterClose = "]";
        const string kFramePrefix = "at ";           // removed as 3 characters
        const string kSpanOpen = "[0x";
        const string kMissingFile = "  in <filename unknown>:0";
        // The runtime names an assembly without debug symbols by its module
        // ID in place of a file: "  in <3f2a...9c>:0" (with "#" and the
        // ahead-of-time ID for precompiled code). Such a position says
        // nothing and goes like the missing-file text.
        const string kModulePositionOpen = "  in <";
        const string kModulePositionClose = ">:0";
        const string kFileMarker = "  in ";          // replaced as 5 characters

        static string projectFolder = "";

        // Paths under this folder are shown relative to it.
        internal static void SetProjectFolder(string folder)
        {
            projectFolder = folder;
        }

        // The managed call stack at this moment, without this method's own frame.
        public static string ExtractStackTrace()
        {
            return FormatStackTrace(new StackTrace(1, true));
        }

        internal static string FormatStackTrace(StackTrace trace)
        {
            var text = new StringBuilder(255);
            for (int i = 0; i < trace.FrameCount; i++)
            {
                StackFrame frame = trace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                Type type = method != null ? method.DeclaringType : null;
                if (type == null)
                    continue;
                if (!string.IsNullOrEmpty(type.Namespace))
                    text.Append(type.Namespace).Append(kNamespaceSeparator);
                text.Append(type.Name).Append(kMemberSeparator).Append(method.Name).Append(kParametersOpen);
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p > 0)
                        text.Append(kParameterSeparator);
                    text.Append(parameters[p].ParameterType.Name);
                }
                text.Append(kParametersClose);
                AppendFilePosition(text, frame.GetFileName(), frame.GetFileLineNumber(), type);
                text.Append(kLineBreak);
            }
            return text.ToString();
        }

        static void AppendFilePosition(StringBuilder text, string file, int line, Type type)
        {
            if (file == null || (type.Name == kPositionlessClass && type.Namespace == kPositionlessNamespace))
                return;
            text.Append(kFilePositionOpen);
            text.Append(file.StartsWith(projectFolder) ? file.Substring(projectFolder.Length) : file);
            text.Append(kMemberSeparator).Append(line).Append(kParametersClose);
        }

        public static string ExtractStringFromException(object exception)
        {
            string message, stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + kLineBreak + stackTrace;
        }

        // message: the innermost exception's "Type: text"; stackTrace: the
        // innermost frames first, each outer exception introduced by a
        // rethrow line, then the stack of this call.
        internal static void ExtractStringFromExceptionInternal(object exceptionObject, out string message, out string stackTrace)
        {
            if (exceptionObject == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with null exception");
            var exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception");

            var text = new StringBuilder(exception.StackTrace == null ? 512 : exception.StackTrace.Length * 2);
            message = "";
            string trace = "";
            for (Exception e = exception; e != null; e = e.InnerException)
            {
                trace = trace.Length == 0 ? e.StackTrace : e.StackTrace + kLineBreak + trace;
                string described = e.GetType().Name;
                string own = e.Message ?? "";
                if (own.Trim().Length != 0)
                    described = described + kTypeMessageSeparator + own;
                message = described;
                if (e.InnerException != null)
                    trace = kRethrowPrefix + described + kLineBreak + trace;
            }
            text.Append(trace + kLineBreak);
            text.Append(FormatStackTrace(new StackTrace(1, true)));
            stackTrace = text.ToString();
        }

        public static bool IsSystemFrameLine(object line)
        {
            string text = (string)line;
            foreach (string prefix in kSystemFramePrefixes)
                if (text.StartsWith(prefix))
                    return true;
            return false;
        }

        // Cleans a trace for display, giving the runtime's frame lines the
        // engine's file-position shape; with strip, runs of class-library
        // frames collapse to their last line. Null gives "".
        internal static string PostprocessStacktrace(string oldString, bool strip)
        {
            if (oldString == null)
                return "";
            string[] lines = oldString.Split('\n');
            var result = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; i++)
                lines[i] = lines[i].Trim();
            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i];
                if (line.Length == 0 || line[0] == '\n' || line.StartsWith(kSkipPrefix))
                    continue;
                if (strip && line.StartsWith(kStopPrefix))
                    break;
                if (strip && i < lines.Length - 1 && IsSystemFrameLine(line))
                {
                    if (IsSystemFrameLine(lines[i + 1]))
                        continue;
                    int cut = line.IndexOf(kCutMarker);
                    if (cut != -1)
                        line = line.Substring(0, cut);
                }
                if (ShouldSkip(line, strip))
                    continue;
                result.Append(Reshape(line)).Append(kLineBreak);
            }
            return result.ToString();
        }

        static bool ShouldSkip(string line, bool strip)
        {
            foreach (string skip in kSkipTexts)
                if (line.IndexOf(skip) != -1)
                    return true;
            return strip && line.StartsWith(kDelimiterOpen) && line.EndsWith(kDelimiterClose);
        }

        // "at Ns.Class.Method () [0x0001c] in /file.cs:12" becomes
        // "Ns.Class.Method () (at /file.cs:12)".
        static string Reshape(string line)
        {
            if (line.StartsWith(kFramePrefix))
                line = line.Remove(0, 3);
            int span = line.IndexOf(kSpanOpen);
            int spanEnd = span != -1 ? line.IndexOf(kDelimiterClose, span) : -1;
            if (span != -1 && spanEnd > span)
                line = line.Remove(span, spanEnd - span + 1);
            line = RemoveModulePositions(line.Replace(kMissingFile, "")).Replace(projectFolder, "").Replace('\\', '/');
            int marker = line.LastIndexOf(kFileMarker);
            if (marker != -1)
                line = line.Remove(marker, 5).Insert(marker, kFilePositionOpen) + kParametersClose;
            return line;
        }

        // Drops every "  in <module ID>:0" of a line; "  in <" followed by
        // anything else (a real file) stays.
        static string RemoveModulePositions(string line)
        {
            int start = line.IndexOf(kModulePositionOpen);
            while (start != -1)
            {
                int idStart = start + kModulePositionOpen.Length;
                int idEnd = idStart;
                while (idEnd < line.Length && IsModuleIDCharacter(line[idEnd]))
                    idEnd++;
                if (idEnd > idStart && string.CompareOrdinal(line, idEnd, kModulePositionClose, 0, kModulePositionClose.Length) == 0)
                {
                    line = line.Remove(start, idEnd + kModulePositionClose.Length - start);
                    start = line.IndexOf(kModulePositionOpen, start);
                }
                else
                    start = line.IndexOf(kModulePositionOpen, idStart);
            }
            return line;
        }

        static bool IsModuleIDCharacter(char c)
        {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '#' || c == '-';
        }
    }

    // Converts dates to milliseconds since the Unix epoch.
    public static class EpochTime
    {
        static readonly DateTime kEpoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

        // Rounded half to even; beyond the 64-bit range: OverflowException.
        public static long ToUnixMilliseconds(DateTime date)
        {
            return Convert.ToInt64((date.ToUniversalTime() - kEpoch).TotalMilliseconds);
        }
    }
}
