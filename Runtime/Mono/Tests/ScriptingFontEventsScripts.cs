// Managed side of the font hook's tests: the managed Font, whose static
// rebuilt call records the font it was given, and throws while asked to.
using System;

namespace KyvexEngine
{
    public sealed class Font : Object
    {
        public static int rebuiltCalls;
        public static int lastRebuiltFont;
        public static bool refuse;

        static void InvokeTextureRebuilt_Internal(Font font)
        {
            rebuiltCalls++;
            lastRebuiltFont = font.GetInstanceID();
            if (refuse)
                throw new InvalidOperationException("font rebuild refused");
        }
    }
}

namespace KyvexTests
{
    public static class FontEventCalls
    {
        public static void Reset(bool refuse)
        {
            KyvexEngine.Font.rebuiltCalls = 0;
            KyvexEngine.Font.lastRebuiltFont = 0;
            KyvexEngine.Font.refuse = refuse;
        }

        // The calls and the instance ID of the font last given, as "calls,id".
        public static string Calls() { return KyvexEngine.Font.rebuiltCalls + "," + KyvexEngine.Font.lastRebuiltFont; }
    }
}
