namespace KyvexEngine
{
    // Scrollbars: a slider between two arrow buttons. The track is drawn in
    // the scrollbar's style; its thumb and arrows in the current skin's
    // styles named after it with a part suffix. A held arrow steps the
    // value at once, then after 250 ms every 30 ms. Main thread, inside
    // OnGUI.
    public static partial class GUI
    {
        public static float HorizontalScrollbarControl(Rect position, float value, float size, float leftValue, float rightValue,
                                                       GUIStyle style)
        {
            GUISkin skin = ActiveSkin;
            GUIStyle thumb = skin.GetStyle(style.name + ScriptApiTexts.ScrollbarThumbSuffix);
            GUIStyle left = skin.GetStyle(style.name + ScriptApiTexts.ScrollbarLeftButtonSuffix);
            GUIStyle right = skin.GetStyle(style.name + ScriptApiTexts.ScrollbarRightButtonSuffix);
            return ScrollbarControl(position, value, size, leftValue, rightValue, style, thumb, left, right, true);
        }

        public static float VerticalScrollbarControl(Rect position, float value, float size, float topValue, float bottomValue,
                                                     GUIStyle style)
        {
            GUISkin skin = ActiveSkin;
            GUIStyle thumb = skin.GetStyle(style.name + ScriptApiTexts.ScrollbarThumbSuffix);
            GUIStyle up = skin.GetStyle(style.name + ScriptApiTexts.ScrollbarUpButtonSuffix);
            GUIStyle down = skin.GetStyle(style.name + ScriptApiTexts.ScrollbarDownButtonSuffix);
            return ScrollbarControl(position, value, size, topValue, bottomValue, style, thumb, up, down, false);
        }

        // The arrows take their styles' fixed sizes at the two ends (left
        // and right, or top and bottom), the track the rest. The result is
        // always within the range, a value that is not a number its lower end.
        internal static float ScrollbarControl(Rect position, float value, float size, float leftValue, float rightValue,
                                               GUIStyle trackStyle, GUIStyle thumbStyle, GUIStyle leftButtonStyle,
                                               GUIStyle rightButtonStyle, bool horizontal)
        {
            GUIUtility.RequireInsideOnGUI();
            int id = GUIUtility.GetControlID(sliderHint, FocusType.Passive, position);
            Rect track, lower, upper;
            if (horizontal)
            {
                float l = leftButtonStyle.fixedWidth, r = rightButtonStyle.fixedWidth;
                track = new Rect(position.x + l, position.y, position.width - l - r, position.height);
                lower = new Rect(position.x, position.y, l, position.height);
                upper = new Rect(position.xMax - r, position.y, r, position.height);
            }
            else
            {
                float l = leftButtonStyle.fixedHeight, r = rightButtonStyle.fixedHeight;
                track = new Rect(position.x, position.y + l, position.width, position.height - l - r);
                lower = new Rect(position.x, position.y, position.width, l);
                upper = new Rect(position.x, position.yMax - r, position.width, r);
            }
            value = SliderControl(track, value, size, leftValue, rightValue, trackStyle, thumbStyle, horizontal, id);
            bool wasMouseUp = Event.current.type == EventType.MouseUp;
            float sign = leftValue < rightValue ? 1 : -1;
            if (ScrollbarArrowButton(id, lower, leftButtonStyle))
                value -= repeatStepAmount * sign;
            if (ScrollbarArrowButton(id, upper, rightButtonStyle))
                value += repeatStepAmount * sign;
            if (wasMouseUp && Event.current.type == EventType.Used)
                activeScrollbarId = 0;
            return leftValue < rightValue ? ClampToRange(value, leftValue, rightValue - size)
                                          : ClampToRange(value, rightValue, leftValue - size);
        }

        // Clamped, with a value that is not a number taken as the lower end.
        internal static float ClampToRange(float value, float min, float max)
        {
            return float.IsNaN(value) ? min : Mathf.Clamp(value, min, max);
        }

        // True when the arrow steps the value on this event: the first time
        // it is seen held, then once the repeat time has come.
        internal static bool ScrollbarArrowButton(int scrollbarID, Rect rect, GUIStyle style)
        {
            bool changed = false;
            if (HoldButtonControl(rect, GUIContent.none, style, FocusType.Passive))
            {
                bool firstPress = activeScrollbarId != scrollbarID;
                activeScrollbarId = scrollbarID;
                double now = Now;
                if (firstPress)
                {
                    changed = true;
                    SetNextRepeatTime(now + 250);
                }
                else if (now >= GetNextRepeatTime())
                {
                    changed = true;
                    SetNextRepeatTime(now + 30);
                }
                if (Event.current.type == EventType.Repaint)
                    InternalRepaintEditorWindow();
            }
            return changed;
        }
    }
}
