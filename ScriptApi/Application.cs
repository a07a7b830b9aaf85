// The application's script-facing state and events.
namespace KyvexEngine
{
    public sealed class Application
    {
        // Hands a log message to the script's log handlers.
        static void CallLogCallback(string logString, string stackTrace, int type, bool invokedOnMainThread) {}
    }
}
