using System;
using System.Globalization;
using KyvexEngine;
// The test assembly has a Vec3 of its own.
using Vec3 = KyvexEngine.Vector3;

namespace KyvexTests
{
    // Calls into the math value-type bindings; each case answers a short text.
    public static class MathCalls
    {
        static string F(float v) { return v.ToString("0.####", CultureInfo.InvariantCulture); }
        static string V(Vec3 v) { return F(v.x) + "," + F(v.y) + "," + F(v.z); }
        static string Q(Quaternion q) { return F(q.x) + "," + F(q.y) + "," + F(q.z) + "," + F(q.w); }

        static Matrix4x4 Identity()
        {
            var m = new Matrix4x4();
            m.m00 = m.m11 = m.m22 = m.m33 = 1;
            return m;
        }

        public static string Case(string name)
        {
            Matrix4x4 dest;
            float distance;
            var unitBox = new Bounds(Vec3.zero, new Vec3(2, 2, 2));
            switch (name)
            {
                case "angle axis zero": return Q(Quaternion.AngleAxis(90, Vec3.zero));
                case "angle axis long": return Q(Quaternion.AngleAxis(90, new Vec3(0, 2, 0)));
                case "look zero": return Q(Quaternion.LookRotation(Vec3.zero, Vec3.up));
                case "look along up": return Q(Quaternion.LookRotation(new Vec3(0, 3, 0), Vec3.up));
                case "look right": return Q(Quaternion.LookRotation(Vec3.right, Vec3.up));
                case "inverse unnormalised": return Q(Quaternion.Inverse(new Quaternion(0, 0, 0, 2)));
                case "slerp clamped": return Q(Quaternion.Slerp(Quaternion.identity, Quaternion.AngleAxis(90, Vec3.up), 2));
                case "slerp unclamped": return Q(Quaternion.SlerpUnclamped(Quaternion.identity, Quaternion.AngleAxis(45, Vec3.up), 2));
                case "euler": return V(Quaternion.Euler(10, 20, 30).eulerAngles);
                case "euler of zero": return V(new Quaternion(0, 0, 0, 0).eulerAngles);
                case "axis angle":
                {
                    float angle; Vec3 axis;
                    Quaternion.AngleAxis(60, new Vec3(0, 0, 5)).ToAngleAxis(out angle, out axis);
                    return F(angle) + " " + V(axis);
                }
                case "axis angle identity":
                {
                    float angle; Vec3 axis;
                    Quaternion.identity.ToAngleAxis(out angle, out axis);
                    return F(angle) + " " + V(axis);
                }
                case "axis angle full turn":
                {
                    float angle; Vec3 axis;
                    new Quaternion(0, 0, 0, -1).ToAngleAxis(out angle, out axis);
                    return F(angle) + " " + V(axis);
                }
                case "vector slerp t 2": return V(Vec3.Slerp(Vec3.right, Vec3.up, 2));
                case "inverse zero": return Matrix4x4.Inverse(new Matrix4x4()) == new Matrix4x4() ? "zero" : "not zero";
                case "invert zero": return Matrix4x4.Invert(new Matrix4x4(), out dest) + " " + (dest == new Matrix4x4() ? "zero" : "not zero");
                case "inverse trs": return V(Matrix4x4.Inverse(Matrix4x4.TRS(new Vec3(1, 2, 3), Quaternion.identity, new Vec3(2, 2, 2))).MultiplyPoint(Vec3.zero));
                case "transpose": { var m = Identity(); m.m03 = 7; return F(Matrix4x4.Transpose(m).m30); }
                case "identity 1e-5": { var m = Identity(); m.m12 = 0.00001f; return m.isIdentity.ToString(); }
                case "identity 1e-4": { var m = Identity(); m.m12 = 0.0001f; return m.isIdentity.ToString(); }
                case "ortho": return F(Matrix4x4.Ortho(-1, 1, -1, 1, 0.1f, 10).m00);
                case "perspective": return F(Matrix4x4.Perspective(90, 1, 0.1f, 10).m11);
                case "contains face": return unitBox.Contains(new Vec3(1, 0.5f, -1)).ToString();
                case "sqr distance": return F(unitBox.SqrDistance(new Vec3(3, 0, 0)));
                case "ray inside": return unitBox.IntersectRay(new Ray(Vec3.zero, Vec3.right), out distance) + " " + F(distance);
                case "ray on slab plane": return unitBox.IntersectRay(new Ray(new Vec3(-5, 1, 0), Vec3.right), out distance) + " " + F(distance);
                case "ray misses": return unitBox.IntersectRay(new Ray(new Vec3(-5, 3, 0), Vec3.right)).ToString();
                case "closest outside": return V(unitBox.ClosestPoint(new Vec3(5, 0.5f, -3)));
                case "closest inside": return V(unitBox.ClosestPoint(new Vec3(0.25f, 0.5f, 0)));
            }
            throw new ArgumentException(name);
        }
    }
}
