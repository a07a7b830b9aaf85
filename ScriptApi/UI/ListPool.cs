using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // A process-wide pool of lists of T, one per element type: Get gives an
    // empty list, Release empties it (keeping its capacity) and keeps it.
    // Callers release on every way out of the operation that took the list.
    // Main thread only.
    public static class ListPool<T>
    {
        static readonly EngineAction<List<T>> s_ClearOnRelease = list => list.Clear();
        static readonly ObjectPool<List<T>> s_Pool = new ObjectPool<List<T>>(null, s_ClearOnRelease);

        public static List<T> Get() { return s_Pool.Get(); }

        public static void Release(List<T> toRelease) { s_Pool.Release(toRelease); }
    }
}
