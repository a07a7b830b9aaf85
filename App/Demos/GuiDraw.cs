using System;
using KyvexEngine;

namespace KyvexApp
{
    // Lines, cubic curves and round outlines drawn with the immediate-mode
    // GUI, in GUI pixels (origin top-left), from OnGUI handlers. A line is a
    // 1-pixel texture stretched and turned by the GUI matrix; a smooth line
    // maps a unit rectangle onto its band with the GL matrix, with a soft
    // edged texture when anti-aliased. Main thread only.
    public static class GuiDraw
    {
        public static Texture2D LineTexture = Painted(new[] { Color.white });
        public static readonly Texture2D SoftLineTexture = Painted(new[] { new Color(1, 1, 1, 0), Color.white, new Color(1, 1, 1, 0) });
        public static readonly Rect UnitRect = new Rect(0, 0, 1, 1);

        public static void DrawLine(Rect rect) { DrawLine(rect, GUI.contentColor, 1.0f); }

        public static void DrawLine(Rect rect, Color colour) { DrawLine(rect, colour, 1.0f); }

        public static void DrawLine(Rect rect, float width) { DrawLine(rect, GUI.contentColor, width); }

        public static void DrawLine(Rect rect, Color colour, float width)
        {
            DrawLine(new Vector2(rect.x, rect.y), new Vector2(rect.x + rect.width, rect.y + rect.height), colour, width);
        }

        public static void DrawLine(Vector2 p0, Vector2 p1) { DrawLine(p0, p1, GUI.contentColor, 1.0f); }

        public static void DrawLine(Vector2 p0, Vector2 p1, Color colour) { DrawLine(p0, p1, colour, 1.0f); }

        public static void DrawLine(Vector2 p0, Vector2 p1, float width) { DrawLine(p0, p1, GUI.contentColor, width); }

        public static void DrawLine(Vector2 p0, Vector2 p1, Color colour, float width)
        {
            if (LineTexture == null)
                LineTexture = new Texture2D(1, 1, TextureFormat.ARGB32, false);
            Matrix4x4 matrix = GUI.TransformMatrix;
            Color saved = GUI.color;
            GUI.color = colour;
            GUIUtility.ScaleAboutPoint(LineScale(p0, p1, width), new Vector2(p0.x, p0.y + 0.5f));
            GUIUtility.RotateAboutPoint(LineAngle(p0, p1), p0);
            GUI.TextureControl(new Rect(p0.x, p0.y, 1, 1), LineTexture);
            GUI.TransformMatrix = matrix;
            GUI.color = saved;
        }

        // The line's stretch: its length along, its width across (a
        // zero-length line is a band of no length).
        public static Vector2 LineScale(Vector2 p0, Vector2 p1, float width)
        {
            Vector2 d = p1 - p0;
            return new Vector2((float)Math.Sqrt(Vector2.SqrMagnitude(d)), width);
        }

        // Degrees from the x axis to the line, negative when it goes up.
        public static float LineAngle(Vector2 p0, Vector2 p1)
        {
            Vector2 d = p1 - p0;
            double length = Math.Sqrt(Vector2.SqrMagnitude(d));
            if (length == 0)
                return 0f;
            double angle = Math.Acos(Math.Max(-1.0, Math.Min(1.0, d.x / length))) * 180.0 / Math.PI;
            return (float)(p1.y < p0.y ? -angle : angle);
        }

        public static void DrawSmoothLine(Vector2 p0, Vector2 p1, Color colour, float width, bool antiAlias)
        {
            if (antiAlias)
                width *= 3;
            Matrix4x4 band;
            if (!BandMatrix(p0, p1, width, out band))
                return;
            GL.PushMatrix();
            GL.MultMatrix(band);
            GUI.color = colour;
            GUI.TextureControl(UnitRect, antiAlias ? SoftLineTexture : LineTexture);
            GL.PopMatrix();
        }

        // The matrix mapping UnitRect onto the band of that width centred on
        // the segment; false for a segment too short to draw.
        public static bool BandMatrix(Vector2 p0, Vector2 p1, float width, out Matrix4x4 band)
        {
            band = Matrix4x4.identity;
            Vector2 d = p1 - p0;
            float length = (float)Math.Sqrt(Vector2.SqrMagnitude(d));
            if (length < 0.001f)
                return false;
            float across = width / length;
            band.m00 = d.x;
            band.m10 = d.y;
            band.m01 = -d.y * across;
            band.m11 = d.x * across;
            band.m03 = p0.x + 0.5f * d.y * across;
            band.m13 = p0.y - 0.5f * d.x * across;
            return true;
        }

        public static Vector2 BezierPoint(Vector2 start, Vector2 startTangent, Vector2 end, Vector2 endTangent, float t)
        {
            float r = 1 - t;
            return r * r * r * start + 3 * r * r * t * startTangent + 3 * r * t * t * endTangent + t * t * t * end;
        }

        // The curve's polyline: none below one segment, else segments + 1 points.
        public static Vector2[] CurvePoints(int segments, Vector2 start, Vector2 startTangent, Vector2 end, Vector2 endTangent)
        {
            if (segments < 1)
                return new Vector2[0];
            var points = new Vector2[segments + 1];
            for (int i = 0; i <= segments; i++)
                points[i] = BezierPoint(start, startTangent, end, endTangent, (float)i / segments);
            return points;
        }

        public static void DrawCurve(bool antiAlias, int segments, Vector2 start, Vector2 startTangent, Vector2 end,
                                     Vector2 endTangent, Color colour, float width)
        {
            Vector2[] points = CurvePoints(segments, start, startTangent, end, endTangent);
            for (int i = 1; i < points.Length; i++)
                DrawSmoothLine(points[i - 1], points[i], colour, width, antiAlias);
        }

        public static void DrawCircle(Vector2 centre, int radius, Color colour, float width, int segments)
        {
            DrawCircle(centre, radius, colour, width, false, segments);
        }

        // Four quarters through the axis points, their tangent points at half
        // the radius: a rounded, square-like outline.
        public static void DrawCircle(Vector2 centre, int radius, Color colour, float width, bool antiAlias, int segments)
        {
            float x = centre.x, y = centre.y, r = radius, h = radius / 2f;
            DrawCurve(antiAlias, segments, new Vector2(x, y - r), new Vector2(x + h, y - r), new Vector2(x + r, y),
                      new Vector2(x + r, y - h), colour, width);
            DrawCurve(antiAlias, segments, new Vector2(x + r, y), new Vector2(x + r, y + h), new Vector2(x, y + r),
                      new Vector2(x + h, y + r), colour, width);
            DrawCurve(antiAlias, segments, new Vector2(x, y + r), new Vector2(x - h, y + r), new Vector2(x - r, y),
                      new Vector2(x - r, y + h), colour, width);
            DrawCurve(antiAlias, segments, new Vector2(x - r, y), new Vector2(x - r, y - h), new Vector2(x, y - r),
                      new Vector2(x - h, y - r), colour, width);
        }

        static Texture2D Painted(Color[] rows)
        {
            var texture = new Texture2D(1, rows.Length, TextureFormat.ARGB32, false);
            for (int row = 0; row < rows.Length; row++)
                texture.SetPixel(0, row, rows[row]);
            texture.Apply();
            return texture;
        }
    }
}
