using System;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // Writing to the engine log from scripts. Log and LogError without a
    // context log a fixed placeholder for a null message; LogWarning and
    // LogError with a context raise NullReferenceException for it.
    public static class Debug
    {
        // Levels of Internal_Log; any other level logs an assert.
        const int kLog = 0;
        const int kWarning = 1;
        const int kError = 2;

        internal const string NullMessage = "Null";

        public static void Log(object message) { Internal_Log(kLog, message != null ? message.ToString() : NullMessage, null); }
        public static void Log(object message, Object context) { Internal_Log(kLog, message != null ? message.ToString() : NullMessage, context); }
        public static void LogWarning(object message) { Internal_Log(kWarning, message.ToString(), null); }
        public static void LogWarning(object message, Object context) { Internal_Log(kWarning, message.ToString(), context); }
        public static void LogError(object message) { Internal_Log(kError, message != null ? message.ToString() : NullMessage, null); }
        public static void LogError(object message, Object context) { Internal_Log(kError, message.ToString(), context); }
        public static void LogException(Exception exception) { Internal_LogException(exception, null); }
        public static void LogException(Exception exception, Object context) { Internal_LogException(exception, context); }

        public static extern bool isDebugBuild { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Log(int level, string message, Object context);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LogException(Exception exception, Object context);
    }
}
