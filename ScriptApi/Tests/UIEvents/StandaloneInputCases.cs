using System.Collections.Generic;
using System.Globalization;
using System.Runtime.CompilerServices;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // Keys of the input manager, held or let go before the next frame, by
    // their input names ("right", "return", "escape", ...).
    public static class Keys
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Set(string name, bool down);
    }

    // The standalone module with its mouse made by the table: the object
    // under the pointer, the left button's press state for the next frame,
    // the pointer's position and the scroll of the next frame.
    public class StandaloneProbe : StandaloneInputModule
    {
        public GameObject over;
        public Vector2 position;
        public Vector2 scroll;
        public PointerEventData.FramePressState left = PointerEventData.FramePressState.NotChanged;

        readonly MouseState m_Mouse = new MouseState();

        public PointerEventData Last() { return GetLastPointerEventData(kMouseLeftId); }

        PointerEventData Pointer(int id, PointerEventData.InputButton button)
        {
            PointerEventData data;
            GetPointerData(id, out data, true);
            data.Reset();
            data.delta = position - data.position;
            data.position = position;
            data.scrollDelta = button == PointerEventData.InputButton.Left ? scroll : Vector2.zero;
            data.button = button;
            data.pointerCurrentRaycast = new RaycastResult { gameObject = over };
            return data;
        }

        protected override MouseState GetMousePointerEventData(int id)
        {
            m_Mouse.SetButtonState(PointerEventData.InputButton.Left, left, Pointer(kMouseLeftId, PointerEventData.InputButton.Left));
            m_Mouse.SetButtonState(PointerEventData.InputButton.Right, PointerEventData.FramePressState.NotChanged,
                                   Pointer(kMouseRightId, PointerEventData.InputButton.Right));
            m_Mouse.SetButtonState(PointerEventData.InputButton.Middle, PointerEventData.FramePressState.NotChanged,
                                   Pointer(kMouseMiddleId, PointerEventData.InputButton.Middle));
            left = PointerEventData.FramePressState.NotChanged;
            scroll = Vector2.zero;
            return m_Mouse;
        }
    }

    // Notes moves with their unscaled time, and submits and cancels.
    public class NavigationRecorder : MonoBehaviour, IMoveHandler, ISubmitHandler, ICancelHandler
    {
        public static readonly List<float> moves = new List<float>();

        public void OnMove(AxisEventData e) { moves.Add(Time.unscaledTime); EventRecorder.log.Add(name + ":Move" + e.moveDir); }
        public void OnSubmit(BaseEventData e) { EventRecorder.log.Add(name + ":Submit"); }
        public void OnCancel(BaseEventData e) { EventRecorder.log.Add(name + ":Cancel"); }
    }

    // Notes the update, move and submit events, and uses the update or the
    // move event when asked.
    public class UsingHandler : MonoBehaviour, IUpdateSelectedHandler, IMoveHandler, ISubmitHandler
    {
        public bool useUpdate, useMove;

        public void OnUpdateSelected(BaseEventData e)
        {
            EventRecorder.log.Add(name + ":Update");
            if (useUpdate)
                e.Use();
        }

        public void OnMove(AxisEventData e)
        {
            EventRecorder.log.Add(name + ":Move");
            if (useMove)
                e.Use();
        }

        public void OnSubmit(BaseEventData e) { EventRecorder.log.Add(name + ":Submit"); }
    }

    // Scroll handler only.
    public class ScrollRecorder : MonoBehaviour, IScrollHandler
    {
        public void OnScroll(PointerEventData e) { EventRecorder.log.Add(name + ":Scroll"); }
    }

    // The standalone module, forced active: navigation repeats, submit and
    // cancel, mouse presses with click counts, drag and drop, scroll, and
    // what makes it want to be active.
    public static class StandaloneInputCases
    {
        static string F(float v) { return v.ToString("0.###", CultureInfo.InvariantCulture); }

        static void Navigation(CaseTable t, StandaloneProbe probe)
        {
            GameObject target = new GameObject("Target");
            target.AddComponent<NavigationRecorder>();
            EventSystem.current.SetSelectedGameObject(target);
            EventRecorder.Take();
            NavigationRecorder.moves.Clear();

            Keys.Set("right", true);
            Frames.Tick(50);
            Keys.Set("right", false);
            Frames.Tick(1);
            List<float> moves = NavigationRecorder.moves;
            t.Same(moves.Count, 5, "right held for 1 s: moves at 0, after the 0.5 s delay, then every 0.1 s");
            if (moves.Count == 5)
            {
                float first = moves[1] - moves[0];
                t.That(first > 0.5f && first < 0.53f, "the second after more than 0.5 s: " + F(first));
                for (int i = 2; i < moves.Count; i++)
                {
                    float gap = moves[i] - moves[i - 1];
                    t.That(gap > 0.0999f && gap < 0.125f, "then one every 0.1 s (whole frames of 0.02 s): " + F(gap));
                }
            }
            t.That(EventRecorder.Take().StartsWith("Target:MoveRight"), "each a move to the right to the selection");

            NavigationRecorder.moves.Clear();
            Keys.Set("right", true);
            Frames.Tick(1);
            Keys.Set("right", false);
            Frames.Tick(1);
            t.Same(NavigationRecorder.moves.Count, 1, "released and pressed again: one move at once");

            Keys.Set("return", true);
            Keys.Set("escape", true);
            Frames.Tick(1);
            Keys.Set("return", false);
            Keys.Set("escape", false);
            Frames.Tick(1);
            t.Same(EventRecorder.Take(), "Target:MoveRight Target:Submit Target:Cancel", "submit and cancel in one frame, in that order");

            EventSystem.current.SetSelectedGameObject(null);
            Keys.Set("return", true);
            Keys.Set("escape", true);
            Frames.Tick(1);
            Keys.Set("return", false);
            Keys.Set("escape", false);
            Frames.Tick(1);
            t.Same(EventRecorder.Take(), "", "without a selection, submit and cancel send nothing");
            UIScene.Destroy(target);
        }

        static void Press(StandaloneProbe probe, GameObject over, PointerEventData.FramePressState state)
        {
            probe.over = over;
            probe.left = state;
            Frames.Tick(1);
        }

        static void Mouse(CaseTable t, StandaloneProbe probe)
        {
            GameObject button = new GameObject("Button");
            button.AddComponent<PressRecorder>();
            EventRecorder.Take();

            Press(probe, button, PointerEventData.FramePressState.PressedAndReleased);
            Frames.Tick(11);
            Press(probe, button, PointerEventData.FramePressState.PressedAndReleased);
            t.Same(EventRecorder.Take(), "Button:Down Button:Up Button:Click1 Button:Down Button:Up Button:Click2",
                   "two presses 0.24 s apart: the second is a double click");
            Frames.Tick(14);
            Press(probe, button, PointerEventData.FramePressState.PressedAndReleased);
            t.Same(EventRecorder.Take(), "Button:Down Button:Up Button:Click1", "0.3 s later: a single click again");

            GameObject clickOnly = new GameObject("ClickOnly");
            clickOnly.AddComponent<ClickRecorder>();
            Press(probe, clickOnly, PointerEventData.FramePressState.Pressed);
            t.That(probe.Last().pointerPress == clickOnly, "a press on an object with only a click handler makes it the press target");
            Press(probe, clickOnly, PointerEventData.FramePressState.Released);
            t.Same(EventRecorder.Take(), "ClickOnly:Click", "and the release over it clicks");

            GameObject handle = new GameObject("Handle");
            handle.AddComponent<PressRecorder>();
            handle.AddComponent<DragRecorder>();
            GameObject tray = new GameObject("Tray");
            tray.AddComponent<DragRecorder>();
            GameObject slot = new GameObject("Slot");
            slot.transform.SetParent(tray.transform, false);
            probe.position = new Vector2(100, 100);
            Press(probe, handle, PointerEventData.FramePressState.Pressed);
            probe.position = new Vector2(160, 100);
            probe.over = slot;
            Frames.Tick(1);
            Press(probe, slot, PointerEventData.FramePressState.Released);
            t.Same(EventRecorder.Take(), "Handle:Down Handle:PotentialDrag Handle:BeginDrag Handle:Drag Handle:Up Tray:Drop Handle:EndDrag",
                   "pressed on the handle, dragged onto the slot: no click, the drop goes to the first drop handler up from the slot");

            GameObject list = new GameObject("List");
            list.AddComponent<ScrollRecorder>();
            GameObject row = new GameObject("Row");
            row.transform.SetParent(list.transform, false);
            probe.over = row;
            probe.scroll = new Vector2(0, -1);
            Frames.Tick(1);
            t.Same(EventRecorder.Take(), "List:Scroll", "a scroll over a row without a scroll handler reaches the list above it");
            probe.over = null;
            UIScene.Destroy(button, clickOnly, handle, tray, list);
        }

        // Right and return go down together for one frame; the frame's events.
        static string RightAndSubmit()
        {
            EventRecorder.Take();
            Keys.Set("right", true);
            Keys.Set("return", true);
            Frames.Tick(1);
            Keys.Set("right", false);
            Keys.Set("return", false);
            string events = EventRecorder.Take();
            Frames.Tick(10);
            EventRecorder.Take();
            return events;
        }

        static void UsedEvents(CaseTable t)
        {
            GameObject target = new GameObject("User");
            UsingHandler handler = target.AddComponent<UsingHandler>();
            EventSystem.current.SetSelectedGameObject(target);
            Frames.Tick(10);
            t.Same(RightAndSubmit(), "User:Update User:Move User:Submit", "nothing used: update, move and submit in one frame");
            handler.useUpdate = true;
            t.Same(RightAndSubmit(), "User:Update", "a used update event holds back the move and the submit");
            handler.useUpdate = false;
            handler.useMove = true;
            t.Same(RightAndSubmit(), "User:Update User:Move", "a used move holds back the submit");
            EventSystem.current.SetSelectedGameObject(null);
            UIScene.Destroy(target);
        }

        // A press inside the selected object keeps the selection, a press
        // elsewhere clears it; a release over another object than the one
        // entered exits the old and enters the new one after the up.
        static void Selection(CaseTable t, StandaloneProbe probe)
        {
            GameObject selected = new GameObject("Selected");
            selected.AddComponent<EventRecorder>();
            GameObject inside = new GameObject("Inside");
            inside.transform.SetParent(selected.transform, false);
            GameObject elsewhere = new GameObject("Elsewhere");
            elsewhere.AddComponent<HoverRecorder>();
            EventSystem.current.SetSelectedGameObject(selected);
            Frames.Tick(1);
            EventRecorder.Take();
            Press(probe, inside, PointerEventData.FramePressState.Pressed);
            t.That(EventSystem.current.currentSelectedGameObject == selected, "a press inside the selection keeps it");
            EventRecorder.Take();
            Press(probe, elsewhere, PointerEventData.FramePressState.Released);
            t.Same(EventRecorder.Take(), "Selected:UpdateSelected Selected:Up Selected:Exit Elsewhere:Enter",
                   "released over another object: up to the pressed one, then exit and enter");
            Press(probe, elsewhere, PointerEventData.FramePressState.Pressed);
            t.That(EventSystem.current.currentSelectedGameObject == null, "a press on an object that cannot be selected clears the selection");
            t.Same(EventRecorder.Take(), "Selected:UpdateSelected Selected:Deselect", "and deselects the old one");
            Press(probe, elsewhere, PointerEventData.FramePressState.Released);
            probe.over = null;
            Frames.Tick(1);
            EventRecorder.Take();
            UIScene.Destroy(selected, elsewhere);
        }

        static void Activation(CaseTable t, StandaloneProbe probe)
        {
            probe.forceModuleActive = false;
            t.That(!probe.IsModuleSupported(), "not forced, the module is not supported on this player: it has no mouse");
            t.That(!probe.ShouldActivateModule(), "and without input it does not want to be active");
            Keys.Set("return", true);
            t.That(probe.ShouldActivateModule(), "the submit button going down makes it want to be active");
            Frames.Tick(1);
            Keys.Set("return", false);
            Frames.Tick(1);
            probe.forceModuleActive = true;
#pragma warning disable 618
            t.Same((int)probe.inputMode, 0, "the obsolete input mode always reads 0");
#pragma warning restore 618
            object[] obsolete = typeof(StandaloneInputModule).GetProperty("inputMode").GetCustomAttributes(typeof(System.ObsoleteAttribute), false);
            t.Same(obsolete.Length == 1 ? ((System.ObsoleteAttribute)obsolete[0]).Message : "",
                   "Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.", "with its text");
        }

        // A held arrow keeps its repeat timing while nothing is selected: an
        // object selected meanwhile gets no move until the delay is over.
        static void HeldWithoutSelection(CaseTable t)
        {
            GameObject target = new GameObject("Target");
            target.AddComponent<NavigationRecorder>();
            EventSystem.current.SetSelectedGameObject(null);
            NavigationRecorder.moves.Clear();
            Keys.Set("right", true);
            Frames.Tick(5);
            EventSystem.current.SetSelectedGameObject(target);
            Frames.Tick(15);
            t.Same(NavigationRecorder.moves.Count, 0, "the first move went to no selection, so the next waits for the repeat delay");
            Frames.Tick(10);
            t.Same(NavigationRecorder.moves.Count, 1, "and comes after it");
            Keys.Set("right", false);
            Frames.Tick(1);
            EventSystem.current.SetSelectedGameObject(null);
            EventRecorder.Take();
            UIScene.Destroy(target);
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                StandaloneProbe probe = UIScene.Events<StandaloneProbe>("Standalone Events");
                probe.forceModuleActive = true;
                Frames.Tick(1);
                t.That(EventSystem.current.currentInputModule == probe, "forced, the module is the active one");
                Navigation(t, probe);
                Mouse(t, probe);
                Selection(t, probe);
                UsedEvents(t);
                Activation(t, probe);
                HeldWithoutSelection(t);
            });
        }
    }

    // Click handler only.
    public class ClickRecorder : MonoBehaviour, IPointerClickHandler
    {
        public void OnPointerClick(PointerEventData e) { EventRecorder.log.Add(name + ":Click"); }
    }
}
