using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The walks that masks, rect masks and maskable graphics share: the
    // sorting root, the stencil depth, the rect masks above an element, and
    // telling the elements below a mask that its state changed. Component
    // lists come from the list pool and go back before each returns. Main
    // thread only.
    public class MaskUtilities
    {
        // Tells every maskable component below the mask (not on its own object) to count its masks again.
        public static void NotifyStencilStateChanged(Component mask)
        {
            NotifyBelow<IMaskable>(mask, maskable => maskable.RecalculateMasking());
        }

        // Tells every clippable component below the mask (not on its own object) to find its rect mask again.
        public static void Notify2DMaskStateChanged(Component mask)
        {
            NotifyBelow<IClippable>(mask, clippable => clippable.RecalculateClipping());
        }

        // The components of type T in the mask's active descendants, not those on its own object.
        static void NotifyBelow<T>(Component mask, EngineAction<T> notify) where T : class
        {
            List<Component> components = ListPool<Component>.Get();
            try
            {
                mask.GetComponentsInChildren(components);
                for (int i = 0; i < components.Count; i++)
                {
                    if (components[i] == null || components[i].gameObject == mask.gameObject)
                        continue;
                    T target = components[i] as T;
                    if (target != null)
                        notify(target);
                }
            }
            finally
            {
                ListPool<Component>.Release(components);
            }
        }

        // The first transform up from start whose canvas overrides sorting;
        // else the top-most transform with a canvas; null when none has one.
        public static Transform FindRootSortOverrideCanvas(Transform start)
        {
            Transform root = null;
            for (Transform t = start; t != null; t = t.parent)
            {
                Canvas canvas = t.GetComponent<Canvas>();
                if (canvas == null)
                    continue;
                if (canvas.overrideSorting)
                    return t;
                root = t;
            }
            return root;
        }

        // The masks above the transform (not on it) up to and including
        // stopAfter, one at most per transform: an active mask whose graphic
        // is active.
        public static int GetStencilDepth(Transform transform, Transform stopAfter)
        {
            int depth = 0;
            if (transform == stopAfter)
                return depth;
            List<Mask> masks = ListPool<Mask>.Get();
            try
            {
                for (Transform t = transform.parent; t != null; t = t.parent)
                {
                    t.GetComponents(masks);
                    for (int i = 0; i < masks.Count; ++i)
                    {
                        Mask mask = masks[i];
                        if (mask != null && mask.IsActive() && mask.graphic != null && mask.graphic.IsActive())
                        {
                            ++depth;
                            break;
                        }
                    }
                    if (t == stopAfter)
                        break;
                }
            }
            finally
            {
                ListPool<Mask>.Release(masks);
            }
            return depth;
        }

        // The nearest active rect mask above the clippable (never on its own
        // object), looking no further than the first transform with a canvas.
        public static RectMask2D GetRectMaskForClippable(IClippable clippable)
        {
            List<RectMask2D> masks = ListPool<RectMask2D>.Get();
            try
            {
                for (Transform t = clippable.rectTransform.parent; t != null; t = t.parent)
                {
                    t.GetComponents(masks);
                    for (int i = 0; i < masks.Count; ++i)
                        if (masks[i] != null && masks[i].IsActive())
                            return masks[i];
                    if (HasCanvas(t))
                        break;
                }
                return null;
            }
            finally
            {
                ListPool<RectMask2D>.Release(masks);
            }
        }

        // The active rect masks from the clipper's own object up, nearest
        // first, looking no further than the first transform with a canvas.
        public static void GetRectMasksForClip(RectMask2D clipper, List<RectMask2D> masks)
        {
            masks.Clear();
            List<RectMask2D> found = ListPool<RectMask2D>.Get();
            try
            {
                for (Transform t = clipper.transform; t != null; t = t.parent)
                {
                    t.GetComponents(found);
                    for (int i = 0; i < found.Count; ++i)
                        if (found[i] != null && found[i].IsActive())
                            masks.Add(found[i]);
                    if (HasCanvas(t))
                        break;
                }
            }
            finally
            {
                ListPool<RectMask2D>.Release(found);
            }
        }

        static bool HasCanvas(Transform t) { return t.GetComponent<Canvas>() != null; }
    }
}
