using System;

namespace KyvexEngine.UI
{
    // A selectable with an on/off state: a left-button click or a submit
    // flips it, the check-mark graphic fades in or out, and every change is
    // raised with the new state. Toggles of one group act as radio buttons.
    // Main thread only.
    [ComponentMenu("UI/Toggle")]
    [RequiredComponent(typeof(RectTransform))]
    public class Toggle : Selectable, IPointerClickHandler, ISubmitHandler, ICanvasElement
    {
        public enum ToggleTransition
        {
            None = 0,  // the graphic changes at once
            Fade = 1   // the graphic fades over 0.1 s
        }

        [Serializable]
        public class ToggleEvent : EngineEvent<bool> { }

        public ToggleTransition toggleTransition = ToggleTransition.Fade;

        // Shown while on.
        public Graphic graphic;

        [SerializeField] ToggleGroup m_Group;

        public ToggleEvent onValueChanged = new ToggleEvent();

        [FieldTooltip("Is the toggle currently on or off?")]
        [FormerlySerializedAs("m_IsActive")]
        [SerializeField] bool m_IsOn;

        protected Toggle() { }

        public ToggleGroup group
        {
            get { return m_Group; }
            set
            {
                SetToggleGroup(value, true);
                PlayEffect(true);
            }
        }

        public bool isOn
        {
            get { return m_IsOn; }
            set { Set(value); }
        }

        public virtual void Rebuild(CanvasUpdate executing) { }

        protected override void OnEnable()
        {
            base.OnEnable();
            SetToggleGroup(m_Group, false);
            PlayEffect(true);
        }

        // Leaves the group's list; the stored group stays for the next enable.
        protected override void OnDisable()
        {
            SetToggleGroup(null, false);
            base.OnDisable();
        }

        protected override void Start() { PlayEffect(true); }

        // An animation wrote the state's graphic: the state is put back
        // through the full path, which replays the fade and raises the event.
        protected override void OnDidApplyAnimationProperties()
        {
            if (graphic != null)
            {
                bool shown = !Mathf.Approximately(graphic.canvasRenderer.GetColor().a, 0);
                if (m_IsOn != shown)
                {
                    m_IsOn = shown;
                    Set(!shown);
                }
            }
            base.OnDidApplyAnimationProperties();
        }

        // Leaves the previous group, stores the new one when asked, and joins
        // the stored one while active; joining a group while on turns its
        // other members off.
        void SetToggleGroup(ToggleGroup newGroup, bool setMemberValue)
        {
            ToggleGroup oldGroup = m_Group;
            if (m_Group != null)
                m_Group.UnregisterToggle(this);
            if (setMemberValue)
                m_Group = newGroup;
            if (m_Group != null && IsActive())
                m_Group.RegisterToggle(this);
            if (newGroup != null && newGroup != oldGroup && isOn && IsActive())
                m_Group.NotifyToggleOn(this);
        }

        public void Set(bool value) { Set(value, true); }

        // In a group that does not allow switching off, the last toggle on
        // stays on (its effect replays and the event says true).
        public void Set(bool value, bool sendCallback)
        {
            if (m_IsOn == value)
                return;
            m_IsOn = value;
            if (m_Group != null && IsActive())
            {
                if (m_IsOn || (!m_Group.AnyTogglesOn() && !m_Group.allowSwitchOff))
                {
                    m_IsOn = true;
                    m_Group.NotifyToggleOn(this);
                }
            }
            PlayEffect(toggleTransition == ToggleTransition.None);
            if (sendCallback)
                onValueChanged.Invoke(m_IsOn);
        }

        // Fades the graphic to the state's alpha, in unscaled time.
        void PlayEffect(bool instant)
        {
            if (graphic == null)
                return;
            graphic.CrossFadeAlpha(m_IsOn ? 1f : 0f, instant ? 0f : 0.1f, true);
        }

        void InternalToggle()
        {
            if (!IsActive() || !IsInteractable())
                return;
            isOn = !isOn;
        }

        public virtual void OnPointerClick(PointerEventData eventData)
        {
            if (eventData.button != PointerEventData.InputButton.Left)
                return;
            InternalToggle();
        }

        public virtual void OnSubmit(BaseEventData eventData) { InternalToggle(); }
    }
}
