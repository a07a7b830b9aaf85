using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // Scrollbars on the overlay canvas (screen = canvas + (160, 240)):
    // stepped values, the handle's anchors, dragging the handle, paging
    // while held, and the arrow keys.
    public static class ScrollbarCases
    {
        // A bar of that size at the canvas centre, its sliding area filling
        // it, the handle inside that.
        static Scrollbar Bar(string name, float width, float height, Scrollbar.Direction direction, float size)
        {
            GameObject bar = UIScene.Make(name, width, height);
            RectTransform area = (RectTransform)UIScene.Make(name + " Area", 0, 0, bar.transform).transform;
            area.anchorMin = Vector2.zero;
            area.anchorMax = Vector2.one;
            area.sizeDelta = Vector2.zero;
            RectTransform handle = (RectTransform)UIScene.Make(name + " Handle", 0, 0, area).transform;
            handle.sizeDelta = Vector2.zero;
            Scrollbar scrollbar = bar.AddComponent<Scrollbar>();
            scrollbar.handleRect = handle;
            scrollbar.direction = direction;
            scrollbar.size = size;
            return scrollbar;
        }

        static PointerEventData Pointer(float x, float y)
        {
            return new PointerEventData(EventSystem.current) { position = new Vector2(160 + x, 240 + y), button = PointerEventData.InputButton.Left };
        }

        static AxisEventData Key(MoveDirection direction) { return new AxisEventData(EventSystem.current) { moveDir = direction }; }

        static string Anchors(Scrollbar bar)
        {
            return bar.handleRect.anchorMin.x + "," + bar.handleRect.anchorMin.y + " " + bar.handleRect.anchorMax.x + "," +
                   bar.handleRect.anchorMax.y;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                UIScene.Events<TouchInputModule>("Events");
                Scrollbar bar = Bar("Bar", 200, 20, Scrollbar.Direction.LeftToRight, 0.2f);
                List<float> sent = new List<float>();
                bar.onValueChanged.AddListener(v => sent.Add(v));

                bar.numberOfSteps = 3;
                foreach (var row in new[] { new { raw = 0.24f, stepped = 0f }, new { raw = 0.26f, stepped = 0.5f }, new { raw = 0.25f, stepped = 0f } })
                {
                    bar.value = row.raw;
                    t.Same(bar.value, row.stepped, "3 steps read " + row.raw + " as " + row.stepped);
                }
                bar.value = 0.5f;
                bar.OnMove(Key(MoveDirection.Right));
                t.Same(bar.value, 1f, "with 3 steps a key moves by half the bar");
                foreach (int steps in new[] { 0, 1 })
                {
                    bar.numberOfSteps = steps;
                    bar.value = 0.24f;
                    t.Same(bar.value, 0.24f, steps + " steps: continuous");
                    bar.OnMove(Key(MoveDirection.Left));
                    t.Near(bar.value, 0.14f, 1e-6f, steps + " steps: a key moves by 0.1");
                }

                bar.value = 0.3f;
                sent.Clear();
                bar.numberOfSteps = 3;
                t.Same(string.Join(" ", sent.ConvertAll(v => v.ToString()).ToArray()), "0.5",
                       "setting the steps sends the stepped value when it differs from the stored one");
                bar.numberOfSteps = 0;

                bar.value = 0.25f;
                t.Same(Anchors(bar), "0.2,0 0.4,1", "the handle spans value x (1 - size) to that + size along the bar");
                bar.direction = Scrollbar.Direction.RightToLeft;
                t.Same(Anchors(bar), "0.6,0 0.8,1", "and from the far end when reversed");
                bar.OnMove(Key(MoveDirection.Right));
                t.Near(bar.value, 0.15f, 1e-6f, "the right key lowers a reversed bar's value");
                bar.direction = Scrollbar.Direction.LeftToRight;

                // Dragging the handle from its centre by 80 of the 160 it can travel.
                bar.value = 0;
                PointerEventData drag = Pointer(-80, 0);
                bar.OnPotentialDrag(drag);
                t.That(!drag.useDragThreshold, "a drag starts at once, without the threshold");
                bar.OnBeginDrag(drag);
                drag.position += new Vector2(80, 0);
                bar.OnDrag(drag);
                t.Near(bar.value, 0.5f, 1e-5f, "dragging the handle by half its travel: value 0.5");
                drag.button = PointerEventData.InputButton.Right;
                drag.position += new Vector2(40, 0);
                bar.OnDrag(drag);
                t.Near(bar.value, 0.5f, 1e-5f, "the right button drags nothing");

                bar.size = 1;
                bar.value = 0;
                drag = Pointer(0, 0);
                bar.OnBeginDrag(drag);
                drag.position += new Vector2(50, 0);
                bar.OnDrag(drag);
                t.Same(bar.value + " " + Anchors(bar), "0 0,0 1,1", "size 1: the handle fills the bar and cannot be dragged");
                bar.size = 0.2f;

                // With automatic navigation the keys along the bar never move the selection.
                Button neighbour = UIScene.Make("Neighbour", 50, 20, null, -150, 0).AddComponent<Button>();
                bar.value = 0.5f;
                AxisEventData left = Key(MoveDirection.Left);
                bar.OnMove(left);
                t.That(Mathf.Abs(bar.value - 0.4f) < 1e-6f && left.selectedObject == null,
                       "the left key on a horizontal bar changes the value, not the selection");
                AxisEventData up = Key(MoveDirection.Up);
                bar.OnMove(up);
                t.That(Mathf.Abs(bar.value - 0.4f) < 1e-6f, "the up key leaves a horizontal bar's value alone");
                UIScene.Destroy(neighbour.gameObject);

                // A press held below the handle of a bottom-to-top bar pages by
                // size once a frame until the handle covers the pointer.
                Scrollbar upright = Bar("Upright", 20, 200, Scrollbar.Direction.BottomToTop, 0.2f);
                upright.value = 1;
                PointerEventData press = Pointer(0, -90);
                upright.OnPointerDown(press);
                List<string> values = new List<string> { upright.value.ToString() };
                for (int i = 0; i < 6; i++)
                {
                    Frames.Tick(1);
                    values.Add(upright.value.ToString("0.##"));
                }
                t.Same(string.Join(" ", values.ToArray()), "0.8 0.6 0.4 0.2 0 0 0", "held below the handle: down by 0.2 a frame, then it stays");
                upright.OnPointerUp(press);
                upright.value = 1;
                Frames.Tick(2);
                t.Same(upright.value, 1f, "after the release no more paging");

                upright.value = 0.5f;
                upright.OnMove(Key(MoveDirection.Down));
                t.Near(upright.value, 0.4f, 1e-6f, "the down key on a vertical bar lowers it");
                upright.interactable = false;
                upright.value = 1;
                upright.OnPointerDown(Pointer(0, -90));
                Frames.Tick(1);
                t.Same(upright.value, 1f, "a bar that is not interactable does not page");

                Scrollbar handleless = UIScene.Make("Handleless", 100, 20).AddComponent<Scrollbar>();
                sent.Clear();
                handleless.onValueChanged.AddListener(v => sent.Add(v));
                handleless.value = 0.7f;
                t.Same(handleless.value + " " + sent.Count, "0.7 1", "without a handle values are still stored and sent");
                UIScene.Destroy(bar.gameObject, upright.gameObject, handleless.gameObject);
            });
        }
    }
}
