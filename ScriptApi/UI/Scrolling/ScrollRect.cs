using System;

namespace KyvexEngine.UI
{
    // The scroll view: moves a content rect inside a view rect by drags,
    // scroll deltas and script, keeps it inside the view (freely, springing
    // back, or with a hard stop), lets it coast after a drag, drives up to two
    // scrollbars both ways (hiding them, and shrinking the view for them, when
    // asked), and reports each change of position as a normalised 2D
    // position. Bounds are boxes in the view rect's local space. A frame of
    // (almost) no time measures no speed, so a paused clock cannot send the
    // content away. Main thread only.
    [ComponentMenu("UI/Scroll Rect", 37)]
    [ComponentMarker]
    [EditModeScript]
    [SingleInstance]
    [RequiredComponent(typeof(RectTransform))]
    public class ScrollRect : UIBehaviour, IPotentialDragHandler, IBeginDragHandler, IDragHandler, IEndDragHandler, IScrollHandler,
                              ICanvasElement, ILayoutElement, ILayoutController
    {
        public enum MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 }

        public enum ScrollbarVisibility { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 }

        [Serializable]
        public class ScrollRectEvent : EngineEvent<Vector2> { }

        [SerializeField] RectTransform m_Content;
        [SerializeField] bool m_Horizontal = true;
        [SerializeField] bool m_Vertical = true;
        [SerializeField] MovementType m_MovementType = MovementType.Elastic;
        [SerializeField] float m_Elasticity = 0.1f;
        [SerializeField] bool m_Inertia = true;
        [SerializeField] float m_DecelerationRate = 0.135f;
        [SerializeField] float m_ScrollSensitivity = 1.0f;
        [SerializeField] RectTransform m_Viewport;
        [SerializeField] Scrollbar m_HorizontalScrollbar;
        [SerializeField] Scrollbar m_VerticalScrollbar;
        [SerializeField] ScrollbarVisibility m_HorizontalScrollbarVisibility;
        [SerializeField] ScrollbarVisibility m_VerticalScrollbarVisibility;
        [SerializeField] float m_HorizontalScrollbarSpacing;
        [SerializeField] float m_VerticalScrollbarSpacing;
        [SerializeField] ScrollRectEvent m_OnValueChanged = new ScrollRectEvent();

        // A frame shorter than this measures no drag speed.
        const float MinimumFrameTime = 1e-6f;

        Vector2 m_PointerStartLocalCursor = Vector2.zero;
        protected Vector2 m_ContentStartPosition = Vector2.zero;
        RectTransform m_ViewRect;
        protected Bounds m_ContentBounds;
        Bounds m_ViewBounds;
        Vector2 m_Velocity;
        bool m_Dragging;
        Vector2 m_PrevPosition = Vector2.zero;
        Bounds m_PrevContentBounds;
        Bounds m_PrevViewBounds;
        [NonSerialized] bool m_HasRebuiltLayout = false;
        bool m_HSliderExpand;
        bool m_VSliderExpand;
        float m_HSliderHeight;
        float m_VSliderWidth;
        [NonSerialized] RectTransform m_Rect;
        RectTransform m_HorizontalScrollbarRect;
        RectTransform m_VerticalScrollbarRect;
        DrivenRectTracker m_Tracker;
        readonly Vector3[] m_Corners = new Vector3[4];

        // The listeners hooked to the scrollbars, kept so they can be removed.
        readonly EngineAction<float> m_SetHorizontal;
        readonly EngineAction<float> m_SetVertical;
        // Set while the scroll rect moves its own scrollbars: their change
        // comes back through the listeners, and would put the content
        // exactly on the edge it is coasting or springing past.
        bool m_RefreshingScrollbars;

        protected ScrollRect()
        {
            m_SetHorizontal = value => { if (!m_RefreshingScrollbars) SetHorizontalNormalizedPosition(value); };
            m_SetVertical = value => { if (!m_RefreshingScrollbars) SetVerticalNormalizedPosition(value); };
        }

        public RectTransform content { get { return m_Content; } set { m_Content = value; } }
        public bool horizontal { get { return m_Horizontal; } set { m_Horizontal = value; } }
        public bool vertical { get { return m_Vertical; } set { m_Vertical = value; } }
        public MovementType movementType { get { return m_MovementType; } set { m_MovementType = value; } }
        public float elasticity { get { return m_Elasticity; } set { m_Elasticity = value; } }
        public bool inertia { get { return m_Inertia; } set { m_Inertia = value; } }
        public float decelerationRate { get { return m_DecelerationRate; } set { m_DecelerationRate = value; } }
        public float scrollSensitivity { get { return m_ScrollSensitivity; } set { m_ScrollSensitivity = value; } }

        public RectTransform viewport
        {
            get { return m_Viewport; }
            set
            {
                m_Viewport = value;
                MarkLayoutAndCacheDirty();
            }
        }

        public Scrollbar horizontalScrollbar
        {
            get { return m_HorizontalScrollbar; }
            set
            {
                Unhook(m_HorizontalScrollbar, m_SetHorizontal);
                m_HorizontalScrollbar = value;
                Hook(m_HorizontalScrollbar, m_SetHorizontal);
                MarkLayoutAndCacheDirty();
            }
        }

        public Scrollbar verticalScrollbar
        {
            get { return m_VerticalScrollbar; }
            set
            {
                Unhook(m_VerticalScrollbar, m_SetVertical);
                m_VerticalScrollbar = value;
                Hook(m_VerticalScrollbar, m_SetVertical);
                MarkLayoutAndCacheDirty();
            }
        }

        public ScrollbarVisibility horizontalScrollbarVisibility
        {
            get { return m_HorizontalScrollbarVisibility; }
            set { m_HorizontalScrollbarVisibility = value; MarkLayoutAndCacheDirty(); }
        }

        public ScrollbarVisibility verticalScrollbarVisibility
        {
            get { return m_VerticalScrollbarVisibility; }
            set { m_VerticalScrollbarVisibility = value; MarkLayoutAndCacheDirty(); }
        }

        public float horizontalScrollbarSpacing { get { return m_HorizontalScrollbarSpacing; } set { m_HorizontalScrollbarSpacing = value; MarkLayoutDirty(); } }
        public float verticalScrollbarSpacing { get { return m_VerticalScrollbarSpacing; } set { m_VerticalScrollbarSpacing = value; MarkLayoutDirty(); } }

        public ScrollRectEvent onValueChanged { get { return m_OnValueChanged; } set { m_OnValueChanged = value; } }

        protected RectTransform viewRect
        {
            get
            {
                if (m_ViewRect == null)
                    m_ViewRect = m_Viewport;
                if (m_ViewRect == null)
                    m_ViewRect = (RectTransform)transform;
                return m_ViewRect;
            }
        }

        public Vector2 velocity { get { return m_Velocity; } set { m_Velocity = value; } }

        RectTransform rectTransform
        {
            get
            {
                if (m_Rect == null)
                    m_Rect = GetComponent<RectTransform>();
                return m_Rect;
            }
        }

        static void Hook(Scrollbar scrollbar, EngineAction<float> listener)
        {
            if (scrollbar)
                scrollbar.onValueChanged.AddListener(listener);
        }

        static void Unhook(Scrollbar scrollbar, EngineAction<float> listener)
        {
            if (scrollbar)
                scrollbar.onValueChanged.RemoveListener(listener);
        }

        public virtual void Rebuild(CanvasUpdate executing)
        {
            if (executing == CanvasUpdate.PreLayout)
                CacheScrollbarData();
            if (executing == CanvasUpdate.PostLayout)
            {
                UpdateBounds();
                RefreshScrollbars(Vector2.zero);
                StorePreviousState();
                m_HasRebuiltLayout = true;
            }
        }

        void CacheScrollbarData()
        {
            Transform own = transform;
            m_HorizontalScrollbarRect = m_HorizontalScrollbar == null ? null : m_HorizontalScrollbar.transform as RectTransform;
            m_VerticalScrollbarRect = m_VerticalScrollbar == null ? null : m_VerticalScrollbar.transform as RectTransform;
            bool viewIsChild = viewRect.parent == own;
            bool hScrollbarIsChild = !m_HorizontalScrollbarRect || m_HorizontalScrollbarRect.parent == own;
            bool vScrollbarIsChild = !m_VerticalScrollbarRect || m_VerticalScrollbarRect.parent == own;
            bool allAreChildren = viewIsChild && hScrollbarIsChild && vScrollbarIsChild;
            m_HSliderExpand = allAreChildren && m_HorizontalScrollbarRect &&
                              horizontalScrollbarVisibility == ScrollbarVisibility.AutoHideAndExpandViewport;
            m_VSliderExpand = allAreChildren && m_VerticalScrollbarRect &&
                              verticalScrollbarVisibility == ScrollbarVisibility.AutoHideAndExpandViewport;
            m_HSliderHeight = m_HorizontalScrollbarRect == null ? 0 : m_HorizontalScrollbarRect.rect.height;
            m_VSliderWidth = m_VerticalScrollbarRect == null ? 0 : m_VerticalScrollbarRect.rect.width;
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            Hook(m_HorizontalScrollbar, m_SetHorizontal);
            Hook(m_VerticalScrollbar, m_SetVertical);
            CanvasUpdateRegistry.RegisterForLayoutRebuild(this);
        }

        protected override void OnDisable()
        {
            CanvasUpdateRegistry.UnregisterFromRebuild(this);
            Unhook(m_HorizontalScrollbar, m_SetHorizontal);
            Unhook(m_VerticalScrollbar, m_SetVertical);
            m_HasRebuiltLayout = false;
            m_Tracker.Clear();
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
            base.OnDisable();
        }

        public override bool IsActive() { return base.IsActive() && m_Content != null; }

        void EnsureLayoutBuilt()
        {
            if (!m_HasRebuiltLayout && !CanvasUpdateRegistry.IsRebuildingLayout())
                Canvas.ForceUpdateCanvases();
        }

        public virtual void StopMovement() { m_Velocity = Vector2.zero; }

        public virtual void OnScroll(PointerEventData data)
        {
            if (!IsActive())
                return;
            EnsureLayoutBuilt();
            UpdateBounds();

            Vector2 delta = data.scrollDelta;
            // Scroll input counts downwards as positive.
            delta.y *= -1;
            if (vertical && !horizontal)
            {
                if (Mathf.Abs(delta.x) > Mathf.Abs(delta.y))
                    delta.y = delta.x;
                delta.x = 0;
            }
            if (horizontal && !vertical)
            {
                if (Mathf.Abs(delta.y) > Mathf.Abs(delta.x))
                    delta.x = delta.y;
                delta.y = 0;
            }

            Vector2 position = m_Content.anchoredPosition;
            position += delta * m_ScrollSensitivity;
            if (m_MovementType == MovementType.Clamped)
                position += ComputeOffset(position - m_Content.anchoredPosition);
            SetContentAnchoredPosition(position);
            UpdateBounds();
        }

        public virtual void OnPotentialDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerEventData.InputButton.Left)
                return;
            m_Velocity = Vector2.zero;
        }

        public virtual void OnBeginDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerEventData.InputButton.Left || !IsActive())
                return;
            UpdateBounds();
            m_PointerStartLocalCursor = Vector2.zero;
            // A failed conversion leaves the start at (0, 0).
            RectTransformUtility.ScreenPointToLocalPointInRectangle(viewRect, eventData.position, eventData.pressEventCamera,
                                                                    out m_PointerStartLocalCursor);
            m_ContentStartPosition = m_Content.anchoredPosition;
            m_Dragging = true;
        }

        public virtual void OnEndDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerEventData.InputButton.Left)
                return;
            m_Dragging = false;
        }

        public virtual void OnDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerEventData.InputButton.Left || !IsActive())
                return;
            Vector2 localCursor;
            if (!RectTransformUtility.ScreenPointToLocalPointInRectangle(viewRect, eventData.position, eventData.pressEventCamera,
                                                                         out localCursor))
                return;
            UpdateBounds();

            Vector2 pointerDelta = localCursor - m_PointerStartLocalCursor;
            Vector2 position = m_ContentStartPosition + pointerDelta;
            Vector2 offset = ComputeOffset(position - m_Content.anchoredPosition);
            position += offset;
            if (m_MovementType == MovementType.Elastic)
            {
                if (offset.x != 0)
                    position.x = position.x - RubberBandDelta(offset.x, m_ViewBounds.size.x);
                if (offset.y != 0)
                    position.y = position.y - RubberBandDelta(offset.y, m_ViewBounds.size.y);
            }
            SetContentAnchoredPosition(position);
        }

        protected virtual void SetContentAnchoredPosition(Vector2 position)
        {
            if (!m_Horizontal)
                position.x = m_Content.anchoredPosition.x;
            if (!m_Vertical)
                position.y = m_Content.anchoredPosition.y;
            if ((position - m_Content.anchoredPosition).sqrMagnitude >= 1e-10f)
            {
                m_Content.anchoredPosition = position;
                UpdateBounds();
            }
        }

        protected virtual void LateUpdate()
        {
            if (!m_Content)
                return;
            EnsureLayoutBuilt();
            RefreshScrollbarVisibility();
            UpdateBounds();
            float deltaTime = Time.unscaledDeltaTime;
            Vector2 offset = ComputeOffset(Vector2.zero);
            if (!m_Dragging && (offset != Vector2.zero || m_Velocity != Vector2.zero))
            {
                Vector2 position = m_Content.anchoredPosition;
                for (int axis = 0; axis < 2; axis++)
                {
                    if (m_MovementType == MovementType.Elastic && offset[axis] != 0)
                    {
                        float speed = m_Velocity[axis];
                        position[axis] = Mathf.CriticallyDampedStep(m_Content.anchoredPosition[axis],
                                                                    m_Content.anchoredPosition[axis] + offset[axis], ref speed,
                                                                    m_Elasticity, float.PositiveInfinity, deltaTime);
                        m_Velocity[axis] = speed;
                    }
                    else if (m_Inertia)
                    {
                        m_Velocity[axis] *= Mathf.Pow(m_DecelerationRate, deltaTime);
                        if (Mathf.Abs(m_Velocity[axis]) < 1)
                            m_Velocity[axis] = 0;
                        position[axis] += m_Velocity[axis] * deltaTime;
                    }
                    else
                    {
                        m_Velocity[axis] = 0;
                    }
                }

                if (m_Velocity != Vector2.zero)
                {
                    if (m_MovementType == MovementType.Clamped)
                    {
                        offset = ComputeOffset(position - m_Content.anchoredPosition);
                        position += offset;
                    }
                    SetContentAnchoredPosition(position);
                }
            }

            // A frame of no time would measure an infinite or undefined speed.
            if (m_Dragging && m_Inertia && deltaTime > MinimumFrameTime)
            {
                Vector3 newVelocity = (m_Content.anchoredPosition - m_PrevPosition) / deltaTime;
                m_Velocity = Vector3.Lerp(m_Velocity, newVelocity, deltaTime * 10);
            }

            if (m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds ||
                m_Content.anchoredPosition != m_PrevPosition)
            {
                RefreshScrollbars(offset);
                m_OnValueChanged.Invoke(normalizedPosition);
                StorePreviousState();
            }
        }

        protected void StorePreviousState()
        {
            m_PrevPosition = m_Content == null ? Vector2.zero : m_Content.anchoredPosition;
            m_PrevViewBounds = m_ViewBounds;
            m_PrevContentBounds = m_ContentBounds;
        }

        // The scrollbars' other listeners still hear the change.
        void RefreshScrollbars(Vector2 offset)
        {
            m_RefreshingScrollbars = true;
            try
            {
                WriteScrollbarValues(offset);
            }
            finally
            {
                m_RefreshingScrollbars = false;
            }
        }

        void WriteScrollbarValues(Vector2 offset)
        {
            if (m_HorizontalScrollbar)
            {
                m_HorizontalScrollbar.size = m_ContentBounds.size.x > 0
                    ? Mathf.Clamp01((m_ViewBounds.size.x - Mathf.Abs(offset.x)) / m_ContentBounds.size.x) : 1;
                m_HorizontalScrollbar.value = horizontalNormalizedPosition;
            }
            if (m_VerticalScrollbar)
            {
                m_VerticalScrollbar.size = m_ContentBounds.size.y > 0
                    ? Mathf.Clamp01((m_ViewBounds.size.y - Mathf.Abs(offset.y)) / m_ContentBounds.size.y) : 1;
                m_VerticalScrollbar.value = verticalNormalizedPosition;
            }
        }

        public Vector2 normalizedPosition
        {
            get { return new Vector2(horizontalNormalizedPosition, verticalNormalizedPosition); }
            set
            {
                SetNormalizedPosition(value.x, 0);
                SetNormalizedPosition(value.y, 1);
            }
        }

        public float horizontalNormalizedPosition
        {
            get { return GetNormalizedPosition(0); }
            set { SetNormalizedPosition(value, 0); }
        }

        public float verticalNormalizedPosition
        {
            get { return GetNormalizedPosition(1); }
            set { SetNormalizedPosition(value, 1); }
        }

        float GetNormalizedPosition(int axis)
        {
            UpdateBounds();
            if (m_ContentBounds.size[axis] <= m_ViewBounds.size[axis])
                return m_ViewBounds.min[axis] > m_ContentBounds.min[axis] ? 1 : 0;
            return (m_ViewBounds.min[axis] - m_ContentBounds.min[axis]) / (m_ContentBounds.size[axis] - m_ViewBounds.size[axis]);
        }

        // The scrollbars' listeners.
        protected void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
        protected void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

        protected virtual void SetNormalizedPosition(float value, int axis)
        {
            EnsureLayoutBuilt();
            UpdateBounds();
            float hiddenLength = m_ContentBounds.size[axis] - m_ViewBounds.size[axis];
            float contentBoundsMinPosition = m_ViewBounds.min[axis] - value * hiddenLength;
            float newLocalPosition = m_Content.localPosition[axis] + contentBoundsMinPosition - m_ContentBounds.min[axis];
            Vector3 localPosition = m_Content.localPosition;
            if (Mathf.Abs(localPosition[axis] - newLocalPosition) > 0.01f)
            {
                localPosition[axis] = newLocalPosition;
                m_Content.localPosition = localPosition;
                m_Velocity[axis] = 0;
                UpdateBounds();
            }
        }

        // How far past the edge the content shows when pulled overStretching
        // past it in a view of viewSize; it never reaches viewSize. A view of
        // no size shows none.
        static float RubberBandDelta(float overStretching, float viewSize)
        {
            if (viewSize == 0)
                return 0;
            return (1 - (1 / ((Mathf.Abs(overStretching) * 0.55f / viewSize) + 1))) * viewSize * Mathf.Sign(overStretching);
        }

        protected override void OnRectTransformDimensionsChange() { MarkLayoutDirty(); }

        bool hScrollingNeeded { get { return m_ContentBounds.size.x > m_ViewBounds.size.x + 0.01f; } }
        bool vScrollingNeeded { get { return m_ContentBounds.size.y > m_ViewBounds.size.y + 0.01f; } }

        public virtual void CalculateLayoutInputHorizontal() { }
        public virtual void CalculateLayoutInputVertical() { }
        public virtual float minWidth { get { return -1; } }
        public virtual float preferredWidth { get { return -1; } }
        public virtual float flexibleWidth { get { return -1; } }
        public virtual float minHeight { get { return -1; } }
        public virtual float preferredHeight { get { return -1; } }
        public virtual float flexibleHeight { get { return -1; } }
        public virtual int layoutPriority { get { return -1; } }

        // The view fills the scroll rect, less the room the shown scrollbars take.
        public virtual void SetLayoutHorizontal()
        {
            m_Tracker.Clear();
            if (m_HSliderExpand || m_VSliderExpand)
            {
                m_Tracker.Add(this, viewRect, DrivenProperties.AnchorsPositionAndSize);
                viewRect.anchorMin = Vector2.zero;
                viewRect.anchorMax = Vector2.one;
                viewRect.sizeDelta = Vector2.zero;
                viewRect.anchoredPosition = Vector2.zero;
                LayoutRebuilder.ForceRebuildLayoutImmediate(content);
                RefreshViewAndContentBounds();
            }
            if (m_VSliderExpand && vScrollingNeeded)
            {
                viewRect.sizeDelta = new Vector2(-(m_VSliderWidth + m_VerticalScrollbarSpacing), viewRect.sizeDelta.y);
                LayoutRebuilder.ForceRebuildLayoutImmediate(content);
                RefreshViewAndContentBounds();
            }
            if (m_HSliderExpand && hScrollingNeeded)
            {
                viewRect.sizeDelta = new Vector2(viewRect.sizeDelta.x, -(m_HSliderHeight + m_HorizontalScrollbarSpacing));
                RefreshViewAndContentBounds();
            }
            // The vertical bar was not needed at first; the horizontal one now takes room.
            if (m_VSliderExpand && vScrollingNeeded && viewRect.sizeDelta.x == 0 && viewRect.sizeDelta.y < 0)
                viewRect.sizeDelta = new Vector2(-(m_VSliderWidth + m_VerticalScrollbarSpacing), viewRect.sizeDelta.y);
        }

        void RefreshViewAndContentBounds()
        {
            m_ViewBounds = new Bounds(viewRect.rect.center, viewRect.rect.size);
            m_ContentBounds = ComputeContentBounds();
        }

        public virtual void SetLayoutVertical()
        {
            LayoutScrollbars();
            RefreshViewAndContentBounds();
        }

        void RefreshScrollbarVisibility()
        {
            RefreshOneScrollbarVisibility(vScrollingNeeded, m_VerticalScrollbarVisibility, m_VerticalScrollbar);
            RefreshOneScrollbarVisibility(hScrollingNeeded, m_HorizontalScrollbarVisibility, m_HorizontalScrollbar);
        }

        static void RefreshOneScrollbarVisibility(bool needed, ScrollbarVisibility visibility, Scrollbar scrollbar)
        {
            if (!scrollbar || visibility == ScrollbarVisibility.Permanent)
                return;
            if (scrollbar.gameObject.activeSelf != needed)
                scrollbar.gameObject.SetActive(needed);
        }

        void LayoutScrollbars()
        {
            if (m_VSliderExpand && m_HorizontalScrollbar)
            {
                m_Tracker.Add(this, m_HorizontalScrollbarRect, DrivenProperties.AnchorsPositionAndSize);
                m_HorizontalScrollbarRect.anchorMin = new Vector2(0, m_HorizontalScrollbarRect.anchorMin.y);
                m_HorizontalScrollbarRect.anchorMax = new Vector2(1, m_HorizontalScrollbarRect.anchorMax.y);
                m_HorizontalScrollbarRect.anchoredPosition = new Vector2(0, m_HorizontalScrollbarRect.anchoredPosition.y);
                float width = vScrollingNeeded ? -(m_VSliderWidth + m_VerticalScrollbarSpacing) : 0;
                m_HorizontalScrollbarRect.sizeDelta = new Vector2(width, m_HorizontalScrollbarRect.sizeDelta.y);
            }
            if (m_HSliderExpand && m_VerticalScrollbar)
            {
                m_Tracker.Add(this, m_VerticalScrollbarRect, DrivenProperties.AnchorsPositionAndSize);
                m_VerticalScrollbarRect.anchorMin = new Vector2(m_VerticalScrollbarRect.anchorMin.x, 0);
                m_VerticalScrollbarRect.anchorMax = new Vector2(m_VerticalScrollbarRect.anchorMax.x, 1);
                m_VerticalScrollbarRect.anchoredPosition = new Vector2(m_VerticalScrollbarRect.anchoredPosition.x, 0);
                float height = hScrollingNeeded ? -(m_HSliderHeight + m_HorizontalScrollbarSpacing) : 0;
                m_VerticalScrollbarRect.sizeDelta = new Vector2(m_VerticalScrollbarRect.sizeDelta.x, height);
            }
        }

        protected void UpdateBounds()
        {
            m_ViewBounds = new Bounds(viewRect.rect.center, viewRect.rect.size);
            m_ContentBounds = ComputeContentBounds();
            if (m_Content == null)
                return;
            // Content smaller than the view is padded to it, growing away from its pivot.
            Vector3 contentSize = m_ContentBounds.size;
            Vector3 contentPos = m_ContentBounds.center;
            Vector3 excess = m_ViewBounds.size - contentSize;
            if (excess.x > 0)
            {
                contentPos.x -= excess.x * (m_Content.pivot.x - 0.5f);
                contentSize.x = m_ViewBounds.size.x;
            }
            if (excess.y > 0)
            {
                contentPos.y -= excess.y * (m_Content.pivot.y - 0.5f);
                contentSize.y = m_ViewBounds.size.y;
            }
            m_ContentBounds.size = contentSize;
            m_ContentBounds.center = contentPos;
        }

        Bounds ComputeContentBounds()
        {
            if (m_Content == null)
                return new Bounds();
            Vector3 vMin = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
            Vector3 vMax = new Vector3(float.MinValue, float.MinValue, float.MinValue);
            Matrix4x4 toLocal = viewRect.worldToLocalMatrix;
            m_Content.GetWorldCorners(m_Corners);
            for (int j = 0; j < 4; j++)
            {
                Vector3 v = toLocal.MultiplyPoint3x4(m_Corners[j]);
                vMin = Vector3.Min(v, vMin);
                vMax = Vector3.Max(v, vMax);
            }
            Bounds bounds = new Bounds(vMin, Vector3.zero);
            bounds.Encapsulate(vMax);
            return bounds;
        }

        // The correction that would put the content moved by delta back inside the view.
        Vector2 ComputeOffset(Vector2 delta)
        {
            Vector2 offset = Vector2.zero;
            if (m_MovementType == MovementType.Unrestricted)
                return offset;
            Vector2 min = m_ContentBounds.min;
            Vector2 max = m_ContentBounds.max;
            if (m_Horizontal)
            {
                min.x += delta.x;
                max.x += delta.x;
                if (min.x > m_ViewBounds.min.x)
                    offset.x = m_ViewBounds.min.x - min.x;
                else if (max.x < m_ViewBounds.max.x)
                    offset.x = m_ViewBounds.max.x - max.x;
            }
            if (m_Vertical)
            {
                min.y += delta.y;
                max.y += delta.y;
                if (max.y < m_ViewBounds.max.y)
                    offset.y = m_ViewBounds.max.y - max.y;
                else if (min.y > m_ViewBounds.min.y)
                    offset.y = m_ViewBounds.min.y - min.y;
            }
            return offset;
        }

        protected void MarkLayoutDirty()
        {
            if (!IsActive())
                return;
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
        }

        protected void MarkLayoutAndCacheDirty()
        {
            if (!IsActive())
                return;
            CanvasUpdateRegistry.RegisterForLayoutRebuild(this);
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
        }
    }
}
