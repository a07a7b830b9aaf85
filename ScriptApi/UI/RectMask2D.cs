using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // Clips the graphics below it to its own rectangle without the stencil
    // buffer. So far it answers where that rectangle lies in the space of its
    // canvas and keeps its clip targets, which it hands its last clip
    // rectangle when they join and clears when they leave; the clipping of
    // its targets builds on that. Main thread only.
    [ComponentMenu("UI/2D Rect Mask", 13)]
    [RequiredComponent(typeof(RectTransform))]
    public class RectMask2D : UIBehaviour
    {
        readonly RectangularVertexClipper m_VertexClipper = new RectangularVertexClipper();
        RectTransform m_RectTransform;
        readonly List<IClippable> m_ClipTargets = new List<IClippable>();
        Rect m_LastClipRectCanvasSpace = new Rect(0, 0, 0, 0);
        bool m_LastValidClipRect = false;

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
    }
}
