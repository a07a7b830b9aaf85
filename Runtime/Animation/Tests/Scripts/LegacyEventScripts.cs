using System.Runtime.CompilerServices;
using KyvexEngine;

namespace KyvexAnimationTests
{
    // Handlers of legacy animation events that reach back into the playing
    // state or component through the test's hooks.
    public class LegacyHandlers : MonoBehaviour
    {
        void Rewind()
        {
            Journal.Add("rewind");
            LegacyHooks.Rewind();
        }
        void Disable()
        {
            Journal.Add("disable");
            LegacyHooks.Disable();
        }
        void Sender(AnimationEvent value)
        {
            Journal.Add("legacy " + value.isFiredByLegacy + " " + (value.animationState != null));
        }
    }

    public static class LegacyHooks
    {
        // Sets the time of the state the test plays.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Rewind();
        // Disables the Animation component the test names.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Disable();
    }
}
