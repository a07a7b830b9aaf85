using KyvexApp;
using KyvexEngine;

namespace KyvexAppTests
{
    // The content strip kept in range and moved with the finger, and the
    // garbage collection ticker's frames.
    public static class StripCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                var clamps = new[] { new { X = 50f, Expected = 0f }, new { X = -3500f, Expected = -2999f }, new { X = -1200f, Expected = -1200f } };
                foreach (var row in clamps)
                    report.Same(StripClamp.Clamped(row.X, 3000), row.Expected, "the strip's x " + row.X + " clamped");

                var strip = new GameObject("strip", typeof(RectTransform));
                ((RectTransform)strip.transform).sizeDelta = new Vector2(3000, 100);
                strip.transform.localPosition = new Vector3(-3500, 7, 0);
                StripClamp clamp = strip.AddComponent<StripClamp>();
                clamp.Follower = new GameObject("follower");
                Frames.Tick(1);
                report.Same(strip.transform.localPosition, new Vector3(-2999, 7, 0), "the strip kept in range, y kept");
                report.Same(clamp.Follower.transform.localPosition, strip.transform.localPosition, "the follower follows");

                report.Same(TouchStripScroll.StripX(512, 1024, 3000), -1500f, "a touch mid-screen shows the strip's middle");
                report.Same(TouchStripScroll.StripX(0, 1024, 3000), 0f, "the left edge shows its start");
                strip.AddComponent<TouchStripScroll>();
                Frames.Tick(1);
                report.Same(strip.transform.localPosition, new Vector3(-2999, 7, 0), "without the tracker's touch nothing moves");

                foreach (int frame in new[] { 0, 30, 60, 90 })
                    report.That(GcTicker.CollectsOn(frame), "collects on frame " + frame);
                foreach (int frame in new[] { 1, 29, 31, 59, 61 })
                    report.That(!GcTicker.CollectsOn(frame), "does not collect on frame " + frame);
                Object.Destroy(clamp.Follower);
                Object.Destroy(strip);
            });
        }
    }
}
