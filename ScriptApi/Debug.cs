using System;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // Writing to the engine log from scripts.
    public static class Debug
    {
        // Levels of Internal_Log.
        const int kLog = 0;
        const int kWarning = 1;
        const int kError = 2;

        public static void Log(object message) { Internal_Log(kLog, message != null ? message.ToString() : "Null", null); }
        public static void Log(object message, Object context) { Internal_Log(kLog, message != null ? message.ToString() : "Null", context); }
        public static void LogWarning(object message) { Internal_Log(kWarning, message != null ? message.ToString() : "Null", null); }
        public static void LogError(object message) { Internal_Log(kError, message != null ? message.ToString() : "Null", null); }
        public static void LogError(object message, Object context) { Internal_Log(kError, message != null ? message.ToString() : "Null", context); }
        public static void LogException(Exception exception) { Internal_LogException(exception, null); }
        public static void LogException(Exception exception, Object context) { Internal_LogException(exception, context); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Log(int level, string message, Object context);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LogException(Exception exception, Object context);
    }
}
