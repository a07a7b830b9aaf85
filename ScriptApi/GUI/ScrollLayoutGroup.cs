namespace KyvexEngine
{
    // The group standing for the visible area of a laid-out scroll view.
    // Its children are laid out as in any group, but the group itself may
    // be smaller than its content: it keeps the content's measured size,
    // decides while placing whether a horizontal scrollbar is needed, gives
    // the content the space left beside the scrollbars and reports the size
    // of the scrolled client area. A scrollable side asks for at most 32
    // units unless an option set its size.
    internal sealed class ScrollLayoutGroup : LayoutGroup
    {
        internal float contentMinWidth;
        internal float contentMaxWidth;
        internal float contentMinHeight;
        internal float contentMaxHeight;
        internal float clientWidth;
        internal float clientHeight;
        internal bool allowHorizontalScroll = true;
        internal bool allowVerticalScroll = true;
        internal bool needsHorizontalScrollbar;
        internal bool needsVerticalScrollbar;
        // The view shows its horizontal bar even when the content fits, so
        // the content's height must leave room for it.
        internal bool alwaysShowHorizontal;
        // Their fixed height and top margin (horizontal), fixed width and
        // left margin (vertical) are the room a scrollbar takes.
        internal GUIStyle horizontalScrollbar;
        internal GUIStyle verticalScrollbar;

        const float kMinViewExtent = 32;

        float HorizontalBarRoom { get { return horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top; } }
        float VerticalBarRoom { get { return verticalScrollbar.fixedWidth + verticalScrollbar.margin.left; } }

        public override void MeasureWidth()
        {
            float keptMin = minWidth, keptMax = maxWidth;
            if (allowHorizontalScroll)
                minWidth = maxWidth = 0;
            base.MeasureWidth();
            contentMinWidth = minWidth;
            contentMaxWidth = maxWidth;
            if (!allowHorizontalScroll)
                return;
            if (minWidth > kMinViewExtent)
                minWidth = kMinViewExtent;
            if (keptMin != 0)
                minWidth = keptMin;
            if (keptMax != 0)
            {
                maxWidth = keptMax;
                stretchWidth = 0;
            }
        }

        public override void PlaceHorizontally(float x, float width)
        {
            float viewWidth = width;
            if (needsVerticalScrollbar)
                viewWidth -= VerticalBarRoom;
            if (allowHorizontalScroll && viewWidth < contentMinWidth)
            {
                needsHorizontalScrollbar = true;
                minWidth = contentMinWidth;
                maxWidth = contentMaxWidth;
                base.PlaceHorizontally(x, contentMinWidth);
                rect.width = width;
                clientWidth = contentMinWidth;
                return;
            }
            needsHorizontalScrollbar = alwaysShowHorizontal;
            if (allowHorizontalScroll)
            {
                minWidth = contentMinWidth;
                maxWidth = contentMaxWidth;
            }
            base.PlaceHorizontally(x, viewWidth);
            rect.width = width;
            clientWidth = viewWidth;
        }

        public override void MeasureHeight()
        {
            float keptMin = minHeight, keptMax = maxHeight;
            if (allowVerticalScroll)
                minHeight = maxHeight = 0;
            base.MeasureHeight();
            contentMinHeight = minHeight;
            contentMaxHeight = maxHeight;
            if (needsHorizontalScrollbar)
            {
                minHeight += HorizontalBarRoom;
                maxHeight += HorizontalBarRoom;
            }
            if (!allowVerticalScroll)
                return;
            if (minHeight > kMinViewExtent)
                minHeight = kMinViewExtent;
            if (keptMin != 0)
                minHeight = keptMin;
            if (keptMax != 0)
            {
                maxHeight = keptMax;
                stretchHeight = 0;
            }
        }

        public override void PlaceVertically(float y, float height)
        {
            float viewHeight = height;
            if (needsHorizontalScrollbar)
                viewHeight -= HorizontalBarRoom;
            if (allowVerticalScroll && viewHeight < contentMinHeight)
            {
                if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
                {
                    // Room is now made for a vertical scrollbar: the content
                    // is placed again beside it and measured again.
                    clientWidth = rect.width - VerticalBarRoom;
                    if (clientWidth < contentMinWidth)
                        clientWidth = contentMinWidth;
                    float outerWidth = rect.width;
                    PlaceHorizontally(rect.x, clientWidth);
                    MeasureHeight();
                    rect.width = outerWidth;
                }
                float keptMin = minHeight, keptMax = maxHeight;
                minHeight = contentMinHeight;
                maxHeight = contentMaxHeight;
                base.PlaceVertically(y, contentMinHeight);
                minHeight = keptMin;
                maxHeight = keptMax;
                rect.height = height;
                clientHeight = contentMinHeight;
                return;
            }
            if (allowVerticalScroll)
            {
                minHeight = contentMinHeight;
                maxHeight = contentMaxHeight;
            }
            base.PlaceVertically(y, viewHeight);
            rect.height = height;
            clientHeight = viewHeight;
        }
    }
}
