using KyvexApp;
using KyvexEngine;

namespace KyvexAppTests
{
    // The GUI's vector drawing (the geometry each call draws) and the touch
    // lines' fit to the screen and hit tests.
    public static class GuiDrawCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                Lines(report);
                Curves(report);
                Fit(report);
                Hits(report);
            });
        }

        static void Lines(Report report)
        {
            var p = new Vector2(40, 50);
            report.Same(GuiDraw.LineScale(p, p, 5), new Vector2(0, 5), "a line of no length is a band of no length");
            var angles = new[]
            {
                new { To = new Vector2(10, 0), Degrees = 0f },
                new { To = new Vector2(0, 10), Degrees = 90f },
                new { To = new Vector2(0, -10), Degrees = -90f },
                new { To = new Vector2(-10, 0), Degrees = 180f },
                new { To = new Vector2(10, 10), Degrees = 45f },
            };
            foreach (var row in angles)
                report.That(Mathf.Abs(GuiDraw.LineAngle(Vector2.zero, row.To) - row.Degrees) < 1e-3f, "the angle toward " + row.To);
            Matrix4x4 band;
            report.That(!GuiDraw.BandMatrix(p, p, 5, out band), "a smooth line of no length draws nothing");
            report.That(GuiDraw.BandMatrix(new Vector2(0, 0), new Vector2(10, 0), 2, out band), "a smooth line draws");
            report.Same(Corner(band, 0, 0), new Vector2(0, -1), "the band starts half its width above the line");
            report.Same(Corner(band, 1, 1), new Vector2(10, 1), "and ends half its width below");
        }

        static Vector2 Corner(Matrix4x4 m, float x, float y)
        {
            return new Vector2(m.m00 * x + m.m01 * y + m.m03, m.m10 * x + m.m11 * y + m.m13);
        }

        static void Curves(Report report)
        {
            Vector2 start = new Vector2(0, 0), startTangent = new Vector2(0, 10), end = new Vector2(10, 10), endTangent = new Vector2(10, 0);
            report.Same(GuiDraw.CurvePoints(0, start, startTangent, end, endTangent).Length, 0, "a curve of no segments draws nothing");
            Vector2[] chord = GuiDraw.CurvePoints(1, start, startTangent, end, endTangent);
            report.That(chord.Length == 2 && chord[0] == start && chord[1] == end, "a curve of one segment draws the chord");
            report.Same(GuiDraw.CurvePoints(4, start, startTangent, end, endTangent).Length, 5, "four segments, five points");
            report.Same(GuiDraw.BezierPoint(start, startTangent, end, endTangent, 0.5f), new Vector2(5, 5), "the curve's middle");
        }

        static TouchLine Line(Vector2 p0, Vector2 p1)
        {
            TouchLine line = new GameObject("touch line").AddComponent<TouchLine>();
            line.enabled = false;
            line.P0 = p0;
            line.P1 = p1;
            return line;
        }

        static void Fit(Report report)
        {
            TouchLine wide = Line(new Vector2(0, 0), new Vector2(2048, 1536));
            wide.Fit(1024, 768);
            report.Same(wide.P1, new Vector2(1024, 768), "the reference space scaled to the screen");
            TouchLine cut = Line(new Vector2(0, 1536), new Vector2(100, 0));
            cut.Fit(1024, 600);
            report.Same(cut.VerticalOffset, 84, "a shorter screen cuts the top and bottom evenly");
            report.Same(cut.P0, new Vector2(0, 684), "an end point on the shorter screen");
            report.That(!cut.Horizontal, "a steep line is vertical");
            Object.Destroy(wide.gameObject);
            Object.Destroy(cut.gameObject);
        }

        static void Hits(Report report)
        {
            var rows = new[]
            {
                new { P0 = new Vector2(100, 200), P1 = new Vector2(300, 200), Touch = new Vector2(200, 225), Hit = true, T = 0.5f, At = new Vector2(200, 200) },
                new { P0 = new Vector2(100, 200), P1 = new Vector2(300, 200), Touch = new Vector2(200, 170), Hit = true, T = 0.5f, At = new Vector2(200, 200) },
                new { P0 = new Vector2(100, 200), P1 = new Vector2(300, 200), Touch = new Vector2(200, 240), Hit = false, T = 0f, At = Vector2.zero },
                new { P0 = new Vector2(100, 200), P1 = new Vector2(300, 200), Touch = new Vector2(99, 200), Hit = false, T = 0f, At = Vector2.zero },
                new { P0 = new Vector2(300, 200), P1 = new Vector2(100, 200), Touch = new Vector2(200, 200), Hit = false, T = 0f, At = Vector2.zero },
                new { P0 = new Vector2(50, 100), P1 = new Vector2(50, 500), Touch = new Vector2(70, 200), Hit = true, T = 0.25f, At = new Vector2(50, 200) },
                new { P0 = new Vector2(50, 500), P1 = new Vector2(50, 100), Touch = new Vector2(30, 200), Hit = true, T = 0.75f, At = new Vector2(50, 200) },
                new { P0 = new Vector2(50, 100), P1 = new Vector2(50, 500), Touch = new Vector2(90, 200), Hit = false, T = 0f, At = Vector2.zero },
            };
            foreach (var row in rows)
            {
                TouchLine line = Line(row.P0, row.P1);
                line.Horizontal = Mathf.Abs(row.P1.x - row.P0.x) >= Mathf.Abs(row.P1.y - row.P0.y);
                line.TouchPoint = row.Touch;
                string what = " of " + row.Touch + " on " + row.P0 + "-" + row.P1;
                report.Same(line.HitTest(), row.Hit, "the hit" + what);
                report.That(Mathf.Abs(line.T - row.T) < 1e-6f, "t" + what + ": " + line.T);
                report.Same(line.HitPoint, row.At, "the hit point" + what);
                Object.Destroy(line.gameObject);
            }
            TouchLine kept = Line(new Vector2(100, 200), new Vector2(300, 200));
            kept.TouchPoint = new Vector2(150, 200);
            kept.HitTest();
            kept.TouchPoint = new Vector2(150, 400);
            report.That(!kept.HitTest() && kept.HitPoint == new Vector2(150, 200) && kept.T == 0.25f, "a miss keeps the last hit");
            Object.Destroy(kept.gameObject);
        }
    }
}
