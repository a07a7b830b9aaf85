using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The base of the input modules, the components that turn the engine's
    // input into UI events. A module belongs to the event system on its own
    // game object, which lists it while it is enabled, ticks it every frame
    // and lets the active one Process. The base gives the pieces every
    // module needs: the first usable hit, the direction of navigation
    // input, enter and exit events as a pointer moves, and reused event
    // records. Main thread only.
    [RequiredComponent(typeof(EventSystem))]
    public abstract class BaseInputModule : UIBehaviour
    {
        // Handed to EventSystem.RaycastAll and cleared after each use.
        protected List<RaycastResult> m_RaycastResultCache = new List<RaycastResult>();

        AxisEventData m_AxisEventData;
        EventSystem m_EventSystem;
        BaseEventData m_BaseEventData;

        protected BaseInputModule() { }

        protected EventSystem eventSystem { get { return m_EventSystem; } }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_EventSystem = GetComponent<EventSystem>();
            m_EventSystem.UpdateModules();
        }

        protected override void OnDisable()
        {
            if (m_EventSystem != null)
                m_EventSystem.UpdateModules();
            base.OnDisable();
        }

        // The module's work of a frame while it is the active module.
        public abstract void Process();

        // The first candidate that hit an object; all zero when none did.
        protected static RaycastResult FindFirstRaycast(List<RaycastResult> candidates)
        {
            for (int i = 0; i < candidates.Count; ++i)
            {
                if (candidates[i].gameObject != null)
                    return candidates[i];
            }
            return new RaycastResult();
        }

        protected static MoveDirection DetermineMoveDirection(float x, float y) { return DetermineMoveDirection(x, y, 0.6f); }

        // None inside the dead zone; otherwise the larger component decides,
        // a diagonal of equal parts counting as vertical.
        protected static MoveDirection DetermineMoveDirection(float x, float y, float deadZone)
        {
            if (new Vector2(x, y).sqrMagnitude < deadZone * deadZone)
                return MoveDirection.None;
            if (Mathf.Abs(x) > Mathf.Abs(y))
                return x > 0 ? MoveDirection.Right : MoveDirection.Left;
            return y > 0 ? MoveDirection.Up : MoveDirection.Down;
        }

        // The nearest object that is the first object or above it and also
        // the second or above it; null when they share none.
        protected static GameObject FindCommonRoot(GameObject g1, GameObject g2)
        {
            if (g1 == null || g2 == null)
                return null;
            for (Transform t1 = g1.transform; t1 != null; t1 = t1.parent)
            {
                for (Transform t2 = g2.transform; t2 != null; t2 = t2.parent)
                {
                    if (t1 == t2)
                        return t1.gameObject;
                }
            }
            return null;
        }

        // Exit to each object the pointer leaves and enter to each it newly
        // enters, below their common root (which, with its ancestors, gets
        // neither: the pointer is still inside it). Each goes to the
        // object's own handlers.
        protected void HandlePointerExitAndEnter(PointerEventData currentPointerData, GameObject newEnterTarget)
        {
            if (newEnterTarget == null || currentPointerData.pointerEnter == null)
            {
                for (int i = 0; i < currentPointerData.hovered.Count; ++i)
                    ExecuteEvents.Execute(currentPointerData.hovered[i], currentPointerData, ExecuteEvents.pointerExitHandler);
                currentPointerData.hovered.Clear();
                if (newEnterTarget == null)
                {
                    currentPointerData.pointerEnter = null;
                    return;
                }
            }
            if (currentPointerData.pointerEnter == newEnterTarget && newEnterTarget)
                return;

            GameObject commonRoot = FindCommonRoot(currentPointerData.pointerEnter, newEnterTarget);
            if (currentPointerData.pointerEnter != null)
            {
                for (Transform t = currentPointerData.pointerEnter.transform; t != null; t = t.parent)
                {
                    if (commonRoot != null && commonRoot.transform == t)
                        break;
                    ExecuteEvents.Execute(t.gameObject, currentPointerData, ExecuteEvents.pointerExitHandler);
                    currentPointerData.hovered.Remove(t.gameObject);
                }
            }

            currentPointerData.pointerEnter = newEnterTarget;
            if (newEnterTarget != null)
            {
                for (Transform t = newEnterTarget.transform; t != null && t.gameObject != commonRoot; t = t.parent)
                {
                    ExecuteEvents.Execute(t.gameObject, currentPointerData, ExecuteEvents.pointerEnterHandler);
                    currentPointerData.hovered.Add(t.gameObject);
                }
            }
        }

        // The module's one navigation record, reset and filled.
        protected virtual AxisEventData GetAxisEventData(float x, float y, float moveDeadZone)
        {
            if (m_AxisEventData == null)
                m_AxisEventData = new AxisEventData(eventSystem);
            m_AxisEventData.Reset();
            m_AxisEventData.moveVector = new Vector2(x, y);
            m_AxisEventData.moveDir = DetermineMoveDirection(x, y, moveDeadZone);
            return m_AxisEventData;
        }

        // The module's one selection-level record, reset.
        protected virtual BaseEventData GetBaseEventData()
        {
            if (m_BaseEventData == null)
                m_BaseEventData = new BaseEventData(eventSystem);
            m_BaseEventData.Reset();
            return m_BaseEventData;
        }

        public virtual bool IsPointerOverGameObject(int pointerId) { return false; }

        public virtual bool ShouldActivateModule() { return enabled && gameObject.activeInHierarchy; }

        public virtual void DeactivateModule() { }

        public virtual void ActivateModule() { }

        public virtual void UpdateModule() { }

        public virtual bool IsModuleSupported() { return true; }
    }
}
