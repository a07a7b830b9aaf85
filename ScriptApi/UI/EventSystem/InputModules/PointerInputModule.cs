using System.Collections.Generic;
using System.Text;

namespace KyvexEngine.UI
{
    // The shared base of the modules that handle pointers. It keeps one
    // PointerEventData per pointer ID from frame to frame, builds a touch's
    // or the mouse buttons' state of this frame (position, movement, what
    // lies under the pointer), and runs the steps both pointer modules take
    // for every pointer: enter and exit as it moves, and beginning and
    // continuing drags. Presses and releases are the concrete module's.
    // Main thread only.
    public abstract class PointerInputModule : BaseInputModule
    {
        public const int kMouseLeftId = -1;
        public const int kMouseRightId = -2;
        public const int kMouseMiddleId = -3;

        protected Dictionary<int, PointerEventData> m_PointerData = new Dictionary<int, PointerEventData>();

        readonly MouseState m_MouseState = new MouseState();

        // A mouse button's change in this frame, with its pointer record.
        public class MouseButtonEventData
        {
            public PointerEventData.FramePressState buttonState;
            public PointerEventData buttonData;

            public bool PressedThisFrame()
            {
                return buttonState == PointerEventData.FramePressState.Pressed ||
                       buttonState == PointerEventData.FramePressState.PressedAndReleased;
            }

            public bool ReleasedThisFrame()
            {
                return buttonState == PointerEventData.FramePressState.Released ||
                       buttonState == PointerEventData.FramePressState.PressedAndReleased;
            }
        }

        protected class ButtonState
        {
            PointerEventData.InputButton m_Button = PointerEventData.InputButton.Left;
            MouseButtonEventData m_EventData;

            public MouseButtonEventData eventData { get { return m_EventData; } set { m_EventData = value; } }
            public PointerEventData.InputButton button { get { return m_Button; } set { m_Button = value; } }
        }

        // The buttons asked for so far, in the order first asked.
        protected class MouseState
        {
            readonly List<ButtonState> m_TrackedButtons = new List<ButtonState>();

            public bool AnyPressesThisFrame()
            {
                for (int i = 0; i < m_TrackedButtons.Count; i++)
                {
                    if (m_TrackedButtons[i].eventData.PressedThisFrame())
                        return true;
                }
                return false;
            }

            public bool AnyReleasesThisFrame()
            {
                for (int i = 0; i < m_TrackedButtons.Count; i++)
                {
                    if (m_TrackedButtons[i].eventData.ReleasedThisFrame())
                        return true;
                }
                return false;
            }

            public ButtonState GetButtonState(PointerEventData.InputButton button)
            {
                for (int i = 0; i < m_TrackedButtons.Count; i++)
                {
                    if (m_TrackedButtons[i].button == button)
                        return m_TrackedButtons[i];
                }
                ButtonState state = new ButtonState { button = button, eventData = new MouseButtonEventData() };
                m_TrackedButtons.Add(state);
                return state;
            }

            public void SetButtonState(PointerEventData.InputButton button, PointerEventData.FramePressState stateForMouseButton,
                                       PointerEventData data)
            {
                ButtonState toModify = GetButtonState(button);
                toModify.eventData.buttonState = stateForMouseButton;
                toModify.eventData.buttonData = data;
            }
        }

        // The record of the ID; a new one is stored (and true answered) when
        // there is none and create is set.
        protected bool GetPointerData(int id, out PointerEventData data, bool create)
        {
            if (!m_PointerData.TryGetValue(id, out data) && create)
            {
                data = new PointerEventData(eventSystem) { pointerId = id };
                m_PointerData.Add(id, data);
                return true;
            }
            return false;
        }

        protected void RemovePointerData(PointerEventData data) { m_PointerData.Remove(data.pointerId); }

        // The record of a touch for this frame, raycast at its position. A
        // finger seen for the first time counts as pressed, without movement.
        protected PointerEventData GetTouchPointerEventData(Touch input, out bool pressed, out bool released)
        {
            PointerEventData pointerData;
            bool created = GetPointerData(input.fingerId, out pointerData, true);
            pointerData.Reset();
            pressed = created || input.phase == TouchPhase.Began;
            released = input.phase == TouchPhase.Canceled || input.phase == TouchPhase.Ended;
            if (created)
                pointerData.position = input.position;
            pointerData.delta = pressed ? Vector2.zero : input.position - pointerData.position;
            pointerData.position = input.position;
            pointerData.button = PointerEventData.InputButton.Left;
            Raycast(pointerData);
            return pointerData;
        }

        // The first hit under the pointer becomes its current raycast.
        void Raycast(PointerEventData pointerData)
        {
            eventSystem.RaycastAll(pointerData, m_RaycastResultCache);
            pointerData.pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
            m_RaycastResultCache.Clear();
        }

        protected static void CopyFromTo(PointerEventData from, PointerEventData to)
        {
            to.position = from.position;
            to.delta = from.delta;
            to.scrollDelta = from.scrollDelta;
            to.pointerCurrentRaycast = from.pointerCurrentRaycast;
            to.pointerEnter = from.pointerEnter;
        }

        protected static PointerEventData.FramePressState StateForMouseButton(int buttonId)
        {
            bool pressed = Input.GetMouseButtonDown(buttonId);
            bool released = Input.GetMouseButtonUp(buttonId);
            if (pressed && released)
                return PointerEventData.FramePressState.PressedAndReleased;
            if (pressed)
                return PointerEventData.FramePressState.Pressed;
            if (released)
                return PointerEventData.FramePressState.Released;
            return PointerEventData.FramePressState.NotChanged;
        }

        protected virtual MouseState GetMousePointerEventData() { return GetMousePointerEventData(0); }

        // The three buttons' records share one raycast a frame, and the right
        // and middle ones follow the left one's position.
        protected virtual MouseState GetMousePointerEventData(int id)
        {
            PointerEventData leftData;
            bool created = GetPointerData(kMouseLeftId, out leftData, true);
            leftData.Reset();
            Vector2 position = Input.mousePosition;
            if (created)
                leftData.position = position;
            leftData.delta = position - leftData.position;
            leftData.position = position;
            leftData.scrollDelta = Input.mouseScrollDelta;
            leftData.button = PointerEventData.InputButton.Left;
            Raycast(leftData);

            PointerEventData rightData;
            GetPointerData(kMouseRightId, out rightData, true);
            CopyFromTo(leftData, rightData);
            rightData.button = PointerEventData.InputButton.Right;

            PointerEventData middleData;
            GetPointerData(kMouseMiddleId, out middleData, true);
            CopyFromTo(leftData, middleData);
            middleData.button = PointerEventData.InputButton.Middle;

            m_MouseState.SetButtonState(PointerEventData.InputButton.Left, StateForMouseButton(0), leftData);
            m_MouseState.SetButtonState(PointerEventData.InputButton.Right, StateForMouseButton(1), rightData);
            m_MouseState.SetButtonState(PointerEventData.InputButton.Middle, StateForMouseButton(2), middleData);
            return m_MouseState;
        }

        protected PointerEventData GetLastPointerEventData(int id)
        {
            PointerEventData data;
            GetPointerData(id, out data, false);
            return data;
        }

        // With the threshold: once the pointer is at least that many pixels from its press.
        protected static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
        {
            if (!useDragThreshold)
                return true;
            return (pressPos - currentPos).sqrMagnitude >= threshold * threshold;
        }

        protected virtual void ProcessMove(PointerEventData pointerEvent)
        {
            HandlePointerExitAndEnter(pointerEvent, pointerEvent.pointerCurrentRaycast.gameObject);
        }

        // Only in an update in which the pointer moved: begin the drag past
        // the threshold, then drag. A drag on another object than the
        // pressed one takes the press back with a pointer-up, so no click
        // can follow.
        protected virtual void ProcessDrag(PointerEventData pointerEvent)
        {
            if (!pointerEvent.IsPointerMoving())
                return;
            if (pointerEvent.pointerDrag != null && !pointerEvent.dragging &&
                ShouldStartDrag(pointerEvent.pressPosition, pointerEvent.position, eventSystem.pixelDragThreshold,
                                pointerEvent.useDragThreshold))
            {
                ExecuteEvents.Execute(pointerEvent.pointerDrag, pointerEvent, ExecuteEvents.beginDragHandler);
                pointerEvent.dragging = true;
            }
            if (pointerEvent.dragging && pointerEvent.pointerDrag != null)
            {
                if (pointerEvent.pointerPress != pointerEvent.pointerDrag)
                {
                    ExecuteEvents.Execute(pointerEvent.pointerPress, pointerEvent, ExecuteEvents.pointerUpHandler);
                    pointerEvent.eligibleForClick = false;
                    pointerEvent.pointerPress = null;
                    pointerEvent.rawPointerPress = null;
                }
                ExecuteEvents.Execute(pointerEvent.pointerDrag, pointerEvent, ExecuteEvents.dragHandler);
            }
        }

        // Presses this close together on one object count as a multiple click.
        const float kDoubleClickTime = 0.3f;

        // A press starts afresh: eligible for a click, not dragging, from
        // where the pointer is now.
        protected static void BeginPress(PointerEventData pointerEvent)
        {
            pointerEvent.eligibleForClick = true;
            pointerEvent.delta = Vector2.zero;
            pointerEvent.dragging = false;
            pointerEvent.useDragThreshold = true;
            pointerEvent.pressPosition = pointerEvent.position;
            pointerEvent.pointerPressRaycast = pointerEvent.pointerCurrentRaycast;
        }

        // The press goes down to the first down handler up from the object
        // under the pointer (else the first click handler), which becomes
        // pointerPress; presses in a row on it within kDoubleClickTime of
        // unscaled time count up clickCount; the drag target hears of it.
        protected static void PressOn(PointerEventData pointerEvent, GameObject currentOverGo)
        {
            GameObject newPressed = ExecuteEvents.ExecuteHierarchy(currentOverGo, pointerEvent, ExecuteEvents.pointerDownHandler);
            if (newPressed == null)
                newPressed = ExecuteEvents.GetEventHandler<IPointerClickHandler>(currentOverGo);

            float time = Time.unscaledTime;
            if (newPressed == pointerEvent.lastPress)
            {
                float diffTime = time - pointerEvent.clickTime;
                pointerEvent.clickCount = diffTime < kDoubleClickTime ? pointerEvent.clickCount + 1 : 1;
            }
            else
                pointerEvent.clickCount = 1;

            pointerEvent.pointerPress = newPressed;
            pointerEvent.rawPointerPress = currentOverGo;
            pointerEvent.clickTime = time;

            pointerEvent.pointerDrag = ExecuteEvents.GetEventHandler<IDragHandler>(currentOverGo);
            if (pointerEvent.pointerDrag != null)
                ExecuteEvents.Execute(pointerEvent.pointerDrag, pointerEvent, ExecuteEvents.potentialDragHandler);
        }

        // The release goes up to pointerPress, clicks when it lifts over the
        // pressed click target, else drops when dragging, then ends the drag.
        protected static void ReleaseOver(PointerEventData pointerEvent, GameObject currentOverGo)
        {
            ExecuteEvents.Execute(pointerEvent.pointerPress, pointerEvent, ExecuteEvents.pointerUpHandler);

            GameObject pointerUpHandler = ExecuteEvents.GetEventHandler<IPointerClickHandler>(currentOverGo);
            if (pointerEvent.pointerPress == pointerUpHandler && pointerEvent.eligibleForClick)
                ExecuteEvents.Execute(pointerEvent.pointerPress, pointerEvent, ExecuteEvents.pointerClickHandler);
            else if (pointerEvent.pointerDrag != null && pointerEvent.dragging)
                ExecuteEvents.ExecuteHierarchy(currentOverGo, pointerEvent, ExecuteEvents.dropHandler);

            pointerEvent.eligibleForClick = false;
            pointerEvent.pointerPress = null;
            pointerEvent.rawPointerPress = null;

            if (pointerEvent.pointerDrag != null && pointerEvent.dragging)
                ExecuteEvents.Execute(pointerEvent.pointerDrag, pointerEvent, ExecuteEvents.endDragHandler);

            pointerEvent.dragging = false;
            pointerEvent.pointerDrag = null;
        }

        public override bool IsPointerOverGameObject(int pointerId)
        {
            PointerEventData lastPointer = GetLastPointerEventData(pointerId);
            return lastPointer != null && lastPointer.pointerEnter != null;
        }

        // Exit events for every pointer, no pointer records, nothing selected.
        protected void ClearSelection()
        {
            BaseEventData baseEventData = GetBaseEventData();
            foreach (PointerEventData pointer in m_PointerData.Values)
                HandlePointerExitAndEnter(pointer, null);
            m_PointerData.Clear();
            eventSystem.SetSelectedGameObject(null, baseEventData);
        }

        // A press outside the selected object (and its children) clears the selection.
        protected void DeselectIfSelectionChanged(GameObject currentOverGo, BaseEventData pointerEvent)
        {
            GameObject selectHandlerGO = ExecuteEvents.GetEventHandler<ISelectHandler>(currentOverGo);
            if (selectHandlerGO != eventSystem.currentSelectedGameObject)
                eventSystem.SetSelectedGameObject(null, pointerEvent);
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder("Pointer input module of type: " + GetType());
            text.AppendLine();
            foreach (KeyValuePair<int, PointerEventData> pointer in m_PointerData)
            {
                if (pointer.Value == null)
                    continue;
                text.AppendLine("Pointer: " + pointer.Key);
                text.AppendLine(pointer.Value.ToString());
            }
            return text.ToString();
        }
    }
}
