using System;
using KyvexEngine;

namespace KyvexEngineTests
{
    // The managed canvas event and the computed members of
    // RectTransformUtility. Runs before anything touches the canvas update
    // registry, which subscribes to the event for good.
    public static class UICanvasCases
    {
        static int s_Calls;
        static void Count() { s_Calls++; }
        static void Fail() { throw new InvalidOperationException("will-render subscriber failed"); }

        static void Same(CaseTable t, Vector2 actual, Vector2 expected, string what)
        {
            t.Bits(actual.x, expected.x, what + ".x");
            t.Bits(actual.y, expected.y, what + ".y");
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Canvas.ForceUpdateCanvases();  // nobody subscribed: nothing happens

                Canvas.willRenderCanvases += Count;
                Canvas.willRenderCanvases += Count;
                Canvas.ForceUpdateCanvases();
                t.Same(s_Calls, 2, "a handler added twice runs twice");
                Canvas.willRenderCanvases -= Count;
                s_Calls = 0;
                Canvas.ForceUpdateCanvases();
                t.Same(s_Calls, 1, "removed once, it runs once");

                Canvas.willRenderCanvases -= Count;
                Canvas.willRenderCanvases += Fail;
                Canvas.willRenderCanvases += Count;
                s_Calls = 0;
                t.Raises<InvalidOperationException>(Canvas.ForceUpdateCanvases, "a throwing subscriber reaches the engine");
                t.Same(s_Calls, 0, "subscribers after a throwing one are skipped that frame");
                Canvas.willRenderCanvases -= Fail;
                Canvas.willRenderCanvases -= Count;

                var corners = (Vector3[])typeof(RectTransformUtility).GetField("s_Corners", System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic).GetValue(null);
                t.Same(corners.Length, 4, "the utility's corner scratch array");

                Ray ray = RectTransformUtility.ScreenPointToRay(null, new Vector2(10, 20));
                t.Bits(ray.origin, new Vector3(10, 20, -100), "ray without a camera: origin");
                t.Bits(ray.direction, new Vector3(0, 0, 1), "ray without a camera: direction");

                var rect = UIFixture.Rect("flipped");
                var child = UIFixture.Rect("flipped child", rect);
                foreach (var r in new[] { rect, child })
                {
                    r.pivot = new Vector2(0.25f, 0.5f);
                    r.anchorMin = new Vector2(0, 0);
                    r.anchorMax = new Vector2(0.5f, 1);
                    r.anchoredPosition = new Vector2(10, 5);
                }
                RectTransformUtility.FlipLayoutOnAxis(rect, 0, false, true);
                foreach (var r in new[] { rect, child })
                {
                    Same(t, r.pivot, new Vector2(0.75f, 0.5f), "flip x: pivot");
                    Same(t, r.anchorMin, new Vector2(0.5f, 0), "flip x: anchor min");
                    Same(t, r.anchorMax, new Vector2(1, 1), "flip x: anchor max");
                    Same(t, r.anchoredPosition, new Vector2(-10, 5), "flip x: anchored position");
                }
                RectTransformUtility.FlipLayoutOnAxis(rect, 0, true, false);
                Same(t, rect.pivot, new Vector2(0.25f, 0.5f), "flip x keeping positions: pivot");
                Same(t, rect.anchoredPosition, new Vector2(-10, 5), "flip x keeping positions: anchored position");
                Same(t, child.pivot, new Vector2(0.75f, 0.5f), "flip x, not recursive: child untouched");
                t.Raises<IndexOutOfRangeException>(() => RectTransformUtility.FlipLayoutOnAxis(rect, 2, false, false), "flip on axis 2");
                RectTransformUtility.FlipLayoutOnAxis(null, 0, false, true);  // nothing

                rect.sizeDelta = new Vector2(30, 40);
                RectTransformUtility.FlipLayoutAxes(rect, true, false);
                Same(t, rect.pivot, new Vector2(0.5f, 0.25f), "swap axes keeping positions: pivot");
                Same(t, rect.sizeDelta, new Vector2(40, 30), "swap axes keeping positions: size");
                Same(t, rect.anchoredPosition, new Vector2(-10, 5), "swap axes keeping positions: anchored position");
                RectTransformUtility.FlipLayoutAxes(rect, false, false);
                Same(t, rect.anchoredPosition, new Vector2(5, -10), "swap axes: anchored position");
                Same(t, rect.anchorMax, new Vector2(1, 1), "swap axes: anchor max");
                Same(t, rect.anchorMin, new Vector2(0, 0.5f), "swap axes: anchor min");
            });
        }
    }
}
