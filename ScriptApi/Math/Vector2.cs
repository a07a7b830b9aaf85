using System;

namespace KyvexEngine
{
    // Two floats; bindings read them by address as consecutive 32-bit values.
    public struct Vector2
    {
        public float x;
        public float y;

        public Vector2(float x, float y) { this.x = x; this.y = y; }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return x;
                    case 1: return y;
                    default: throw new IndexOutOfRangeException(ScriptApiTexts.BadVector2Index);
                }
            }
            set
            {
                switch (index)
                {
                    case 0: x = value; break;
                    case 1: y = value; break;
                    default: throw new IndexOutOfRangeException(ScriptApiTexts.BadVector2Index);
                }
            }
        }

        public static Vector2 zero { get { return new Vector2(0.0f, 0.0f); } }
        public static Vector2 one { get { return new Vector2(1.0f, 1.0f); } }
        public static Vector2 up { get { return new Vector2(0.0f, 1.0f); } }
        public static Vector2 right { get { return new Vector2(1.0f, 0.0f); } }

        public float sqrMagnitude { get { return SqrMagnitude(this); } }
        public float magnitude { get { return Mathf.Sqrt(SqrMagnitude(this)); } }

        public static float SqrMagnitude(Vector2 a) { return (float)(a.x * a.x) + (float)(a.y * a.y); }
        public static float Dot(Vector2 a, Vector2 b) { return (float)(a.x * b.x) + (float)(a.y * b.y); }
        public static Vector2 Scale(Vector2 a, Vector2 b) { return new Vector2(a.x * b.x, a.y * b.y); }

        public static Vector2 operator+(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
        public static Vector2 operator-(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
        public static Vector2 operator-(Vector2 a) { return new Vector2(-a.x, -a.y); }
        public static Vector2 operator*(Vector2 a, float d) { return new Vector2(a.x * d, a.y * d); }
        public static Vector2 operator*(float d, Vector2 a) { return new Vector2(a.x * d, a.y * d); }
        public static Vector2 operator/(Vector2 a, float d) { return new Vector2(a.x / d, a.y / d); }

        // Tolerant: a NaN component makes both false.
        public static bool operator==(Vector2 a, Vector2 b) { return SqrMagnitude(a - b) < FloatBits.kVectorTolerance; }
        public static bool operator!=(Vector2 a, Vector2 b) { return SqrMagnitude(a - b) >= FloatBits.kVectorTolerance; }

        public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }
        public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0.0f); }

        public override int GetHashCode() { return FloatBits.Of(x) ^ (FloatBits.Of(y) << 2); }

        public override bool Equals(object other)
        {
            if (!(other is Vector2))
                return false;
            Vector2 v = (Vector2)other;
            return x.Equals(v.x) && y.Equals(v.y);
        }

        public override string ToString() { return string.Format(ScriptApiTexts.Vector2Format, x, y); }
    }
}
