using System.Reflection;
using KyvexEngine;

namespace KyvexTests
{
    // Fills the application's two log handler slots with recorders; Take
    // gives what they heard since the last call.
    public static class LogCallbackCalls
    {
        static string heard = "";

        static void Fill(string slot, Application.LogCallback handler)
        {
            typeof(Application).GetField(slot, BindingFlags.Static | BindingFlags.NonPublic).SetValue(null, handler);
        }

        public static void Subscribe()
        {
            Fill("s_LogCallbackHandler", (message, stack, type) => heard += "main " + type + " " + message + "\n");
            Fill("s_LogCallbackHandlerThreaded", (message, stack, type) => heard += "any " + type + " " + message + "\n");
        }

        public static void Unsubscribe()
        {
            Fill("s_LogCallbackHandler", null);
            Fill("s_LogCallbackHandlerThreaded", null);
        }

        public static string Take()
        {
            string taken = heard;
            heard = "";
            return taken;
        }
    }
}
