using System;
using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The combined layout sizes of a rect transform from all its layout
    // elements: the highest priority that sets a value wins, ties go to the
    // larger value, negative values never count, and when nothing sets a
    // value the answer is 0. Axis 0 is horizontal, 1 vertical. Main thread only.
    public static class LayoutUtility
    {
        static readonly Func<ILayoutElement, float> s_MinWidth = e => e.minWidth;
        static readonly Func<ILayoutElement, float> s_PreferredWidth = e => e.preferredWidth;
        static readonly Func<ILayoutElement, float> s_FlexibleWidth = e => e.flexibleWidth;
        static readonly Func<ILayoutElement, float> s_MinHeight = e => e.minHeight;
        static readonly Func<ILayoutElement, float> s_PreferredHeight = e => e.preferredHeight;
        static readonly Func<ILayoutElement, float> s_FlexibleHeight = e => e.flexibleHeight;

        public static float GetMinSize(RectTransform rect, int axis) { return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect); }
        public static float GetPreferredSize(RectTransform rect, int axis) { return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect); }
        public static float GetFlexibleSize(RectTransform rect, int axis) { return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect); }

        public static float GetMinWidth(RectTransform rect) { return GetLayoutProperty(rect, s_MinWidth, 0); }

        // Never below the min width.
        public static float GetPreferredWidth(RectTransform rect)
        {
            return Mathf.Max(GetLayoutProperty(rect, s_MinWidth, 0), GetLayoutProperty(rect, s_PreferredWidth, 0));
        }

        public static float GetFlexibleWidth(RectTransform rect) { return GetLayoutProperty(rect, s_FlexibleWidth, 0); }

        public static float GetMinHeight(RectTransform rect) { return GetLayoutProperty(rect, s_MinHeight, 0); }

        public static float GetPreferredHeight(RectTransform rect)
        {
            return Mathf.Max(GetLayoutProperty(rect, s_MinHeight, 0), GetLayoutProperty(rect, s_PreferredHeight, 0));
        }

        public static float GetFlexibleHeight(RectTransform rect) { return GetLayoutProperty(rect, s_FlexibleHeight, 0); }

        public static float GetLayoutProperty(RectTransform rect, Func<ILayoutElement, float> property, float defaultValue)
        {
            ILayoutElement source;
            return GetLayoutProperty(rect, property, defaultValue, out source);
        }

        // A null rect answers 0, not the default; source is the element whose value won, or null.
        public static float GetLayoutProperty(RectTransform rect, Func<ILayoutElement, float> property, float defaultValue, out ILayoutElement source)
        {
            source = null;
            if (rect == null)
                return 0;
            float best = defaultValue;
            int bestPriority = int.MinValue;
            List<Component> components = ListPool<Component>.Get();
            try
            {
                rect.GetComponents(typeof(ILayoutElement), components);
                for (int i = 0; i < components.Count; i++)
                {
                    ILayoutElement element = components[i] as ILayoutElement;
                    Behaviour behaviour = components[i] as Behaviour;
                    if ((object)behaviour != null && !behaviour.isActiveAndEnabled)
                        continue;
                    int priority = element.layoutPriority;
                    if (priority < bestPriority)
                        continue;
                    float value = property(element);
                    if (value < 0)
                        continue;
                    if (priority > bestPriority)
                    {
                        best = value;
                        bestPriority = priority;
                        source = element;
                    }
                    else if (value > best)
                    {
                        best = value;
                        source = element;
                    }
                }
            }
            finally
            {
                ListPool<Component>.Release(components);
            }
            return best;
        }
    }
}
