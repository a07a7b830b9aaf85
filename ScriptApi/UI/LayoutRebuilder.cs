using System;
using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // One queued auto-layout pass over a layout root: the topmost rect
    // transform above a change whose parents are all enabled layout groups.
    // Requests climb to the root and queue one rebuilder for it with the
    // canvas update registry, whose set keeps one per root however often it
    // is asked for in a frame (rebuilders are equal when their rect
    // transforms are, and hash by the rect transform's hash taken at
    // creation, usable after it is destroyed). In the Layout stage the
    // rebuilder computes horizontal sizes bottom-up and places horizontally
    // top-down, then does the same vertically, so heights may depend on the
    // final widths. Main thread only.
    public struct LayoutRebuilder : ICanvasElement
    {
        readonly RectTransform m_ToRebuild;
        readonly int m_CachedHashFromTransform;

        static readonly Predicate<Component> s_DisabledBehaviour =
            e => e is Behaviour && !((Behaviour)e).isActiveAndEnabled;
        static readonly EngineAction<Component> s_CalculateHorizontal = e => ((ILayoutElement)e).CalculateLayoutInputHorizontal();
        static readonly EngineAction<Component> s_ControlHorizontal = e => ((ILayoutController)e).SetLayoutHorizontal();
        static readonly EngineAction<Component> s_CalculateVertical = e => ((ILayoutElement)e).CalculateLayoutInputVertical();
        static readonly EngineAction<Component> s_ControlVertical = e => ((ILayoutController)e).SetLayoutVertical();

        static LayoutRebuilder()
        {
            RectTransform.reapplyDrivenProperties += ReapplyDrivenProperties;
        }

        LayoutRebuilder(RectTransform controller)
        {
            m_ToRebuild = controller;
            // A null root is allowed: its rebuild does nothing.
            m_CachedHashFromTransform = (object)controller == null ? 0 : controller.GetHashCode();
        }

        public Transform transform { get { return m_ToRebuild; } }

        public bool IsDestroyed() { return m_ToRebuild == null; }

        public void Rebuild(CanvasUpdate executing)
        {
            if (executing != CanvasUpdate.Layout)
                return;
            PerformLayoutCalculation(m_ToRebuild, s_CalculateHorizontal);
            PerformLayoutControl(m_ToRebuild, s_ControlHorizontal);
            PerformLayoutCalculation(m_ToRebuild, s_CalculateVertical);
            PerformLayoutControl(m_ToRebuild, s_ControlVertical);
        }

        // Lays the root out now, outside the registry; nothing climbs. A null
        // or destroyed root is left alone.
        public static void ForceRebuildLayoutImmediate(RectTransform layoutRoot)
        {
            new LayoutRebuilder(layoutRoot).Rebuild(CanvasUpdate.Layout);
        }

        // A rect transform neither inside a layout group nor a controller itself queues nothing.
        public static void MarkLayoutForRebuild(RectTransform rect)
        {
            if (rect == null)
                return;
            RectTransform layoutRoot = rect;
            while (true)
            {
                RectTransform parent = layoutRoot.parent as RectTransform;
                if (!ValidLayoutGroup(parent))
                    break;
                layoutRoot = parent;
            }
            if (layoutRoot == rect && !ValidController(layoutRoot))
                return;
            MarkLayoutRootForRebuild(layoutRoot);
        }

        static void ReapplyDrivenProperties(RectTransform driven) { MarkLayoutForRebuild(driven); }

        static bool ValidLayoutGroup(RectTransform parent) { return HasEnabled(parent, typeof(ILayoutGroup)); }

        static bool ValidController(RectTransform layoutRoot) { return HasEnabled(layoutRoot, typeof(ILayoutController)); }

        static bool HasEnabled(RectTransform rect, Type kind)
        {
            if (rect == null)
                return false;
            List<Component> components = EnabledComponents(rect, kind);
            bool any = components.Count > 0;
            ListPool<Component>.Release(components);
            return any;
        }

        // The rect's components of the kind that are not disabled behaviours,
        // in a list from the pool, which the caller gives back.
        static List<Component> EnabledComponents(RectTransform rect, Type kind)
        {
            List<Component> components = ListPool<Component>.Get();
            rect.GetComponents(kind, components);
            StripDisabledBehavioursFromList(components);
            return components;
        }

        static void MarkLayoutRootForRebuild(RectTransform controller)
        {
            if (controller == null)
                return;
            CanvasUpdateRegistry.RegisterForLayoutRebuild(new LayoutRebuilder(controller));
        }

        // Behaviours that are not active and enabled leave; other components stay.
        public static void StripDisabledBehavioursFromList(List<Component> components)
        {
            components.RemoveAll(s_DisabledBehaviour);
        }

        // Children before parents; a rect transform without an enabled layout
        // element ends the descent.
        static void PerformLayoutCalculation(RectTransform rect, EngineAction<Component> action)
        {
            if (rect == null)
                return;
            List<Component> components = EnabledComponents(rect, typeof(ILayoutElement));
            try
            {
                if (components.Count == 0)
                    return;
                for (int i = 0; i < rect.childCount; i++)
                    PerformLayoutCalculation(rect.GetChild(i) as RectTransform, action);
                for (int i = 0; i < components.Count; i++)
                    action(components[i]);
            }
            finally
            {
                ListPool<Component>.Release(components);
            }
        }

        // Parents before children, self-sizing controllers before the others
        // of their object; a rect transform without an enabled controller
        // ends the descent.
        static void PerformLayoutControl(RectTransform rect, EngineAction<Component> action)
        {
            if (rect == null)
                return;
            List<Component> components = EnabledComponents(rect, typeof(ILayoutController));
            try
            {
                if (components.Count == 0)
                    return;
                for (int i = 0; i < components.Count; i++)
                    if (components[i] is ILayoutSelfController)
                        action(components[i]);
                for (int i = 0; i < components.Count; i++)
                    if (!(components[i] is ILayoutSelfController))
                        action(components[i]);
                for (int i = 0; i < rect.childCount; i++)
                    PerformLayoutControl(rect.GetChild(i) as RectTransform, action);
            }
            finally
            {
                ListPool<Component>.Release(components);
            }
        }

        public override bool Equals(object obj)
        {
            return obj is LayoutRebuilder && ((LayoutRebuilder)obj).m_ToRebuild == m_ToRebuild;
        }

        public override int GetHashCode() { return m_CachedHashFromTransform; }

        public override string ToString() { return UITexts.LayoutRebuilderPrefix + m_ToRebuild; }
    }
}
