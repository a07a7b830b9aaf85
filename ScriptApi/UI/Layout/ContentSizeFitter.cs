namespace KyvexEngine.UI
{
    // Makes its own rect transform as large as the layout elements on its
    // object ask (a text, a layout group): their min or preferred size, per
    // axis. It runs in the layout pass before the other controllers of its
    // object, so a group there places its children in the fitted rect.
    [ComponentMenu("Layout/Content Size Fitter", 141)]
    [RequiredComponent(typeof(RectTransform))]
    public class ContentSizeFitter : UIBehaviour, ILayoutSelfController
    {
        // Any value other than the first two acts as PreferredSize.
        public enum FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 }

        [SerializeField] protected FitMode m_HorizontalFit = FitMode.Unconstrained;
        [SerializeField] protected FitMode m_VerticalFit = FitMode.Unconstrained;

        RectTransform m_Rect;
        DrivenRectTracker m_Tracker;

        protected ContentSizeFitter() { }

        public FitMode horizontalFit { get { return m_HorizontalFit; } set { if (SetPropertyUtility.SetStruct(ref m_HorizontalFit, value)) SetDirty(); } }
        public FitMode verticalFit { get { return m_VerticalFit; } set { if (SetPropertyUtility.SetStruct(ref m_VerticalFit, value)) SetDirty(); } }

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

        protected override void OnRectTransformDimensionsChange() { SetDirty(); }

        void HandleSelfFittingAlongAxis(int axis)
        {
            FitMode fitting = axis == 0 ? horizontalFit : verticalFit;
            if (fitting == FitMode.Unconstrained)
                return;
            m_Tracker.Add(this, rectTransform, axis == 0 ? DrivenProperties.SizeDeltaX : DrivenProperties.SizeDeltaY);
            float size = fitting == FitMode.MinSize ? LayoutUtility.GetMinSize(m_Rect, axis)
                                                    : LayoutUtility.GetPreferredSize(m_Rect, axis);
            rectTransform.SetSizeWithCurrentAnchors((RectTransform.Axis)axis, size);
        }

        public virtual void SetLayoutHorizontal()
        {
            m_Tracker.Clear();
            HandleSelfFittingAlongAxis(0);
        }

        public virtual void SetLayoutVertical() { HandleSelfFittingAlongAxis(1); }

        protected void SetDirty()
        {
            if (!IsActive())
                return;
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
        }
    }
}
