using System;
using KyvexEngine;

namespace KyvexEngineTests
{
    public static class RectCases
    {
        static RectTransform Rect(string name, Vector2 anchorMin, Vector2 anchorMax, Vector2 sizeDelta, RectTransform parent = null)
        {
            var rt = (RectTransform)HierarchyFixture.Make("Rect " + name).transform;
            rt.anchorMin = anchorMin;
            rt.anchorMax = anchorMax;
            rt.sizeDelta = sizeDelta;
            rt.anchoredPosition = Vector2.zero;
            rt.pivot = new Vector2(0.5f, 0.5f);
            if (parent != null)
                rt.parent = parent;
            return rt;
        }

        static void Same(CaseTable t, Vector2 actual, Vector2 expected, string what)
        {
            t.Bits(actual.x, expected.x, what + ".x");
            t.Bits(actual.y, expected.y, what + ".y");
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var stretched = Rect("stretched", Vector2.zero, Vector2.one, Vector2.zero);
                stretched.offsetMin = new Vector2(10, 20);
                Same(t, stretched.sizeDelta, new Vector2(-10, -20), "offsetMin: size delta");
                Same(t, stretched.anchoredPosition, new Vector2(5, 10), "offsetMin: anchored position");
                stretched.offsetMax = new Vector2(-4, -6);
                Same(t, stretched.sizeDelta, new Vector2(-14, -26), "offsetMax: size delta");
                Same(t, stretched.anchoredPosition, new Vector2(3, 7), "offsetMax: anchored position");

                var edge = Rect("edge", new Vector2(0.2f, 0.3f), new Vector2(0.6f, 0.7f), new Vector2(5, 5));
                edge.SetInsetAndSizeFromParentEdge(RectTransform.Edge.Top, 10, 100);
                Same(t, edge.anchorMin, new Vector2(0.2f, 1), "top edge: anchor min");
                Same(t, edge.anchorMax, new Vector2(0.6f, 1), "top edge: anchor max");
                Same(t, edge.sizeDelta, new Vector2(5, 100), "top edge: size delta");
                Same(t, edge.anchoredPosition, new Vector2(0, -60), "top edge: anchored position");
                edge.SetInsetAndSizeFromParentEdge(RectTransform.Edge.Left, 10, 100);
                t.Bits(edge.anchoredPosition.x, 60, "left edge: anchored x");

                var parent = Rect("parent", Vector2.zero, Vector2.zero, new Vector2(800, 600));
                var child = Rect("child", new Vector2(0.25f, 0), new Vector2(0.75f, 1), Vector2.zero, parent);
                child.SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, 300);
                t.Bits(child.sizeDelta.x, -100, "size under an 800-wide parent");
                var orphan = Rect("orphan", new Vector2(0.25f, 0), new Vector2(0.75f, 1), Vector2.zero);
                orphan.SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, 300);
                t.Bits(orphan.sizeDelta.x, 300, "size without a parent rectangle");
                var underPlain = Rect("under plain", new Vector2(0.25f, 0), new Vector2(0.75f, 1), Vector2.zero);
                underPlain.parent = HierarchyFixture.Make("plain").transform;
                underPlain.SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, 300);
                t.Bits(underPlain.sizeDelta.x, 300, "size under a plain transform");
                t.Raises<IndexOutOfRangeException>(() => child.SetSizeWithCurrentAnchors((RectTransform.Axis)2, 1), "axis 2");

                var corners = new Vector3[6];
                corners[4] = corners[5] = new Vector3(9, 9, 9);
                parent.GetLocalCorners(corners);
                t.Bits(corners[0], new Vector3(-400, -300, 0), "bottom left");
                t.Bits(corners[1], new Vector3(-400, 300, 0), "top left");
                t.Bits(corners[2], new Vector3(400, 300, 0), "top right");
                t.Bits(corners[3], new Vector3(400, -300, 0), "bottom right");
                t.Bits(corners[4], new Vector3(9, 9, 9), "fifth element left alone");
                LogFixture.TakeEntries();
                parent.GetLocalCorners(new Vector3[3]);
                parent.GetWorldCorners(null);
                t.Same(LogFixture.TakeEntries().Split('\n').Length, 3, "two error entries for short and null arrays");

                RectTransform reapplied = null;
                RectTransform.ReapplyDrivenProperties handler = rt => reapplied = rt;
                EngineSide.CallOn(typeof(RectTransform), "SendReapplyDrivenProperties", parent);
                RectTransform.reapplyDrivenProperties += handler;
                EngineSide.CallOn(typeof(RectTransform), "SendReapplyDrivenProperties", parent);
                RectTransform.reapplyDrivenProperties -= handler;
                t.That(reapplied == parent, "the engine's reapply request reaches the handler");

                var tracker = new DrivenRectTracker();
                tracker.Add(null, null, 0x3f06);
                tracker.Add(parent, child, 0xf00);
                tracker.Clear();
            });
        }
    }
}
