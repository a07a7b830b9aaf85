// Managed side of the unused-asset collection tests: engine objects kept by
// script statics, directly or through a plain managed object.

// Managed twin of the native collectable probe; `held` stands in for a
// script's field that refers to another engine object.
namespace KyvexEngine
{
    public class CollectableProbe : Object
    {
        public Object held;
    }
}

namespace KyvexTests
{
    public static class AssetKeeper
    {
        public static KyvexEngine.Object direct;
        public static Node chain;

        public static void Keep(KyvexEngine.Object directly, KyvexEngine.Object throughNode)
        {
            direct = directly;
            chain = new Node { payload = throughNode };
        }

        public static void Clear()
        {
            direct = null;
            chain = null;
        }

        public static void Hold(KyvexEngine.CollectableProbe holder, KyvexEngine.Object held)
        {
            holder.held = held;
        }
    }
}
