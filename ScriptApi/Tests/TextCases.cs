using System;
using System.Globalization;
using System.Threading;
using KyvexEngine;

namespace KyvexEngineTests
{
    // The text forms of the value types: each type's fixed format text over
    // its boxed components, and the numeric-format overloads. Numbers follow
    // the thread's culture, so the rows run under the invariant one.
    public static class TextCases
    {
        public static string Run()
        {
            CultureInfo culture = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
            try
            {
                return Rows();
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = culture;
            }
        }

        static string Rows()
        {
            return CaseTable.Run(t =>
            {
                var texts = new[] {
                    Tuple.Create(new Vector2(1.5f, -2.26f).ToString(), "(1.5, -2.3)", "Vector2"),
                    Tuple.Create(new Vector3(1.04f, 2.26f, -3).ToString(), "(1.0, 2.3, -3.0)", "Vector3"),
                    Tuple.Create(new Vector3(1.04f, 2.26f, -3).ToString("F3"), "(1.040, 2.260, -3.000)", "Vector3 F3"),
                    Tuple.Create(new Vector4(0.12f, 1, 2, 3).ToString(), "(0.1, 1.0, 2.0, 3.0)", "Vector4"),
                    Tuple.Create(new Quaternion(0.1f, 0.2f, 0.3f, 0.9f).ToString(), "(0.1, 0.2, 0.3, 0.9)", "Quaternion"),
                    Tuple.Create(new Color(1, 0.5f, 0.25f, 0.1f).ToString(), "RGBA(1.000, 0.500, 0.250, 0.100)", "Color"),
                    Tuple.Create(new Color32(255, 128, 0, 7).ToString(), "RGBA(255, 128, 0, 7)", "Color32"),
                    Tuple.Create(new Rect(1, 2, 3.5f, 4.25f).ToString(), "(x:1.00, y:2.00, width:3.50, height:4.25)", "Rect"),
                    Tuple.Create(new Bounds(new Vector3(1, 2, 3), new Vector3(2, 4, 6.2f)).ToString(),
                                 "Center: (1.0, 2.0, 3.0), Extents: (1.0, 2.0, 3.1)", "Bounds"),
                    Tuple.Create(new Bounds(new Vector3(1, 2, 3), new Vector3(2, 4, 6.2f)).ToString("F2"),
                                 "Center: (1.00, 2.00, 3.00), Extents: (1.00, 2.00, 3.10)", "Bounds F2"),
                    Tuple.Create(new Ray(new Vector3(0, 1, 0), new Vector3(0, 0, 2)).ToString(), "Origin: (0.0, 1.0, 0.0), Dir: (0.0, 0.0, 1.0)", "Ray"),
                    Tuple.Create(Translated(2.5f).ToString(),
                                 "1.00000\t0.00000\t0.00000\t2.50000\n0.00000\t1.00000\t0.00000\t0.00000\n" +
                                 "0.00000\t0.00000\t1.00000\t0.00000\n0.00000\t0.00000\t0.00000\t1.00000\n", "Matrix4x4"),
                    Tuple.Create(Translated(2.5f).ToString("F1"),
                                 "1.0\t0.0\t0.0\t2.5\n0.0\t1.0\t0.0\t0.0\n0.0\t0.0\t1.0\t0.0\n0.0\t0.0\t0.0\t1.0\n", "Matrix4x4 F1"),
                };
                foreach (var row in texts)
                    t.Same(row.Item1, row.Item2, row.Item3 + " text");

                t.Same(new Quaternion(1, 2, 3, 4).ToString(), new Vector4(1, 2, 3, 4).ToString(), "Quaternion shares Vector4's text");
            });
        }

        static Matrix4x4 Translated(float x)
        {
            Matrix4x4 m = Matrix4x4.identity;
            m.m03 = x;
            return m;
        }
    }
}
