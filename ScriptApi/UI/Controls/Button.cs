using System;
using System.Collections;

namespace KyvexEngine.UI
{
    // The selectable that raises onClick on a left-button click or a
    // submit. A submit also shows the pressed look for the colour block's
    // fade duration of unscaled time, then the state the button holds by
    // then. Listener exceptions are the event's affair. Main thread only.
    [ComponentMenu("UI/Button", 30)]
    public class Button : Selectable, IPointerClickHandler, ISubmitHandler
    {
        [Serializable]
        public class ButtonClickedEvent : EngineEvent { }

        [FormerlySerializedAs("onClick")]
        [SerializeField] ButtonClickedEvent m_OnClick = new ButtonClickedEvent();

        protected Button() { }

        public ButtonClickedEvent onClick { get { return m_OnClick; } set { m_OnClick = value; } }

        // Only while active and interactable.
        void Press()
        {
            if (!IsActive() || !IsInteractable())
                return;
            m_OnClick.Invoke();
        }

        public virtual void OnPointerClick(PointerEventData eventData)
        {
            if (eventData.button != PointerEventData.InputButton.Left)
                return;
            Press();
        }

        public virtual void OnSubmit(BaseEventData eventData)
        {
            Press();
            // The listeners may have disabled the button.
            if (!IsActive() || !IsInteractable())
                return;
            TransitionToState(SelectionState.Pressed, false);
            StartCoroutine(OnFinishSubmit());
        }

        IEnumerator OnFinishSubmit()
        {
            float fadeTime = colors.fadeDuration;
            float elapsedTime = 0f;
            while (elapsedTime < fadeTime)
            {
                elapsedTime += Time.unscaledDeltaTime;
                yield return null;
            }
            TransitionToState(currentSelectionState, false);
        }
    }
}
