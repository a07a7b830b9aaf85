using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The base of the components that place the child rect transforms of
    // their object. As a layout element it reports what its children need
    // (so groups nest and fitters can size them); as a layout group a change
    // inside it rebuilds from the outermost group. The rebuilder calls the
    // four steps in order: horizontal input, horizontal placement, vertical
    // input, vertical placement. Main thread only.
    [RequiredComponent(typeof(RectTransform))]
    public abstract class LayoutGroup : UIBehaviour, ILayoutElement, ILayoutGroup
    {
        [SerializeField] protected RectOffset m_Padding = new RectOffset();
        [FormerlySerializedAs("m_Alignment")]
        [SerializeField] protected TextAnchor m_ChildAlignment = TextAnchor.UpperLeft;

        RectTransform m_Rect;
        protected DrivenRectTracker m_Tracker;
        Vector2 m_TotalMinSize = Vector2.zero;
        Vector2 m_TotalPreferredSize = Vector2.zero;
        Vector2 m_TotalFlexibleSize = Vector2.zero;
        readonly List<RectTransform> m_RectChildren = new List<RectTransform>();

        protected LayoutGroup() { }

        public RectOffset padding { get { return m_Padding; } set { SetProperty(ref m_Padding, value); } }
        public TextAnchor childAlignment { get { return m_ChildAlignment; } set { SetProperty(ref m_ChildAlignment, value); } }

        protected RectTransform rectTransform
        {
            get
            {
                if (m_Rect == null)
                    m_Rect = GetComponent<RectTransform>();
                return m_Rect;
            }
        }

        // The children taking part, as the last horizontal calculation found them.
        protected List<RectTransform> rectChildren { get { return m_RectChildren; } }

        public virtual void CalculateLayoutInputHorizontal()
        {
            m_RectChildren.Clear();
            RectTransform rect = rectTransform;
            for (int i = 0; i < rect.childCount; i++)
            {
                RectTransform child = rect.GetChild(i) as RectTransform;
                if (child == null || !child.gameObject.activeInHierarchy)
                    continue;
                // The ignorer counts whether or not it is enabled.
                ILayoutIgnorer ignorer = child.GetComponent(typeof(ILayoutIgnorer)) as ILayoutIgnorer;
                if (ignorer != null && ignorer.ignoreLayout)
                    continue;
                m_RectChildren.Add(child);
            }
            m_Tracker.Clear();
        }

        public abstract void CalculateLayoutInputVertical();
        public abstract void SetLayoutHorizontal();
        public abstract void SetLayoutVertical();

        public virtual float minWidth { get { return m_TotalMinSize.x; } }
        public virtual float preferredWidth { get { return m_TotalPreferredSize.x; } }
        public virtual float flexibleWidth { get { return m_TotalFlexibleSize.x; } }
        public virtual float minHeight { get { return m_TotalMinSize.y; } }
        public virtual float preferredHeight { get { return m_TotalPreferredSize.y; } }
        public virtual float flexibleHeight { get { return m_TotalFlexibleSize.y; } }
        public virtual int layoutPriority { get { return 0; } }

        protected float GetTotalMinSize(int axis) { return m_TotalMinSize[axis]; }
        protected float GetTotalPreferredSize(int axis) { return m_TotalPreferredSize[axis]; }
        protected float GetTotalFlexibleSize(int axis) { return m_TotalFlexibleSize[axis]; }

        protected void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis)
        {
            m_TotalMinSize[axis] = totalMin;
            m_TotalPreferredSize[axis] = totalPreferred;
            m_TotalFlexibleSize[axis] = totalFlexible;
        }

        // Where the first child starts on the axis so that a block of that
        // size (padding not included) sits as childAlignment says.
        protected float GetStartOffset(int axis, float requiredSpaceWithoutPadding)
        {
            float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal : padding.vertical);
            float available = rectTransform.rect.size[axis];
            float surplus = available - required;
            float factor = axis == 0 ? ((int)childAlignment % 3) * 0.5f : ((int)childAlignment / 3) * 0.5f;
            return (axis == 0 ? padding.left : padding.top) + surplus * factor;
        }

        // pos inside the parent's left (axis 0) or top (axis 1) edge.
        protected void SetChildAlongAxis(RectTransform rect, int axis, float pos, float size)
        {
            if (rect == null)
                return;
            m_Tracker.Add(this, rect, DrivenProperties.AnchorsPositionAndSize);
            rect.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform.Edge.Left : RectTransform.Edge.Top, pos, size);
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

        protected override void OnDidApplyAnimationProperties() { SetDirty(); }

        protected override void OnRectTransformDimensionsChange()
        {
            base.OnRectTransformDimensionsChange();
            if (isRootLayoutGroup)
                SetDirty();
        }

        protected virtual void OnTransformChildrenChanged() { SetDirty(); }

        // No parent, or a parent without any layout group, enabled or not.
        bool isRootLayoutGroup
        {
            get
            {
                Transform parent = transform.parent;
                return parent == null || parent.GetComponent(typeof(ILayoutGroup)) == null;
            }
        }

        protected void SetProperty<T>(ref T currentValue, T newValue)
        {
            if ((currentValue == null && newValue == null) || (currentValue != null && currentValue.Equals(newValue)))
                return;
            currentValue = newValue;
            SetDirty();
        }

        protected void SetDirty()
        {
            if (!IsActive())
                return;
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
        }
    }
}
