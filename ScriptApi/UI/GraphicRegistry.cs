using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // Which graphics belong to each canvas: graphics add and remove
    // themselves as they are enabled, disabled and moved, and the graphic
    // raycaster asks for a canvas's set. A canvas keeps its (possibly empty)
    // set once it had one; a set's order is registration order, changed only
    // where a removal moved the last graphic into the freed place. Null and
    // destroyed canvases are ignored. Main thread only.
    public class GraphicRegistry
    {
        static GraphicRegistry s_Instance;
        static readonly List<Graphic> s_EmptyList = new List<Graphic>();

        readonly Dictionary<Canvas, IndexedSet<Graphic>> m_Graphics = new Dictionary<Canvas, IndexedSet<Graphic>>();

        protected GraphicRegistry() { }

        public static GraphicRegistry instance
        {
            get
            {
                if (s_Instance == null)
                    s_Instance = new GraphicRegistry();
                return s_Instance;
            }
        }

        public static void RegisterGraphicForCanvas(Canvas c, Graphic graphic)
        {
            if (c == null)
                return;
            IndexedSet<Graphic> graphics;
            if (!instance.m_Graphics.TryGetValue(c, out graphics))
            {
                graphics = new IndexedSet<Graphic>();
                instance.m_Graphics.Add(c, graphics);
            }
            graphics.Add(graphic);
        }

        public static void UnregisterGraphicForCanvas(Canvas c, Graphic graphic)
        {
            if (c == null)
                return;
            IndexedSet<Graphic> graphics;
            if (instance.m_Graphics.TryGetValue(c, out graphics))
                graphics.Remove(graphic);
        }

        // The canvas must not be a null reference.
        public static IList<Graphic> GetGraphicsForCanvas(Canvas canvas)
        {
            IndexedSet<Graphic> graphics;
            if (instance.m_Graphics.TryGetValue(canvas, out graphics))
                return graphics;
            return s_EmptyList;
        }
    }
}
