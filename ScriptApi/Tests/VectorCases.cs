using System;
using KyvexEngine;

namespace KyvexEngineTests
{
    public static class VectorCases
    {
        static float FromBits(int bits) { return BitConverter.ToSingle(BitConverter.GetBytes(bits), 0); }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Vectors(t);
                Slerps(t);
                ScalarMath(t);
            });
        }

        static void Vectors(CaseTable t)
        {
            Vector3 nan = new Vector3(float.NaN, 0, 0);
            var equality = new[] {
                // a, b, ==, !=
                Tuple.Create(new Vector3(1, 2, 3), new Vector3(1, 2, 3.000001f), true, false),
                Tuple.Create(Vector3.zero, new Vector3(0, 0, 0.00002f), false, true),
                Tuple.Create(nan, nan, false, false),
            };
            foreach (var row in equality)
            {
                t.Same(row.Item1 == row.Item2, row.Item3, CaseTable.Hex(row.Item1) + " == " + CaseTable.Hex(row.Item2));
                t.Same(row.Item1 != row.Item2, row.Item4, CaseTable.Hex(row.Item1) + " != " + CaseTable.Hex(row.Item2));
            }
            t.That(nan.Equals(nan), "NaN vector Equals its copy");
            t.That(new Vector3(0, 0, 0).Equals(new Vector3(-0.0f, 0, 0)), "+0 Equals -0");
            t.That(new Vector3(0, 0, 0).GetHashCode() != new Vector3(-0.0f, 0, 0).GetHashCode(), "+0 and -0 hash apart");
            t.That(!new Vector3(1, 2, 3).Equals(new Vector4(1, 2, 3, 0)), "Equals of another type");

            var normalize = new[] {
                Tuple.Create(new Vector3(0, 0, 0.000009f), Vector3.zero),
                Tuple.Create(new Vector3(0, 0, 0.00002f), new Vector3(0, 0, 1)),
                Tuple.Create(new Vector3(3, 0, 4), new Vector3(0.6f, 0, 0.8f)),
                Tuple.Create(nan, Vector3.zero),
            };
            foreach (var row in normalize)
                t.Bits(Vector3.Normalize(row.Item1), row.Item2, "Normalize " + CaseTable.Hex(row.Item1));

            t.Bits(Vector3.Angle(Vector3.zero, new Vector3(1, 0, 0)), 90.0f, "Angle(zero, x)");
            t.Bits(Vector3.Angle(new Vector3(1, 0, 0), new Vector3(-1, 0, 0)), 180.0f, "Angle(x, -x)");
            t.Bits(Vector3.Project(new Vector3(1, 2, 3), Vector3.zero), Vector3.zero, "Project onto zero");
            t.Bits(Vector3.Cross(Vector3.right, Vector3.up), Vector3.forward, "Cross(x, y)");

            t.Raises<IndexOutOfRangeException>(() => { float f = new Vector2()[2]; }, "Vector2[2]");
            t.Raises<IndexOutOfRangeException>(() => { float f = new Vector3()[-1]; }, "Vector3[-1]");
            t.Raises<IndexOutOfRangeException>(() => { float f = new Vector4()[-1]; }, "Vector4[-1]");
            t.Same(new Vector3(1, 2, 3)[2], 3.0f, "Vector3[2]");
            t.Same((int)(LayerMask)37, 37, "LayerMask round trip");
        }

        static void Slerps(CaseTable t)
        {
            const float half = 0.70710677f;
            t.Near(Vector3.Slerp(Vector3.right, Vector3.forward, 0.5f), new Vector3(half, 0, half), 1e-6f, "Slerp halfway");
            t.Near(Vector3.Slerp(Vector3.right, Vector3.forward * 3, 0.5f), new Vector3(2 * half, 0, 2 * half), 1e-5f, "Slerp blends the lengths");
            t.Near(Vector3.Slerp(Vector3.right, Vector3.forward, 2), Vector3.forward, 1e-6f, "Slerp clamps t above 1");
            t.Near(Vector3.Slerp(Vector3.right, Vector3.forward, -1), Vector3.right, 1e-6f, "Slerp clamps t below 0");
        }

        static void ScalarMath(CaseTable t)
        {
            t.Same(CaseTable.Bits(Mathf.Epsilon), 0x00800000, "Epsilon bits");

            var round = new[] {
                Tuple.Create(2.5f, 2.0f), Tuple.Create(3.5f, 4.0f), Tuple.Create(-2.5f, -2.0f),
                Tuple.Create(-3.5f, -4.0f), Tuple.Create(2.4999998f, 2.0f), Tuple.Create(0.5f, 0.0f),
            };
            foreach (var row in round)
            {
                t.Bits(Mathf.Round(row.Item1), row.Item2, "Round " + CaseTable.Hex(row.Item1));
                t.Same(Mathf.RoundToInt(row.Item1), (int)row.Item2, "RoundToInt " + CaseTable.Hex(row.Item1));
            }

            var toInt = new[] {
                Tuple.Create(float.NaN, 0, 0, 0), Tuple.Create(3e9f, int.MaxValue, int.MaxValue, int.MaxValue),
                Tuple.Create(-3e9f, int.MinValue, int.MinValue, int.MinValue), Tuple.Create(-1.5f, -2, -1, -2),
            };
            foreach (var row in toInt)
            {
                t.Same(Mathf.RoundToInt(row.Item1), row.Item2, "RoundToInt " + CaseTable.Hex(row.Item1));
                t.Same(Mathf.CeilToInt(row.Item1), row.Item3, "CeilToInt " + CaseTable.Hex(row.Item1));
                t.Same(Mathf.FloorToInt(row.Item1), row.Item4, "FloorToInt " + CaseTable.Hex(row.Item1));
            }

            var sign = new[] { Tuple.Create(0.0f, 1.0f), Tuple.Create(-0.0f, 1.0f), Tuple.Create(float.NaN, -1.0f), Tuple.Create(-3.0f, -1.0f) };
            foreach (var row in sign)
                t.Bits(Mathf.Sign(row.Item1), row.Item2, "Sign " + CaseTable.Hex(row.Item1));

            var approximately = new[] {
                Tuple.Create(1.0f, 1.0000009f, true), Tuple.Create(0.0f, 5e-38f, true), Tuple.Create(0.0f, 1e-37f, false),
                Tuple.Create(1.0f, 1.00001f, false),
            };
            foreach (var row in approximately)
                t.Same(Mathf.Approximately(row.Item1, row.Item2), row.Item3, "Approximately " + CaseTable.Hex(row.Item1) + ", " + CaseTable.Hex(row.Item2));

            var repeats = new[] {
                // t, length, result
                Tuple.Create(5.5f, 2.0f, 1.5f), Tuple.Create(-0.5f, 2.0f, 1.5f), Tuple.Create(4.0f, 2.0f, 0.0f),
                Tuple.Create(1.0f, -3.0f, -2.0f),
            };
            foreach (var row in repeats)
                t.Bits(Mathf.Repeat(row.Item1, row.Item2), row.Item3, "Repeat(" + CaseTable.Hex(row.Item1) + ", " + CaseTable.Hex(row.Item2) + ")");
            t.That(float.IsNaN(Mathf.Repeat(1, 0)), "Repeat(1, 0)");

            t.That(float.IsNaN(Mathf.Clamp01(float.NaN)), "Clamp01(NaN)");
            t.Bits(Mathf.Lerp(0, 10, 2), 10.0f, "Lerp(0, 10, 2)");
            t.Bits(Mathf.InverseLerp(5, 5, 7), 0.0f, "InverseLerp(5, 5, 7)");
            t.Bits(Mathf.Max(new float[0]), 0.0f, "Max(empty)");
            t.Bits(Mathf.Max(1, float.NaN, 3), 3.0f, "Max skips NaN");
            t.That(float.IsNaN(Mathf.Max(new[] { float.NaN, 3.0f })), "Max keeps a NaN first element");
            t.Bits(Mathf.Max(float.NaN, 3), 3.0f, "Max(NaN, 3) gives b");
            t.Raises<NullReferenceException>(() => Mathf.Max((float[])null), "Max(null)");
            t.Bits(Mathf.Log(1, 10), 0.0f, "Log(1, 10) is +0");

            foreach (float dt in new[] { 0.02f, 0.0f })
            {
                float velocity = 0;
                float output = Mathf.CriticallyDampedStep(5, 5, ref velocity, 0.3f, float.PositiveInfinity, dt);
                t.Bits(output, 5.0f, "CriticallyDampedStep at rest, dt " + CaseTable.Hex(dt));
                t.Bits(velocity, 0.0f, "velocity at rest, dt " + CaseTable.Hex(dt));
            }
            float v = 0;
            float moved = Mathf.CriticallyDampedStep(0, 10, ref v, 0.3f, float.PositiveInfinity, 0.02f);
            t.That(moved > 0 && moved < 10 && v > 0, "CriticallyDampedStep moves towards the target");

            // A generator of the class library cannot be made here: its class
            // constructor needs the runtime's native helper library.
            t.Raises<NullReferenceException>(() => Mathf.RandomNonNegativeInt64(null), "RandomNonNegativeInt64(null)");
        }
    }
}
