using System;
using KyvexEngine;

namespace KyvexEngineTests
{
    public static class RotationCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Quaternions(t);
                Matrices(t);
            });
        }

        static void Quaternions(CaseTable t)
        {
            Quaternion q = new Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
            Quaternion minusQ = new Quaternion(-0.5f, -0.5f, -0.5f, -0.5f);
            t.That(!(q != q), "q != q is false");
            t.That(q != minusQ, "q != -q");
            t.Bits(Quaternion.Angle(q, minusQ), 0.0f, "Angle(q, -q)");
            Quaternion product = Quaternion.identity * q;
            t.That(product.Equals(q), "identity * q");
            Quaternion towards = Quaternion.RotateTowards(Quaternion.identity, Quaternion.identity, 10);
            t.That(towards.Equals(Quaternion.identity), "RotateTowards(id, id, 10)");

            t.Near(Quaternion.Euler(0, 90, 0) * new Vector3(0, 0, 1), new Vector3(1, 0, 0), 1e-6f, "Euler(0, 90, 0) * forward");
            t.Near(Quaternion.Euler(90, 0, 0) * new Vector3(0, 0, 1), new Vector3(0, -1, 0), 1e-6f, "Euler(90, 0, 0) * forward");
            Quaternion quarter = Quaternion.Euler(0, 90, 0);
            t.Near(Quaternion.RotateTowards(Quaternion.identity, quarter, 1000) * Vector3.forward, quarter * Vector3.forward, 1e-6f,
                   "RotateTowards lands on the target");
            t.Same(Quaternion.identity.GetHashCode(), new Vector4(0, 0, 0, 1).GetHashCode(), "hash as Vector4");
        }

        static void Matrices(CaseTable t)
        {
            Matrix4x4 m = new Matrix4x4();
            m[1, 2] = 7;
            t.Bits(m[9], 7.0f, "(1, 2) is index 9");
            t.Bits(m.m12, 7.0f, "(1, 2) is m12");
            m.m30 = 4;
            t.Bits(m[-1, 1], 4.0f, "get_Item(-1, 1) is m30");
            m.m33 = 5;
            t.Bits(m[3, 3], 5.0f, "get_Item(3, 3) is m33");
            t.Raises<IndexOutOfRangeException>(() => { float f = m[16]; }, "get_Item(16)");
            t.Raises<IndexOutOfRangeException>(() => { float f = m[-1]; }, "get_Item(-1)");
            t.Raises<IndexOutOfRangeException>(() => m[16] = 1, "set_Item(16)");
            t.That(Matrix4x4.identity.GetRow(3).Equals(new Vector4(0, 0, 0, 1)), "GetRow(3) of identity");

            Matrix4x4 translation = Matrix4x4.identity;
            translation.SetColumn(3, new Vector4(1, 2, 3, 1));
            t.Bits(translation.MultiplyPoint(new Vector3(1, 1, 1)), new Vector3(2, 3, 4), "MultiplyPoint adds the translation");
            t.Bits(translation.MultiplyVector(new Vector3(1, 1, 1)), new Vector3(1, 1, 1), "MultiplyVector ignores it");
            t.That((translation * Matrix4x4.identity).Equals(translation), "m * identity");

            t.That(Matrix4x4.Inverse(Matrix4x4.zero).Equals(Matrix4x4.zero), "Inverse of zeros");
            Matrix4x4 inverted;
            t.That(!Matrix4x4.Invert(Matrix4x4.zero, out inverted), "Invert of zeros fails");
            t.That(inverted.Equals(Matrix4x4.zero), "Invert of zeros gives zeros");
            t.Bits(translation.inverse.MultiplyPoint(new Vector3(2, 3, 4)), new Vector3(1, 1, 1), "inverse undoes the translation");

            Matrix4x4 nudged = Matrix4x4.identity;
            nudged.m12 = 1e-6f;
            t.That(nudged == Matrix4x4.identity, "1e-6 apart: ==");
            t.That(!nudged.Equals(Matrix4x4.identity), "1e-6 apart: not Equals");
        }
    }
}
