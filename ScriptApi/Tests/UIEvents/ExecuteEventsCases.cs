using System;
using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // Event records, the raycast result, and the dispatch of ExecuteEvents:
    // handlers on an object, up the hierarchy, throwing handlers, wrong
    // records, and which operation each of the seventeen functions calls.
    public static class ExecuteEventsCases
    {
        static EventRecorder Recorder(string name, Transform parent = null)
        {
            GameObject gameObject = new GameObject(name);
            if (parent != null)
                gameObject.transform.SetParent(parent, false);
            return gameObject.AddComponent<EventRecorder>();
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                EventSystem system = new GameObject("Events").AddComponent<EventSystem>();
                PointerEventData pointer = new PointerEventData(system);

                // Records and their defaults.
                t.Same((int)MoveDirection.None, 4, "MoveDirection.None comes after the four directions");
                t.Same((int)MoveDirection.Left + "" + (int)MoveDirection.Up + (int)MoveDirection.Right + (int)MoveDirection.Down, "0123",
                       "Left, Up, Right, Down");
                t.Same((int)PointerEventData.FramePressState.NotChanged, 3, "NotChanged is 3");
                t.Same(pointer.pointerId, -1, "a new pointer is the left mouse button's");
                t.That(pointer.useDragThreshold && !pointer.dragging && !pointer.eligibleForClick, "drag threshold on, not dragging");
                t.Same(pointer.button, PointerEventData.InputButton.Left, "the left button");
                t.That(pointer.enterEventCamera == null && pointer.pressEventCamera == null, "no camera without a module");
                t.That(!pointer.IsPointerMoving() && !pointer.IsScrolling(), "not moving, not scrolling");
                pointer.delta = new Vector2(0, 0.5f);
                t.That(pointer.IsPointerMoving(), "moving with a delta");
                AxisEventData axis = new AxisEventData(system);
                t.That(axis.moveDir == MoveDirection.None && axis.moveVector == Vector2.zero, "a new axis record: None, no vector");

                GameObject a = new GameObject("A"), b = new GameObject("B");
                pointer.pointerPress = a;
                pointer.pointerPress = a;
                t.That(pointer.lastPress == null, "the same press again leaves lastPress");
                pointer.pointerPress = b;
                t.That(pointer.lastPress == a, "another press moves the old one into lastPress");
                pointer.pointerPress = null;
                t.That(pointer.lastPress == b && pointer.pointerPress == null, "null moves the press into lastPress");

                pointer.Use();
                t.That(pointer.used, "Use marks it used");
                pointer.Reset();
                t.That(!pointer.used, "Reset clears it");
                pointer.selectedObject = a;
                t.That(system.currentSelectedGameObject == a, "writing selectedObject selects through the event system");
                system.SetSelectedGameObject(null);

                // The raycast result.
                RaycastResult result = new RaycastResult { gameObject = a, distance = 3, index = 2, depth = 4, worldNormal = Vector3.right };
                t.That(!result.isValid, "a result without a module is not valid");
                t.Same(result.ToString(), "", "and has no text");
                result.Clear();
                t.Bits(result.worldNormal, new Vector3(0, 1, 0), "Clear leaves the normal up");
                t.That(result.gameObject == null && result.distance == 0 && result.index == 0 && result.depth == 0, "and the rest zero");

                // Execute on one object.
                EventRecorder first = Recorder("Two");
                EventRecorder second = first.gameObject.AddComponent<EventRecorder>();
                EventRecorder.Take();
                first.throws = true;
                EngineLog.Clear();
                t.That(ExecuteEvents.Execute(first.gameObject, pointer, ExecuteEvents.pointerClickHandler), "two handlers: true");
                t.Same(EventRecorder.Take(), "Two:Click Two:Click", "both run, in component order, though the first throws");
                t.That(EngineLog.Text().Contains("recorder Two throws in Click"), "the exception is logged");
                first.throws = false;

                second.enabled = false;
                first.enabled = false;
                t.That(!ExecuteEvents.Execute(first.gameObject, pointer, ExecuteEvents.pointerClickHandler), "disabled handlers: false");
                first.enabled = second.enabled = true;
                first.gameObject.SetActive(false);
                t.That(!ExecuteEvents.Execute(first.gameObject, pointer, ExecuteEvents.pointerClickHandler), "an inactive object: false");
                t.That(!ExecuteEvents.Execute<IPointerClickHandler>(null, pointer, ExecuteEvents.pointerClickHandler), "null: false");
                t.Same(EventRecorder.Take(), "", "and nothing is called");
                first.gameObject.SetActive(true);

                // A validating function given the wrong record: logged, the next handler still runs.
                EngineLog.Clear();
                BaseEventData plain = new BaseEventData(system);
                t.That(ExecuteEvents.Execute(first.gameObject, plain, ExecuteEvents.pointerDownHandler), "wrong records still count handlers");
                t.Same(EventRecorder.Take(), "", "no handler runs with a wrong record");
                t.That(EngineLog.Text().Split(new[] { "ArgumentException" }, StringSplitOptions.None).Length - 1 >= 2,
                       "each handler's call logs the argument error: " + EngineLog.Text());
                t.Raises<ArgumentException>(() => ExecuteEvents.ValidateEventData<PointerEventData>(plain), "ValidateEventData of the wrong type");
                t.Raises<NullReferenceException>(() => ExecuteEvents.ValidateEventData<PointerEventData>(null), "ValidateEventData of null");
                t.That(ExecuteEvents.ValidateEventData<BaseEventData>(pointer) == pointer, "a derived record passes as its base");

                // Up the hierarchy.
                EventRecorder top = Recorder("Top");
                EventRecorder grand = Recorder("Grand", top.transform);
                GameObject parent = new GameObject("Parent");
                parent.transform.SetParent(grand.transform, false);
                GameObject child = new GameObject("Child");
                child.transform.SetParent(parent.transform, false);
                t.That(ExecuteEvents.ExecuteHierarchy(child, pointer, ExecuteEvents.pointerDownHandler) == grand.gameObject,
                       "ExecuteHierarchy returns the first object up with a handler");
                t.Same(EventRecorder.Take(), "Grand:Down", "and calls only its handlers");
                t.That(ExecuteEvents.ExecuteHierarchy(new GameObject("Alone"), pointer, ExecuteEvents.pointerDownHandler) == null,
                       "null when none up the chain handles it");
                grand.enabled = false;
                t.That(ExecuteEvents.GetEventHandler<IPointerDownHandler>(child) == top.gameObject,
                       "GetEventHandler goes past a disabled handler");
                t.That(ExecuteEvents.GetEventHandler<IPointerDownHandler>(null) == null, "GetEventHandler of null");
                t.That(!ExecuteEvents.CanHandleEvent<IPointerDownHandler>(grand.gameObject) && ExecuteEvents.CanHandleEvent<IPointerDownHandler>(top.gameObject),
                       "CanHandleEvent follows enabled handlers");
                t.That(ExecuteEvents.GetEventHandler<IPointerDownHandler>(new GameObject("Bare")) == null, "nothing handles on a bare object");
                grand.enabled = true;
                List<Transform> chain = new List<Transform> { top.transform };
                ExecuteEvents.GetEventChain(child, chain);
                t.That(chain.Count == 4 && chain[0] == child.transform && chain[3] == top.transform, "the chain: the object, then its ancestors");
                ExecuteEvents.GetEventChain(null, chain);
                t.Same(chain.Count, 0, "the chain of null is empty");
                EventRecorder.Take();

                // Each of the seventeen functions calls its own operation.
                EventRecorder one = Recorder("R");
                AxisEventData move = new AxisEventData(system);
                var calls = new List<KeyValuePair<string, Func<bool>>>
                {
                    new KeyValuePair<string, Func<bool>>("Enter", () => ExecuteEvents.Execute(one.gameObject, pointer, ExecuteEvents.pointerEnterHandler)),
                    new KeyValuePair<string, Func<bool>>("Exit", () => ExecuteEvents.Execute(one.gameObject, pointer, ExecuteEvents.pointerExitHandler)),
                    new KeyValuePair<string, Func<bool>>("Down", () => ExecuteEvents.Execute(one.gameObject, pointer, ExecuteEvents.pointerDownHandler)),
                    new KeyValuePair<string, Func<bool>>("Up", () => ExecuteEvents.Execute(one.gameObject, pointer, ExecuteEvents.pointerUpHandler)),
                    new KeyValuePair<string, Func<bool>>("Click", () => ExecuteEvents.Execute(one.gameObject, pointer, ExecuteEvents.pointerClickHandler)),
                    new KeyValuePair<string, Func<bool>>("PotentialDrag", () => ExecuteEvents.Execute(one.gameObject, pointer, ExecuteEvents.potentialDragHandler)),
                    new KeyValuePair<string, Func<bool>>("BeginDrag", () => ExecuteEvents.Execute(one.gameObject, pointer, ExecuteEvents.beginDragHandler)),
                    new KeyValuePair<string, Func<bool>>("Drag", () => ExecuteEvents.Execute(one.gameObject, pointer, ExecuteEvents.dragHandler)),
                    new KeyValuePair<string, Func<bool>>("EndDrag", () => ExecuteEvents.Execute(one.gameObject, pointer, ExecuteEvents.endDragHandler)),
                    new KeyValuePair<string, Func<bool>>("Drop", () => ExecuteEvents.Execute(one.gameObject, pointer, ExecuteEvents.dropHandler)),
                    new KeyValuePair<string, Func<bool>>("Scroll", () => ExecuteEvents.Execute(one.gameObject, pointer, ExecuteEvents.scrollHandler)),
                    new KeyValuePair<string, Func<bool>>("UpdateSelected", () => ExecuteEvents.Execute(one.gameObject, plain, ExecuteEvents.updateSelectedHandler)),
                    new KeyValuePair<string, Func<bool>>("Select", () => ExecuteEvents.Execute(one.gameObject, plain, ExecuteEvents.selectHandler)),
                    new KeyValuePair<string, Func<bool>>("Deselect", () => ExecuteEvents.Execute(one.gameObject, plain, ExecuteEvents.deselectHandler)),
                    new KeyValuePair<string, Func<bool>>("Move", () => ExecuteEvents.Execute(one.gameObject, move, ExecuteEvents.moveHandler)),
                    new KeyValuePair<string, Func<bool>>("Submit", () => ExecuteEvents.Execute(one.gameObject, plain, ExecuteEvents.submitHandler)),
                    new KeyValuePair<string, Func<bool>>("Cancel", () => ExecuteEvents.Execute(one.gameObject, plain, ExecuteEvents.cancelHandler)),
                };
                foreach (var call in calls)
                {
                    t.That(call.Value(), call.Key + " finds the handler");
                    t.Same(EventRecorder.Take(), "R:" + call.Key, "the " + call.Key + " function");
                }
                ExecuteEvents.Execute(one.gameObject, plain, ExecuteEvents.moveHandler);
                t.Same(EventRecorder.Take(), "", "a move with a plain record reaches no handler");
            });
        }
    }
}
