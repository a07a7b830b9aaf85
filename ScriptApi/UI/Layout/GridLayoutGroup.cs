namespace KyvexEngine.UI
{
    // Places its children in cells of one fixed size, row by row or column
    // by column from a chosen corner; the block of used cells is aligned in
    // the rect by childAlignment. A fixed column or row count can be asked
    // for; otherwise as many cells fit as the rect allows.
    [ComponentMenu("Layout/Grid Layout Group", 152)]
    public class GridLayoutGroup : LayoutGroup
    {
        public enum Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 }
        public enum Axis { Horizontal = 0, Vertical = 1 }
        public enum Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 }

        [SerializeField] protected Corner m_StartCorner = Corner.UpperLeft;
        [SerializeField] protected Axis m_StartAxis = Axis.Horizontal;
        [SerializeField] protected Vector2 m_CellSize = new Vector2(100, 100);
        [SerializeField] protected Vector2 m_Spacing = Vector2.zero;
        [SerializeField] protected Constraint m_Constraint = Constraint.Flexible;
        [SerializeField] protected int m_ConstraintCount = 2;

        protected GridLayoutGroup() { }

        public Corner startCorner { get { return m_StartCorner; } set { SetProperty(ref m_StartCorner, value); } }
        public Axis startAxis { get { return m_StartAxis; } set { SetProperty(ref m_StartAxis, value); } }
        public Vector2 cellSize { get { return m_CellSize; } set { SetProperty(ref m_CellSize, value); } }
        public Vector2 spacing { get { return m_Spacing; } set { SetProperty(ref m_Spacing, value); } }
        public Constraint constraint { get { return m_Constraint; } set { SetProperty(ref m_Constraint, value); } }
        public int constraintCount { get { return m_ConstraintCount; } set { SetProperty(ref m_ConstraintCount, Mathf.Max(1, value)); } }

        // Loaded data may hold a count below 1, which would divide by zero.
        int usedConstraintCount { get { return Mathf.Max(1, m_ConstraintCount); } }

        static int CeilCount(int count, int per) { return Mathf.CeilToInt(count / (float)per - 0.001f); }

        // The cells of cellSize + spacing that fit in the inner length; at least 1.
        static int FittingCells(float length, int pad, float cell, float gap)
        {
            return Mathf.Max(1, Mathf.FloorToInt((length - pad + gap + 0.001f) / (cell + gap)));
        }

        public override void CalculateLayoutInputHorizontal()
        {
            base.CalculateLayoutInputHorizontal();
            int count = rectChildren.Count;
            int minColumns, preferredColumns;
            switch (m_Constraint)
            {
                case Constraint.FixedColumnCount:
                    minColumns = preferredColumns = usedConstraintCount;
                    break;
                case Constraint.FixedRowCount:
                    minColumns = preferredColumns = CeilCount(count, usedConstraintCount);
                    break;
                default:
                    minColumns = 1;
                    preferredColumns = Mathf.CeilToInt(Mathf.Sqrt(count));
                    break;
            }
            SetLayoutInputForAxis(padding.horizontal + (cellSize.x + spacing.x) * minColumns - spacing.x,
                                  padding.horizontal + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1, 0);
        }

        public override void CalculateLayoutInputVertical()
        {
            int count = rectChildren.Count;
            int rows;
            switch (m_Constraint)
            {
                case Constraint.FixedColumnCount:
                    rows = CeilCount(count, usedConstraintCount);
                    break;
                case Constraint.FixedRowCount:
                    rows = usedConstraintCount;
                    break;
                default:
                    int columns = FittingCells(rectTransform.rect.size.x, padding.horizontal, cellSize.x, spacing.x);
                    rows = Mathf.CeilToInt(count / (float)columns);
                    break;
            }
            float height = padding.vertical + (cellSize.y + spacing.y) * rows - spacing.y;
            SetLayoutInputForAxis(height, height, -1, 1);
        }

        public override void SetLayoutHorizontal() { SetCellsAlongAxis(0); }
        public override void SetLayoutVertical() { SetCellsAlongAxis(1); }

        void SetCellsAlongAxis(int axis)
        {
            int count = rectChildren.Count;
            if (axis == 0)
            {
                // Sizes and anchors first; the vertical step places the cells.
                // A child destroyed since the calculation is skipped, as the
                // placement skips it.
                foreach (RectTransform child in rectChildren)
                {
                    if (child == null)
                        continue;
                    m_Tracker.Add(this, child, DrivenProperties.AnchorsPositionAndSize);
                    child.anchorMin = Vector2.up;
                    child.anchorMax = Vector2.up;
                    child.sizeDelta = cellSize;
                }
                return;
            }

            Vector2 size = rectTransform.rect.size;
            int columns, rows;
            if (m_Constraint == Constraint.FixedColumnCount)
            {
                columns = usedConstraintCount;
                rows = CeilCount(count, columns);
            }
            else if (m_Constraint == Constraint.FixedRowCount)
            {
                rows = usedConstraintCount;
                columns = CeilCount(count, rows);
            }
            else
            {
                columns = cellSize.x + spacing.x <= 0 ? int.MaxValue
                                                      : FittingCells(size.x, padding.horizontal, cellSize.x, spacing.x);
                rows = cellSize.y + spacing.y <= 0 ? int.MaxValue
                                                   : FittingCells(size.y, padding.vertical, cellSize.y, spacing.y);
            }

            int cornerX = (int)startCorner % 2;
            int cornerY = (int)startCorner / 2;
            int perMain, actualColumns, actualRows;
            if (startAxis == Axis.Horizontal)
            {
                perMain = columns;
                actualColumns = Mathf.Clamp(columns, 1, count);
                actualRows = Mathf.Clamp(rows, 1, Mathf.CeilToInt(count / (float)perMain));
            }
            else
            {
                perMain = rows;
                actualRows = Mathf.Clamp(rows, 1, count);
                actualColumns = Mathf.Clamp(columns, 1, Mathf.CeilToInt(count / (float)perMain));
            }

            Vector2 requiredSpace = new Vector2(actualColumns * cellSize.x + (actualColumns - 1) * spacing.x,
                                                actualRows * cellSize.y + (actualRows - 1) * spacing.y);
            Vector2 startOffset = new Vector2(GetStartOffset(0, requiredSpace.x), GetStartOffset(1, requiredSpace.y));

            for (int i = 0; i < count; i++)
            {
                int column, row;
                if (startAxis == Axis.Horizontal)
                {
                    column = i % perMain;
                    row = i / perMain;
                }
                else
                {
                    column = i / perMain;
                    row = i % perMain;
                }
                if (cornerX == 1)
                    column = actualColumns - 1 - column;
                if (cornerY == 1)
                    row = actualRows - 1 - row;
                SetChildAlongAxis(rectChildren[i], 0, startOffset.x + (cellSize.x + spacing.x) * column, cellSize.x);
                SetChildAlongAxis(rectChildren[i], 1, startOffset.y + (cellSize.y + spacing.y) * row, cellSize.y);
            }
        }
    }
}
