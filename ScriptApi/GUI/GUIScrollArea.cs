namespace KyvexEngine
{
    // What a scroll area remembers between events: where it was opened, the
    // part of its content it shows, and the scroll position, which a wheel
    // event handled at the closing call hands to the next opening. One per
    // control ID, kept by the control-state cache.
    internal sealed class ScrollAreaState
    {
        internal Rect outerRect;
        // The visible part in content coordinates: the content's origin, the
        // area's size less the scrollbars.
        internal Rect shownRect;
        internal Rect contentRect;
        internal Vector2 scrollOffset;
        internal bool offsetPending;  // the next opening takes scrollOffset
    }

    // Clip groups move the GUI origin to a rectangle and clip what is drawn
    // inside to it; scroll areas do the same with a scroll offset, show
    // scrollbars where the content is larger than the area, and scroll with
    // the mouse wheel. Each opening is matched by its closing call in the
    // same event. Main thread, inside OnGUI.
    public static partial class GUI
    {
        const float kWheelStep = 20;  // pixels per wheel delta unit

        internal static void OpenClipGroup(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireInsideOnGUI();
            int id = GUIUtility.GetControlID(clipGroupHint, FocusType.Passive);
            Event e = Event.current;
            if (!object.ReferenceEquals(content, GUIContent.none) || !object.ReferenceEquals(style, GUIStyle.none))
            {
                if (e.type == EventType.Repaint)
                    style.Draw(position, content, id, false);
                else if (position.Contains(e.mousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
        }

        internal static void CloseClipGroup() { GUIClip.Pop(); }

        static float FiniteOrZero(float f) { return float.IsNaN(f) || float.IsInfinity(f) ? 0 : f; }

        static bool IsNone(GUIStyle style) { return object.ReferenceEquals(style, GUIStyle.none); }

        // Where a scroll position goes without a scrollbar: 0, or within the
        // content's overflow for the none style (so scripts can scroll such
        // an area themselves).
        static float PositionWithoutBar(float position, GUIStyle bar, float overflow)
        {
            return IsNone(bar) ? ClampToOverflow(position, overflow) : 0;
        }

        // Within [0, overflow]; content that fits (overflow < 0) gives 0.
        static float ClampToOverflow(float position, float overflow) { return ClampToRange(position, 0, Mathf.Max(overflow, 0)); }

        // Requests the ids a scrollbar takes, so later controls keep theirs.
        static void SkipScrollbarIDs()
        {
            GUIUtility.GetControlID(sliderHint, FocusType.Passive);
            GUIUtility.GetControlID(holdButtonHint, FocusType.Passive);
            GUIUtility.GetControlID(holdButtonHint, FocusType.Passive);
        }

        // Opens the area and answers the scroll position to use (and to pass
        // back at the next opening).
        internal static Vector2 OpenScrollArea(Rect position, Vector2 scrollPosition, Rect contentRect, bool alwaysShowHorizontal,
                                               bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                               GUIStyle background)
        {
            GUIUtility.RequireInsideOnGUI();
            int id = GUIUtility.GetControlID(scrollAreaHint, FocusType.Passive);
            var state = (ScrollAreaState)GUIUtility.GetControlState(typeof(ScrollAreaState), id);
            if (state.offsetPending)
            {
                scrollPosition = state.scrollOffset;
                state.offsetPending = false;
            }
            // A position that is not a finite number is the content's start.
            scrollPosition.x = FiniteOrZero(scrollPosition.x);
            scrollPosition.y = FiniteOrZero(scrollPosition.y);
            state.outerRect = position;
            state.scrollOffset = scrollPosition;
            state.contentRect = contentRect;
            state.shownRect = new Rect(contentRect.x, contentRect.y, position.width, position.height);
            scrollAreaStates.Push(state);

            Rect clip = position;
            Event e = Event.current;
            switch (e.type)
            {
                case EventType.Used:
                    break;
                case EventType.Layout:
                    SkipScrollbarIDs();
                    SkipScrollbarIDs();
                    break;
                default:
                {
                    GUIStyle h = horizontalScrollbar, v = verticalScrollbar;
                    // The room a bar takes counts its margin towards the content
                    // in the clip and in the shown part alike.
                    float hRoom = h.fixedHeight + h.margin.top, vRoom = v.fixedWidth + v.margin.left;
                    bool needH = false, needV = false;
                    if (alwaysShowHorizontal || contentRect.width > clip.width)
                    {
                        state.shownRect.height = position.height - hRoom;
                        clip.height -= hRoom;
                        needH = true;
                    }
                    if (alwaysShowVertical || contentRect.height > clip.height)
                    {
                        state.shownRect.width = position.width - vRoom;
                        clip.width -= vRoom;
                        needV = true;
                        if (!needH && contentRect.width > clip.width)
                        {
                            state.shownRect.height = position.height - hRoom;
                            clip.height -= hRoom;
                            needH = true;
                        }
                    }
                    if (e.type == EventType.Repaint && !IsNone(background))
                        background.Draw(position, position.Contains(e.mousePosition), false, needH && needV, false);
                    if (needH && !IsNone(h))
                    {
                        scrollPosition.x = HorizontalScrollbarControl(new Rect(position.x, position.yMax - h.fixedHeight, clip.width, h.fixedHeight),
                                                                      scrollPosition.x, clip.width, 0, contentRect.width, h);
                    }
                    else
                    {
                        SkipScrollbarIDs();
                        scrollPosition.x = PositionWithoutBar(scrollPosition.x, h, contentRect.width - position.width);
                    }
                    if (needV && !IsNone(v))
                    {
                        scrollPosition.y = VerticalScrollbarControl(new Rect(clip.xMax + v.margin.left, clip.y, v.fixedWidth, clip.height),
                                                                    scrollPosition.y, clip.height, 0, contentRect.height, v);
                    }
                    else
                    {
                        SkipScrollbarIDs();
                        scrollPosition.y = PositionWithoutBar(scrollPosition.y, v, contentRect.height - position.height);
                    }
                    break;
                }
            }
            GUIClip.Push(clip, new Vector2(Mathf.Round(-scrollPosition.x - contentRect.x), Mathf.Round(-scrollPosition.y - contentRect.y)),
                         Vector2.zero, false);
            return scrollPosition;
        }

        // Closes the innermost area; a wheel event over it moves the position
        // the next opening takes, 20 pixels per delta unit, within the
        // content's overflow.
        internal static void CloseScrollArea(bool handleScrollWheel)
        {
            ScrollAreaState state = scrollAreaStates.Peek();
            GUIUtility.RequireInsideOnGUI();
            GUIClip.Pop();
            scrollAreaStates.Pop();
            Event e = Event.current;
            if (!handleScrollWheel || e.type != EventType.ScrollWheel || !state.outerRect.Contains(e.mousePosition))
                return;
            Vector2 delta = e.delta;
            state.scrollOffset.x = ClampToOverflow(state.scrollOffset.x + delta.x * kWheelStep, state.contentRect.width - state.shownRect.width);
            state.scrollOffset.y = ClampToOverflow(state.scrollOffset.y + delta.y * kWheelStep, state.contentRect.height - state.shownRect.height);
            state.offsetPending = true;
            e.Use();
        }
    }
}
