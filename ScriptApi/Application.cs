// The application's script-facing state and events.
namespace KyvexEngine
{
    // The kinds of log message, in the engine log's numbering.
    public enum LogType
    {
        Error = 0,
        Assert = 1,
        Warning = 2,
        Log = 3,
        Exception = 4
    }

    public sealed class Application
    {
        // Hands a log message to the script's log handlers.
        static void CallLogCallback(string logString, string stackTrace, LogType type, bool invokedOnMainThread) {}
    }
}
