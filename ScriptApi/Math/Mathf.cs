using System;
using System.Threading;

namespace KyvexEngine
{
    // The smallest floats, set once by the class constructor with fences
    // around the stores so that every thread sees them written.
    public static class MathfConstants
    {
        public static volatile float FloatMinNormal;
        public static volatile float FloatMinDenormal;
        public static volatile bool IsFlushToZeroEnabled;

        static MathfConstants()
        {
            Thread.MemoryBarrier();
            FloatMinNormal = FloatBits.From(0x00800000);
            Thread.MemoryBarrier();
            FloatMinDenormal = FloatBits.From(0x00000001);
            IsFlushToZeroEnabled = true;
        }
    }

    // Scalar math in single precision. The explicit class constructor makes
    // every member wait for Epsilon to be set.
    public static class Mathf
    {
        public const float PI = 3.14159274f;
        public const float Infinity = float.PositiveInfinity;
        public const float NegativeInfinity = float.NegativeInfinity;
        public const float Deg2Rad = 0.0174532924f;
        public const float Rad2Deg = 57.29578f;

        // The smallest float this platform keeps apart from zero (1.17549435E-38 with flush to zero).
        public static readonly float Epsilon;

        static Mathf()
        {
            Epsilon = MathfConstants.IsFlushToZeroEnabled ? MathfConstants.FloatMinNormal : MathfConstants.FloatMinDenormal;
        }

        public static float Sin(float f) { return (float)Math.Sin(f); }
        public static float Cos(float f) { return (float)Math.Cos(f); }
        public static float Tan(float f) { return (float)Math.Tan(f); }
        public static float Acos(float f) { return (float)Math.Acos(f); }
        public static float Pow(float f, float p) { return (float)Math.Pow(f, p); }

        public static float Log(float f, float p)
        {
            double quotient = Math.Log(f) / Math.Log(p);
            return quotient == 0.0 ? 0.0f : (float)quotient;
        }

        public static float Sqrt(float f) { return (float)Math.Sqrt(f); }
        public static float Abs(float f) { return Math.Abs(f); }
        public static int Abs(int value) { return Math.Abs(value); }
        public static float Floor(float f) { return (float)Math.Floor(f); }
        public static float Ceil(float f) { return (float)Math.Ceiling(f); }

        public static float Min(float a, float b) { return a < b ? a : b; }
        public static float Max(float a, float b) { return a > b ? a : b; }
        public static int Min(int a, int b) { return a < b ? a : b; }
        public static int Max(int a, int b) { return a > b ? a : b; }

        // 0 for an empty array; a NaN never replaces the current maximum.
        public static float Max(params float[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0.0f;
            float max = values[0];
            for (int i = 1; i < length; i++)
            {
                if (values[i] > max)
                    max = values[i];
            }
            return max;
        }

        public static float Clamp(float value, float min, float max)
        {
            if (value < min)
                return min;
            return value > max ? max : value;
        }

        public static int Clamp(int value, int min, int max)
        {
            if (value < min)
                return min;
            return value > max ? max : value;
        }

        public static float Clamp01(float value)
        {
            if (value < 0.0f)
                return 0.0f;
            return value > 1.0f ? 1.0f : value;
        }

        public static float Lerp(float a, float b, float t)
        {
            return (float)((float)(b - a) * Clamp01(t)) + a;
        }

        public static float InverseLerp(float a, float b, float value)
        {
            if (a == b)
                return 0.0f;
            return Clamp01((float)(value - a) / (float)(b - a));
        }

        public static float Repeat(float t, float length)
        {
            return t - (float)(Floor(t / length) * length);
        }

        // 1 for zero of either sign, -1 for negatives and NaN.
        public static float Sign(float f)
        {
            return f >= 0.0f ? 1.0f : -1.0f;
        }

        public static float Round(float f) { return (float)RoundHalfToEven(f); }
        public static int RoundToInt(float f) { return ToIntSaturated(RoundHalfToEven(f)); }
        public static int CeilToInt(float f) { return ToIntSaturated((float)Math.Ceiling(f)); }
        public static int FloorToInt(float f) { return ToIntSaturated((float)Math.Floor(f)); }

        // Rounds halves to the even neighbour, on the value widened to double.
        static double RoundHalfToEven(double x)
        {
            double whole = Math.Truncate(x);
            double fraction = x - whole;
            if (x >= 0.0)
            {
                if (fraction == 0.5)
                    return IsEven(whole) ? whole : whole + 1.0;
                return Math.Floor(x + 0.5);
            }
            if (fraction == -0.5)
                return IsEven(whole) ? whole : whole - 1.0;
            return Math.Ceiling(x - 0.5);
        }

        static bool IsEven(double whole)
        {
            return Math.IEEERemainder(whole, 2.0) == 0.0;
        }

        // Saturates at the 32-bit limits; NaN gives 0.
        static int ToIntSaturated(double value)
        {
            if (double.IsNaN(value))
                return 0;
            if (value >= int.MaxValue)
                return int.MaxValue;
            if (value <= int.MinValue)
                return int.MinValue;
            return (int)value;
        }

        // Relative tolerance 1e-6 with an absolute floor of 8 Epsilon.
        public static bool Approximately(float a, float b)
        {
            float relative = (float)(1E-06f * Max(Abs(a), Abs(b)));
            return Abs((float)(b - a)) < Max(relative, (float)(Epsilon * 8.0f));
        }

        // One step of a critically damped spring from current towards target
        // (the smoothing of SmoothDamp), never overshooting the target.
        // currentVelocity is in units per second and is updated in place.
        public static float CriticallyDampedStep(float current, float target, ref float currentVelocity,
                                                 float smoothTime, [ParameterDefault("Mathf.Infinity")] float maxSpeed,
                                                 [ParameterDefault("Time.deltaTime")] float deltaTime)
        {
            smoothTime = Max(0.0001f, smoothTime);
            float omega = 2.0f / smoothTime;
            float x = omega * deltaTime;
            float e = 1.0f / (float)((float)((float)(1.0f + x) + (float)(x * (float)(x * 0.48f))) +
                                     (float)(x * (float)(x * (float)(x * 0.235f))));
            float maxChange = maxSpeed * smoothTime;
            float change = Clamp((float)(current - target), -maxChange, maxChange);
            float newTarget = current - change;
            float temp = (float)((float)(currentVelocity + (float)(omega * change)) * deltaTime);
            float output = newTarget + (float)((float)(change + temp) * e);
            currentVelocity = (float)((float)(currentVelocity - (float)(omega * temp)) * e);
            if ((target - current > 0.0f) == (output > target))
            {
                output = target;
                // With no time step the velocity would be 0 / 0 and stay NaN for good.
                currentVelocity = deltaTime != 0.0f ? (float)(output - target) / deltaTime : 0.0f;
            }
            return output;
        }

        // A random value in [0, 2^63 - 1] from eight bytes of the generator, read little-endian.
        public static long RandomNonNegativeInt64(System.Random generator)
        {
            byte[] bytes = new byte[8];
            generator.NextBytes(bytes);
            long value = 0;
            for (int i = 7; i >= 0; i--)
                value = (value << 8) | bytes[i];
            return value & long.MaxValue;
        }
    }
}
