using System;

namespace KyvexEngine.UI
{
    // The process-wide set of active clippers, which the canvas update
    // registry asks to clip once per update. Clippers register when enabled
    // and unregister when disabled. A component clipper with no canvas on
    // its object or above is skipped: it has no canvas space to clip in. A
    // clipper that throws is logged and costs only its own pass: the others
    // still clip, and the update goes on to the graphic rebuilds. Main
    // thread only.
    public class ClipperRegistry
    {
        static ClipperRegistry s_Instance;

        readonly IndexedSet<IClipper> m_Clippers = new IndexedSet<IClipper>();

        protected ClipperRegistry() { }

        public static ClipperRegistry instance
        {
            get
            {
                if (s_Instance == null)
                    s_Instance = new ClipperRegistry();
                return s_Instance;
            }
        }

        // In set order: registration order, changed only where removals moved the last clipper forward.
        public void Cull()
        {
            for (int i = 0; i < m_Clippers.Count; i++)
            {
                IClipper clipper = m_Clippers[i];
                if (!HasCanvasSpace(clipper))
                    continue;
                try
                {
                    clipper.PerformClipping();
                }
                catch (Exception e)
                {
                    Debug.LogException(e, clipper as Object);
                }
            }
        }

        // A plain managed clipper always; a component while it lives under a canvas.
        static bool HasCanvasSpace(IClipper clipper)
        {
            Component component = clipper as Component;
            if ((object)component == null)
                return true;
            return component != null && component.GetComponentInParent<Canvas>() != null;
        }

        public static void Register(IClipper c)
        {
            if (c == null)
                return;
            instance.m_Clippers.Add(c);
        }

        public static void Unregister(IClipper c)
        {
            instance.m_Clippers.Remove(c);
        }
    }
}
