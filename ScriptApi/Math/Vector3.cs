using System;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // Three floats; passed to bindings as "KyvexEngine.Vector3&".
    public struct Vector3
    {
        // Magnitude at or below which Normalize gives the zero vector.
        const float kNormalizeFloor = 1E-05f;

        public float x;
        public float y;
        public float z;

        public Vector3(float x, float y, float z) { this.x = x; this.y = y; this.z = z; }
        public Vector3(float x, float y) { this.x = x; this.y = y; z = 0.0f; }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return x;
                    case 1: return y;
                    case 2: return z;
                    default: throw new IndexOutOfRangeException(ScriptApiTexts.BadVector3Index);
                }
            }
            set
            {
                switch (index)
                {
                    case 0: x = value; break;
                    case 1: y = value; break;
                    case 2: z = value; break;
                    default: throw new IndexOutOfRangeException(ScriptApiTexts.BadVector3Index);
                }
            }
        }

        public static Vector3 zero { get { return new Vector3(0.0f, 0.0f, 0.0f); } }
        public static Vector3 one { get { return new Vector3(1.0f, 1.0f, 1.0f); } }
        public static Vector3 up { get { return new Vector3(0.0f, 1.0f, 0.0f); } }
        public static Vector3 down { get { return new Vector3(0.0f, -1.0f, 0.0f); } }
        public static Vector3 right { get { return new Vector3(1.0f, 0.0f, 0.0f); } }
        public static Vector3 left { get { return new Vector3(-1.0f, 0.0f, 0.0f); } }
        public static Vector3 forward { get { return new Vector3(0.0f, 0.0f, 1.0f); } }
        public static Vector3 back { get { return new Vector3(0.0f, 0.0f, -1.0f); } }

        public float sqrMagnitude { get { return SqrMagnitude(this); } }
        public float magnitude { get { return Magnitude(this); } }
        public Vector3 normalized { get { return Normalize(this); } }

        public static float SqrMagnitude(Vector3 a)
        {
            return (float)((float)(a.x * a.x) + (float)(a.y * a.y)) + (float)(a.z * a.z);
        }

        public static float Magnitude(Vector3 a) { return Mathf.Sqrt(SqrMagnitude(a)); }

        public static float Dot(Vector3 a, Vector3 b)
        {
            return (float)((float)(a.x * b.x) + (float)(a.y * b.y)) + (float)(a.z * b.z);
        }

        public static Vector3 Cross(Vector3 a, Vector3 b)
        {
            return new Vector3((float)(a.y * b.z) - (float)(a.z * b.y), (float)(a.z * b.x) - (float)(a.x * b.z),
                               (float)(a.x * b.y) - (float)(a.y * b.x));
        }

        // The zero vector for a magnitude at or below 1e-5, or NaN.
        public static Vector3 Normalize(Vector3 value)
        {
            float m = Magnitude(value);
            return m > kNormalizeFloor ? value / m : zero;
        }

        public void Normalize() { this = Normalize(this); }

        public static Vector3 Lerp(Vector3 a, Vector3 b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Vector3(a.x + (float)((b.x - a.x) * t), a.y + (float)((b.y - a.y) * t), a.z + (float)((b.z - a.z) * t));
        }

        public static Vector3 Slerp(Vector3 a, Vector3 b, float t) { return INTERNAL_CALL_Slerp(ref a, ref b, t); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_Slerp(ref Vector3 a, ref Vector3 b, float t);

        public static Vector3 Project(Vector3 vector, Vector3 onNormal)
        {
            float n = Dot(onNormal, onNormal);
            if (n < Mathf.Epsilon)
                return zero;
            float d = Dot(vector, onNormal);
            return new Vector3((float)(onNormal.x * d) / n, (float)(onNormal.y * d) / n, (float)(onNormal.z * d) / n);
        }

        public static Vector3 ProjectOnPlane(Vector3 vector, Vector3 planeNormal) { return vector - Project(vector, planeNormal); }

        // Degrees; 90 when either vector is (near) zero.
        public static float Angle(Vector3 from, Vector3 to)
        {
            float d = Mathf.Clamp(Dot(Normalize(from), Normalize(to)), -1.0f, 1.0f);
            return (float)(Mathf.Acos(d) * 57.29578f);
        }

        public static float Distance(Vector3 a, Vector3 b) { return Magnitude(a - b); }

        public static Vector3 Min(Vector3 a, Vector3 b)
        {
            return new Vector3(Mathf.Min(a.x, b.x), Mathf.Min(a.y, b.y), Mathf.Min(a.z, b.z));
        }

        public static Vector3 Max(Vector3 a, Vector3 b)
        {
            return new Vector3(Mathf.Max(a.x, b.x), Mathf.Max(a.y, b.y), Mathf.Max(a.z, b.z));
        }

        public static Vector3 operator+(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
        public static Vector3 operator-(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
        public static Vector3 operator-(Vector3 a) { return new Vector3(-a.x, -a.y, -a.z); }
        public static Vector3 operator*(Vector3 a, float d) { return new Vector3(a.x * d, a.y * d, a.z * d); }
        public static Vector3 operator*(float d, Vector3 a) { return new Vector3(a.x * d, a.y * d, a.z * d); }
        public static Vector3 operator/(Vector3 a, float d) { return new Vector3(a.x / d, a.y / d, a.z / d); }

        // Tolerant: a NaN component makes both false.
        public static bool operator==(Vector3 a, Vector3 b) { return SqrMagnitude(a - b) < FloatBits.kVectorTolerance; }
        public static bool operator!=(Vector3 a, Vector3 b) { return SqrMagnitude(a - b) >= FloatBits.kVectorTolerance; }

        public override int GetHashCode()
        {
            return FloatBits.Of(x) ^ (FloatBits.Of(y) << 2) ^ (FloatBits.Of(z) >> 2);
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector3))
                return false;
            Vector3 v = (Vector3)other;
            return x.Equals(v.x) && y.Equals(v.y) && z.Equals(v.z);
        }

        public override string ToString() { return string.Format(ScriptApiTexts.Vector3Format, x, y, z); }

        public string ToString(string format)
        {
            return string.Format(ScriptApiTexts.Vector3TextsFormat, x.ToString(format), y.ToString(format), z.ToString(format));
        }
    }
}
