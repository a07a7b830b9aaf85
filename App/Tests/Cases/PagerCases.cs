using System;
using KyvexApp;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexAppTests
{
    // The snap pager over a real scroll view: the page positions for 3, 1
    // and 0 pages (none NaN); the nearest page on release, ties to the
    // lower; the smooth move to it; the page label with an integer page;
    // the last page switching the view off and hiding its object, for a
    // count whose step is not exact (7); and a count set before or after
    // the pager's Start giving the same positions.
    public static class PagerCases
    {
        // A horizontal scroll view of `pages` 300-wide pages in a 300-wide view, with its pager.
        static SnapPager Pager(string name, int pages, Text label = null, GameObject hide = null)
        {
            GameObject canvas = new GameObject(name + " Canvas", typeof(RectTransform));
            canvas.AddComponent<Canvas>();
            GameObject view = new GameObject(name, typeof(RectTransform));
            view.transform.SetParent(canvas.transform, false);
            ((RectTransform)view.transform).sizeDelta = new Vector2(300, 400);
            GameObject content = new GameObject(name + " Content", typeof(RectTransform));
            RectTransform rect = (RectTransform)content.transform;
            rect.SetParent(view.transform, false);
            rect.anchorMin = rect.anchorMax = rect.pivot = new Vector2(0, 0.5f);
            rect.sizeDelta = new Vector2(300 * Math.Max(pages, 1), 400);
            ScrollRect scroll = view.AddComponent<ScrollRect>();
            scroll.content = rect;
            scroll.vertical = false;
            SnapPager pager = view.AddComponent<SnapPager>();
            pager.PageCount = pages;
            pager.PageLabel = label;
            pager.PageLabelPrefix = "Page";
            pager.HideOnLast = hide;
            Frames.Tick(1);
            return pager;
        }

        static string List(float[] values) { return string.Join(" ", Array.ConvertAll(values, v => v.ToString("R"))); }

        public static string Run()
        {
            return Report.Of(report =>
            {
                report.Same(List(Pager("Three", 3).Positions), "0 0.5 1", "three pages");
                SnapPager one = Pager("One", 1);
                report.Same(List(one.Positions) + " step " + one.Step, "0 step 0", "one page: no NaN");
                SnapPager none = Pager("None", 0);
                report.Same(List(none.Positions), "0", "no pages and no array: one position at 0");
                report.That(!none.ScrollView.inertia, "the pager switches the view's inertia off");
                GameObject scenePages = new GameObject("Scene pages", typeof(RectTransform));
                SnapPager given = scenePages.AddComponent<SnapPager>();
                given.PageCount = 0;
                given.Positions = new[] { 0.2f, 0.6f, 1f };
                scenePages.AddComponent<ScrollRect>();
                Frames.Tick(1);
                report.Same(List(given.Positions), "0 0.6 1", "no pages and the scene's array: its first position at 0");

                report.Same(SnapPager.Nearest(new[] { 0f, 0.5f, 1f }, 0.74f), 1, "0.74 is nearest to page 2");
                report.Same(SnapPager.Nearest(new[] { 0f, 0.5f, 1f }, 0.75f), 1, "0.75, a tie, keeps the lower index");
                report.Same(SnapPager.Nearest(new float[0], 0.3f), 0, "no positions give 0");

                GameObject labelObject = new GameObject("Label", typeof(RectTransform));
                Text label = labelObject.AddComponent<Text>();
                GameObject hint = new GameObject("Hint");
                SnapPager seven = Pager("Seven", 7, label, hint);
                report.Same(seven.Positions[6], 1f, "the last of seven pages sits exactly at 1");
                seven.ScrollView.horizontalNormalizedPosition = 0.45f;
                seven.Release();
                report.That(seven.Snapping && seven.TargetX == seven.Positions[3], "0.45 snaps to page 4 of 7");
                report.Same(label.text, "Page 4/7", "the label shows an integer page and its own separator");
                report.That(Frames.Until(() => !seven.Snapping, 5), "the move ends");
                report.Same(seven.ScrollView.horizontalNormalizedPosition, seven.Positions[3], "at the page's position");
                report.That(seven.ScrollView.enabled && hint.activeSelf, "a middle page leaves the view on");

                seven.ScrollView.horizontalNormalizedPosition = 0.97f;
                seven.Release();
                Frames.Tick(1);
                seven.StopSnapping();
                report.That(!seven.Snapping && !seven.SnappingY, "a new drag stops the move");
                seven.Release();
                report.That(Frames.Until(() => !seven.Snapping, 5), "the move to the last page ends");
                report.Same(label.text, "Page 7/7", "last page label");
                report.That(!seven.ScrollView.enabled && !hint.activeSelf,
                            "the last page switches the view off and hides its object");

                SnapPager early = Pager("Early", 3);
                early.SetPageCount(5);
                report.Same(List(early.Positions), "0 0.25 0.5 0.75 1", "a count set after the pager's start");
                GameObject late = new GameObject("Late", typeof(RectTransform));
                SnapPager before = late.AddComponent<SnapPager>();
                before.SetPageCount(5);
                late.AddComponent<ScrollRect>();
                Frames.Tick(1);
                report.Same(List(before.Positions), "0 0.25 0.5 0.75 1", "a count set before the pager's start");
            });
        }
    }
}
