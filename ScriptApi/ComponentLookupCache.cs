using System;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // The last GetComponent<T>() answer of one receiver (a game object or a
    // component), so that asking again for the same type makes no call into
    // the engine. The engine counts every change that can alter any
    // component query (a component added, removed, moved or destroyed, a
    // wrapper made or released, a script class rebuilt); an answer is used
    // only while the count is the one it was found under, so it is always
    // what the engine would answer now.
    //
    // The answer is kept as the wrapper's address, as the engine writes it
    // into a ComponentSlot: it is copied back into a slot without a cast.
    // The engine holds every wrapper it hands out, at a fixed address, for
    // as long as its object lives, and a released object bumps the count.
    //
    // Threading: answers are kept and used on the main thread only (the
    // only thread the engine gives the count's address to); on other
    // threads every lookup asks the engine.
    internal unsafe struct ComponentLookupCache
    {
        // The engine's change count; null on other threads and before the
        // main thread's first lookup. Read by GetComponent<T> inline.
        [ThreadStatic] internal static int* t_ChangeCount;

        internal Type type;          // the type asked for; null while nothing is kept
        internal IntPtr found;       // the answer's address; zero for null
        internal int changeCount;    // the count the answer was found under

        // Keeps the engine's answer for `asked` (on the main thread only).
        internal void Keep(Type asked, IntPtr answer)
        {
            int* count = t_ChangeCount;
            if (count == null)
            {
                count = (int*)MainThreadChangeCount();
                if (count == null)
                    return;
                t_ChangeCount = count;
            }
            type = asked;
            found = answer;
            changeCount = *count;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern IntPtr MainThreadChangeCount();
    }
}
