using System;
using System.Collections.Generic;
using System.Text;

namespace KyvexEngine.UI
{
    // Routes input to the UI. It owns the input modules on its game object,
    // makes one of them the active module and lets it run once a frame,
    // keeps the current selection (sending deselect and select as it
    // changes), and finds what lies under a pointer by asking every enabled
    // raycaster and putting their hits in one order.
    //
    // One event system is current at a time and only it works each frame.
    // Disabling the current one hands that role to another enabled event
    // system, so input does not stop while one is left. Main thread only.
    [ComponentMenu("Event/Event System")]
    public class EventSystem : UIBehaviour
    {
        static readonly List<EventSystem> s_EnabledEventSystems = new List<EventSystem>();
        static readonly Comparison<RaycastResult> s_RaycastComparer = RaycastComparer;

        List<BaseInputModule> m_SystemInputModules = new List<BaseInputModule>();
        BaseInputModule m_CurrentInputModule;

        [SerializeField]
        [FormerlySerializedAs("m_Selected")]
        GameObject m_FirstSelected;

        [SerializeField] bool m_SendNavigationEvents = true;
        [SerializeField] int m_DragThreshold = 5;

        GameObject m_CurrentSelected;
        bool m_SelectionGuard;
        BaseEventData m_DummyData;

        protected EventSystem() { }

        // The current event system; the setter stores without a check.
        public static EventSystem current { get; set; }

        public bool sendNavigationEvents { get { return m_SendNavigationEvents; } set { m_SendNavigationEvents = value; } }

        // Pixels a pointer travels from its press before a drag starts.
        public int pixelDragThreshold { get { return m_DragThreshold; } set { m_DragThreshold = value; } }

        public BaseInputModule currentInputModule { get { return m_CurrentInputModule; } }

        public GameObject firstSelectedGameObject { get { return m_FirstSelected; } set { m_FirstSelected = value; } }

        public GameObject currentSelectedGameObject { get { return m_CurrentSelected; } }

        [Obsolete("lastSelectedGameObject is no longer supported")]
        public GameObject lastSelectedGameObject { get { return null; } }

        public bool alreadySelecting { get { return m_SelectionGuard; } }

        // The enabled input modules on this object, in component order.
        public void UpdateModules()
        {
            GetComponents(m_SystemInputModules);
            for (int i = m_SystemInputModules.Count - 1; i >= 0; i--)
            {
                if (m_SystemInputModules[i] == null || !m_SystemInputModules[i].IsActive())
                    m_SystemInputModules.RemoveAt(i);
            }
        }

        // Deselect goes to the old selection, select to the new one, each
        // on that object only. A change asked for while one runs (from a
        // select or deselect handler) is refused with an error.
        public void SetSelectedGameObject(GameObject selected, BaseEventData pointer)
        {
            if (m_SelectionGuard)
            {
                Debug.LogError(string.Format(UITexts.SelectionDuringSelection, selected), this);
                return;
            }
            m_SelectionGuard = true;
            try
            {
                if (selected == m_CurrentSelected)
                    return;
                ExecuteEvents.Execute(m_CurrentSelected, pointer, ExecuteEvents.deselectHandler);
                m_CurrentSelected = selected;
                ExecuteEvents.Execute(m_CurrentSelected, pointer, ExecuteEvents.selectHandler);
            }
            finally
            {
                m_SelectionGuard = false;
            }
        }

        BaseEventData baseEventDataCache
        {
            get
            {
                if (m_DummyData == null)
                    m_DummyData = new BaseEventData(this);
                return m_DummyData;
            }
        }

        public void SetSelectedGameObject(GameObject selected) { SetSelectedGameObject(selected, baseEventDataCache); }

        // Every hit under the event data's position, of every active
        // raycaster, in the order RaycastComparer gives.
        public void RaycastAll(PointerEventData eventData, List<RaycastResult> raycastResults)
        {
            raycastResults.Clear();
            List<BaseRaycaster> modules = RaycasterManager.GetRaycasters();
            for (int i = 0; i < modules.Count; ++i)
            {
                BaseRaycaster module = modules[i];
                if (module == null || !module.IsActive())
                    continue;
                module.Raycast(eventData, raycastResults);
            }
            raycastResults.Sort(s_RaycastComparer);
        }

        // Hits of different raycasters: the camera drawn later first, then
        // the raycasters' priorities. Then by sorting layer (final when the
        // IDs differ), sorting order and depth, front first; then nearer
        // first; then in the order they were produced.
        static int RaycastComparer(RaycastResult lhs, RaycastResult rhs)
        {
            if (lhs.module != rhs.module)
            {
                Camera lhsCamera = lhs.module.eventCamera;
                Camera rhsCamera = rhs.module.eventCamera;
                if (lhsCamera != null && rhsCamera != null && lhsCamera.depth != rhsCamera.depth)
                    return rhsCamera.depth.CompareTo(lhsCamera.depth);
                if (lhs.module.sortOrderPriority != rhs.module.sortOrderPriority)
                    return rhs.module.sortOrderPriority.CompareTo(lhs.module.sortOrderPriority);
                if (lhs.module.renderOrderPriority != rhs.module.renderOrderPriority)
                    return rhs.module.renderOrderPriority.CompareTo(lhs.module.renderOrderPriority);
            }
            if (lhs.sortingLayer != rhs.sortingLayer)
            {
                int rhsLayer = SortingLayer.GetLayerValueFromID(rhs.sortingLayer);
                int lhsLayer = SortingLayer.GetLayerValueFromID(lhs.sortingLayer);
                return rhsLayer.CompareTo(lhsLayer);
            }
            if (lhs.sortingOrder != rhs.sortingOrder)
                return rhs.sortingOrder.CompareTo(lhs.sortingOrder);
            if (lhs.depth != rhs.depth)
                return rhs.depth.CompareTo(lhs.depth);
            if (lhs.distance != rhs.distance)
                return lhs.distance.CompareTo(rhs.distance);
            return lhs.index.CompareTo(rhs.index);
        }

        public bool IsPointerOverGameObject() { return IsPointerOverGameObject(PointerInputModule.kMouseLeftId); }

        public bool IsPointerOverGameObject(int pointerId)
        {
            if (m_CurrentInputModule == null)
                return false;
            return m_CurrentInputModule.IsPointerOverGameObject(pointerId);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            s_EnabledEventSystems.Add(this);
            if (current == null)
                current = this;
        }

        protected override void OnDisable()
        {
            if (m_CurrentInputModule != null)
            {
                m_CurrentInputModule.DeactivateModule();
                m_CurrentInputModule = null;
            }
            s_EnabledEventSystems.Remove(this);
            if (current == this)
                current = s_EnabledEventSystems.Count > 0 ? s_EnabledEventSystems[0] : null;
            base.OnDisable();
        }

        void TickModules()
        {
            for (int i = 0; i < m_SystemInputModules.Count; i++)
            {
                if (m_SystemInputModules[i] != null)
                    m_SystemInputModules[i].UpdateModule();
            }
        }

        // The first module that is supported and wants to be active becomes
        // the active one; without an active module the first supported one
        // does. A module just switched to is processed from the next frame.
        protected virtual void Update()
        {
            if (current != this)
                return;
            TickModules();
            bool changedModule = false;
            for (int i = 0; i < m_SystemInputModules.Count; i++)
            {
                BaseInputModule module = m_SystemInputModules[i];
                if (module == null || !module.IsModuleSupported() || !module.ShouldActivateModule())
                    continue;
                if (m_CurrentInputModule != module)
                {
                    ChangeEventModule(module);
                    changedModule = true;
                }
                break;
            }
            if (m_CurrentInputModule == null)
            {
                for (int i = 0; i < m_SystemInputModules.Count; i++)
                {
                    BaseInputModule module = m_SystemInputModules[i];
                    if (module != null && module.IsModuleSupported())
                    {
                        ChangeEventModule(module);
                        changedModule = true;
                        break;
                    }
                }
            }
            if (!changedModule && m_CurrentInputModule != null)
                m_CurrentInputModule.Process();
        }

        void ChangeEventModule(BaseInputModule module)
        {
            if (m_CurrentInputModule == module)
                return;
            if (m_CurrentInputModule != null)
                m_CurrentInputModule.DeactivateModule();
            if (module != null)
                module.ActivateModule();
            m_CurrentInputModule = module;
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.AppendLine("Selected: " + currentSelectedGameObject);
            text.AppendLine();
            text.AppendLine();
            text.AppendLine(m_CurrentInputModule != null ? m_CurrentInputModule.ToString() : UITexts.NoInputModule);
            return text.ToString();
        }
    }
}
