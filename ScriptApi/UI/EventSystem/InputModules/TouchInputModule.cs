using System.Text;

namespace KyvexEngine.UI
{
    // The input module of touch screens: while it is the active module each
    // touch of the frame becomes a pointer that gets enter, down, up, click,
    // drag, drop and exit events. Where the engine has no touch support the
    // left mouse button stands in as one emulated touch; this player always
    // reports touches, so the touch path is the one that runs. Times are
    // unscaled seconds. Main thread only.
    [ComponentMenu("Event/Touch Input Module")]
    public class TouchInputModule : PointerInputModule
    {
        Vector2 m_LastMousePosition;
        Vector2 m_MousePosition;

        [SerializeField]
        [FormerlySerializedAs("m_AllowActivationOnStandalone")]
        bool m_ForceModuleActive;

        protected TouchInputModule() { }

        [System.Obsolete("Use forceModuleActive instead.")]
        public bool allowActivationOnStandalone { get { return m_ForceModuleActive; } set { m_ForceModuleActive = value; } }

        // Supported and wanting to be active whatever the input.
        public bool forceModuleActive { get { return m_ForceModuleActive; } set { m_ForceModuleActive = value; } }

        public override void UpdateModule()
        {
            m_LastMousePosition = m_MousePosition;
            m_MousePosition = Input.mousePosition;
        }

        public override bool IsModuleSupported() { return forceModuleActive || Input.touchSupported; }

        // With real touches: while a touch is down (began, moved or stationary).
        public override bool ShouldActivateModule()
        {
            if (!base.ShouldActivateModule())
                return false;
            if (m_ForceModuleActive)
                return true;
            if (UseFakeInput())
            {
                bool wantsEnable = Input.GetMouseButtonDown(0);
                wantsEnable |= (m_MousePosition - m_LastMousePosition).sqrMagnitude > 0.0f;
                return wantsEnable;
            }
            for (int i = 0; i < Input.touchCount; ++i)
            {
                Touch touch = Input.GetTouch(i);
                if (touch.phase == TouchPhase.Began || touch.phase == TouchPhase.Moved || touch.phase == TouchPhase.Stationary)
                    return true;
            }
            return false;
        }

        bool UseFakeInput() { return !Input.touchSupported; }

        public override void Process()
        {
            if (UseFakeInput())
                FakeTouches();
            else
                ProcessTouchEvents();
        }

        // The left mouse button as the one touch.
        void FakeTouches()
        {
            MouseState pointerData = GetMousePointerEventData(0);
            MouseButtonEventData leftPressData = pointerData.GetButtonState(PointerEventData.InputButton.Left).eventData;
            if (leftPressData.PressedThisFrame())
                leftPressData.buttonData.delta = Vector2.zero;
            ProcessTouchPress(leftPressData.buttonData, leftPressData.PressedThisFrame(), leftPressData.ReleasedThisFrame());
            if (Input.GetMouseButton(0))
            {
                ProcessMove(leftPressData.buttonData);
                ProcessDrag(leftPressData.buttonData);
            }
        }

        void ProcessTouchEvents()
        {
            for (int i = 0; i < Input.touchCount; ++i)
                ProcessTouch(Input.GetTouch(i));
        }

        // One touch of the frame: its press and release, then its move and
        // drag; a released touch's record goes, so the next touch of that
        // finger starts afresh.
        protected void ProcessTouch(Touch input)
        {
            bool released;
            bool pressed;
            PointerEventData pointer = GetTouchPointerEventData(input, out pressed, out released);
            ProcessTouchPress(pointer, pressed, released, input.phase == TouchPhase.Canceled);
            if (!released)
            {
                ProcessMove(pointer);
                ProcessDrag(pointer);
            }
            else
                RemovePointerData(pointer);
        }

        // A press enters its object, goes down to the first down handler up
        // from it (else the first click handler) and tells the drag target;
        // a release goes up, clicks when it lifts over the pressed click
        // target, else drops when dragging, ends the drag and exits.
        protected void ProcessTouchPress(PointerEventData pointerEvent, bool pressed, bool released)
        {
            ProcessTouchPress(pointerEvent, pressed, released, false);
        }

        // A cancelled touch was taken away by the system (an alert, a
        // system gesture): it lets go as over nothing, so the pressed
        // control goes up and a drag ends, but nothing is clicked or dropped on.
        void ProcessTouchPress(PointerEventData pointerEvent, bool pressed, bool released, bool cancelled)
        {
            GameObject currentOverGo = pointerEvent.pointerCurrentRaycast.gameObject;
            if (pressed)
            {
                BeginPress(pointerEvent);
                DeselectIfSelectionChanged(currentOverGo, pointerEvent);
                if (pointerEvent.pointerEnter != currentOverGo)
                {
                    HandlePointerExitAndEnter(pointerEvent, currentOverGo);
                    pointerEvent.pointerEnter = currentOverGo;
                }
                PressOn(pointerEvent, currentOverGo);
            }

            if (released)
            {
                ReleaseOver(pointerEvent, cancelled ? null : currentOverGo);
                // A lifted finger leaves everything it entered, the ancestors
                // too: they were all entered when it went down, and a control
                // that holds another (a dropdown round its list's items)
                // would otherwise stay highlighted as if still touched.
                HandlePointerExitAndEnter(pointerEvent, null);
            }
        }

        public override void DeactivateModule()
        {
            base.DeactivateModule();
            ClearSelection();
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.AppendLine(UseFakeInput() ? "Input: faked" : "Input: touch");
            if (UseFakeInput())
            {
                PointerEventData pointerData = GetLastPointerEventData(kMouseLeftId);
                if (pointerData != null)
                    text.AppendLine(pointerData.ToString());
            }
            else
            {
                foreach (var pointerEventData in m_PointerData)
                    text.AppendLine("Pointer " + pointerEventData.Key + ": " + pointerEventData.Value);
            }
            return text.ToString();
        }
    }
}
