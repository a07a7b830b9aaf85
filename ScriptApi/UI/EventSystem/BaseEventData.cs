namespace KyvexEngine.UI
{
    // What every event carries: the event system it came from, and whether a
    // handler consumed it (Use). Input modules keep their records and Reset
    // them before each use. Main thread only.
    public class BaseEventData
    {
        readonly EventSystem m_EventSystem;
        bool m_Used;

        public BaseEventData(EventSystem eventSystem)
        {
            m_EventSystem = eventSystem;
        }

        public bool used { get { return m_Used; } }

        public virtual void Use() { m_Used = true; }

        public virtual void Reset() { m_Used = false; }

        public BaseInputModule currentInputModule { get { return m_EventSystem.currentInputModule; } }

        // Writing it changes the event system's selection, with this record as the event.
        public GameObject selectedObject
        {
            get { return m_EventSystem.currentSelectedGameObject; }
            set { m_EventSystem.SetSelectedGameObject(value, this); }
        }
    }
}
