using System;
using System.Collections.Generic;
using System.Linq;
using KyvexApp;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexAppTests
{
    // The chart panels: bar heights and the record a selector's fraction
    // shows, the data explorer's scrollbar and option buttons, and the curve
    // tracker's fit to the screen and its line's height.
    public static class ChartCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                Scales(report);
                Chart(report);
                Explorer(report);
                EmptyPanels(report);
                Tracker(report);
            });
        }

        static void Scales(Report report)
        {
            BarScale b = BarScale.Over(new[] { 10f, 20f }, 123, 305, true);
            report.Same(b.Height(20, 123), 123f, "the largest B is the shortest bar");
            report.Same(b.Height(10, 123), 305f, "the smallest B is the tallest bar");
            BarScale a = BarScale.Over(new[] { 3f, 7f, 5f }, 123, 305, false);
            report.Same(a.Height(3, 123), 123f, "min(A) is the shortest bar");
            report.Same(a.Height(7, 123), 305f, "max(A) is the tallest bar");
            report.Same(BarScale.Over(new[] { 4f, 4f }, 123, 305, false).Height(4, 123), 123f, "equal values give the minimum height");
            var rows = new[] { new { F = 0.5f, I = 2 }, new { F = 0f, I = 0 }, new { F = 0.99f, I = 3 }, new { F = 1f, I = 3 } };
            foreach (var row in rows)
                report.Same(BarChartPanel.RecordIndex(row.F, 4), row.I, "the record for fraction " + row.F + " of 4");
        }

        static GameObject Rect(string name, GameObject parent)
        {
            var made = new GameObject(name, typeof(RectTransform));
            if (parent != null)
                made.transform.SetParent(parent.transform, false);
            ((RectTransform)made.transform).sizeDelta = new Vector2(40, 10);
            return made;
        }

        static Text Label(string name, GameObject parent)
        {
            GameObject holder = Rect(name, parent);
            holder.AddComponent<CanvasRenderer>();
            return holder.AddComponent<Text>();
        }

        static Text BarLabel(string name, GameObject parent) { return Label(name, Rect(name + " bar", parent)); }

        static float BarHeight(Text text) { return ((RectTransform)text.transform.parent).sizeDelta.y; }

        static void Chart(Report report)
        {
            GameObject holder = Rect("chart", null);
            holder.AddComponent<Canvas>();
            ChartSelector selector = holder.AddComponent<ChartSelector>();
            BarChartPanel chart = holder.AddComponent<BarChartPanel>();
            chart.AText = BarLabel("a", holder);
            chart.BText = BarLabel("b", holder);
            chart.CText = BarLabel("c", holder);
            chart.FirstSetItem = holder;
            for (int i = 0; i < 4; i++)
                chart.FirstSet.Add(new ChartRecord { A = i, B = 10 + i, C = 100 * i });
            chart.SecondSet.Add(new ChartRecord { A = 9, B = 30, C = 50 });
            Frames.Tick(1);
            report.Same(chart.Clicks, 0, "an inactive selector shows nothing");
            selector.Active = true;
            selector.CurrentItem = holder;
            selector.Fraction = 0.5f;
            Frames.Tick(2);
            report.That(chart.Shown == chart.FirstSet[2], "fraction 0.5 of 4 shows record 2");
            report.Same(chart.Clicks, 1, "the first shown record clicks once");
            report.Same(chart.BText.text, "12 %", "the B text with its unit");
            report.Same(chart.CText.text, "200", "the C text without a unit");
            report.Same(BarHeight(chart.AText), 123 + 182 * 2 / 9f, "the A bar over both sets");
            report.Same(BarHeight(chart.BText), 123 + 182 * 18 / 20f, "the B bar inverted over both sets");
            selector.Fraction = 1f;
            Frames.Tick(1);
            report.That(chart.Shown == chart.FirstSet[3], "fraction 1 shows the last record");
            report.Same(chart.Clicks, 2, "a change of record clicks");
            Frames.Tick(1);
            report.Same(chart.Clicks, 2, "the same record does not click again");
            selector.CurrentItem = null;
            Frames.Tick(1);
            report.That(chart.Shown == chart.SecondSet[0], "another item shows the second set");
            KyvexEngine.Object.Destroy(holder);
        }

        static DataExplorerPanel MakeExplorer(int records, float scroll)
        {
            GameObject holder = Rect("explorer", null);
            holder.AddComponent<Canvas>();
            DataExplorerPanel panel = holder.AddComponent<DataExplorerPanel>();
            panel.Scroll = Rect("scroll", holder).AddComponent<Scrollbar>();
            panel.Scroll.value = scroll;
            panel.Caption = Label("caption", holder);
            panel.ValueText = Label("value", holder);
            panel.FirstText = Label("first", holder);
            panel.SecondText = Label("second", holder);
            panel.ThirdText = Label("third", holder);
            panel.FourthText = Label("fourth", holder);
            panel.Title = Label("title", holder);
            for (int i = 0; i < records; i++)
            {
                var record = new DataRecord { Label = 2000 + i };
                record.Entries.Add(new DataEntry { Key = AppTexts.ExplorerInitialKey, Value = i + 0.5f, First = i, Second = 2, Third = 3, Fourth = 4 });
                if (i != 3)
                    record.Entries.Add(new DataEntry { Key = "Men", Value = 10 + i, First = 10, Second = 20, Third = 30, Fourth = 40 });
                panel.Records.Add(record);
            }
            return panel;
        }

        static DataOptionButton Option(DataExplorerPanel panel, string key)
        {
            GameObject holder = Rect(key, panel.gameObject);
            holder.AddComponent<Button>();
            DataOptionButton option = holder.AddComponent<DataOptionButton>();
            option.Key = key;
            return option;
        }

        static void Explorer(Report report)
        {
            DataExplorerPanel panel = MakeExplorer(5, 1f);
            DataOptionButton total = Option(panel, AppTexts.ExplorerInitialKey);
            Frames.Tick(1);
            DataOptionButton men = Option(panel, "Men");
            Frames.Tick(1);
            report.Same(panel.Scroll.numberOfSteps, 5, "a scrollbar step per record");
            report.Same(panel.Caption.text, "2004", "scrollbar value 1 shows record 4");
            report.Same(panel.ValueText.text, "4.5", "the entry of the current key");
            report.Same(panel.Title.text, AppTexts.ExplorerInitialKey, "the first option's title has no suffix");
            report.Same(total.Button.transition, Selectable.Transition.None, "the selected option does not tint");
            report.Same(total.Button.colors.normalColor, total.Selected, "the selected option shows its selected colour");
            int clicks = panel.Clicks;
            panel.OnScroll(0.24f);
            report.Same(panel.Caption.text, "2000", "OnScroll(0.24) shows record 0");
            report.Same(panel.Clicks, clicks + 1, "a change of record clicks");
            panel.OnScroll(0.1f);
            report.Same(panel.Clicks, clicks + 1, "the same record does not click");
            men.Select();
            report.Same(panel.Title.text, "Men" + AppTexts.ExplorerTitleSuffix, "another option's title has the suffix");
            report.Same(panel.FirstText.text, "10", "the new option's entry");
            report.Same(total.Button.transition, Selectable.Transition.ColorTint, "the previous option tints again");
            report.Same(total.Button.colors.normalColor, total.Unselected, "from its unselected colour");
            report.Raises<InvalidOperationException>(() => panel.OnScroll(0.75f), "a record without the option's entry");
            report.Same(panel.Caption.text, "2003", "the caption is written before the missing entry");
            KyvexEngine.Object.Destroy(panel.gameObject);
        }

        static void EmptyPanels(Report report)
        {
            EngineLog.Clear();
            DataExplorerPanel explorer = MakeExplorer(0, 0f);
            GameObject chartHolder = Rect("empty chart", null);
            ChartSelector selector = chartHolder.AddComponent<ChartSelector>();
            selector.Active = true;
            BarChartPanel chart = chartHolder.AddComponent<BarChartPanel>();
            Frames.Tick(2);
            explorer.OnScroll(0.5f);
            report.Same(explorer.Caption.text, "", "an explorer without records shows nothing");
            report.That(EngineLog.Text().Contains(AppTexts.ExplorerNoRecords), "and says why");
            report.Same(chart.Shown, null, "a chart without records shows nothing");
            KyvexEngine.Object.Destroy(explorer.gameObject);
            KyvexEngine.Object.Destroy(chartHolder);
        }

        static void Tracker(Report report)
        {
            CurveTracker tracker = new GameObject("tracker").AddComponent<CurveTracker>();
            tracker.enabled = false;
            tracker.Segments.Add(new CurveTracker.CurveSegment { P0 = new Vector2(0, 768), P1 = new Vector2(2048, 768) });
            tracker.Fit(1024, 768);
            report.Same(tracker.ScreenScale, 0.5f, "a 1024-pixel screen halves the reference space");
            report.Same(tracker.Segments[0].P1, new Vector2(1024, 384), "a segment fitted to the screen");
            tracker.Segments.Clear();
            tracker.Segments.Add(new CurveTracker.CurveSegment { P0 = new Vector2(0, 100), P1 = new Vector2(100, 200) });
            tracker.Segments.Add(new CurveTracker.CurveSegment { P0 = new Vector2(100, 200), P1 = new Vector2(200, 0) });
            var rows = new[] { new { X = 50f, Y = 150 }, new { X = 150f, Y = 100 }, new { X = -10f, Y = 100 }, new { X = 300f, Y = 0 } };
            foreach (var row in rows)
                report.Same(tracker.Evaluate(row.X), row.Y, "the line's height at " + row.X);
            KyvexEngine.Object.Destroy(tracker.gameObject);
        }
    }
}
