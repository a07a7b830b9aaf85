namespace KyvexEngine
{
    // What a slider keeps between events while it is dragged: where the
    // drag began and the value then. One per control ID, kept by the
    // control-state cache.
    internal sealed class SliderDragState
    {
        internal float dragOrigin;      // mouse offset along the track at the press
        internal float dragStartValue;
        internal bool dragging;         // a thumb drag, not a trough press
    }

    // One slider for one event: a track with a thumb covering `size` of the
    // range from start to end (end may lie below start: reversed). A press
    // on the thumb drags it; a press on the trough pages towards the mouse
    // at once, then after 250 ms every 30 ms until the thumb reaches the
    // mouse (a slider of size 0 jumps under the mouse instead). A slider
    // whose thumb cannot move (start = end, a track no longer than its
    // padding and thumb, a value or range that is not finite) draws the
    // track and hands the value back. Rebuilt for every event; what lasts
    // lives in the hot control, the drag state and GUI's repeat time and
    // trough side.
    internal struct SliderTracker
    {
        const float kMinThumbHit = 12;

        readonly Rect position;
        readonly float value;
        readonly float size;
        readonly float start;
        readonly float end;
        readonly GUIStyle trackStyle;
        readonly GUIStyle thumbStyle;
        readonly bool horizontal;
        readonly int controlID;

        public SliderTracker(Rect position, float value, float size, float start, float end, GUIStyle trackStyle,
                             GUIStyle thumbStyle, bool horizontal, int controlID)
        {
            this.position = position;
            this.value = value;
            this.size = size;
            this.start = start;
            this.end = end;
            this.trackStyle = trackStyle;
            this.thumbStyle = thumbStyle;
            this.horizontal = horizontal;
            this.controlID = controlID;
        }

        static bool IsFinite(float f) { return !float.IsNaN(f) && !float.IsInfinity(f); }

        Vector2 Mouse { get { return Event.current.mousePosition; } }

        float Clamp(float v) { return Mathf.Clamp(v, Mathf.Min(start, end), Mathf.Max(start, end) - size); }
        float ClampedValue { get { return Clamp(value); } }

        float ThumbLength
        {
            get
            {
                if (horizontal)
                    return thumbStyle.fixedWidth != 0 ? thumbStyle.fixedWidth : thumbStyle.padding.horizontal;
                return thumbStyle.fixedHeight != 0 ? thumbStyle.fixedHeight : thumbStyle.padding.vertical;
            }
        }

        float PixelsPerUnit
        {
            get
            {
                RectOffset pad = trackStyle.padding;
                float track = horizontal ? position.width - pad.horizontal : position.height - pad.vertical;
                return (track - ThumbLength) / (end - start);
            }
        }

        // Whether the thumb can move: a finite value over a non-empty range
        // with a finite, non-zero number of pixels per unit (the drag and
        // the jump divide by it).
        bool Movable
        {
            get
            {
                float p = PixelsPerUnit;
                return start != end && IsFinite(value) && IsFinite(size) && IsFinite(p) && p != 0;
            }
        }

        Rect ThumbArea
        {
            get
            {
                float p = PixelsPerUnit, c = ClampedValue;
                RectOffset pad = trackStyle.padding;
                bool forward = start < end;
                float offset = (forward ? c - start : c + size - start) * p;
                float length = forward ? size * p + ThumbLength : ThumbLength - size * p;
                if (horizontal)
                {
                    if (forward)
                        return new Rect(offset + position.x + pad.left, position.y + pad.top, length, position.height - pad.vertical);
                    // The reversed horizontal thumb spans the track's full height.
                    return new Rect(offset + position.x + pad.left, position.y, length, position.height);
                }
                return new Rect(position.x + pad.left, offset + position.y + pad.top, position.width - pad.horizontal, length);
            }
        }

        Rect ThumbHitArea
        {
            get
            {
                Rect r = ThumbArea;
                if (r.width < kMinThumbHit)
                {
                    r.x -= (kMinThumbHit - r.width) * 0.5f;
                    r.width = kMinThumbHit;
                }
                if (r.height < kMinThumbHit)
                {
                    r.y -= (kMinThumbHit - r.height) * 0.5f;
                    r.height = kMinThumbHit;
                }
                return r;
            }
        }

        float MouseOffset { get { return horizontal ? Mouse.x - position.x : Mouse.y - position.y; } }
        float ThumbFarEdge { get { return horizontal ? ThumbArea.xMax - position.x : ThumbArea.yMax - position.y; } }

        int MouseTroughSide
        {
            get
            {
                Rect thumb = ThumbArea;
                return (horizontal ? Mouse.x > thumb.x : Mouse.y > thumb.y) ? 1 : -1;
            }
        }

        bool PagingAllowed { get { return size != 0 && GUI.usePageScrollbars; } }

        float PagedValue
        {
            get
            {
                float step = (start > end ? -1 : 1) * size * 0.9f;
                return MouseOffset <= ThumbFarEdge ? Clamp(value - step) : Clamp(value + step);
            }
        }

        // The value that centres the thumb under the mouse (not clamped).
        float ValueAtMouse
        {
            get
            {
                Rect thumb = ThumbArea;
                float t = horizontal ? thumb.width : thumb.height;
                return (MouseOffset - t * 0.5f) / PixelsPerUnit + start - size * 0.5f;
            }
        }

        SliderDragState DragState { get { return (SliderDragState)GUIUtility.GetControlState(typeof(SliderDragState), controlID); } }

        void StartDrag(float from)
        {
            SliderDragState state = DragState;
            state.dragOrigin = MouseOffset;
            state.dragStartValue = from;
            state.dragging = true;
        }

        // The value after the current event.
        public float Run()
        {
            if (trackStyle == null || thumbStyle == null)
                return value;
            switch (Event.current.GetTypeForControl(controlID))
            {
                case EventType.MouseDown: return OnMouseDown();
                case EventType.MouseDrag: return OnMouseDrag();
                case EventType.MouseUp: return OnMouseUp();
                case EventType.Repaint: return OnRepaint();
                default: return value;
            }
        }

        float OnMouseDown()
        {
            if (!position.Contains(Mouse) || !Movable)
                return value;
            GUI.SetTroughSide(0);
            GUIUtility.hotControl = controlID;
            Event.current.Use();
            if (ThumbHitArea.Contains(Mouse))
            {
                StartDrag(ClampedValue);
                return value;
            }
            GUI.changed = true;
            if (PagingAllowed)
            {
                DragState.dragging = false;
                GUI.SetNextRepeatTime(GUI.Now + 250);
                GUI.SetTroughSide(MouseTroughSide);
                return PagedValue;
            }
            float atMouse = ValueAtMouse;
            StartDrag(atMouse);
            return Clamp(atMouse);
        }

        float OnMouseDrag()
        {
            if (GUIUtility.hotControl != controlID || !Movable)
                return value;
            SliderDragState state = DragState;
            if (!state.dragging)
                return value;
            GUI.changed = true;
            Event.current.Use();
            return Clamp(state.dragStartValue + (MouseOffset - state.dragOrigin) / PixelsPerUnit);
        }

        float OnMouseUp()
        {
            if (GUIUtility.hotControl == controlID)
            {
                Event.current.Use();
                GUIUtility.hotControl = 0;
            }
            return value;
        }

        float OnRepaint()
        {
            trackStyle.Draw(position, GUIContent.none, controlID);
            if (start != end)
            {
                Rect thumb = ThumbArea;
                if (IsFinite(thumb.x) && IsFinite(thumb.y) && IsFinite(thumb.width) && IsFinite(thumb.height))
                    thumbStyle.Draw(thumb, GUIContent.none, controlID);
            }
            if (GUIUtility.hotControl != controlID || !position.Contains(Mouse) || !Movable)
                return value;
            if (ThumbArea.Contains(Mouse))
            {
                // A trough press that the thumb has reached stops repeating.
                if (GUI.GetTroughSide() != 0)
                    GUIUtility.hotControl = 0;
                return value;
            }
            GUI.InternalRepaintEditorWindow();
            double now = GUI.Now;
            if (now < GUI.GetNextRepeatTime() || MouseTroughSide != GUI.GetTroughSide())
                return value;
            GUI.SetNextRepeatTime(now + 30);
            if (!PagingAllowed)
                return ClampedValue;
            DragState.dragging = false;
            GUI.changed = true;
            return PagedValue;
        }
    }

    public static partial class GUI
    {
        // Runs one slider (the scrollbars' core) for the current event and
        // answers its value.
        internal static float SliderControl(Rect position, float value, float size, float start, float end, GUIStyle trackStyle,
                                            GUIStyle thumbStyle, bool horizontal, int id)
        {
            GUIUtility.RequireInsideOnGUI();
            return new SliderTracker(position, value, size, start, end, trackStyle, thumbStyle, horizontal, id).Run();
        }
    }
}
