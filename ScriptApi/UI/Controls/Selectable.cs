using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The base of the interactive controls. It keeps one visual state
    // (normal, highlighted, pressed; disabled is derived, never stored),
    // works it out from the pointer and selection events it receives, and
    // shows it by tinting its target graphic, swapping its image's sprite
    // or setting an animator trigger. It finds the control to move to on
    // navigation input, from configured neighbours or by searching the
    // enabled selectables, and folds the interactable flags of the canvas
    // groups above it into its own. Main thread only.
    [ComponentMenu("UI/Selectable", 70)]
    [EditModeScript]
    [ComponentMarker]
    [SingleInstance]
    public class Selectable : UIBehaviour, IMoveHandler, IPointerDownHandler, IPointerUpHandler, IPointerEnterHandler,
                              IPointerExitHandler, ISelectHandler, IDeselectHandler
    {
        public enum Transition
        {
            None = 0,
            ColorTint = 1,
            SpriteSwap = 2,
            Animation = 3
        }

        public enum SelectionState
        {
            Normal = 0,
            Highlighted = 1,
            Pressed = 2,
            Disabled = 3
        }

        static readonly List<Selectable> s_List = new List<Selectable>();

        [FormerlySerializedAs("navigation")]
        [SerializeField] Navigation m_Navigation = Navigation.defaultNavigation;

        [FormerlySerializedAs("transition")]
        [SerializeField] Transition m_Transition = Transition.ColorTint;

        [FormerlySerializedAs("colors")]
        [SerializeField] ColorBlock m_Colors = ColorBlock.defaultColorBlock;

        [FormerlySerializedAs("spriteState")]
        [SerializeField] SpriteState m_SpriteState;

        [FormerlySerializedAs("animationTriggers")]
        [SerializeField] AnimationTriggers m_AnimationTriggers = new AnimationTriggers();

        [FieldTooltip("Can the Selectable be interacted with?")]
        [SerializeField] bool m_Interactable = true;

        [FormerlySerializedAs("highlightGraphic")]
        [FormerlySerializedAs("m_HighlightGraphic")]
        [SerializeField] Graphic m_TargetGraphic;

        bool m_GroupsAllowInteraction = true;
        SelectionState m_CurrentSelectionState;
        readonly List<CanvasGroup> m_CanvasGroupCache = new List<CanvasGroup>();

        protected Selectable() { }

        // Every enabled selectable, in the order they were enabled (the list itself; read it only).
        public static List<Selectable> allSelectables { get { return s_List; } }

        public Navigation navigation
        {
            get { return m_Navigation; }
            set { if (SetPropertyUtility.SetStruct(ref m_Navigation, value)) OnPropertyChanged(); }
        }

        public Transition transition
        {
            get { return m_Transition; }
            set { if (SetPropertyUtility.SetStruct(ref m_Transition, value)) OnPropertyChanged(); }
        }

        public ColorBlock colors
        {
            get { return m_Colors; }
            set { if (SetPropertyUtility.SetStruct(ref m_Colors, value)) OnPropertyChanged(); }
        }

        public SpriteState spriteState
        {
            get { return m_SpriteState; }
            set { if (SetPropertyUtility.SetStruct(ref m_SpriteState, value)) OnPropertyChanged(); }
        }

        public AnimationTriggers animationTriggers
        {
            get { return m_AnimationTriggers; }
            set { if (SetPropertyUtility.SetClass(ref m_AnimationTriggers, value)) OnPropertyChanged(); }
        }

        public Graphic targetGraphic
        {
            get { return m_TargetGraphic; }
            set { if (SetPropertyUtility.SetClass(ref m_TargetGraphic, value)) OnPropertyChanged(); }
        }

        public bool interactable
        {
            get { return m_Interactable; }
            set { if (SetPropertyUtility.SetStruct(ref m_Interactable, value)) OnPropertyChanged(); }
        }

        protected bool isPointerInside { get; set; }
        protected bool isPointerDown { get; set; }
        protected bool hasSelection { get; set; }

        // The target graphic as an image; setting stores it as the target graphic, nothing else.
        public Image image
        {
            get { return m_TargetGraphic as Image; }
            set { m_TargetGraphic = value; }
        }

        public Animator animator { get { return GetComponent<Animator>(); } }

        public SelectionState currentSelectionState { get { return m_CurrentSelectionState; } }

        protected override void Awake()
        {
            if (m_TargetGraphic == null)
                m_TargetGraphic = GetComponent<Graphic>();
        }

        // Interaction is allowed unless a canvas group on this object or
        // above, up to the first that ignores its parents, forbids it.
        bool GroupsAllowInteraction()
        {
            bool groupAllowInteraction = true;
            for (Transform t = transform; t != null; t = t.parent)
            {
                t.GetComponents(m_CanvasGroupCache);
                bool shouldBreak = false;
                for (int i = 0; i < m_CanvasGroupCache.Count; i++)
                {
                    if (!m_CanvasGroupCache[i].interactable)
                    {
                        groupAllowInteraction = false;
                        shouldBreak = true;
                    }
                    if (m_CanvasGroupCache[i].ignoreParentGroups)
                        shouldBreak = true;
                }
                if (shouldBreak)
                    break;
            }
            return groupAllowInteraction;
        }

        protected override void OnCanvasGroupChanged()
        {
            bool groupAllowInteraction = GroupsAllowInteraction();
            if (groupAllowInteraction != m_GroupsAllowInteraction)
            {
                m_GroupsAllowInteraction = groupAllowInteraction;
                OnPropertyChanged();
            }
        }

        // A control moved to another parent walks its new groups: no group
        // changed, so none tells it, and it would keep the old answer.
        protected override void OnTransformParentChanged()
        {
            base.OnTransformParentChanged();
            OnCanvasGroupChanged();
        }

        public virtual bool IsInteractable() { return m_GroupsAllowInteraction && m_Interactable; }

        protected override void OnDidApplyAnimationProperties() { OnPropertyChanged(); }

        protected override void OnEnable()
        {
            base.OnEnable();
            s_List.Add(this);
            // Groups tell only controls that are there and active when they
            // change: one added below a forbidding group, or one that was
            // inactive while a group above it changed, reads them itself.
            m_GroupsAllowInteraction = GroupsAllowInteraction();
            m_CurrentSelectionState = hasSelection ? SelectionState.Highlighted : SelectionState.Normal;
            ApplySelectionState(true);
        }

        void OnPropertyChanged() { ApplySelectionState(false); }

        protected override void OnDisable()
        {
            s_List.Remove(this);
            ClearStateInstantly();
            base.OnDisable();
        }

        // The stored state, or Disabled while active and not interactable.
        protected void ApplySelectionState(bool instant)
        {
            SelectionState state = m_CurrentSelectionState;
            if (IsActive() && !IsInteractable())
                state = SelectionState.Disabled;
            TransitionToState(state, instant);
        }

        // The look of no state at all: white, the image's own sprite, the
        // normal trigger. The stored state stays.
        protected virtual void ClearStateInstantly()
        {
            string triggerName = m_AnimationTriggers.normalTrigger;
            isPointerInside = false;
            isPointerDown = false;
            hasSelection = false;
            switch (m_Transition)
            {
                case Transition.ColorTint:
                    StartColorFade(Color.white, true);
                    break;
                case Transition.SpriteSwap:
                    SwapSprite(null);
                    break;
                case Transition.Animation:
                    TriggerAnimation(triggerName);
                    break;
            }
        }

        protected virtual void TransitionToState(SelectionState state, bool instant)
        {
            Color tintColor;
            Sprite transitionSprite;
            string triggerName;
            switch (state)
            {
                case SelectionState.Normal:
                    tintColor = m_Colors.normalColor;
                    transitionSprite = null;
                    triggerName = m_AnimationTriggers.normalTrigger;
                    break;
                case SelectionState.Highlighted:
                    tintColor = m_Colors.highlightedColor;
                    transitionSprite = m_SpriteState.highlightedSprite;
                    triggerName = m_AnimationTriggers.highlightedTrigger;
                    break;
                case SelectionState.Pressed:
                    tintColor = m_Colors.pressedColor;
                    transitionSprite = m_SpriteState.pressedSprite;
                    triggerName = m_AnimationTriggers.pressedTrigger;
                    break;
                case SelectionState.Disabled:
                    tintColor = m_Colors.disabledColor;
                    transitionSprite = m_SpriteState.disabledSprite;
                    triggerName = m_AnimationTriggers.disabledTrigger;
                    break;
                default:
                    tintColor = Color.black;
                    transitionSprite = null;
                    triggerName = string.Empty;
                    break;
            }
            if (!gameObject.activeInHierarchy)
                return;
            switch (m_Transition)
            {
                case Transition.ColorTint:
                    StartColorFade(tintColor * m_Colors.colorMultiplier, instant);
                    break;
                case Transition.SpriteSwap:
                    SwapSprite(transitionSprite);
                    break;
                case Transition.Animation:
                    TriggerAnimation(triggerName);
                    break;
            }
        }

        // Navigation: Explicit takes the configured neighbour; otherwise
        // the search along the direction, when the mode covers its axis.
        public virtual Selectable FindSelectableOnLeft() { return FindNeighbour(Navigation.Mode.Horizontal, m_Navigation.selectOnLeft, Vector3.left); }

        public virtual Selectable FindSelectableOnRight() { return FindNeighbour(Navigation.Mode.Horizontal, m_Navigation.selectOnRight, Vector3.right); }

        public virtual Selectable FindSelectableOnUp() { return FindNeighbour(Navigation.Mode.Vertical, m_Navigation.selectOnUp, Vector3.up); }

        public virtual Selectable FindSelectableOnDown() { return FindNeighbour(Navigation.Mode.Vertical, m_Navigation.selectOnDown, Vector3.down); }

        Selectable FindNeighbour(Navigation.Mode axis, Selectable configured, Vector3 localDirection)
        {
            if (m_Navigation.mode == Navigation.Mode.Explicit)
                return configured;
            if ((m_Navigation.mode & axis) != 0)
                return FindSelectable(transform.rotation * localDirection);
            return null;
        }

        // The enabled, interactable, navigable selectable that scores best
        // along the world direction from the edge of this one's rect: the
        // score (dot / squared distance) favours candidates straight ahead
        // and near; the first of equal scores wins, and one exactly beside
        // the direction never does.
        public Selectable FindSelectable(Vector3 dir)
        {
            dir = dir.normalized;
            Vector3 localDir = Quaternion.Inverse(transform.rotation) * dir;
            Vector3 pos = transform.TransformPoint(GetPointOnRectEdge(transform as RectTransform, localDir));
            float maxScore = Mathf.NegativeInfinity;
            Selectable bestPick = null;
            for (int i = 0; i < s_List.Count; ++i)
            {
                Selectable sel = s_List[i];
                if (sel == this || sel == null)
                    continue;
                if (!sel.IsInteractable() || sel.navigation.mode == Navigation.Mode.None)
                    continue;
                RectTransform selRect = sel.transform as RectTransform;
                Vector3 selCenter = selRect != null ? (Vector3)selRect.rect.center : Vector3.zero;
                Vector3 myVector = sel.transform.TransformPoint(selCenter) - pos;
                float dot = Vector3.Dot(dir, myVector);
                if (dot <= 0)
                    continue;
                float score = dot / myVector.sqrMagnitude;
                if (score > maxScore)
                {
                    maxScore = score;
                    bestPick = sel;
                }
            }
            return bestPick;
        }

        // The point of the rect's edge in the local direction (the centre for a zero direction).
        static Vector3 GetPointOnRectEdge(RectTransform rect, Vector2 dir)
        {
            if (rect == null)
                return Vector3.zero;
            if (dir != Vector2.zero)
                dir /= Mathf.Max(Mathf.Abs(dir.x), Mathf.Abs(dir.y));
            dir = rect.rect.center + Vector2.Scale(rect.rect.size, dir * 0.5f);
            return dir;
        }

        protected void Navigate(AxisEventData eventData, Selectable sel)
        {
            if (sel != null && sel.IsActive())
                eventData.selectedObject = sel.gameObject;
        }

        public virtual void OnMove(AxisEventData eventData)
        {
            switch (eventData.moveDir)
            {
                case MoveDirection.Right:
                    Navigate(eventData, FindSelectableOnRight());
                    break;
                case MoveDirection.Up:
                    Navigate(eventData, FindSelectableOnUp());
                    break;
                case MoveDirection.Left:
                    Navigate(eventData, FindSelectableOnLeft());
                    break;
                case MoveDirection.Down:
                    Navigate(eventData, FindSelectableOnDown());
                    break;
            }
        }

        void StartColorFade(Color targetColor, bool instant)
        {
            if (m_TargetGraphic == null)
                return;
            m_TargetGraphic.CrossFadeColor(targetColor, instant ? 0f : m_Colors.fadeDuration, true, true);
        }

        void SwapSprite(Sprite newSprite)
        {
            if (image == null)
                return;
            image.overrideSprite = newSprite;
        }

        void TriggerAnimation(string trigger)
        {
            Animator stateAnimator = animator;
            if (stateAnimator == null || !stateAnimator.isActiveAndEnabled || stateAnimator.runtimeAnimatorController == null ||
                string.IsNullOrEmpty(trigger))
                return;
            stateAnimator.ResetTrigger(m_AnimationTriggers.normalTrigger);
            stateAnimator.ResetTrigger(m_AnimationTriggers.pressedTrigger);
            stateAnimator.ResetTrigger(m_AnimationTriggers.highlightedTrigger);
            stateAnimator.ResetTrigger(m_AnimationTriggers.disabledTrigger);
            stateAnimator.SetTrigger(trigger);
        }

        // Highlighted while selected, or while the pointer is inside and not
        // down (unless another object took the press), or while it is down
        // on this object and has left it.
        protected bool IsHighlighted(BaseEventData eventData)
        {
            if (!IsActive() || IsPressed())
                return false;
            bool selected = hasSelection;
            PointerEventData pointerData = eventData as PointerEventData;
            if (pointerData != null)
            {
                GameObject pressed = pointerData.pointerPress;
                selected |= (isPointerDown && !isPointerInside && pressed == gameObject) ||
                            (!isPointerDown && isPointerInside && pressed == gameObject) ||
                            (!isPointerDown && isPointerInside && pressed == null);
            }
            else
                selected |= isPointerInside;
            return selected;
        }

        [System.Obsolete("Is Pressed no longer requires eventData", false)]
        protected bool IsPressed(BaseEventData eventData) { return IsPressed(); }

        protected bool IsPressed() { return IsActive() && isPointerInside && isPointerDown; }

        SelectionState ComputeSelectionState(BaseEventData eventData)
        {
            if (IsPressed())
                return SelectionState.Pressed;
            return IsHighlighted(eventData) ? SelectionState.Highlighted : SelectionState.Normal;
        }

        protected void EvaluateSelectionState(BaseEventData eventData)
        {
            if (!IsActive())
                return;
            m_CurrentSelectionState = ComputeSelectionState(eventData);
            OnPropertyChanged();
        }

        // A left-button press selects this control (when it can be
        // navigated to) and presses it.
        public virtual void OnPointerDown(PointerEventData eventData)
        {
            if (eventData.button != PointerEventData.InputButton.Left)
                return;
            if (IsInteractable() && navigation.mode != Navigation.Mode.None && EventSystem.current != null)
                EventSystem.current.SetSelectedGameObject(gameObject, eventData);
            isPointerDown = true;
            EvaluateSelectionState(eventData);
        }

        public virtual void OnPointerUp(PointerEventData eventData)
        {
            if (eventData.button != PointerEventData.InputButton.Left)
                return;
            isPointerDown = false;
            EvaluateSelectionState(eventData);
        }

        public virtual void OnPointerEnter(PointerEventData eventData)
        {
            isPointerInside = true;
            EvaluateSelectionState(eventData);
        }

        public virtual void OnPointerExit(PointerEventData eventData)
        {
            isPointerInside = false;
            EvaluateSelectionState(eventData);
        }

        public virtual void OnSelect(BaseEventData eventData)
        {
            hasSelection = true;
            EvaluateSelectionState(eventData);
        }

        public virtual void OnDeselect(BaseEventData eventData)
        {
            hasSelection = false;
            EvaluateSelectionState(eventData);
        }

        // Selects this control through the current event system, unless a
        // selection change is running.
        public void Select()
        {
            if (EventSystem.current == null || EventSystem.current.alreadySelecting)
                return;
            EventSystem.current.SetSelectedGameObject(gameObject);
        }
    }
}
