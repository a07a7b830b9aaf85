namespace KyvexEngine
{
    // Controls placed by the automatic layout instead of by rectangles: each
    // requests its rectangle in the layout event and gets it placed in the
    // later events of the pass. A label, a fixed space, an area at a screen
    // rectangle inside which the layout runs on its own, and a scroll view
    // whose content is laid out; areas and scroll views may nest, and each
    // opening is matched by its closing call in the same event. Main
    // thread, inside OnGUI.
    public static class GUIAutoLayout
    {
        // Options passed with a request.
        public static LayoutOption FixedWidth(float width) { return new LayoutOption(LayoutOptionKind.FixedWidth, width); }
        public static LayoutOption FixedHeight(float height) { return new LayoutOption(LayoutOptionKind.FixedHeight, height); }
        public static LayoutOption MaxWidth(float maxWidth) { return new LayoutOption(LayoutOptionKind.MaxWidth, maxWidth); }
        public static LayoutOption StretchHeight(bool expand) { return new LayoutOption(LayoutOptionKind.StretchHeight, expand ? 1 : 0); }

        public static void LabelControl(GUIContent content, params LayoutOption[] options)
        {
            LabelControl(content, GUI.ActiveSkin.labelStyle, options);
        }

        public static void LabelControl(GUIContent content, GUIStyle style, params LayoutOption[] options)
        {
            Rect rect = GUILayoutUtility.ReserveRect(content, style, options);
            GUI.LabelControl(rect, content, style);
        }

        // Room of pixels along the enclosing group: height in a column, width in a row.
        public static void SpaceControl(float pixels)
        {
            GUIUtility.RequireInsideOnGUI();
            if (GUILayoutUtility.current.topGroup.vertical)
                GUILayoutUtility.ReserveSizedRect(0, pixels, GUILayoutUtility.SpacerStyle, new[] { FixedHeight(pixels) });
            else
                GUILayoutUtility.ReserveSizedRect(pixels, 0, GUILayoutUtility.SpacerStyle, new[] { FixedWidth(pixels) });
        }

        public static void OpenAreaControl(Rect screenRect) { OpenAreaControl(screenRect, GUIContent.none, GUIStyle.none); }

        // Inside the area the origin is the area's corner and drawing is
        // clipped to it. The layout event opens it from screenRect's corner
        // to the group's previous far corner; later events at the placed
        // rectangle of screenRect's size.
        public static void OpenAreaControl(Rect screenRect, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireInsideOnGUI();
            LayoutGroup group = GUILayoutUtility.OpenArea(style, typeof(LayoutGroup));
            if (Event.current.type == EventType.Layout)
            {
                group.originReset = true;
                group.minWidth = group.maxWidth = screenRect.width;
                group.minHeight = group.maxHeight = screenRect.height;
                group.rect = Rect.MinMaxRect(screenRect.xMin, screenRect.yMin, group.rect.xMax, group.rect.yMax);
            }
            GUI.OpenClipGroup(group.rect, content, style);
        }

        // In a used event nothing is closed (the clip stack's end check
        // does not report used events).
        public static void CloseAreaControl()
        {
            GUIUtility.RequireInsideOnGUI();
            if (Event.current.type == EventType.Used)
                return;
            GUILayoutUtility.CloseGroup();
            GUI.CloseClipGroup();
        }

        public static Vector2 OpenScrollViewControl(Vector2 scrollPosition, params LayoutOption[] options)
        {
            GUISkin skin = GUI.ActiveSkin;
            return OpenScrollViewControl(scrollPosition, false, false, skin.horizontalScrollbarStyle, skin.verticalScrollbarStyle,
                                         skin.scrollViewStyle, options);
        }

        // Answers the scroll position to keep and pass back. The scrollbars
        // show where the content's measured size exceeds the view.
        public static Vector2 OpenScrollViewControl(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                                    GUIStyle horizontalScrollbarStyle, GUIStyle verticalScrollbarStyle,
                                                    GUIStyle backgroundStyle, params LayoutOption[] options)
        {
            GUIUtility.RequireInsideOnGUI();
            var group = (ScrollLayoutGroup)GUILayoutUtility.OpenGroup(backgroundStyle, null, typeof(ScrollLayoutGroup));
            if (Event.current.type == EventType.Layout)
            {
                group.originReset = true;
                group.vertical = true;
                group.stretchWidth = 1;
                group.stretchHeight = 1;
                group.verticalScrollbar = verticalScrollbarStyle;
                group.horizontalScrollbar = horizontalScrollbarStyle;
                group.needsVerticalScrollbar = alwaysShowVertical;
                group.needsHorizontalScrollbar = alwaysShowHorizontal;
                group.alwaysShowHorizontal = alwaysShowHorizontal;
                group.TakeOptions(options);
            }
            return GUI.OpenScrollArea(group.rect, scrollPosition, new Rect(0, 0, group.clientWidth, group.clientHeight),
                                      alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbarStyle, verticalScrollbarStyle,
                                      backgroundStyle);
        }

        public static void CloseScrollViewControl() { CloseScrollViewControl(true); }

        public static void CloseScrollViewControl(bool handleScrollWheel)
        {
            GUILayoutUtility.CloseGroup();
            GUI.CloseScrollArea(handleScrollWheel);
        }
    }
}
