namespace KyvexEngine.UI
{
    // Clips the graphics below it to its own rectangle without the stencil
    // buffer. So far it answers where that rectangle lies in the space of its
    // canvas; the clipping of its targets builds on that. Main thread only.
    [ComponentMenu("UI/2D Rect Mask", 13)]
    [RequiredComponent(typeof(RectTransform))]
    public class RectMask2D : UIBehaviour
    {
        readonly RectangularVertexClipper m_VertexClipper = new RectangularVertexClipper();
        RectTransform m_RectTransform;

        protected RectMask2D() { }

        // In the local space of the nearest canvas, on this object or above;
        // a mask under no canvas raises the null-reference error.
        public Rect canvasRect
        {
            get { return m_VertexClipper.GetCanvasRect(rectTransform, GetComponentInParent<Canvas>()); }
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
