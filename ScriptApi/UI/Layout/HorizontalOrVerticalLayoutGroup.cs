namespace KyvexEngine.UI
{
    // A group that lines its children up along one axis with a gap between
    // them. Along that axis the children grow together from their min towards
    // their preferred sizes, and then share what is left by their flexible
    // sizes; across it each fills the inner size within its own limits.
    public abstract class HorizontalOrVerticalLayoutGroup : LayoutGroup
    {
        [SerializeField] protected float m_Spacing = 0;
        [SerializeField] protected bool m_ChildForceExpandWidth = true;
        [SerializeField] protected bool m_ChildForceExpandHeight = true;

        public float spacing { get { return m_Spacing; } set { SetProperty(ref m_Spacing, value); } }
        public bool childForceExpandWidth { get { return m_ChildForceExpandWidth; } set { SetProperty(ref m_ChildForceExpandWidth, value); } }
        public bool childForceExpandHeight { get { return m_ChildForceExpandHeight; } set { SetProperty(ref m_ChildForceExpandHeight, value); } }

        bool ForceExpand(int axis) { return axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight; }

        int Padding(int axis) { return axis == 0 ? padding.horizontal : padding.vertical; }

        void ChildSizes(RectTransform child, int axis, out float min, out float preferred, out float flexible)
        {
            min = LayoutUtility.GetMinSize(child, axis);
            preferred = LayoutUtility.GetPreferredSize(child, axis);
            flexible = LayoutUtility.GetFlexibleSize(child, axis);
            if (ForceExpand(axis))
                flexible = Mathf.Max(flexible, 1);
        }

        protected void CalcAlongAxis(int axis, bool isVertical)
        {
            float pad = Padding(axis);
            float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
            bool alongOtherAxis = isVertical ^ (axis == 1);
            foreach (RectTransform child in rectChildren)
            {
                float min, preferred, flexible;
                ChildSizes(child, axis, out min, out preferred, out flexible);
                if (alongOtherAxis)
                {
                    totalMin = Mathf.Max(min + pad, totalMin);
                    totalPreferred = Mathf.Max(preferred + pad, totalPreferred);
                    totalFlexible = Mathf.Max(flexible, totalFlexible);
                }
                else
                {
                    totalMin += min + spacing;
                    totalPreferred += preferred + spacing;
                    totalFlexible += flexible;
                }
            }
            if (!alongOtherAxis && rectChildren.Count > 0)
            {
                totalMin -= spacing;
                totalPreferred -= spacing;
            }
            totalPreferred = Mathf.Max(totalMin, totalPreferred);
            SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
        }

        protected void SetChildrenAlongAxis(int axis, bool isVertical)
        {
            float size = rectTransform.rect.size[axis];
            bool alongOtherAxis = isVertical ^ (axis == 1);
            if (alongOtherAxis)
            {
                float inner = size - Padding(axis);
                foreach (RectTransform child in rectChildren)
                {
                    float min, preferred, flexible;
                    ChildSizes(child, axis, out min, out preferred, out flexible);
                    float required = ClampLowerFirst(inner, min, flexible > 0 ? size : preferred);
                    SetChildAlongAxis(child, axis, GetStartOffset(axis, required), required);
                }
                return;
            }

            float pos = axis == 0 ? padding.left : padding.top;
            float totalMin = GetTotalMinSize(axis), totalPreferred = GetTotalPreferredSize(axis);
            float totalFlexible = GetTotalFlexibleSize(axis);
            if (totalFlexible == 0 && totalPreferred < size)
                pos = GetStartOffset(axis, totalPreferred - Padding(axis));
            float lerp = totalMin == totalPreferred ? 0 : Mathf.Clamp01((size - totalMin) / (totalPreferred - totalMin));
            float extra = size > totalPreferred && totalFlexible > 0 ? (size - totalPreferred) / totalFlexible : 0;
            foreach (RectTransform child in rectChildren)
            {
                float min, preferred, flexible;
                ChildSizes(child, axis, out min, out preferred, out flexible);
                float childSize = min + (preferred - min) * lerp + flexible * extra;
                SetChildAlongAxis(child, axis, pos, childSize);
                pos += childSize + spacing;
            }
        }

        // Below low gives low, else above high gives high.
        static float ClampLowerFirst(float value, float low, float high)
        {
            if (value < low)
                return low;
            return value > high ? high : value;
        }
    }

    // Lines its children up from left to right.
    [ComponentMenu("Layout/Horizontal Layout Group", 150)]
    public class HorizontalLayoutGroup : HorizontalOrVerticalLayoutGroup
    {
        protected HorizontalLayoutGroup() { }

        public override void CalculateLayoutInputHorizontal()
        {
            base.CalculateLayoutInputHorizontal();
            CalcAlongAxis(0, false);
        }

        public override void CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
        public override void SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
        public override void SetLayoutVertical() { SetChildrenAlongAxis(1, false); }
    }

    // Lines its children up from top to bottom.
    [ComponentMenu("Layout/Vertical Layout Group", 151)]
    public class VerticalLayoutGroup : HorizontalOrVerticalLayoutGroup
    {
        protected VerticalLayoutGroup() { }

        public override void CalculateLayoutInputHorizontal()
        {
            base.CalculateLayoutInputHorizontal();
            CalcAlongAxis(0, true);
        }

        public override void CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
        public override void SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
        public override void SetLayoutVertical() { SetChildrenAlongAxis(1, true); }
    }
}
