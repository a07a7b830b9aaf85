using System;
using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The toggles that act as radio buttons: turning one on turns the others
    // off; unless switching off is allowed, the last one on stays on. The
    // members join while enabled in an active hierarchy (the list is not
    // stored). Main thread only.
    [ComponentMenu("UI/Toggle Group")]
    public class ToggleGroup : UIBehaviour
    {
        [SerializeField] bool m_AllowSwitchOff = false;

        readonly List<Toggle> m_Toggles = new List<Toggle>();

        protected ToggleGroup() { }

        public bool allowSwitchOff { get { return m_AllowSwitchOff; } set { m_AllowSwitchOff = value; } }

        void ValidateToggleIsInGroup(Toggle toggle)
        {
            if (toggle == null || !m_Toggles.Contains(toggle))
                throw new ArgumentException(string.Format(UITexts.ToggleNotInGroup, toggle, this));
        }

        // Every other member goes off, each raising its own event, in list order.
        public void NotifyToggleOn(Toggle toggle)
        {
            ValidateToggleIsInGroup(toggle);
            for (int i = 0; i < m_Toggles.Count; i++)
            {
                if (m_Toggles[i] == toggle)
                    continue;
                m_Toggles[i].Set(false, true);
            }
        }

        public void UnregisterToggle(Toggle toggle)
        {
            if (m_Toggles.Contains(toggle))
                m_Toggles.Remove(toggle);
        }

        public void RegisterToggle(Toggle toggle)
        {
            if (!m_Toggles.Contains(toggle))
                m_Toggles.Add(toggle);
        }

        public bool AnyTogglesOn() { return m_Toggles.Find(x => x.isOn) != null; }

        public IEnumerable<Toggle> ActiveToggles()
        {
            foreach (Toggle toggle in m_Toggles)
                if (toggle.isOn)
                    yield return toggle;
        }

        // Every member off, callbacks raised, whatever allowSwitchOff says.
        public void SetAllTogglesOff()
        {
            bool oldAllowSwitchOff = m_AllowSwitchOff;
            m_AllowSwitchOff = true;
            for (int i = 0; i < m_Toggles.Count; i++)
                m_Toggles[i].isOn = false;
            m_AllowSwitchOff = oldAllowSwitchOff;
        }
    }
}
