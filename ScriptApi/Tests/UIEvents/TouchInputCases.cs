using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // The touch module with the module bases' helpers opened up, and one
    // touch fed straight to it (a touch first seen ended is pressed and
    // released in one frame).
    public class TouchProbe : TouchInputModule
    {
        public void Feed(Touch input) { ProcessTouch(input); }

        // The engine's 40-byte touch record: finger, position, ..., phase at byte 36.
        public static unsafe Touch MakeTouch(int finger, float x, float y, TouchPhase phase)
        {
            Touch touch = new Touch();
            byte* bytes = (byte*)&touch;
            *(int*)bytes = finger;
            *(Vector2*)(bytes + 4) = new Vector2(x, y);
            *(TouchPhase*)(bytes + 36) = phase;
            return touch;
        }

        public static MoveDirection Direction(float x, float y, float deadZone) { return DetermineMoveDirection(x, y, deadZone); }
        public static MoveDirection Direction(float x, float y) { return DetermineMoveDirection(x, y); }
        public static RaycastResult First(List<RaycastResult> candidates) { return FindFirstRaycast(candidates); }
        public static GameObject CommonRoot(GameObject a, GameObject b) { return FindCommonRoot(a, b); }
        public static bool StartsDrag(Vector2 press, Vector2 now, float threshold, bool use) { return ShouldStartDrag(press, now, threshold, use); }
        public void ExitAndEnter(PointerEventData data, GameObject target) { HandlePointerExitAndEnter(data, target); }
        public PointerEventData Pointer(int id) { return GetLastPointerEventData(id); }

        // The touch's record for this frame, as "pressed released delta".
        public string Read(Touch input)
        {
            bool pressed, released;
            PointerEventData data = GetTouchPointerEventData(input, out pressed, out released);
            return pressed + " " + released + " " + UIScene.V(data.delta);
        }
    }

    // The touch module over real touches (the host's touch events, through
    // the engine's touch pool) and one fed touch, and the pointer and
    // module bases' steps: enter and exit, presses and clicks, drags and
    // their threshold, drops, several fingers, click counts, deactivation.
    public static class TouchInputCases
    {
        static Image Target(string name, float size, Transform parent = null, float x = 0, float y = 0)
        {
            return UIScene.Make(name, size, size, parent, x, y).AddComponent<Image>();
        }

        static void Tap(int finger, float x, float y)
        {
            HostEvents.Touch(finger, "began", x, y);
            HostEvents.Touch(finger, "ended", x, y);
            Frames.Tick(2);
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                TouchProbe probe = UIScene.Events<TouchProbe>("Touch Events");
                EventSystem system = EventSystem.current;
                UIScene.canvas.gameObject.AddComponent<GraphicRaycaster>();

                // Panel (hover, drag) > Tap (hover, press) at the screen's centre.
                Image panel = Target("Panel", 200);
                panel.gameObject.AddComponent<HoverRecorder>();
                panel.gameObject.AddComponent<DragRecorder>();
                Image tap = Target("Tap", 80, panel.transform);
                tap.gameObject.AddComponent<HoverRecorder>();
                tap.gameObject.AddComponent<PressRecorder>();
                t.That(!probe.ShouldActivateModule(), "without touches the module does not want to be active");
                Frames.Tick(1);
                t.That(system.currentInputModule == probe, "but it is made active as the first supported module");
                probe.forceModuleActive = true;
                t.That(probe.ShouldActivateModule(), "forced, it wants to be");
                probe.forceModuleActive = false;
                t.That(probe.ToString().StartsWith("Input: touch"), "its text says touches are real");
                EventRecorder.Take();

                const string kTapEvents = "Tap:Enter Panel:Enter Tap:Down Panel:PotentialDrag Tap:Up Tap:Click1 Tap:Exit Panel:Exit";
                Tap(0, 160, 240);
                t.Same(EventRecorder.Take(), kTapEvents,
                       "a tap: enter up the chain, down, potential drag above, up, click, exit from all it entered");
                probe.Feed(TouchProbe.MakeTouch(7, 160, 240, TouchPhase.Ended));
                t.Same(EventRecorder.Take(), kTapEvents, "a touch pressed and released in one frame: the same, in one go");
                t.That(probe.Pointer(7) == null, "and its record is gone");
                Tap(0, 160, 240);
                t.Same(EventRecorder.Take(), kTapEvents, "two quick taps of one finger both click once: the record went between them");
                HostEvents.Touch(0, "began", 160, 240);
                Frames.Tick(1);
                HostEvents.Touch(0, "cancelled", 160, 240);
                Frames.Tick(1);
                t.Same(EventRecorder.Take(), "Tap:Enter Panel:Enter Tap:Down Panel:PotentialDrag Tap:Up Tap:Exit Panel:Exit",
                       "a press the system cancels goes up and exits but does not click");

                HostEvents.Touch(0, "began", 160, 240);
                Frames.Tick(1);
                t.That(system.IsPointerOverGameObject(0), "a held finger is over an object");
                t.That(!system.IsPointerOverGameObject(3), "another finger is not");
                HostEvents.Touch(0, "ended", 160, 240);
                Frames.Tick(1);
                t.That(!system.IsPointerOverGameObject(0), "a lifted one neither");
                EventRecorder.Take();

                // Two fingers on two buttons.
                Image left = Target("Left", 60, null, -100, -150);
                left.gameObject.AddComponent<PressRecorder>();
                Image right = Target("Right", 60, null, 100, -150);
                right.gameObject.AddComponent<PressRecorder>();
                Frames.Tick(1);
                HostEvents.Touch(0, "began", 60, 90);
                HostEvents.Touch(1, "began", 260, 90);
                Frames.Tick(1);
                HostEvents.Touch(0, "ended", 60, 90);
                HostEvents.Touch(1, "ended", 260, 90);
                Frames.Tick(1);
                t.Same(EventRecorder.Take(), "Left:Down Right:Down Left:Up Left:Click1 Right:Up Right:Click1", "two fingers, two clicks");

                // The drag threshold: 5 pixels from (100, 100). The touches
                // are fed at exact pixels: the host's points reach the
                // screen through a scale that leaves 104 a hair below 104.
                Image pad = Target("Pad", 60, null, -60, -140);
                pad.gameObject.AddComponent<DragRecorder>();
                Frames.Tick(1);
                probe.Feed(TouchProbe.MakeTouch(2, 100, 100, TouchPhase.Began));
                probe.Feed(TouchProbe.MakeTouch(2, 103, 103, TouchPhase.Moved));
                t.Same(EventRecorder.Take(), "Pad:PotentialDrag", "(103, 103) is short of the threshold");
                probe.Feed(TouchProbe.MakeTouch(2, 103, 104, TouchPhase.Moved));
                t.Same(EventRecorder.Take(), "Pad:BeginDrag Pad:Drag", "(103, 104) meets it");
                probe.Feed(TouchProbe.MakeTouch(2, 103, 104, TouchPhase.Stationary));
                t.Same(EventRecorder.Take(), "", "no drag in an update without movement");
                probe.Feed(TouchProbe.MakeTouch(2, 103, 104, TouchPhase.Ended));
                t.Same(EventRecorder.Take(), "Pad:Drop Pad:EndDrag", "the release drops on the pad and ends the drag");
                probe.Feed(TouchProbe.MakeTouch(2, 100, 100, TouchPhase.Began));
                probe.Feed(TouchProbe.MakeTouch(2, 100, 110, TouchPhase.Moved));
                EventRecorder.Take();
                probe.Feed(TouchProbe.MakeTouch(2, 100, 110, TouchPhase.Canceled));
                t.Same(EventRecorder.Take(), "Pad:EndDrag", "a cancelled drag ends without a drop");
                t.That(TouchProbe.StartsDrag(new Vector2(100, 100), new Vector2(100, 100), 5, false), "without the threshold any place starts a drag");

                // A button under a scroll view: the drag takes the press back.
                UIScene.Destroy(panel.gameObject, pad.gameObject);
                Image scroll = Target("Scroll", 200);
                scroll.gameObject.AddComponent<DragRecorder>();
                Image item = Target("Item", 80, scroll.transform);
                item.gameObject.AddComponent<PressRecorder>();
                Frames.Tick(1);
                EventRecorder.Take();
                HostEvents.Touch(0, "began", 160, 240);
                Frames.Tick(1);
                t.Same(EventRecorder.Take(), "Item:Down Scroll:PotentialDrag", "the press goes to the button");
                HostEvents.Touch(0, "moved", 170, 240);
                Frames.Tick(1);
                t.Same(EventRecorder.Take(), "Scroll:BeginDrag Item:Up Scroll:Drag", "the drag begins, and the button gets up");
                HostEvents.Touch(0, "ended", 170, 240);
                Frames.Tick(1);
                t.Same(EventRecorder.Take(), "Scroll:Drop Scroll:EndDrag", "no click at the release; the drop and the drag's end");

                // A lift away from the pressed object.
                Image lone = Target("Lone", 40, null, 0, 200);
                lone.gameObject.AddComponent<PressRecorder>();
                Frames.Tick(1);
                HostEvents.Touch(0, "began", 160, 440);
                Frames.Tick(1);
                HostEvents.Touch(0, "moved", 20, 20);
                Frames.Tick(1);
                HostEvents.Touch(0, "ended", 20, 20);
                Frames.Tick(1);
                t.Same(EventRecorder.Take(), "Lone:Down Lone:Up", "lifted elsewhere: up, no click");

                // Deactivation: exits for every pointer, nothing selected.
                Image hover = Target("Hover", 40, null, 0, 200);
                hover.gameObject.AddComponent<HoverRecorder>();
                Frames.Tick(1);
                HostEvents.Touch(0, "began", 160, 440);
                Frames.Tick(1);
                EventRecorder.Take();
                system.SetSelectedGameObject(hover.gameObject);
                probe.DeactivateModule();
                t.Same(EventRecorder.Take(), "Hover:Exit", "deactivating sends the held pointer's exits");
                t.That(system.currentSelectedGameObject == null && !system.IsPointerOverGameObject(0), "and keeps no pointer or selection");
                HostEvents.Touch(0, "ended", 160, 440);
                Frames.Tick(1);
                EventRecorder.Take();

                // The module base's helpers.
                var directions = new[]
                {
                    new { x = 0.5f, y = 0.3f, dead = 0.6f, dir = MoveDirection.None },
                    new { x = 0.5f, y = 0.5f, dead = 0.6f, dir = MoveDirection.Up },
                    new { x = -0.7f, y = 0.2f, dead = 0.6f, dir = MoveDirection.Left },
                    new { x = 0.7f, y = -0.2f, dead = 0.6f, dir = MoveDirection.Right },
                    new { x = 0.1f, y = -0.7f, dead = 0.6f, dir = MoveDirection.Down },
                    new { x = 0f, y = 0f, dead = 0f, dir = MoveDirection.Down },
                };
                foreach (var row in directions)
                    t.Same(TouchProbe.Direction(row.x, row.y, row.dead), row.dir, "direction of (" + row.x + ", " + row.y + ") dead zone " + row.dead);
                t.Same(TouchProbe.Direction(0.5f, 0.3f), MoveDirection.None, "the default dead zone is 0.6");

                GameObject found = new GameObject("Found");
                var candidates = new List<RaycastResult> { new RaycastResult(), new RaycastResult { gameObject = found, depth = 2 } };
                t.That(TouchProbe.First(candidates).gameObject == found, "the first hit skips results without an object");
                RaycastResult none = TouchProbe.First(new List<RaycastResult>());
                t.That(none.gameObject == null && none.worldNormal == Vector3.zero, "no hit: every field zero, the normal too");

                GameObject parent = new GameObject("Parent");
                parent.AddComponent<HoverRecorder>();
                GameObject childA = new GameObject("ChildA"), childB = new GameObject("ChildB");
                childA.AddComponent<HoverRecorder>();
                childB.AddComponent<HoverRecorder>();
                childA.transform.SetParent(parent.transform, false);
                childB.transform.SetParent(parent.transform, false);
                t.That(TouchProbe.CommonRoot(childA, childB) == parent, "the common root of siblings is their parent");
                t.That(TouchProbe.CommonRoot(childA, found) == null && TouchProbe.CommonRoot(null, childA) == null,
                       "objects of different roots, or null, share none");
                PointerEventData data = new PointerEventData(system);
                probe.ExitAndEnter(data, childA);
                t.Same(EventRecorder.Take(), "ChildA:Enter Parent:Enter", "entering from nothing: the object and every ancestor");
                probe.ExitAndEnter(data, childB);
                t.Same(EventRecorder.Take(), "ChildA:Exit ChildB:Enter", "to a sibling: exit the child, enter the sibling, not the parent");
                probe.ExitAndEnter(data, childB);
                t.Same(EventRecorder.Take(), "", "onto the same object: nothing");
                probe.ExitAndEnter(data, null);
                t.Same(EventRecorder.Take(), "Parent:Exit ChildB:Exit", "to nothing: exit every hovered object");
                t.That(data.hovered.Count == 0 && data.pointerEnter == null, "and nothing is hovered");

                // A finger first seen moving counts as pressed, without movement.
                string[] reads =
                {
                    probe.Read(TouchProbe.MakeTouch(9, 30, 40, TouchPhase.Moved)),
                    probe.Read(TouchProbe.MakeTouch(9, 35, 38, TouchPhase.Moved)),
                    probe.Read(TouchProbe.MakeTouch(9, 35, 38, TouchPhase.Ended)),
                };
                t.Same(string.Join(" | ", reads), "True False 0,0 | False False 5,-2 | False True 0,0",
                       "first seen moving: pressed with no delta; then its movement; then released");
            });
        }
    }
}
