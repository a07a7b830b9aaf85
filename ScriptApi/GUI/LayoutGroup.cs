using System;
using System.Collections.Generic;
using System.Text;

namespace KyvexEngine
{
    // A layout entry holding child entries in a column (vertical) or a row.
    // At the end of the layout event four passes run over the tree, each
    // through the children's virtual operations: widths are measured
    // bottom-up, placed top-down, then heights are measured (from the
    // placed widths) and placed. Touching margins of neighbours collapse to
    // the larger one; a group's padding and its children's outer margins
    // combine to the larger; surplus space goes to stretching children in
    // proportion to their shares; placed positions and sizes are rounded to
    // whole pixels, halves to the even neighbour. In later events the
    // children are handed out again in request order through a cursor.
    internal class LayoutGroup : LayoutEntry
    {
        internal List<LayoutEntry> entries = new List<LayoutEntry>();
        internal bool vertical = true;
        internal bool originReset;      // children placed from 0, not from the group's own x / y
        internal float spacing;
        // Laid out against its window's rectangle (nothing in the engine sets it:
        // a window's group is laid out at its fixed size).
        internal bool windowFlag;
        internal int windowID = -1;     // the window whose layout this group tops; -1 for none
        internal int cursor;
        internal int stretchableCountX = 100;
        internal int stretchableCountY = 100;
        internal bool widthPaddingForced;   // set by height options
        internal bool heightPaddingForced;  // set by width options
        internal float childMinWidth = 100;
        internal float childMaxWidth = 100;
        internal float childMinHeight = 100;
        internal float childMaxHeight = 100;
        // The style's margin, or the children's outer margins passed outward.
        internal RectOffset margin = new RectOffset();

        public LayoutGroup() : base(0, 0, 0, 0, GUIStyle.none) {}

        public override RectOffset Margin { get { return margin; } }

        public void Add(LayoutEntry entry) { entries.Add(entry); }

        public void ResetCursor() { cursor = 0; }

        // The next child in request order; past the last one the requests
        // differ from the layout event's, which raises an argument error.
        public LayoutEntry NextChild()
        {
            if (cursor < entries.Count)
                return entries[cursor++];
            throw new ArgumentException(string.Format(ScriptApiTexts.LayoutPastLastChild, cursor, entries.Count,
                                                      Event.current.rawType));
        }

        public override void TakeStyleSettings(GUIStyle style)
        {
            base.TakeStyleSettings(style);
            RectOffset styleMargin = style.margin;
            margin.left = styleMargin.left;
            margin.right = styleMargin.right;
            margin.top = styleMargin.top;
            margin.bottom = styleMargin.bottom;
        }

        // A width option makes the height measure use the padding, and a
        // height option the width measure.
        public override void TakeOptions(LayoutOption[] options)
        {
            if (options == null)
                return;
            base.TakeOptions(options);
            foreach (LayoutOption option in options)
            {
                switch (option.kind)
                {
                    case LayoutOptionKind.FixedWidth:
                    case LayoutOptionKind.MinWidth:
                    case LayoutOptionKind.MaxWidth:
                        heightPaddingForced = true;
                        break;
                    case LayoutOptionKind.FixedHeight:
                    case LayoutOptionKind.MinHeight:
                    case LayoutOptionKind.MaxHeight:
                        widthPaddingForced = true;
                        break;
                    case LayoutOptionKind.Spacing:
                        spacing = (int)option.value;
                        break;
                }
            }
        }

        static bool IsSpacer(LayoutEntry entry) { return object.ReferenceEquals(entry.style, GUILayoutUtility.SpacerStyle); }

        bool HasStyle { get { return !object.ReferenceEquals(style, GUIStyle.none); } }

        // The share of the surplus along one axis: where the children get
        // the same fraction t of their ranges, and what each stretch unit
        // gets beyond their maximum.
        static void Shares(float available, float childMin, float childMax, int stretchable, out float t, out float perStretch)
        {
            t = childMin == childMax ? 0 : Mathf.Clamp((available - childMin) / (childMax - childMin), 0, 1);
            perStretch = available > childMax && stretchable >= 1 ? (available - childMax) / stretchable : 0;
        }

        public override void MeasureWidth()
        {
            RectOffset padding = style.padding;
            if (entries.Count == 0)
            {
                minWidth = maxWidth = padding.horizontal;
                return;
            }
            childMinWidth = childMaxWidth = 0;
            stretchableCountX = 0;
            int leftMin = 0, rightMin = 0;
            bool first = true;
            if (vertical)
            {
                foreach (LayoutEntry child in entries)
                {
                    child.MeasureWidth();
                    RectOffset m = child.Margin;
                    if (!IsSpacer(child))
                    {
                        leftMin = first ? m.left : Math.Min(m.left, leftMin);
                        rightMin = first ? m.right : Math.Min(m.right, rightMin);
                        first = false;
                        childMinWidth = Mathf.Max(child.minWidth + m.horizontal, childMinWidth);
                        childMaxWidth = Mathf.Max(child.maxWidth + m.horizontal, childMaxWidth);
                    }
                    stretchableCountX += child.stretchWidth;
                }
                childMinWidth -= leftMin + rightMin;
                childMaxWidth -= leftMin + rightMin;
            }
            else
            {
                int lastMargin = 0;
                foreach (LayoutEntry child in entries)
                {
                    child.MeasureWidth();
                    RectOffset m = child.Margin;
                    if (!IsSpacer(child))
                    {
                        int gap = first ? 0 : Math.Max(lastMargin, m.left);
                        childMinWidth += child.minWidth + spacing + gap;
                        childMaxWidth += child.maxWidth + spacing + gap;
                        lastMargin = m.right;
                        first = false;
                    }
                    else
                    {
                        childMinWidth += child.minWidth;
                        childMaxWidth += child.maxWidth;
                    }
                    stretchableCountX += child.stretchWidth;
                }
                childMinWidth -= spacing;
                childMaxWidth -= spacing;
                leftMin = entries[0].Margin.left;
                rightMin = lastMargin;
            }

            float leftPad = 0, rightPad = 0;
            if (HasStyle || widthPaddingForced)
            {
                leftPad = Math.Max(padding.left, leftMin);
                rightPad = Math.Max(padding.right, rightMin);
            }
            else
            {
                // The children's outer margins become the group's, to collapse with its neighbours.
                margin.left = leftMin;
                margin.right = rightMin;
            }
            minWidth = Mathf.Max(minWidth, childMinWidth + leftPad + rightPad);
            if (maxWidth == 0)
            {
                stretchWidth += stretchableCountX + (style.stretchWidth ? 1 : 0);
                maxWidth = childMaxWidth + leftPad + rightPad;
            }
            else
            {
                stretchWidth = 0;
            }
            maxWidth = Mathf.Max(maxWidth, minWidth);
            if (style.fixedWidth != 0)
            {
                minWidth = maxWidth = style.fixedWidth;
                stretchWidth = 0;
            }
        }

        public override void PlaceHorizontally(float x, float width)
        {
            base.PlaceHorizontally(x, width);
            RectOffset padding = style.padding;
            if (originReset)
                x = 0;
            if (vertical)
            {
                // Every child spans the column, within its margin (and the padding when styled).
                float baseX = HasStyle ? x : x - margin.left;
                float baseWidth = HasStyle ? width : width + margin.horizontal;
                foreach (LayoutEntry child in entries)
                {
                    RectOffset m = child.Margin;
                    int left = HasStyle ? Math.Max(m.left, padding.left) : m.left;
                    int right = HasStyle ? Math.Max(m.right, padding.right) : m.right;
                    float w = baseWidth - right - left;
                    child.PlaceHorizontally(baseX + left, child.stretchWidth != 0 ? w : Mathf.Clamp(w, child.minWidth, child.maxWidth));
                }
                return;
            }
            if (HasStyle)
            {
                int left = padding.left, right = padding.right;
                if (entries.Count != 0)
                {
                    left = Math.Max(left, entries[0].Margin.left);
                    right = Math.Max(right, entries[entries.Count - 1].Margin.right);
                }
                x += left;
                width -= right + left;
            }
            float t, perStretch;
            Shares(width - spacing * (entries.Count - 1), childMinWidth, childMaxWidth, stretchableCountX, out t, out perStretch);
            int lastMargin = 0;
            bool first = true;
            foreach (LayoutEntry child in entries)
            {
                float w = Mathf.Lerp(child.minWidth, child.maxWidth, t);
                if (!IsSpacer(child))
                {
                    RectOffset m = child.Margin;
                    x += Math.Max(lastMargin, first ? 0 : m.left);
                    lastMargin = m.right;
                    first = false;
                }
                w += perStretch * child.stretchWidth;
                child.PlaceHorizontally(Mathf.Round(x), Mathf.Round(w));
                x += w + spacing;
            }
        }

        public override void MeasureHeight()
        {
            RectOffset padding = style.padding;
            if (entries.Count == 0)
            {
                minHeight = maxHeight = padding.vertical;
                return;
            }
            childMinHeight = childMaxHeight = 0;
            stretchableCountY = 0;
            int topMin = 0, bottomMin = 0;
            bool first = true;
            if (vertical)
            {
                int lastBottom = 0;
                foreach (LayoutEntry child in entries)
                {
                    child.MeasureHeight();
                    RectOffset m = child.Margin;
                    if (!IsSpacer(child))
                    {
                        int gap = first ? 0 : Math.Max(lastBottom, m.top);
                        childMinHeight += child.minHeight + spacing + gap;
                        childMaxHeight += child.maxHeight + spacing + gap;
                        lastBottom = m.bottom;
                        first = false;
                    }
                    else
                    {
                        childMinHeight += child.minHeight;
                        childMaxHeight += child.maxHeight;
                    }
                    stretchableCountY += child.stretchHeight;
                }
                childMinHeight -= spacing;
                childMaxHeight -= spacing;
                topMin = entries[0].Margin.top;
                bottomMin = lastBottom;
            }
            else
            {
                foreach (LayoutEntry child in entries)
                {
                    child.MeasureHeight();
                    RectOffset m = child.Margin;
                    if (!IsSpacer(child))
                    {
                        topMin = first ? m.top : Math.Min(m.top, topMin);
                        bottomMin = first ? m.bottom : Math.Min(m.bottom, bottomMin);
                        first = false;
                        childMinHeight = Mathf.Max(child.minHeight, childMinHeight);
                        childMaxHeight = Mathf.Max(child.maxHeight, childMaxHeight);
                    }
                    stretchableCountY += child.stretchHeight;
                }
            }

            float topPad = 0, bottomPad = 0;
            if (HasStyle || heightPaddingForced)
            {
                topPad = Math.Max(padding.top, topMin);
                bottomPad = Math.Max(padding.bottom, bottomMin);
            }
            else
            {
                margin.top = topMin;
                margin.bottom = bottomMin;
            }
            minHeight = Mathf.Max(minHeight, childMinHeight + topPad + bottomPad);
            if (maxHeight == 0)
            {
                stretchHeight += stretchableCountY + (style.stretchHeight ? 1 : 0);
                maxHeight = childMaxHeight + topPad + bottomPad;
            }
            else
            {
                stretchHeight = 0;
            }
            maxHeight = Mathf.Max(maxHeight, minHeight);
            if (style.fixedHeight != 0)
            {
                minHeight = maxHeight = style.fixedHeight;
                stretchHeight = 0;
            }
        }

        public override void PlaceVertically(float y, float height)
        {
            base.PlaceVertically(y, height);
            if (entries.Count == 0)
                return;
            RectOffset padding = style.padding;
            if (originReset)
                y = 0;
            if (!vertical)
            {
                // Every child spans the row, within its margin (and the padding when styled).
                float baseY = HasStyle ? y : y - margin.top;
                float baseHeight = HasStyle ? height : height + margin.vertical;
                foreach (LayoutEntry child in entries)
                {
                    RectOffset m = child.Margin;
                    int top = HasStyle ? Math.Max(m.top, padding.top) : m.top;
                    int bottom = HasStyle ? Math.Max(m.bottom, padding.bottom) : m.bottom;
                    float h = baseHeight - bottom - top;
                    child.PlaceVertically(baseY + top, child.stretchHeight != 0 ? h : Mathf.Clamp(h, child.minHeight, child.maxHeight));
                }
                return;
            }
            if (HasStyle)
            {
                int top = Math.Max(padding.top, entries[0].Margin.top);
                int bottom = Math.Max(padding.bottom, entries[entries.Count - 1].Margin.bottom);
                y += top;
                height -= bottom + top;
            }
            float t, perStretch;
            Shares(height - spacing * (entries.Count - 1), childMinHeight, childMaxHeight, stretchableCountY, out t, out perStretch);
            int lastBottom = 0;
            bool first = true;
            foreach (LayoutEntry child in entries)
            {
                float h = Mathf.Lerp(child.minHeight, child.maxHeight, t);
                if (!IsSpacer(child))
                {
                    RectOffset m = child.Margin;
                    y += Math.Max(lastBottom, first ? 0 : m.top);
                    lastBottom = m.bottom;
                    first = false;
                }
                h += perStretch * child.stretchHeight;
                child.PlaceVertically(Mathf.Round(y), Mathf.Round(h));
                y += h + spacing;
            }
        }

        // The group's line and its children's, indented below it.
        public override string ToString()
        {
            var text = new StringBuilder();
            text.AppendFormat(ScriptApiTexts.LayoutGroupOpenFormat, base.ToString(), childMinHeight).Append('\n');
            indent += 4;
            foreach (LayoutEntry child in entries)
                text.Append(child.ToString()).Append('\n');
            indent -= 4;
            text.Append(Indentation()).Append(ScriptApiTexts.LayoutGroupClose);
            return text.ToString();
        }
    }
}
