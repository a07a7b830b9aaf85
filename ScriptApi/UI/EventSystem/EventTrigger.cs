using System;
using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The kinds of UI event an event trigger's entry answers. Stored in
    // scenes, so the values are fixed: they follow the order of the event
    // functions of ExecuteEvents (enter first, cancel last); a new entry
    // answers pointer clicks.
    public enum EventTriggerType
    {
        PointerEnter = 0,
        PointerExit = 1,
        PointerDown = 2,
        PointerUp = 3,
        PointerClick = 4,
        InitializePotentialDrag = 5,
        BeginDrag = 6,
        Drag = 7,
        EndDrag = 8,
        Drop = 9,
        Scroll = 10,
        UpdateSelected = 11,
        Select = 12,
        Deselect = 13,
        Move = 14,
        Submit = 15,
        Cancel = 16
    }

    // Wires any of the seventeen UI events that reach its object to the
    // configured callbacks of its entries, without code. It handles every
    // kind of event, so for the events that go to the first handler up the
    // hierarchy (down, drop, scroll) it stops the search at its object even
    // without an entry of that kind. Main thread only.
    [ComponentMenu("Event/Event Trigger")]
    public class EventTrigger : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler, IPointerDownHandler, IPointerUpHandler,
                                IPointerClickHandler, IPotentialDragHandler, IBeginDragHandler, IDragHandler, IEndDragHandler,
                                IDropHandler, IScrollHandler, IUpdateSelectedHandler, ISelectHandler, IDeselectHandler, IMoveHandler,
                                ISubmitHandler, ICancelHandler
    {
        [Serializable]
        public class TriggerEvent : EngineEvent<BaseEventData> { }

        [Serializable]
        public class Entry
        {
            public EventTriggerType eventID = EventTriggerType.PointerClick;
            public TriggerEvent callback = new TriggerEvent();
        }

        [FormerlySerializedAs("delegates")]
        [SerializeField] List<Entry> m_Delegates;

        protected EventTrigger() { }

        [Obsolete("Please use triggers instead (EventTrigger.delegates)", true)]
        public List<Entry> delegates { get { return triggers; } set { triggers = value; } }

        // Never null: a new empty list is made on the first read.
        public List<Entry> triggers
        {
            get
            {
                if (m_Delegates == null)
                    m_Delegates = new List<Entry>();
                return m_Delegates;
            }
            set { m_Delegates = value; }
        }

        // Every entry of that kind, in list order; null callbacks are skipped.
        void Execute(EventTriggerType id, BaseEventData eventData)
        {
            List<Entry> entries = triggers;
            for (int i = 0; i < entries.Count; ++i)
            {
                Entry entry = entries[i];
                if (entry != null && entry.eventID == id && entry.callback != null)
                    entry.callback.Invoke(eventData);
            }
        }

        public virtual void OnPointerEnter(PointerEventData eventData) { Execute(EventTriggerType.PointerEnter, eventData); }
        public virtual void OnPointerExit(PointerEventData eventData) { Execute(EventTriggerType.PointerExit, eventData); }
        public virtual void OnPointerDown(PointerEventData eventData) { Execute(EventTriggerType.PointerDown, eventData); }
        public virtual void OnPointerUp(PointerEventData eventData) { Execute(EventTriggerType.PointerUp, eventData); }
        public virtual void OnPointerClick(PointerEventData eventData) { Execute(EventTriggerType.PointerClick, eventData); }
        public virtual void OnPotentialDrag(PointerEventData eventData) { Execute(EventTriggerType.InitializePotentialDrag, eventData); }
        public virtual void OnBeginDrag(PointerEventData eventData) { Execute(EventTriggerType.BeginDrag, eventData); }
        public virtual void OnDrag(PointerEventData eventData) { Execute(EventTriggerType.Drag, eventData); }
        public virtual void OnEndDrag(PointerEventData eventData) { Execute(EventTriggerType.EndDrag, eventData); }
        public virtual void OnDrop(PointerEventData eventData) { Execute(EventTriggerType.Drop, eventData); }
        public virtual void OnScroll(PointerEventData eventData) { Execute(EventTriggerType.Scroll, eventData); }
        public virtual void OnUpdateSelected(BaseEventData eventData) { Execute(EventTriggerType.UpdateSelected, eventData); }
        public virtual void OnSelect(BaseEventData eventData) { Execute(EventTriggerType.Select, eventData); }
        public virtual void OnDeselect(BaseEventData eventData) { Execute(EventTriggerType.Deselect, eventData); }
        public virtual void OnMove(AxisEventData eventData) { Execute(EventTriggerType.Move, eventData); }
        public virtual void OnSubmit(BaseEventData eventData) { Execute(EventTriggerType.Submit, eventData); }
        public virtual void OnCancel(BaseEventData eventData) { Execute(EventTriggerType.Cancel, eventData); }
    }
}
