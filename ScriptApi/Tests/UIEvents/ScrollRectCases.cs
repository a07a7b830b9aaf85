using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // Scroll rects on the overlay canvas (screen = canvas + (160, 240)),
    // over frames of 0.02 s of unscaled time: bounds, the movement rules,
    // rubber banding, springing back, coasting, normalised positions, the
    // wheel, scrollbar visibility and view expansion, and frames of no time.
    // A scroll rect whose script moves it through the setters its
    // scrollbars' listeners call.
    public class ScriptedScrollRect : ScrollRect
    {
        public void ScrollTo(float x, float y)
        {
            SetHorizontalNormalizedPosition(x);
            SetVerticalNormalizedPosition(y);
        }
    }

    public static class ScrollRectCases
    {
        // A 200 x 400 scroll rect at the canvas centre whose content, of that
        // height and as wide as the view, hangs from the view's top.
        static ScrollRect View(string name, float contentHeight, float viewHeight = 400)
        {
            GameObject view = UIScene.Make(name, 200, viewHeight);
            RectTransform content = (RectTransform)UIScene.Make(name + " Content", 200, contentHeight, view.transform).transform;
            content.anchorMin = content.anchorMax = content.pivot = new Vector2(0.5f, 1);
            content.anchoredPosition = Vector2.zero;
            ScrollRect scroll = view.AddComponent<ScrollRect>();
            scroll.content = content;
            scroll.horizontal = false;
            return scroll;
        }

        static float Y(ScrollRect scroll) { return scroll.content.anchoredPosition.y; }

        static PointerEventData Pointer(float x, float y)
        {
            return new PointerEventData(EventSystem.current) { position = new Vector2(160 + x, 240 + y), button = PointerEventData.InputButton.Left };
        }

        static PointerEventData Wheel(float x, float y) { return new PointerEventData(EventSystem.current) { scrollDelta = new Vector2(x, y) }; }

        // Drags from the view's centre by (0, dy), and lets go when asked.
        static void Drag(ScrollRect scroll, float dy, bool release)
        {
            PointerEventData pointer = Pointer(0, 0);
            scroll.OnPotentialDrag(pointer);
            scroll.OnBeginDrag(pointer);
            pointer.position += new Vector2(0, dy);
            scroll.OnDrag(pointer);
            if (release)
                scroll.OnEndDrag(pointer);
        }

        static Scrollbar Bar(string name, Transform parent, Scrollbar.Direction direction)
        {
            GameObject bar = UIScene.Make(name, 20, 20, parent);
            RectTransform handle = (RectTransform)UIScene.Make(name + " Handle", 0, 0, bar.transform).transform;
            Scrollbar scrollbar = bar.AddComponent<Scrollbar>();
            scrollbar.handleRect = handle;
            scrollbar.direction = direction;
            return scrollbar;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                UIScene.Events<TouchInputModule>("Events");

                // Content smaller than the view.
                ScrollRect small = View("Small", 100);
                small.movementType = ScrollRect.MovementType.Clamped;
                Frames.Tick(1);
                t.Same(small.verticalNormalizedPosition, 0f, "content shorter than the view: its padded bounds sit at the bottom, position 0");
                small.OnScroll(Wheel(0, -50));
                Drag(small, 80, true);
                Frames.Tick(1);
                t.Same(Y(small), 0f, "and neither the wheel nor a drag moves it");
                UIScene.Destroy(small.gameObject);

                ScrollRect scroll = View("Scroll", 1000);
                List<Vector2> reported = new List<Vector2>();
                scroll.onValueChanged.AddListener(p => reported.Add(p));
                Frames.Tick(1);
                t.Same(scroll.verticalNormalizedPosition, 1f, "content of 1000 at the top of a 400 view: position 1");

                // Clamped: the wheel stops exactly at the edges.
                scroll.movementType = ScrollRect.MovementType.Clamped;
                scroll.OnScroll(Wheel(0, 50));
                t.Same(Y(scroll), 0f, "clamped: scrolling up past the top stays at the top");
                scroll.OnScroll(Wheel(0, -700));
                t.Same(Y(scroll) + " " + scroll.verticalNormalizedPosition, "600 0", "and down past the end stops at the end, 600");
                t.Same(scroll.velocity, Vector2.zero, "scrolling gives no speed");

                // The wheel on a vertical-only rect.
                scroll.verticalNormalizedPosition = 0.5f;
                scroll.OnScroll(Wheel(30, 5));
                t.Same(Y(scroll), 330f, "vertical only: the larger horizontal wheel delta scrolls vertically");
                scroll.scrollSensitivity = 2;
                scroll.OnScroll(Wheel(0, -10));
                t.Same(Y(scroll), 350f, "by the sensitivity times the delta, downwards for a positive one");
                scroll.scrollSensitivity = 1;

                // A normalised change under 0.01 units.
                scroll.velocity = new Vector2(0, 5);
                scroll.verticalNormalizedPosition = scroll.verticalNormalizedPosition + 0.005f / 600;
                t.Same(Y(scroll) + " " + scroll.velocity.y, "350 5", "a change under 0.01 units does nothing and keeps the speed");
                scroll.verticalNormalizedPosition = 0.25f;
                t.Same(Y(scroll) + " " + scroll.velocity.y, "450 0", "a real one moves the content and stops it");

                // Elastic: a drag 100 past the top of the 400 view.
                scroll.movementType = ScrollRect.MovementType.Elastic;
                scroll.verticalNormalizedPosition = 1;
                Frames.Tick(1);
                Drag(scroll, -100, false);
                t.Near(Y(scroll), -(1 - 1 / (100 * 0.55f / 400 + 1)) * 400, 1e-3f, "elastic: 100 past the edge shows about 48.35");
                t.Near(Y(scroll), -48.35f, 0.01f, "which is 48.35");
                scroll.OnEndDrag(Pointer(0, -100));
                scroll.velocity = Vector2.zero;
                Frames.Tick(5);
                float halfway = Y(scroll);
                Frames.Tick(20);
                t.That(halfway < 0 && halfway > -48.35f && Mathf.Abs(Y(scroll)) < 0.5f,
                       "after the release it springs back within about the elasticity time: " + halfway + " then " + Y(scroll));

                // Inertia: 13.5 % of the speed after a second, and speeds under 1 cut.
                scroll.movementType = ScrollRect.MovementType.Unrestricted;
                scroll.velocity = new Vector2(0, 1000);
                Frames.Tick(50);
                t.Near(scroll.velocity.y, 135, 0.5f, "coasting 1 s at deceleration 0.135 keeps 13.5 % of the speed");
                float before = Y(scroll);
                scroll.velocity = new Vector2(0, 1.01f);
                Frames.Tick(1);
                t.Same(scroll.velocity.y + " " + (Y(scroll) - before), "0 0", "a speed that falls under 1 is cut to 0, and moves nothing");
                scroll.inertia = false;
                scroll.velocity = new Vector2(0, 500);
                Frames.Tick(1);
                t.Same(scroll.velocity.y, 0f, "without inertia a speed is dropped at once");
                scroll.inertia = true;

                // A drag measures the speed it leaves behind.
                scroll.movementType = ScrollRect.MovementType.Clamped;
                scroll.verticalNormalizedPosition = 0.5f;
                Frames.Tick(1);
                PointerEventData finger = Pointer(0, 0);
                scroll.OnBeginDrag(finger);
                for (int i = 0; i < 5; i++)
                {
                    finger.position += new Vector2(0, 10);
                    scroll.OnDrag(finger);
                    Frames.Tick(1);
                }
                scroll.OnEndDrag(finger);
                t.That(scroll.velocity.y > 100 && scroll.velocity.y < 500, "a drag of 10 a frame leaves a speed towards 500: " + scroll.velocity.y);
                float released = Y(scroll);
                Frames.Tick(1);
                t.That(Y(scroll) > released, "and the content coasts on after the release");
                reported.Clear();
                scroll.StopMovement();
                Frames.Tick(2);
                t.Same(reported.Count, 0, "a content at rest reports nothing");
                scroll.verticalNormalizedPosition = 0.4f;
                Frames.Tick(1);
                t.Same(reported.Count == 1 ? reported[0].y.ToString("0.###") : "" + reported.Count, "0.4",
                       "a move is reported once, as the normalised position");

                // Frames of (almost) no time.
                foreach (float frame in new[] { 0f, 1e-6f })
                {
                    scroll.verticalNormalizedPosition = 0.5f;
                    FrameTime.Set(frame);
                    scroll.velocity = new Vector2(0, 7);
                    finger = Pointer(0, 0);
                    scroll.OnBeginDrag(finger);
                    finger.position += new Vector2(0, 30);
                    scroll.OnDrag(finger);
                    Frames.Tick(1);
                    t.Same(scroll.velocity.y, 7f, "a frame of " + frame + " s measures no speed from a drag");
                    scroll.OnEndDrag(finger);
                    Frames.Tick(3);
                    t.That(!float.IsNaN(Y(scroll)) && !float.IsInfinity(Y(scroll)) && Mathf.Abs(Y(scroll) - 330) < 1e-3f,
                           "and after the release the content stays where it was: " + Y(scroll));
                    FrameTime.Set(-1);
                }
                UIScene.Destroy(scroll.gameObject);

                // A view of no height shows no over-stretch.
                ScrollRect flat = View("Flat", 100, 0);
                Drag(flat, -40, true);
                t.Same(Y(flat), 0f, "a drag past the edge of a view of height 0 stops at the edge");
                UIScene.Destroy(flat.gameObject);

                // Scrollbar visibility.
                ScrollRect fits = View("Fits", 300);
                Scrollbar permanent = Bar("Permanent", fits.transform, Scrollbar.Direction.BottomToTop);
                fits.verticalScrollbar = permanent;
                Frames.Tick(1);
                t.That(permanent.gameObject.activeSelf, "a permanent scrollbar stays shown though the content fits");
                fits.verticalScrollbarVisibility = ScrollRect.ScrollbarVisibility.AutoHide;
                Frames.Tick(1);
                t.That(!permanent.gameObject.activeSelf, "an auto-hiding one goes");
                fits.content.sizeDelta = new Vector2(200, 800);
                Frames.Tick(2);
                t.That(permanent.gameObject.activeSelf, "and comes back when the content needs scrolling (shown by the bounds of the frame before)");
                t.Near(permanent.size, 0.5f, 1e-6f, "the bar's size is the view's share of the content");
                permanent.value = 0;
                t.Same(Y(fits), 400f, "moving the bar scrolls the content: 0 is the end");
                // Coasting past the end: the bar's own refresh must not put the content back on the edge.
                List<float> heard = new List<float>();
                permanent.onValueChanged.AddListener(v => heard.Add(v));
                fits.verticalNormalizedPosition = 0.02f;
                Frames.Tick(1);
                heard.Clear();
                fits.velocity = new Vector2(0, 2000);
                Frames.Tick(1);
                t.That(Y(fits) > 400 && fits.velocity.y > 0, "a coast past the end goes on past it: " + Y(fits) + " at " + fits.velocity.y);
                t.Same(string.Join(" ", heard.ConvertAll(v => v.ToString()).ToArray()), "0", "while the bar's other listeners hear it reach 0");
                Frames.Tick(30);
                t.Near(Y(fits), 400, 0.01f, "and it springs back to the end");
                UIScene.Destroy(fits.gameObject);

                // Expansion: 390 high content fits the 400 view until the
                // horizontal bar takes 20 of it; then the view gives room to both bars.
                GameObject root = UIScene.Make("Root", 200, 400);
                RectTransform viewport = (RectTransform)UIScene.Make("Viewport", 200, 400, root.transform).transform;
                RectTransform wide = (RectTransform)UIScene.Make("Wide", 300, 390, viewport).transform;
                wide.anchorMin = wide.anchorMax = wide.pivot = new Vector2(0, 1);
                wide.anchoredPosition = Vector2.zero;
                Scrollbar horizontalBar = Bar("Horizontal", root.transform, Scrollbar.Direction.LeftToRight);
                Scrollbar verticalBar = Bar("Vertical", root.transform, Scrollbar.Direction.BottomToTop);
                ScrollRect expanding = root.AddComponent<ScrollRect>();
                expanding.content = wide;
                expanding.viewport = viewport;
                expanding.horizontalScrollbar = horizontalBar;
                expanding.verticalScrollbar = verticalBar;
                expanding.horizontalScrollbarVisibility = ScrollRect.ScrollbarVisibility.AutoHideAndExpandViewport;
                expanding.verticalScrollbarVisibility = ScrollRect.ScrollbarVisibility.AutoHideAndExpandViewport;
                Frames.Tick(2);
                RectTransform horizontalRect = (RectTransform)horizontalBar.transform;
                t.Same(viewport.sizeDelta + " " + viewport.rect.width + "x" + viewport.rect.height, "(-20.0, -20.0) 180x380",
                       "the view is shrunk for both bars");
                t.Same(horizontalBar.gameObject.activeSelf + " " + verticalBar.gameObject.activeSelf + " " + horizontalRect.sizeDelta.x,
                       "True True -20", "both are shown, and the horizontal one leaves room for the vertical one");
                UIScene.Destroy(root);

                // The listeners' setters, reached from a subclass.
                GameObject scriptedView = UIScene.Make("Scripted", 200, 400);
                RectTransform big = (RectTransform)UIScene.Make("Scripted Content", 400, 1000, scriptedView.transform).transform;
                big.anchorMin = big.anchorMax = big.pivot = new Vector2(0, 1);
                big.anchoredPosition = Vector2.zero;
                ScriptedScrollRect scripted = scriptedView.AddComponent<ScriptedScrollRect>();
                scripted.content = big;
                Frames.Tick(1);
                scripted.ScrollTo(1, 0.5f);
                t.Same(big.anchoredPosition, new Vector2(-200, 300), "the horizontal and vertical setters place the content by the normalised position");
                UIScene.Destroy(scriptedView);

                ScrollRect empty = UIScene.Make("Empty", 100, 100).AddComponent<ScrollRect>();
                t.That(!empty.IsActive(), "without content a scroll rect is not active");
                Drag(empty, 50, true);
                empty.OnScroll(Wheel(0, 5));
                Frames.Tick(1);
                t.Same(empty.velocity, Vector2.zero, "and ignores drags and the wheel");
                UIScene.Destroy(empty.gameObject);
            });
        }
    }
}
