using System;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // A 4x4 matrix stored column-major (element index = row + column * 4);
    // points are column vectors, so a transform's translation is in m03,
    // m13, m23. Passed to bindings as "KyvexEngine.Matrix4x4&".
    public struct Matrix4x4
    {
        public float m00, m10, m20, m30;
        public float m01, m11, m21, m31;
        public float m02, m12, m22, m32;
        public float m03, m13, m23, m33;

        public float this[int row, int column]
        {
            get { return this[row + column * 4]; }
            set { this[row + column * 4] = value; }
        }

        public unsafe float this[int index]
        {
            get
            {
                CheckIndex(index);
                fixed (float* elements = &m00)
                    return elements[index];
            }
            set
            {
                CheckIndex(index);
                fixed (float* elements = &m00)
                    elements[index] = value;
            }
        }

        static void CheckIndex(int index)
        {
            if ((uint)index >= 16u)
                throw new IndexOutOfRangeException(ScriptApiTexts.BadMatrixIndex);
        }

        public Vector4 GetColumn(int i) { return new Vector4(this[4 * i], this[4 * i + 1], this[4 * i + 2], this[4 * i + 3]); }
        public Vector4 GetRow(int i) { return new Vector4(this[i], this[i + 4], this[i + 8], this[i + 12]); }

        public void SetColumn(int i, Vector4 v)
        {
            this[4 * i] = v.x;
            this[4 * i + 1] = v.y;
            this[4 * i + 2] = v.z;
            this[4 * i + 3] = v.w;
        }

        public void SetRow(int i, Vector4 v)
        {
            this[i] = v.x;
            this[i + 4] = v.y;
            this[i + 8] = v.z;
            this[i + 12] = v.w;
        }

        public static Matrix4x4 zero { get { return new Matrix4x4(); } }

        public static Matrix4x4 identity
        {
            get
            {
                Matrix4x4 m = new Matrix4x4();
                m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
                return m;
            }
        }

        public static Matrix4x4 Scale(Vector3 v)
        {
            Matrix4x4 m = new Matrix4x4();
            m.m00 = v.x;
            m.m11 = v.y;
            m.m22 = v.z;
            m.m33 = 1.0f;
            return m;
        }

        public static Matrix4x4 operator*(Matrix4x4 lhs, Matrix4x4 rhs)
        {
            Matrix4x4 result = new Matrix4x4();
            for (int r = 0; r < 4; r++)
            {
                for (int c = 0; c < 4; c++)
                {
                    result[r, c] = (float)((float)((float)(lhs[r, 0] * rhs[0, c]) + (float)(lhs[r, 1] * rhs[1, c])) +
                                           (float)(lhs[r, 2] * rhs[2, c])) + (float)(lhs[r, 3] * rhs[3, c]);
                }
            }
            return result;
        }

        public static Vector4 operator*(Matrix4x4 m, Vector4 v)
        {
            return new Vector4(Vector4.Dot(m.GetRow(0), v), Vector4.Dot(m.GetRow(1), v), Vector4.Dot(m.GetRow(2), v),
                               Vector4.Dot(m.GetRow(3), v));
        }

        // Row r of the upper 3x3 times p, without translation.
        float RowTimes(int r, Vector3 p)
        {
            return (float)((float)(this[r, 0] * p.x) + (float)(this[r, 1] * p.y)) + (float)(this[r, 2] * p.z);
        }

        public Vector3 MultiplyPoint(Vector3 p)
        {
            float x = RowTimes(0, p) + m03;
            float y = RowTimes(1, p) + m13;
            float z = RowTimes(2, p) + m23;
            float w = RowTimes(3, p) + m33;
            float inverseW = 1.0f / w;
            return new Vector3(x * inverseW, y * inverseW, z * inverseW);
        }

        public Vector3 MultiplyPoint3x4(Vector3 p) { return new Vector3(RowTimes(0, p) + m03, RowTimes(1, p) + m13, RowTimes(2, p) + m23); }
        public Vector3 MultiplyVector(Vector3 v) { return new Vector3(RowTimes(0, v), RowTimes(1, v), RowTimes(2, v)); }

        // Column by column under the vector tolerance.
        public static bool operator==(Matrix4x4 lhs, Matrix4x4 rhs)
        {
            for (int c = 0; c < 4; c++)
            {
                if (!(lhs.GetColumn(c) == rhs.GetColumn(c)))
                    return false;
            }
            return true;
        }

        public static bool operator!=(Matrix4x4 lhs, Matrix4x4 rhs) { return !(lhs == rhs); }

        public override bool Equals(object other)
        {
            if (!(other is Matrix4x4))
                return false;
            Matrix4x4 m = (Matrix4x4)other;
            for (int c = 0; c < 4; c++)
            {
                if (!GetColumn(c).Equals(m.GetColumn(c)))
                    return false;
            }
            return true;
        }

        public override int GetHashCode()
        {
            return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^
                   (GetColumn(3).GetHashCode() >> 1);
        }

        public Matrix4x4 inverse { get { return Inverse(this); } }
        public Matrix4x4 transpose { get { return Transpose(this); } }

        // The zero matrix when m is singular.
        public static Matrix4x4 Inverse(Matrix4x4 m) { return INTERNAL_CALL_Inverse(ref m); }

        // False, with a zero result, when the matrix is singular.
        public static bool Invert(Matrix4x4 inMatrix, out Matrix4x4 dest) { return INTERNAL_CALL_Invert(ref inMatrix, out dest); }

        public static Matrix4x4 Transpose(Matrix4x4 m) { return INTERNAL_CALL_Transpose(ref m); }

        public extern bool isIdentity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s) { return INTERNAL_CALL_TRS(ref pos, ref q, ref s); }

        public void SetTRS(Vector3 pos, Quaternion q, Vector3 s) { this = TRS(pos, q, s); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Matrix4x4 INTERNAL_CALL_Inverse(ref Matrix4x4 m);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Invert(ref Matrix4x4 inMatrix, out Matrix4x4 dest);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Matrix4x4 INTERNAL_CALL_Transpose(ref Matrix4x4 m);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Matrix4x4 INTERNAL_CALL_TRS(ref Vector3 pos, ref Quaternion q, ref Vector3 s);

        // Row by row: m00, m01, m02, m03, m10, ...
        object[] ElementsByRow(Func<float, object> convert)
        {
            object[] elements = new object[16];
            for (int r = 0; r < 4; r++)
            {
                for (int c = 0; c < 4; c++)
                    elements[r * 4 + c] = convert(this[r, c]);
            }
            return elements;
        }

        public override string ToString() { return string.Format(ScriptApiTexts.MatrixFormat, ElementsByRow(e => e)); }

        public string ToString(string format)
        {
            return string.Format(ScriptApiTexts.MatrixTextsFormat, ElementsByRow(e => e.ToString(format)));
        }
    }
}
