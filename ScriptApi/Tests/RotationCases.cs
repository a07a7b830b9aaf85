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
                QuaternionBindings(t);
                Matrices(t);
                MatrixBindings(t);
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

        static void QuaternionBindings(CaseTable t)
        {
            const float half = 0.70710677f;
            t.Near(Quaternion.AngleAxis(90, new Vector3(0, 0, 2)), new Quaternion(0, 0, half, half), 1e-6f, "AngleAxis normalises the axis");
            t.That(Quaternion.AngleAxis(90, new Vector3(0, 0, 1e-7f)).Equals(Quaternion.identity), "AngleAxis of a tiny axis is the identity");

            t.Near(Quaternion.LookRotation(Vector3.right, Vector3.up) * Vector3.forward, Vector3.right, 1e-6f, "LookRotation(right, up) * forward");
            t.Near(Quaternion.LookRotation(Vector3.right, Vector3.up) * Vector3.up, Vector3.up, 1e-6f, "LookRotation(right, up) keeps up");
            t.Near(Quaternion.LookRotation(Vector3.up, Vector3.up) * Vector3.forward, Vector3.up, 1e-6f,
                   "LookRotation with up parallel to forward: the shortest turn");
            t.That(Quaternion.LookRotation(Vector3.zero, Vector3.up).Equals(Quaternion.identity), "LookRotation of zero is the identity");

            Quaternion quarter = Quaternion.Euler(0, 90, 0);
            t.Near(Quaternion.Slerp(Quaternion.identity, quarter, 0.5f) * Vector3.forward, new Vector3(half, 0, half), 1e-6f, "Slerp halfway");
            t.Near(Quaternion.Slerp(Quaternion.identity, quarter, 2) * Vector3.forward, Vector3.right, 1e-6f, "Slerp clamps t above 1");
            t.Near(Quaternion.Slerp(Quaternion.identity, quarter, -1) * Vector3.forward, Vector3.forward, 1e-6f, "Slerp clamps t below 0");
            t.Near(Quaternion.SlerpUnclamped(Quaternion.identity, quarter, 2) * Vector3.forward, Vector3.back, 1e-5f, "SlerpUnclamped goes past the target");
            t.Near(Quaternion.Slerp(Quaternion.identity, new Quaternion(0, -half, 0, -half), 0.5f) * Vector3.forward, new Vector3(half, 0, half), 1e-6f,
                   "Slerp takes the shorter arc");

            Quaternion inverse = Quaternion.Inverse(new Quaternion(1, 2, 3, 4));
            t.That(inverse.x == -1 && inverse.y == -2 && inverse.z == -3 && inverse.w == 4, "Inverse flips x, y, z");
            t.Near(Quaternion.Inverse(quarter) * (quarter * Vector3.forward), Vector3.forward, 1e-6f, "Inverse undoes the rotation");

            t.Near(Quaternion.Euler(10, 20, 30).eulerAngles, new Vector3(10, 20, 30), 1e-3f, "eulerAngles round trip");
            t.Near(Quaternion.Euler(0, -90, 0).eulerAngles, new Vector3(0, 270, 0), 1e-3f, "eulerAngles in [0, 360)");
            t.Near(new Quaternion(0, 0, 0, 2).eulerAngles, Vector3.zero, 0, "eulerAngles normalise first");

            float angle;
            Vector3 axis;
            Quaternion.AngleAxis(60, Vector3.up).ToAngleAxis(out angle, out axis);
            t.Near(angle, 60, 1e-4f, "ToAngleAxis angle in degrees");
            t.Near(axis, Vector3.up, 1e-5f, "ToAngleAxis axis");
            Quaternion.identity.ToAngleAxis(out angle, out axis);
            t.Bits(angle, 0.0f, "ToAngleAxis of the identity: angle");
            t.Bits(axis, Vector3.right, "ToAngleAxis of the identity: axis");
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

        static void MatrixBindings(CaseTable t)
        {
            Matrix4x4 m = Matrix4x4.identity;
            m.m12 = 7;
            Matrix4x4 transposed = Matrix4x4.Transpose(m);
            t.That(transposed.m21 == 7 && transposed.m12 == 0, "Transpose moves m12 to m21");
            t.That(m.transpose.Equals(transposed) && m.m12 == 7, "transpose leaves the receiver");

            t.That(Matrix4x4.identity.isIdentity, "identity isIdentity");
            Matrix4x4 nudged = Matrix4x4.identity;
            nudged.m12 = 1e-5f;
            t.That(nudged.isIdentity, "1e-5 off is still the identity");
            nudged.m12 = 2e-5f;
            t.That(!nudged.isIdentity, "2e-5 off is not");

            Matrix4x4 trs = Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.Euler(0, 90, 0), new Vector3(2, 3, 4));
            t.Near(trs.MultiplyPoint(Vector3.forward), new Vector3(5, 2, 3), 1e-5f, "TRS scales, rotates, then translates");
            t.Near(trs.MultiplyVector(Vector3.up), new Vector3(0, 3, 0), 1e-5f, "TRS scales column 1 by s.y");
            t.That(trs.GetRow(3).Equals(new Vector4(0, 0, 0, 1)), "TRS row 3");
            Matrix4x4 set = new Matrix4x4();
            set.SetTRS(new Vector3(1, 2, 3), Quaternion.Euler(0, 90, 0), new Vector3(2, 3, 4));
            t.That(set.Equals(trs), "SetTRS");

            Matrix4x4 ortho = Matrix4x4.Ortho(-2, 2, -1, 1, 1, 11);
            t.Near(ortho.MultiplyPoint(new Vector3(2, 1, -1)), new Vector3(1, 1, -1), 1e-6f, "Ortho maps the near corner to (1, 1, -1)");
            t.Near(ortho.MultiplyPoint(new Vector3(-2, -1, -11)), new Vector3(-1, -1, 1), 1e-6f, "Ortho maps the far corner to (-1, -1, 1)");
            Matrix4x4 perspective = Matrix4x4.Perspective(90, 2, 1, 100);
            t.Near(perspective.m00, 0.5f, 1e-6f, "Perspective m00 = cot(fov / 2) / aspect");
            t.Near(perspective.m11, 1, 1e-6f, "Perspective m11 = cot(fov / 2)");
            t.That(perspective.m32 == -1 && perspective.m33 == 0, "Perspective row 3 is (0, 0, -1, 0)");
            t.Near(perspective.MultiplyPoint(new Vector3(0, 0, -1)).z, -1, 1e-5f, "Perspective: near plane at depth -1");
            t.Near(perspective.MultiplyPoint(new Vector3(0, 0, -100)).z, 1, 1e-5f, "Perspective: far plane at depth 1");
        }
    }
}
