using System;

namespace KyvexEngine.UI
{
    // The input module of a mouse with keyboard or gamepad navigation.
    // While it is the active module it sends, every frame, the update event
    // to the selection, move, submit and cancel events from the input
    // manager's virtual axes and buttons, and the pointer events of the three
    // mouse buttons (enter and exit follow the left one). Held navigation
    // repeats: one move at once, the next after repeatDelay, then one every
    // 1 / inputActionsPerSecond. Times are unscaled seconds. This player has
    // no mouse, so the module is supported only when forced active.
    // Main thread only.
    [ComponentMenu("Event/Standalone Input Module")]
    public class StandaloneInputModule : PointerInputModule
    {
        [Obsolete("Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.", false)]
        public enum InputMode
        {
            Mouse,
            Buttons
        }

        float m_PrevActionTime;
        Vector2 m_LastMoveVector;
        int m_ConsecutiveMoveCount;
        Vector2 m_LastMousePosition;
        Vector2 m_MousePosition;

        // Names of entries of the project's input settings.
        [SerializeField] string m_HorizontalAxis = "Horizontal";
        [SerializeField] string m_VerticalAxis = "Vertical";
        [SerializeField] string m_SubmitButton = "Submit";
        [SerializeField] string m_CancelButton = "Cancel";

        [SerializeField] float m_InputActionsPerSecond = 10;   // repeated moves a second while navigation is held
        [SerializeField] float m_RepeatDelay = 0.5f;           // seconds before the first repeat

        [SerializeField]
        [FormerlySerializedAs("m_AllowActivationOnMobileDevice")]
        bool m_ForceModuleActive;

        protected StandaloneInputModule() { }

        [Obsolete("Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.", false)]
        public InputMode inputMode { get { return InputMode.Mouse; } }

        [Obsolete("Use forceModuleActive instead.")]
        public bool allowActivationOnMobileDevice { get { return m_ForceModuleActive; } set { m_ForceModuleActive = value; } }

        public bool forceModuleActive { get { return m_ForceModuleActive; } set { m_ForceModuleActive = value; } }
        public float inputActionsPerSecond { get { return m_InputActionsPerSecond; } set { m_InputActionsPerSecond = value; } }
        public float repeatDelay { get { return m_RepeatDelay; } set { m_RepeatDelay = value; } }
        public string horizontalAxis { get { return m_HorizontalAxis; } set { m_HorizontalAxis = value; } }
        public string verticalAxis { get { return m_VerticalAxis; } set { m_VerticalAxis = value; } }
        public string submitButton { get { return m_SubmitButton; } set { m_SubmitButton = value; } }
        public string cancelButton { get { return m_CancelButton; } set { m_CancelButton = value; } }

        public override void UpdateModule()
        {
            m_LastMousePosition = m_MousePosition;
            m_MousePosition = Input.mousePosition;
        }

        public override bool IsModuleSupported() { return m_ForceModuleActive || Input.mousePresent; }

        // Forced, or any navigation, submit, cancel or mouse input this frame.
        public override bool ShouldActivateModule()
        {
            if (!base.ShouldActivateModule())
                return false;
            bool shouldActivate = m_ForceModuleActive;
            shouldActivate |= Input.GetButtonDown(m_SubmitButton);
            shouldActivate |= Input.GetButtonDown(m_CancelButton);
            shouldActivate |= !Mathf.Approximately(Input.GetAxisRaw(m_HorizontalAxis), 0.0f);
            shouldActivate |= !Mathf.Approximately(Input.GetAxisRaw(m_VerticalAxis), 0.0f);
            shouldActivate |= (m_MousePosition - m_LastMousePosition).sqrMagnitude > 0.0f;
            shouldActivate |= Input.GetMouseButtonDown(0);
            return shouldActivate;
        }

        // Takes up the event system's selection again, or its first one.
        public override void ActivateModule()
        {
            base.ActivateModule();
            m_MousePosition = Input.mousePosition;
            m_LastMousePosition = Input.mousePosition;
            GameObject toSelect = eventSystem.currentSelectedGameObject;
            if (toSelect == null)
                toSelect = eventSystem.firstSelectedGameObject;
            eventSystem.SetSelectedGameObject(toSelect, GetBaseEventData());
        }

        public override void DeactivateModule()
        {
            base.DeactivateModule();
            ClearSelection();
        }

        // A used update event holds back navigation, submit and cancel; a
        // used move holds back submit and cancel.
        public override void Process()
        {
            bool usedEvent = SendUpdateEventToSelectedObject();
            if (eventSystem.sendNavigationEvents)
            {
                if (!usedEvent)
                    usedEvent |= SendMoveEventToSelectedObject();
                if (!usedEvent)
                    SendSubmitEventToSelectedObject();
            }
            ProcessMouseEvent();
        }

        // Submit, then cancel, as their buttons went down this frame.
        protected virtual bool SendSubmitEventToSelectedObject()
        {
            if (eventSystem.currentSelectedGameObject == null)
                return false;
            BaseEventData data = GetBaseEventData();
            if (Input.GetButtonDown(m_SubmitButton))
                ExecuteEvents.Execute(eventSystem.currentSelectedGameObject, data, ExecuteEvents.submitHandler);
            if (Input.GetButtonDown(m_CancelButton))
                ExecuteEvents.Execute(eventSystem.currentSelectedGameObject, data, ExecuteEvents.cancelHandler);
            return data.used;
        }

        // The axes' raw values; an axis pressed this frame moves a full step.
        protected Vector2 GetRawMoveVector()
        {
            Vector2 move = Vector2.zero;
            move.x = Input.GetAxisRaw(m_HorizontalAxis);
            move.y = Input.GetAxisRaw(m_VerticalAxis);
            if (Input.GetButtonDown(m_HorizontalAxis))
            {
                if (move.x < 0)
                    move.x = -1f;
                if (move.x > 0)
                    move.x = 1f;
            }
            if (Input.GetButtonDown(m_VerticalAxis))
            {
                if (move.y < 0)
                    move.y = -1f;
                if (move.y > 0)
                    move.y = 1f;
            }
            return move;
        }

        // A move at once on a fresh press; held, the second after the repeat
        // delay and the rest at the repeat rate. A dissimilar direction
        // restarts the count. The timing advances without a selection too.
        protected virtual bool SendMoveEventToSelectedObject()
        {
            float time = Time.unscaledTime;
            Vector2 movement = GetRawMoveVector();
            if (Mathf.Approximately(movement.x, 0f) && Mathf.Approximately(movement.y, 0f))
            {
                m_ConsecutiveMoveCount = 0;
                return false;
            }

            bool allow = Input.GetButtonDown(m_HorizontalAxis) || Input.GetButtonDown(m_VerticalAxis);
            bool similarDir = Vector2.Dot(movement, m_LastMoveVector) > 0;
            if (!allow)
            {
                if (similarDir && m_ConsecutiveMoveCount == 1)
                    allow = time > m_PrevActionTime + m_RepeatDelay;
                else
                    allow = time > m_PrevActionTime + 1f / m_InputActionsPerSecond;
            }
            if (!allow)
                return false;

            AxisEventData axisEventData = GetAxisEventData(movement.x, movement.y, 0.6f);
            ExecuteEvents.Execute(eventSystem.currentSelectedGameObject, axisEventData, ExecuteEvents.moveHandler);
            if (!similarDir)
                m_ConsecutiveMoveCount = 0;
            m_ConsecutiveMoveCount++;
            m_PrevActionTime = time;
            m_LastMoveVector = movement;
            return axisEventData.used;
        }

        protected virtual void ProcessMouseEvent() { ProcessMouseEvent(0); }

        // The three buttons' presses and drags, enter and exit after the
        // left one, and the scroll to the first scroll handler up from the
        // object under the pointer.
        protected virtual void ProcessMouseEvent(int id)
        {
            MouseState mouseData = GetMousePointerEventData(id);
            MouseButtonEventData leftButtonData = mouseData.GetButtonState(PointerEventData.InputButton.Left).eventData;

            ProcessMousePress(leftButtonData);
            ProcessMove(leftButtonData.buttonData);
            ProcessDrag(leftButtonData.buttonData);

            ProcessMousePress(mouseData.GetButtonState(PointerEventData.InputButton.Right).eventData);
            ProcessDrag(mouseData.GetButtonState(PointerEventData.InputButton.Right).eventData.buttonData);
            ProcessMousePress(mouseData.GetButtonState(PointerEventData.InputButton.Middle).eventData);
            ProcessDrag(mouseData.GetButtonState(PointerEventData.InputButton.Middle).eventData.buttonData);

            if (!Mathf.Approximately(leftButtonData.buttonData.scrollDelta.sqrMagnitude, 0.0f))
            {
                GameObject scrollHandler = ExecuteEvents.GetEventHandler<IScrollHandler>(leftButtonData.buttonData.pointerCurrentRaycast.gameObject);
                ExecuteEvents.ExecuteHierarchy(scrollHandler, leftButtonData.buttonData, ExecuteEvents.scrollHandler);
            }
        }

        protected virtual bool SendUpdateEventToSelectedObject()
        {
            if (eventSystem.currentSelectedGameObject == null)
                return false;
            BaseEventData data = GetBaseEventData();
            ExecuteEvents.Execute(eventSystem.currentSelectedGameObject, data, ExecuteEvents.updateSelectedHandler);
            return data.used;
        }

        // One button's press and release of this frame (both may come in
        // one frame); after the release, a pointer that moved off the
        // object it entered exits it and enters the one under it.
        protected virtual void ProcessMousePress(MouseButtonEventData data)
        {
            PointerEventData pointerEvent = data.buttonData;
            GameObject currentOverGo = pointerEvent.pointerCurrentRaycast.gameObject;
            if (data.PressedThisFrame())
            {
                BeginPress(pointerEvent);
                DeselectIfSelectionChanged(currentOverGo, pointerEvent);
                PressOn(pointerEvent, currentOverGo);
            }
            if (data.ReleasedThisFrame())
            {
                ReleaseOver(pointerEvent, currentOverGo);
                if (currentOverGo != pointerEvent.pointerEnter)
                {
                    HandlePointerExitAndEnter(pointerEvent, null);
                    HandlePointerExitAndEnter(pointerEvent, currentOverGo);
                }
            }
        }
    }
}
