using System;
using System.Collections;

namespace KyvexEngine.UI
{
    // A selectable whose handle rect slides inside its parent rect: its
    // extent along the bar is size (the visible share of a scroll view), its
    // place is value (0..1), optionally in steps. The handle is dragged; a
    // press beside it pages towards the pointer once a frame while held; the
    // arrow keys step it. Without a handle with a parent the bar draws and
    // drags nothing, but values are still stored and sent. Main thread only.
    [ComponentMenu("UI/Scrollbar", 34)]
    [RequiredComponent(typeof(RectTransform))]
    public class Scrollbar : Selectable, IBeginDragHandler, IDragHandler, IPotentialDragHandler, ICanvasElement
    {
        public enum Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 }

        [Serializable]
        public class ScrollEvent : EngineEvent<float> { }

        enum Axis { Horizontal = 0, Vertical = 1 }

        [SerializeField] RectTransform m_HandleRect;
        [SerializeField] Direction m_Direction = Direction.LeftToRight;
        [FieldRange(0f, 1f)]
        [SerializeField] float m_Value;
        [FieldRange(0f, 1f)]
        [SerializeField] float m_Size = 0.2f;
        [FieldRange(0, 11)]
        [SerializeField] int m_NumberOfSteps = 0;
        [FieldSpacing(6)]
        [SerializeField] ScrollEvent m_OnValueChanged = new ScrollEvent();

        RectTransform m_ContainerRect;
        Vector2 m_Offset = Vector2.zero;
        DrivenRectTracker m_Tracker;
        Coroutine m_PointerDownRepeat;
        bool isPointerDownAndNotDragging = false;

        protected Scrollbar() { }

        public RectTransform handleRect
        {
            get { return m_HandleRect; }
            set
            {
                if (SetPropertyUtility.SetClass(ref m_HandleRect, value))
                {
                    UpdateCachedReferences();
                    UpdateVisuals();
                }
            }
        }

        public Direction direction { get { return m_Direction; } set { if (SetPropertyUtility.SetStruct(ref m_Direction, value)) UpdateVisuals(); } }

        public float value
        {
            get
            {
                float stepped = m_Value;
                if (m_NumberOfSteps > 1)
                    stepped = Mathf.Round(stepped * (m_NumberOfSteps - 1)) / (m_NumberOfSteps - 1);
                return stepped;
            }
            set { Set(value); }
        }

        public float size { get { return m_Size; } set { if (SetPropertyUtility.SetStruct(ref m_Size, Mathf.Clamp01(value))) UpdateVisuals(); } }

        public int numberOfSteps
        {
            get { return m_NumberOfSteps; }
            set
            {
                if (SetPropertyUtility.SetStruct(ref m_NumberOfSteps, value))
                {
                    Set(m_Value);
                    UpdateVisuals();
                }
            }
        }

        public ScrollEvent onValueChanged { get { return m_OnValueChanged; } set { m_OnValueChanged = value; } }

        float stepSize { get { return m_NumberOfSteps > 1 ? 1f / (m_NumberOfSteps - 1) : 0.1f; } }

        Axis axis { get { return (int)m_Direction > 1 ? Axis.Vertical : Axis.Horizontal; } }

        bool reverseValue { get { return m_Direction == Direction.RightToLeft || m_Direction == Direction.TopToBottom; } }

        public virtual void Rebuild(CanvasUpdate executing) { }

        protected override void OnEnable()
        {
            base.OnEnable();
            UpdateCachedReferences();
            Set(m_Value, false);
            UpdateVisuals();
        }

        protected override void OnDisable()
        {
            m_Tracker.Clear();
            base.OnDisable();
        }

        void UpdateCachedReferences()
        {
            if (m_HandleRect && m_HandleRect.parent != null)
                m_ContainerRect = m_HandleRect.parent.GetComponent<RectTransform>();
            else
                m_ContainerRect = null;
        }

        public void Set(float input) { Set(input, true); }

        public void Set(float input, bool sendCallback)
        {
            float currentValue = m_Value;
            m_Value = Mathf.Clamp01(input);
            // The earlier raw value against the new stepped one.
            if (currentValue == value)
                return;
            UpdateVisuals();
            if (sendCallback)
                m_OnValueChanged.Invoke(value);
        }

        protected override void OnRectTransformDimensionsChange()
        {
            base.OnRectTransformDimensionsChange();
            if (!IsActive())
                return;
            UpdateVisuals();
        }

        void UpdateVisuals()
        {
            m_Tracker.Clear();
            if (m_ContainerRect == null)
                return;
            m_Tracker.Add(this, m_HandleRect, DrivenProperties.Anchors);
            Vector2 anchorMin = Vector2.zero;
            Vector2 anchorMax = Vector2.one;
            float movement = value * (1 - size);
            int a = (int)axis;
            if (reverseValue)
            {
                anchorMin[a] = 1 - movement - size;
                anchorMax[a] = 1 - movement;
            }
            else
            {
                anchorMin[a] = movement;
                anchorMax[a] = movement + size;
            }
            m_HandleRect.anchorMin = anchorMin;
            m_HandleRect.anchorMax = anchorMax;
        }

        void UpdateDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerEventData.InputButton.Left || m_ContainerRect == null)
                return;
            Vector2 localCursor;
            if (!RectTransformUtility.ScreenPointToLocalPointInRectangle(m_ContainerRect, eventData.position,
                                                                         eventData.pressEventCamera, out localCursor))
                return;
            Vector2 handleCenterRelativeToContainerCorner = localCursor - m_Offset - m_ContainerRect.rect.position;
            Vector2 handleCorner = handleCenterRelativeToContainerCorner -
                                   (m_HandleRect.rect.size - m_HandleRect.sizeDelta) * 0.5f;
            float parentSize = axis == Axis.Horizontal ? m_ContainerRect.rect.width : m_ContainerRect.rect.height;
            float remainingSize = parentSize * (1 - size);
            if (remainingSize <= 0)
                return;
            switch (m_Direction)
            {
                case Direction.LeftToRight: Set(handleCorner.x / remainingSize); break;
                case Direction.RightToLeft: Set(1f - handleCorner.x / remainingSize); break;
                case Direction.BottomToTop: Set(handleCorner.y / remainingSize); break;
                case Direction.TopToBottom: Set(1f - handleCorner.y / remainingSize); break;
            }
        }

        bool MayDrag(PointerEventData eventData)
        {
            return IsActive() && IsInteractable() && eventData.button == PointerEventData.InputButton.Left;
        }

        public virtual void OnBeginDrag(PointerEventData eventData)
        {
            isPointerDownAndNotDragging = false;
            if (!MayDrag(eventData) || m_ContainerRect == null)
                return;
            m_Offset = Vector2.zero;
            if (RectTransformUtility.RectangleContainsScreenPoint(m_HandleRect, eventData.position, eventData.enterEventCamera))
            {
                Vector2 localMousePos;
                if (RectTransformUtility.ScreenPointToLocalPointInRectangle(m_HandleRect, eventData.position,
                                                                            eventData.pressEventCamera, out localMousePos))
                    m_Offset = localMousePos - m_HandleRect.rect.center;
            }
        }

        public virtual void OnDrag(PointerEventData eventData)
        {
            if (!MayDrag(eventData))
                return;
            if (m_ContainerRect != null)
                UpdateDrag(eventData);
        }

        public override void OnPointerDown(PointerEventData eventData)
        {
            if (!MayDrag(eventData))
                return;
            base.OnPointerDown(eventData);
            isPointerDownAndNotDragging = true;
            // One repeat at a time: a new press replaces the one still running.
            if (m_PointerDownRepeat != null)
                StopCoroutine(m_PointerDownRepeat);
            m_PointerDownRepeat = StartCoroutine(ClickRepeat(eventData));
        }

        // Pages one handle size towards the pointer now and at the end of
        // every frame while the press lasts and no drag began.
        protected IEnumerator ClickRepeat(PointerEventData eventData)
        {
            while (isPointerDownAndNotDragging)
            {
                if (!RectTransformUtility.RectangleContainsScreenPoint(m_HandleRect, eventData.position, eventData.enterEventCamera))
                {
                    Vector2 localMousePos;
                    if (RectTransformUtility.ScreenPointToLocalPointInRectangle(m_HandleRect, eventData.position,
                                                                                eventData.pressEventCamera, out localMousePos))
                    {
                        float axisCoordinate = axis == Axis.Horizontal ? localMousePos.x : localMousePos.y;
                        if (axisCoordinate < 0)
                            value -= size;
                        else
                            value += size;
                    }
                }
                yield return new WaitForEndOfFrame();
            }
            m_PointerDownRepeat = null;
        }

        public override void OnPointerUp(PointerEventData eventData)
        {
            base.OnPointerUp(eventData);
            isPointerDownAndNotDragging = false;
        }

        public override void OnMove(AxisEventData eventData)
        {
            if (!IsActive() || !IsInteractable())
            {
                base.OnMove(eventData);
                return;
            }
            switch (eventData.moveDir)
            {
                case MoveDirection.Left:
                    if (axis == Axis.Horizontal && FindSelectableOnLeft() == null)
                        Set(reverseValue ? value + stepSize : value - stepSize);
                    else
                        base.OnMove(eventData);
                    break;
                case MoveDirection.Right:
                    if (axis == Axis.Horizontal && FindSelectableOnRight() == null)
                        Set(reverseValue ? value - stepSize : value + stepSize);
                    else
                        base.OnMove(eventData);
                    break;
                case MoveDirection.Up:
                    if (axis == Axis.Vertical && FindSelectableOnUp() == null)
                        Set(reverseValue ? value - stepSize : value + stepSize);
                    else
                        base.OnMove(eventData);
                    break;
                case MoveDirection.Down:
                    if (axis == Axis.Vertical && FindSelectableOnDown() == null)
                        Set(reverseValue ? value + stepSize : value - stepSize);
                    else
                        base.OnMove(eventData);
                    break;
            }
        }

        // On the bar's own axis automatic navigation finds nobody: the keys step the value.
        bool KeysStepAlong(Axis keyAxis) { return navigation.mode == Navigation.Mode.Automatic && axis == keyAxis; }

        public override Selectable FindSelectableOnLeft() { return KeysStepAlong(Axis.Horizontal) ? null : base.FindSelectableOnLeft(); }
        public override Selectable FindSelectableOnRight() { return KeysStepAlong(Axis.Horizontal) ? null : base.FindSelectableOnRight(); }
        public override Selectable FindSelectableOnUp() { return KeysStepAlong(Axis.Vertical) ? null : base.FindSelectableOnUp(); }
        public override Selectable FindSelectableOnDown() { return KeysStepAlong(Axis.Vertical) ? null : base.FindSelectableOnDown(); }

        public virtual void OnPotentialDrag(PointerEventData eventData) { eventData.useDragThreshold = false; }

        // Keeps the handle where it is on screen when the axis turns or the
        // bar reverses, by flipping the bar's own layout (and its children's).
        public void SetDirection(Direction direction, bool includeRectLayouts)
        {
            Axis oldAxis = axis;
            bool oldReverse = reverseValue;
            this.direction = direction;
            if (!includeRectLayouts)
                return;
            if (axis != oldAxis)
                RectTransformUtility.FlipLayoutAxes(transform as RectTransform, true, true);
            if (reverseValue != oldReverse)
                RectTransformUtility.FlipLayoutOnAxis(transform as RectTransform, (int)axis, true, true);
        }
    }
}
