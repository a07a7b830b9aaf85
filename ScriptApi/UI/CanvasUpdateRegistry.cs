using System;
using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // Rebuilds the UI elements that changed, once per update, just before the
    // canvases are batched: it is subscribed to Canvas.willRenderCanvases
    // from its first use on. An update runs the three layout stages over the
    // layout queue (shallowest transforms first), the clipping pass, then the
    // two graphic stages over the graphic queue, and empties both queues.
    //
    // An element registered twice is rebuilt once per stage. One that
    // registers for layout during the layout stages joins the stage in
    // progress; one that registers for graphics during the graphic stages
    // waits for the next update. An exception from one element's rebuild is
    // logged with its transform and costs only that call. Main thread only.
    public class CanvasUpdateRegistry
    {
        static CanvasUpdateRegistry s_Instance;

        static readonly Comparison<ICanvasElement> s_SortLayoutFunction = SortLayoutList;

        bool m_PerformingLayoutUpdate;
        bool m_PerformingGraphicUpdate;

        readonly IndexedSet<ICanvasElement> m_LayoutRebuildQueue = new IndexedSet<ICanvasElement>();
        readonly IndexedSet<ICanvasElement> m_GraphicRebuildQueue = new IndexedSet<ICanvasElement>();
        // Graphic registrations made while the graphic stages run, queued after them.
        readonly IndexedSet<ICanvasElement> m_DeferredGraphicRebuilds = new IndexedSet<ICanvasElement>();

        static readonly Predicate<ICanvasElement> s_InvalidEntry = element => element == null || element.IsDestroyed();

        protected CanvasUpdateRegistry()
        {
            Canvas.willRenderCanvases += PerformUpdate;
        }

        public static CanvasUpdateRegistry instance
        {
            get
            {
                if (s_Instance == null)
                    s_Instance = new CanvasUpdateRegistry();
                return s_Instance;
            }
        }

        public static void RegisterForLayoutRebuild(ICanvasElement element)
        {
            instance.m_LayoutRebuildQueue.Add(element);
        }

        public static void RegisterForGraphicRebuild(ICanvasElement element)
        {
            CanvasUpdateRegistry registry = instance;
            if (registry.m_PerformingGraphicUpdate)
                registry.m_DeferredGraphicRebuilds.Add(element);
            else
                registry.m_GraphicRebuildQueue.Add(element);
        }

        // Leaves both queues, except one that is being walked (logged).
        public static void UnregisterFromRebuild(ICanvasElement element)
        {
            instance.RemoveFromQueue(instance.m_LayoutRebuildQueue, instance.m_PerformingLayoutUpdate, element);
            instance.RemoveFromQueue(instance.m_GraphicRebuildQueue, instance.m_PerformingGraphicUpdate, element);
            instance.m_DeferredGraphicRebuilds.Remove(element);
        }

        public static bool IsRebuildingLayout() { return instance.m_PerformingLayoutUpdate; }
        public static bool IsRebuildingGraphics() { return instance.m_PerformingGraphicUpdate; }

        void RemoveFromQueue(IndexedSet<ICanvasElement> queue, bool walking, ICanvasElement element)
        {
            if (walking)
                Debug.LogError(string.Format(UITexts.UnregisterDuringRebuild, element));
            else
                queue.Remove(element);
        }

        void PerformUpdate()
        {
            m_LayoutRebuildQueue.RemoveAll(s_InvalidEntry);
            m_GraphicRebuildQueue.RemoveAll(s_InvalidEntry);

            m_PerformingLayoutUpdate = true;
            m_LayoutRebuildQueue.Sort(s_SortLayoutFunction);
            for (int stage = (int)CanvasUpdate.PreLayout; stage <= (int)CanvasUpdate.PostLayout; stage++)
                RebuildQueue(m_LayoutRebuildQueue, (CanvasUpdate)stage);
            m_LayoutRebuildQueue.Clear();
            m_PerformingLayoutUpdate = false;

            ClipperRegistry.instance.Cull();

            m_PerformingGraphicUpdate = true;
            for (int stage = (int)CanvasUpdate.PreRender; stage < (int)CanvasUpdate.MaxUpdateValue; stage++)
                RebuildQueue(m_GraphicRebuildQueue, (CanvasUpdate)stage);
            m_GraphicRebuildQueue.Clear();
            m_PerformingGraphicUpdate = false;

            for (int i = 0; i < m_DeferredGraphicRebuilds.Count; i++)
                m_GraphicRebuildQueue.Add(m_DeferredGraphicRebuilds[i]);
            m_DeferredGraphicRebuilds.Clear();
        }

        // The count is read again at every step: elements may join the walk.
        static void RebuildQueue(IndexedSet<ICanvasElement> queue, CanvasUpdate stage)
        {
            for (int i = 0; i < queue.Count; i++)
            {
                ICanvasElement element = queue[i];
                if (!ObjectValidForUpdate(element))
                    continue;
                try
                {
                    element.Rebuild(stage);
                }
                catch (Exception e)
                {
                    Debug.LogException(e, element.transform);
                }
            }
        }

        // A plain managed element is always valid; an engine object while its native object lives.
        static bool ObjectValidForUpdate(ICanvasElement element)
        {
            if (element == null)
                return false;
            Object engineObject = element as Object;
            return (object)engineObject == null || engineObject != null;
        }

        static int ParentCount(Transform child)
        {
            if (child == null)
                return 0;
            int count = 0;
            for (Transform parent = child.parent; parent != null; parent = parent.parent)
                count++;
            return count;
        }

        static int SortLayoutList(ICanvasElement x, ICanvasElement y)
        {
            return ParentCount(x.transform) - ParentCount(y.transform);
        }
    }
}
