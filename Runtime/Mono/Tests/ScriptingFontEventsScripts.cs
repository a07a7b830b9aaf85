// Managed side of the font hook's tests: a stand-in for the managed Font's
// static rebuilt call (the test points the engine's method table at it),
// which records the font it was given, and throws while asked to.
using System;

namespace KyvexTests
{
    public static class FontEventCalls
    {
        static int rebuiltCalls;
        static int lastRebuiltFont;
        static bool refuse;

        public static void Reset(bool refuseCalls)
        {
            rebuiltCalls = 0;
            lastRebuiltFont = 0;
            refuse = refuseCalls;
        }

        public static void InvokeTextureRebuilt_Internal(KyvexEngine.Font font)
        {
            rebuiltCalls++;
            lastRebuiltFont = font.GetInstanceID();
            if (refuse)
                throw new InvalidOperationException("font rebuild refused");
        }

        // The calls and the instance ID of the font last given, as "calls,id".
        public static string Calls() { return rebuiltCalls + "," + lastRebuiltFont; }
    }
}
