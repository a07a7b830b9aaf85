using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // Clips the graphics below it to its own rectangle without the stencil
    // buffer: once a frame (from the clipper registry, after layout) it
    // intersects its rectangle with those of the rect masks above it, up to
    // the canvas, hands the result in canvas space to its clip targets when
    // it changed, and lets every target cull itself against it. It also
    // refuses raycasts outside its rectangle while it is active and enabled.
    // Main thread only.
    [ComponentMenu("UI/2D Rect Mask", 13)]
    [RequiredComponent(typeof(RectTransform))]
    public class RectMask2D : UIBehaviour, IClipper, ICanvasRaycastFilter
    {
        readonly RectangularVertexClipper m_VertexClipper = new RectangularVertexClipper();
        RectTransform m_RectTransform;
        readonly List<IClippable> m_ClipTargets = new List<IClippable>();
        Rect m_LastClipRectCanvasSpace = new Rect(0, 0, 0, 0);
        bool m_LastValidClipRect = false;
        bool m_ShouldRecalculateClipRects;
        readonly List<RectMask2D> m_Clippers = new List<RectMask2D>();

        protected RectMask2D() { }

        // In the local space of the nearest canvas, on this object or above;
        // a mask under no canvas raises the null-reference error.
        public Rect canvasRect
        {
            get { return m_VertexClipper.GetCanvasRect(rectTransform, GetComponentInParent<Canvas>()); }
        }

        // A target joins once; it gets the last clip rectangle and culls against it.
        public void AddClippable(IClippable clippable)
        {
            if (clippable == null)
                return;
            if (!m_ClipTargets.Contains(clippable))
                m_ClipTargets.Add(clippable);
            clippable.SetClipRect(m_LastClipRectCanvasSpace, m_LastValidClipRect);
            clippable.Cull(m_LastClipRectCanvasSpace, m_LastValidClipRect);
        }

        // The target stops clipping and leaves.
        public void RemoveClippable(IClippable clippable)
        {
            if (clippable == null)
                return;
            clippable.SetClipRect(new Rect(), false);
            m_ClipTargets.Remove(clippable);
        }

        public RectTransform rectTransform
        {
            get
            {
                if ((object)m_RectTransform == null)
                    m_RectTransform = GetComponent<RectTransform>();
                return m_RectTransform;
            }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_ShouldRecalculateClipRects = true;
            ClipperRegistry.Register(this);
            MaskUtilities.Notify2DMaskStateChanged(this);
            MarkMasksBelowForRecalculation();
        }

        protected override void OnDisable()
        {
            base.OnDisable();
            m_ClipTargets.Clear();
            m_Clippers.Clear();
            ClipperRegistry.Unregister(this);
            MaskUtilities.Notify2DMaskStateChanged(this);
            MarkMasksBelowForRecalculation();
        }

        // The rect masks below this one (and beside it, on its object) clip
        // to its rectangle too while it is on: switching it on or off makes
        // them gather their masks again, or they would go on clipping by a
        // mask that is off, or ignore one that came on.
        void MarkMasksBelowForRecalculation()
        {
            List<RectMask2D> masks = ListPool<RectMask2D>.Get();
            try
            {
                GetComponentsInChildren(masks);
                for (int i = 0; i < masks.Count; ++i)
                    if (masks[i] != this)
                        masks[i].m_ShouldRecalculateClipRects = true;
            }
            finally
            {
                ListPool<RectMask2D>.Release(masks);
            }
        }

        protected override void OnTransformParentChanged()
        {
            base.OnTransformParentChanged();
            m_ShouldRecalculateClipRects = true;
        }

        protected override void OnCanvasHierarchyChanged()
        {
            base.OnCanvasHierarchyChanged();
            m_ShouldRecalculateClipRects = true;
        }

        // A mask that is off clips nothing, so it refuses no point either.
        public virtual bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera)
        {
            if (!isActiveAndEnabled)
                return true;
            return RectTransformUtility.RectangleContainsScreenPoint(rectTransform, sp, eventCamera);
        }

        public virtual void PerformClipping()
        {
            if (m_ShouldRecalculateClipRects)
            {
                MaskUtilities.GetRectMasksForClip(this, m_Clippers);
                m_ShouldRecalculateClipRects = false;
            }
            bool validRect;
            Rect clipRect = Clipping.FindCullAndClipWorldRect(m_Clippers, out validRect);
            if (clipRect != m_LastClipRectCanvasSpace)
            {
                for (int i = 0; i < m_ClipTargets.Count; ++i)
                    m_ClipTargets[i].SetClipRect(clipRect, validRect);
                m_LastClipRectCanvasSpace = clipRect;
                m_LastValidClipRect = validRect;
            }
            for (int i = 0; i < m_ClipTargets.Count; ++i)
                m_ClipTargets[i].Cull(m_LastClipRectCanvasSpace, m_LastValidClipRect);
        }
    }
}
