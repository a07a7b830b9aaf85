using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The raycasters that are enabled in the scene, in the order they were
    // enabled; each is listed at most once. Raycasters add and remove
    // themselves. Main thread only.
    public static class RaycasterManager
    {
        static readonly List<BaseRaycaster> s_Raycasters = new List<BaseRaycaster>();

        public static void AddRaycaster(BaseRaycaster baseRaycaster)
        {
            if (s_Raycasters.Contains(baseRaycaster))
                return;
            s_Raycasters.Add(baseRaycaster);
        }

        // The list itself: callers only read it.
        public static List<BaseRaycaster> GetRaycasters() { return s_Raycasters; }

        public static void RemoveRaycasters(BaseRaycaster baseRaycaster)
        {
            if (!s_Raycasters.Contains(baseRaycaster))
                return;
            s_Raycasters.Remove(baseRaycaster);
        }
    }
}
