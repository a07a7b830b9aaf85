using System;
using System.Collections.Generic;
using System.Text;

namespace KyvexEngine.UI
{
    // The state of one pointer (a touch, a mouse button, or the emulated
    // touch) that the pointer modules keep from frame to frame: what it is
    // over, what took its press and its drag, where it was pressed, and its
    // click count. Positions are screen pixels, times unscaled seconds.
    // Main thread only.
    public class PointerEventData : BaseEventData
    {
        public enum InputButton
        {
            Left = 0,
            Right = 1,
            Middle = 2
        }

        // How a button changed in this frame.
        public enum FramePressState
        {
            Pressed = 0,
            Released = 1,
            PressedAndReleased = 2,
            NotChanged = 3
        }

        GameObject m_PointerPress;

        // The objects that got an enter event and no exit since.
        public List<GameObject> hovered = new List<GameObject>();

        public PointerEventData(EventSystem eventSystem) : base(eventSystem)
        {
            eligibleForClick = false;
            pointerId = -1;
            position = Vector2.zero;
            delta = Vector2.zero;
            pressPosition = Vector2.zero;
            clickTime = 0.0f;
            clickCount = 0;
            scrollDelta = Vector2.zero;
            useDragThreshold = true;
            dragging = false;
            button = InputButton.Left;
        }

        public GameObject pointerEnter { get; set; }

        // The object that took the press; a different one moves the old one into lastPress.
        public GameObject pointerPress
        {
            get { return m_PointerPress; }
            set
            {
                if (m_PointerPress == value)
                    return;
                lastPress = m_PointerPress;
                m_PointerPress = value;
            }
        }

        public GameObject lastPress { get; private set; }
        public GameObject rawPointerPress { get; set; }
        public GameObject pointerDrag { get; set; }

        public RaycastResult pointerCurrentRaycast { get; set; }
        public RaycastResult pointerPressRaycast { get; set; }

        public bool eligibleForClick { get; set; }

        // A touch's finger ID; -1, -2 and -3 for the left, right and middle mouse buttons.
        public int pointerId { get; set; }

        public Vector2 position { get; set; }
        public Vector2 delta { get; set; }
        public Vector2 pressPosition { get; set; }

        [Obsolete("Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition")]
        public Vector3 worldPosition { get; set; }

        [Obsolete("Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal")]
        public Vector3 worldNormal { get; set; }

        public float clickTime { get; set; }
        public int clickCount { get; set; }
        public Vector2 scrollDelta { get; set; }
        public bool useDragThreshold { get; set; }
        public bool dragging { get; set; }
        public InputButton button { get; set; }

        public bool IsPointerMoving() { return delta.sqrMagnitude > 0.0f; }

        public bool IsScrolling() { return scrollDelta.sqrMagnitude > 0.0f; }

        public Camera enterEventCamera { get { return EventCameraOf(pointerCurrentRaycast); } }

        public Camera pressEventCamera { get { return EventCameraOf(pointerPressRaycast); } }

        static Camera EventCameraOf(RaycastResult result)
        {
            return result.module == null ? null : result.module.eventCamera;
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.AppendLine("position: " + position);
            text.AppendLine("delta: " + delta);
            text.AppendLine("eligibleForClick: " + eligibleForClick);
            text.AppendLine("pointerEnter: " + pointerEnter);
            text.AppendLine("pointerPress: " + pointerPress);
            text.AppendLine("lastPress: " + lastPress);
            text.AppendLine("pointerDrag: " + pointerDrag);
            text.AppendLine("useDragThreshold: " + useDragThreshold);
            text.AppendLine("current raycast: " + pointerCurrentRaycast);
            text.AppendLine("press raycast: " + pointerPressRaycast);
            return text.ToString();
        }
    }
}
