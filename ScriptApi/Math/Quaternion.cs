using System;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // A rotation when of unit length: vector part x, y, z, then the scalar w.
    // Passed to bindings as "KyvexEngine.Quaternion&". Products and
    // comparisons are computed here; conversions go through engine bindings.
    public struct Quaternion
    {
        // Dot product at or below which two rotations count as different.
        const float kSameRotationDot = 0.999999f;

        public float x;
        public float y;
        public float z;
        public float w;

        public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }

        public static Quaternion identity { get { return new Quaternion(0.0f, 0.0f, 0.0f, 1.0f); } }

        public static float Dot(Quaternion a, Quaternion b)
        {
            return (float)((float)((float)(a.x * b.x) + (float)(a.y * b.y)) + (float)(a.z * b.z)) + (float)(a.w * b.w);
        }

        // Applies rhs first, then lhs.
        public static Quaternion operator*(Quaternion lhs, Quaternion rhs)
        {
            return new Quaternion(
                (float)((float)((float)(lhs.w * rhs.x) + (float)(lhs.x * rhs.w)) + (float)(lhs.y * rhs.z)) - (float)(lhs.z * rhs.y),
                (float)((float)((float)(lhs.w * rhs.y) + (float)(lhs.y * rhs.w)) + (float)(lhs.z * rhs.x)) - (float)(lhs.x * rhs.z),
                (float)((float)((float)(lhs.w * rhs.z) + (float)(lhs.z * rhs.w)) + (float)(lhs.x * rhs.y)) - (float)(lhs.y * rhs.x),
                (float)((float)((float)(lhs.w * rhs.w) - (float)(lhs.x * rhs.x)) - (float)(lhs.y * rhs.y)) - (float)(lhs.z * rhs.z));
        }

        public static Vector3 operator*(Quaternion rotation, Vector3 point)
        {
            float x2 = rotation.x * 2.0f, y2 = rotation.y * 2.0f, z2 = rotation.z * 2.0f;
            float xx = rotation.x * x2, yy = rotation.y * y2, zz = rotation.z * z2;
            float xy = rotation.x * y2, xz = rotation.x * z2, yz = rotation.y * z2;
            float wx = rotation.w * x2, wy = rotation.w * y2, wz = rotation.w * z2;
            Vector3 result;
            result.x = (float)((float)((1.0f - (float)(yy + zz)) * point.x) + (float)((xy - wz) * point.y)) + (float)((xz + wy) * point.z);
            result.y = (float)((float)((xy + wz) * point.x) + (float)((1.0f - (float)(xx + zz)) * point.y)) + (float)((yz - wx) * point.z);
            result.z = (float)((float)((xz - wy) * point.x) + (float)((yz + wx) * point.y)) + (float)((1.0f - (float)(xx + yy)) * point.z);
            return result;
        }

        // The engine API has only the inequality test; == is its negation here.
        public static bool operator!=(Quaternion a, Quaternion b) { return Dot(a, b) <= kSameRotationDot; }
        public static bool operator==(Quaternion a, Quaternion b) { return !(a != b); }

        // Degrees between the two rotations, 0 to 180.
        public static float Angle(Quaternion a, Quaternion b)
        {
            float dot = Mathf.Min(Mathf.Abs(Dot(a, b)), 1.0f);
            return (float)((float)(Mathf.Acos(dot) * 2.0f) * 57.29578f);
        }

        // The target itself when the angle is exactly 0; a negative step moves away.
        public static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta)
        {
            float angle = Angle(from, to);
            if (angle == 0.0f)
                return to;
            float t = Mathf.Min(1.0f, maxDegreesDelta / angle);
            return SlerpUnclamped(from, to, t);
        }

        public static Quaternion Euler(float x, float y, float z)
        {
            return Internal_FromEulerRad(new Vector3(x, y, z) * 0.0174532924f);
        }

        public static Quaternion Euler(Vector3 euler) { return Internal_FromEulerRad(euler * 0.0174532924f); }

        public Vector3 eulerAngles { get { return Internal_ToEulerRad(this) * 57.29578f; } }

        public static Quaternion AngleAxis(float angle, Vector3 axis) { return INTERNAL_CALL_AngleAxis(angle, ref axis); }

        public void ToAngleAxis(out float angle, out Vector3 axis)
        {
            Internal_ToAxisAngleRad(this, out axis, out angle);
            angle *= 57.29578f;
        }

        public static Quaternion LookRotation(Vector3 forward, [ParameterDefault("Vector3.up")] Vector3 upwards)
        {
            return INTERNAL_CALL_LookRotation(ref forward, ref upwards);
        }

        public static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return INTERNAL_CALL_Slerp(ref a, ref b, t); }

        public static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t)
        {
            return INTERNAL_CALL_SlerpUnclamped(ref a, ref b, t);
        }

        public static Quaternion Inverse(Quaternion rotation) { return INTERNAL_CALL_Inverse(ref rotation); }

        static Quaternion Internal_FromEulerRad(Vector3 euler) { return INTERNAL_CALL_Internal_FromEulerRad(ref euler); }
        static Vector3 Internal_ToEulerRad(Quaternion rotation) { return INTERNAL_CALL_Internal_ToEulerRad(ref rotation); }

        static void Internal_ToAxisAngleRad(Quaternion q, out Vector3 axis, out float angle)
        {
            INTERNAL_CALL_Internal_ToAxisAngleRad(ref q, out axis, out angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_AngleAxis(float angle, ref Vector3 axis);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 upwards);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Slerp(ref Quaternion a, ref Quaternion b, float t);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_SlerpUnclamped(ref Quaternion a, ref Quaternion b, float t);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Inverse(ref Quaternion rotation);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Internal_FromEulerRad(ref Vector3 euler);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_Internal_ToEulerRad(ref Quaternion rotation);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_ToAxisAngleRad(ref Quaternion q, out Vector3 axis, out float angle);

        public override int GetHashCode() { return Vector4.Hash(x, y, z, w); }

        public override bool Equals(object other)
        {
            if (!(other is Quaternion))
                return false;
            Quaternion q = (Quaternion)other;
            return x.Equals(q.x) && y.Equals(q.y) && z.Equals(q.z) && w.Equals(q.w);
        }

        public override string ToString() { return string.Format(ScriptApiTexts.Vector4Format, x, y, z, w); }
    }
}
