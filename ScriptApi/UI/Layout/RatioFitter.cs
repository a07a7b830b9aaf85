namespace KyvexEngine.UI
{
    // Keeps its rect transform at a width-to-height ratio, driven by its own
    // width, its own height, or its parent's size (fitting inside it or
    // covering it). It works at once, outside the layout pass. A ratio that
    // is not a positive finite number is ignored: the rect stays as it is.
    [ComponentMenu("Layout/Aspect Ratio Fitter", 142)]
    [RequiredComponent(typeof(RectTransform))]
    public class AspectRatioFitter : UIBehaviour, ILayoutSelfController
    {
        public enum AspectMode { None = 0, WidthControlsHeight = 1, HeightControlsWidth = 2, FitInParent = 3, EnvelopeParent = 4 }

        [SerializeField] AspectMode m_AspectMode = AspectMode.None;
        [SerializeField] float m_AspectRatio = 1;

        RectTransform m_Rect;
        DrivenRectTracker m_Tracker;

        protected AspectRatioFitter() { }

        public AspectMode aspectMode { get { return m_AspectMode; } set { if (SetPropertyUtility.SetStruct(ref m_AspectMode, value)) SetDirty(); } }
        public float aspectRatio { get { return m_AspectRatio; } set { if (SetPropertyUtility.SetStruct(ref m_AspectRatio, value)) SetDirty(); } }

        RectTransform rectTransform
        {
            get
            {
                if (m_Rect == null)
                    m_Rect = GetComponent<RectTransform>();
                return m_Rect;
            }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            SetDirty();
        }

        protected override void OnDisable()
        {
            m_Tracker.Clear();
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
            base.OnDisable();
        }

        protected override void OnRectTransformDimensionsChange() { UpdateRect(); }

        void UpdateRect()
        {
            if (!IsActive())
                return;
            m_Tracker.Clear();
            // A zero, negative or non-finite ratio would give an infinite or NaN size.
            if (!(m_AspectRatio > 0) || float.IsInfinity(m_AspectRatio))
                return;
            RectTransform rect = rectTransform;
            switch (m_AspectMode)
            {
                case AspectMode.WidthControlsHeight:
                    m_Tracker.Add(this, rect, DrivenProperties.SizeDeltaY);
                    rect.SetSizeWithCurrentAnchors(RectTransform.Axis.Vertical, rect.rect.width / m_AspectRatio);
                    break;
                case AspectMode.HeightControlsWidth:
                    m_Tracker.Add(this, rect, DrivenProperties.SizeDeltaX);
                    rect.SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, rect.rect.height * m_AspectRatio);
                    break;
                case AspectMode.FitInParent:
                case AspectMode.EnvelopeParent:
                    m_Tracker.Add(this, rect, DrivenProperties.AnchorsPositionAndSize);
                    rect.anchorMin = Vector2.zero;
                    rect.anchorMax = Vector2.one;
                    rect.anchoredPosition = Vector2.zero;
                    Vector2 sizeDelta = Vector2.zero;
                    Vector2 parentSize = GetParentSize();
                    if ((parentSize.y * m_AspectRatio < parentSize.x) ^ (m_AspectMode == AspectMode.FitInParent))
                        sizeDelta.y = GetSizeDeltaToProduceSize(parentSize.x / m_AspectRatio, 1, parentSize);
                    else
                        sizeDelta.x = GetSizeDeltaToProduceSize(parentSize.y * m_AspectRatio, 0, parentSize);
                    rect.sizeDelta = sizeDelta;
                    break;
            }
        }

        float GetSizeDeltaToProduceSize(float size, int axis, Vector2 parentSize)
        {
            return size - parentSize[axis] * (rectTransform.anchorMax[axis] - rectTransform.anchorMin[axis]);
        }

        Vector2 GetParentSize()
        {
            RectTransform parent = rectTransform.parent as RectTransform;
            return parent == null ? Vector2.zero : parent.rect.size;
        }

        public virtual void SetLayoutHorizontal() { }
        public virtual void SetLayoutVertical() { }

        protected void SetDirty() { UpdateRect(); }
    }
}
