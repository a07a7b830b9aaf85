using System;
using KyvexApp;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexAppTests
{
    // The scene behaviours: the day cycle on an injected clock, the texture
    // scroller with its renderer off, and the visibility toggles.
    public static class SceneBehaviourCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                DayCycle(report);
                Scroller(report);
                Toggles(report);
            });
        }

        static void DayCycle(Report report)
        {
            var starts = new[]
            {
                new { Hour = 18, Minute = 0, Fraction = 0.5f },
                new { Hour = 6, Minute = 0, Fraction = 0f },
                new { Hour = 12, Minute = 0, Fraction = 0.5f },
                new { Hour = 17, Minute = 30, Fraction = 690f / 720f },
                new { Hour = 5, Minute = 59, Fraction = 0.5f },
            };
            foreach (var row in starts)
                report.Same(TimeOfDayLight.StartFraction(new DateTime(2026, 6, 1, row.Hour, row.Minute, 0)), row.Fraction,
                            "the day cycle at " + row.Hour + ":" + row.Minute);
            var clocks = new[] { new { T = 0f, Text = "06:00" }, new { T = 0.5f, Text = "12:00" }, new { T = 1f, Text = "18:00" }, new { T = 0.25f, Text = "09:00" } };
            foreach (var row in clocks)
                report.Same(TimeOfDayLight.ClockText(row.T), row.Text, "the clock at " + row.T);

            TimeOfDayLight.Clock = () => new DateTime(2026, 6, 1, 6, 0, 0);
            var holder = new GameObject("day cycle", typeof(RectTransform));
            holder.AddComponent<Canvas>();
            TimeOfDayLight day = holder.AddComponent<TimeOfDayLight>();
            day.SunTransform = new GameObject("sun").transform;
            day.LiftTransform = new GameObject("lift").transform;
            day.LiftTransform.localPosition = new Vector3(0, 4, 0);
            var label = new GameObject("clock", typeof(RectTransform));
            label.transform.SetParent(holder.transform, false);
            label.AddComponent<CanvasRenderer>();
            day.ClockLabel = label.AddComponent<Text>();
            var slider = new GameObject("slider", typeof(RectTransform));
            slider.transform.SetParent(holder.transform, false);
            day.TimeSlider = slider.AddComponent<Slider>();
            Frames.Tick(1);
            report.Same(day.DayFraction, 0f, "the day cycle starts at 06:00 on the injected clock");
            report.Same(day.ClockLabel.text, "06:00", "the clock shows the start");
            report.Same(day.TimeSlider.value, 0f, "the slider at the start");
            report.Same(day.LiftTransform.localPosition, new Vector3(0, 4, 0), "a flat curve keeps the lift at its height");
            TimeOfDayLight.Clock = () => DateTime.Now;
            KyvexEngine.Object.Destroy(day.SunTransform.gameObject);
            KyvexEngine.Object.Destroy(day.LiftTransform.gameObject);
            KyvexEngine.Object.Destroy(holder);
        }

        static void Scroller(Report report)
        {
            GameObject plane = GameObject.CreatePrimitive(PrimitiveType.Cube);
            plane.GetComponent<Renderer>().enabled = false;
            TextureScroller scroller = plane.AddComponent<TextureScroller>();
            scroller.ScrollSpeed = new Vector2(1, 2);
            Frames.Tick(5);
            report.That(scroller.ScrollOffset.x > 0 && Mathf.Abs(scroller.ScrollOffset.y - 2 * scroller.ScrollOffset.x) < 1e-4f,
                        "a disabled renderer's scroller keeps counting: " + scroller.ScrollOffset);
            KyvexEngine.Object.Destroy(plane);
        }

        static void Toggles(Report report)
        {
            var holder = new GameObject("toggle");
            VisibilityToggle toggle = holder.AddComponent<VisibilityToggle>();
            toggle.ToggledObject = new GameObject("toggled");
            toggle.ToggleTarget();
            report.That(!toggle.ToggledObject.activeSelf, "a toggle switches its target off");
            toggle.ToggleTarget();
            report.That(toggle.ToggledObject.activeSelf, "and on again");
            toggle.HideSelf();
            report.That(!holder.activeSelf, "HideSelf hides the toggle's own object");
            KyvexEngine.Object.Destroy(toggle.ToggledObject);
            KyvexEngine.Object.Destroy(holder);
        }
    }
}
