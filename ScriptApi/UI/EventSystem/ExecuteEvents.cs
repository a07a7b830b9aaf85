using System;
using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // Sends an event to the handlers of one interface on a game object, or
    // on the first object up its parent chain that has any. Handlers are
    // the components that implement the interface and, when they are
    // behaviours, are active and enabled; a handler that throws is logged
    // and the others still run. Dispatch allocates nothing once warm: the
    // handler lists come from a pool and the parent chain goes into one
    // reused list. Main thread only.
    public static class ExecuteEvents
    {
        // Calls the handler's one operation with the event data.
        public delegate void EventFunction<T1>(T1 handler, BaseEventData eventData);

        static readonly EventFunction<IPointerEnterHandler> s_PointerEnterHandler = Execute;
        static readonly EventFunction<IPointerExitHandler> s_PointerExitHandler = Execute;
        static readonly EventFunction<IPointerDownHandler> s_PointerDownHandler = Execute;
        static readonly EventFunction<IPointerUpHandler> s_PointerUpHandler = Execute;
        static readonly EventFunction<IPointerClickHandler> s_PointerClickHandler = Execute;
        static readonly EventFunction<IPotentialDragHandler> s_PotentialDragHandler = Execute;
        static readonly EventFunction<IBeginDragHandler> s_BeginDragHandler = Execute;
        static readonly EventFunction<IDragHandler> s_DragHandler = Execute;
        static readonly EventFunction<IEndDragHandler> s_EndDragHandler = Execute;
        static readonly EventFunction<IDropHandler> s_DropHandler = Execute;
        static readonly EventFunction<IScrollHandler> s_ScrollHandler = Execute;
        static readonly EventFunction<IUpdateSelectedHandler> s_UpdateSelectedHandler = Execute;
        static readonly EventFunction<ISelectHandler> s_SelectHandler = Execute;
        static readonly EventFunction<IDeselectHandler> s_DeselectHandler = Execute;
        static readonly EventFunction<IMoveHandler> s_MoveHandler = Execute;
        static readonly EventFunction<ISubmitHandler> s_SubmitHandler = Execute;
        static readonly EventFunction<ICancelHandler> s_CancelHandler = Execute;

        static readonly ObjectPool<List<IEventSystemHandler>> s_HandlerListPool =
            new ObjectPool<List<IEventSystemHandler>>(null, list => list.Clear());

        static readonly List<Transform> s_InternalTransformList = new List<Transform>(30);

        public static EventFunction<IPointerEnterHandler> pointerEnterHandler { get { return s_PointerEnterHandler; } }
        public static EventFunction<IPointerExitHandler> pointerExitHandler { get { return s_PointerExitHandler; } }
        public static EventFunction<IPointerDownHandler> pointerDownHandler { get { return s_PointerDownHandler; } }
        public static EventFunction<IPointerUpHandler> pointerUpHandler { get { return s_PointerUpHandler; } }
        public static EventFunction<IPointerClickHandler> pointerClickHandler { get { return s_PointerClickHandler; } }
        public static EventFunction<IPotentialDragHandler> potentialDragHandler { get { return s_PotentialDragHandler; } }
        public static EventFunction<IBeginDragHandler> beginDragHandler { get { return s_BeginDragHandler; } }
        public static EventFunction<IDragHandler> dragHandler { get { return s_DragHandler; } }
        public static EventFunction<IEndDragHandler> endDragHandler { get { return s_EndDragHandler; } }
        public static EventFunction<IDropHandler> dropHandler { get { return s_DropHandler; } }
        public static EventFunction<IScrollHandler> scrollHandler { get { return s_ScrollHandler; } }
        public static EventFunction<IUpdateSelectedHandler> updateSelectedHandler { get { return s_UpdateSelectedHandler; } }
        public static EventFunction<ISelectHandler> selectHandler { get { return s_SelectHandler; } }
        public static EventFunction<IDeselectHandler> deselectHandler { get { return s_DeselectHandler; } }
        public static EventFunction<IMoveHandler> moveHandler { get { return s_MoveHandler; } }
        public static EventFunction<ISubmitHandler> submitHandler { get { return s_SubmitHandler; } }
        public static EventFunction<ICancelHandler> cancelHandler { get { return s_CancelHandler; } }

        static void Execute(IPointerEnterHandler handler, BaseEventData eventData)
        {
            handler.OnPointerEnter(ValidateEventData<PointerEventData>(eventData));
        }

        static void Execute(IPointerExitHandler handler, BaseEventData eventData)
        {
            handler.OnPointerExit(ValidateEventData<PointerEventData>(eventData));
        }

        static void Execute(IPointerDownHandler handler, BaseEventData eventData)
        {
            handler.OnPointerDown(ValidateEventData<PointerEventData>(eventData));
        }

        static void Execute(IPointerUpHandler handler, BaseEventData eventData)
        {
            handler.OnPointerUp(ValidateEventData<PointerEventData>(eventData));
        }

        static void Execute(IPointerClickHandler handler, BaseEventData eventData)
        {
            handler.OnPointerClick(ValidateEventData<PointerEventData>(eventData));
        }

        static void Execute(IPotentialDragHandler handler, BaseEventData eventData)
        {
            handler.OnPotentialDrag(ValidateEventData<PointerEventData>(eventData));
        }

        static void Execute(IBeginDragHandler handler, BaseEventData eventData)
        {
            handler.OnBeginDrag(ValidateEventData<PointerEventData>(eventData));
        }

        static void Execute(IDragHandler handler, BaseEventData eventData)
        {
            handler.OnDrag(ValidateEventData<PointerEventData>(eventData));
        }

        static void Execute(IEndDragHandler handler, BaseEventData eventData)
        {
            handler.OnEndDrag(ValidateEventData<PointerEventData>(eventData));
        }

        static void Execute(IDropHandler handler, BaseEventData eventData)
        {
            handler.OnDrop(ValidateEventData<PointerEventData>(eventData));
        }

        static void Execute(IScrollHandler handler, BaseEventData eventData)
        {
            handler.OnScroll(ValidateEventData<PointerEventData>(eventData));
        }

        static void Execute(IUpdateSelectedHandler handler, BaseEventData eventData) { handler.OnUpdateSelected(eventData); }

        static void Execute(ISelectHandler handler, BaseEventData eventData) { handler.OnSelect(eventData); }

        static void Execute(IDeselectHandler handler, BaseEventData eventData) { handler.OnDeselect(eventData); }

        static void Execute(IMoveHandler handler, BaseEventData eventData)
        {
            handler.OnMove(ValidateEventData<AxisEventData>(eventData));
        }

        static void Execute(ISubmitHandler handler, BaseEventData eventData) { handler.OnSubmit(eventData); }

        static void Execute(ICancelHandler handler, BaseEventData eventData) { handler.OnCancel(eventData); }

        // The data as T; an ArgumentException naming both types when it is another record.
        public static T ValidateEventData<T>(BaseEventData data) where T : class
        {
            T typed = data as T;
            if (typed == null)
                throw new ArgumentException(string.Format(UITexts.WrongEventData, data.GetType(), typeof(T)));
            return typed;
        }

        // Calls the functor on every handler of T on the target itself; true when there was one.
        public static bool Execute<T>(GameObject target, BaseEventData eventData, EventFunction<T> functor) where T : IEventSystemHandler
        {
            List<IEventSystemHandler> handlers = s_HandlerListPool.Get();
            try
            {
                GetEventList<T>(target, handlers);
                for (int i = 0; i < handlers.Count; i++)
                {
                    T handler;
                    try
                    {
                        handler = (T)handlers[i];
                    }
                    catch (Exception e)
                    {
                        Debug.LogException(new Exception(string.Format(UITexts.WrongHandler, typeof(T).Name, handlers[i].GetType().Name), e));
                        continue;
                    }
                    try
                    {
                        functor(handler, eventData);
                    }
                    catch (Exception e)
                    {
                        Debug.LogException(e);
                    }
                }
                return handlers.Count > 0;
            }
            finally
            {
                s_HandlerListPool.Release(handlers);
            }
        }

        // Execute on the root, then on each ancestor, up to the first that
        // has a handler of T; that object, or null.
        public static GameObject ExecuteHierarchy<T>(GameObject root, BaseEventData eventData, EventFunction<T> callbackFunction)
            where T : IEventSystemHandler
        {
            GetEventChain(root, s_InternalTransformList);
            for (int i = 0; i < s_InternalTransformList.Count; i++)
            {
                GameObject target = s_InternalTransformList[i].gameObject;
                if (Execute(target, eventData, callbackFunction))
                    return target;
            }
            return null;
        }

        // The root's transform and each of its ancestors, nearest first; empty for null.
        public static void GetEventChain(GameObject root, IList<Transform> eventChain)
        {
            eventChain.Clear();
            if (root == null)
                return;
            for (Transform t = root.transform; t != null; t = t.parent)
                eventChain.Add(t);
        }

        public static bool CanHandleEvent<T>(GameObject go) where T : IEventSystemHandler
        {
            List<IEventSystemHandler> handlers = s_HandlerListPool.Get();
            try
            {
                GetEventList<T>(go, handlers);
                return handlers.Count != 0;
            }
            finally
            {
                s_HandlerListPool.Release(handlers);
            }
        }

        // The first object from the root up its parent chain that has a handler of T; null when none.
        public static GameObject GetEventHandler<T>(GameObject root) where T : IEventSystemHandler
        {
            if (root == null)
                return null;
            for (Transform t = root.transform; t != null; t = t.parent)
            {
                if (CanHandleEvent<T>(t.gameObject))
                    return t.gameObject;
            }
            return null;
        }

        // The handlers of T on an active object, in component order.
        static void GetEventList<T>(GameObject go, IList<IEventSystemHandler> results) where T : IEventSystemHandler
        {
            if (results == null)
                throw new ArgumentException(UITexts.NoHandlerList, "results");
            if (go == null || !go.activeInHierarchy)
                return;
            List<Component> components = ListPool<Component>.Get();
            try
            {
                go.GetComponents(components);
                for (int i = 0; i < components.Count; i++)
                {
                    if (ShouldSendToComponent<T>(components[i]))
                        results.Add(components[i] as IEventSystemHandler);
                }
            }
            finally
            {
                ListPool<Component>.Release(components);
            }
        }

        // Implements T and, as a behaviour, is active and enabled.
        static bool ShouldSendToComponent<T>(Component component) where T : IEventSystemHandler
        {
            if (!(component is T))
                return false;
            Behaviour behaviour = component as Behaviour;
            return behaviour == null || behaviour.isActiveAndEnabled;
        }
    }
}
