using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // An axis-aligned box: centre and extents (half the size). Passed to
    // bindings as "KyvexEngine.Bounds&"; the binding-backed queries work on
    // a copy, so engine code never touches the receiver.
    public struct Bounds
    {
        Vector3 m_Center;
        Vector3 m_Extents;

        public Bounds(Vector3 center, Vector3 size) { m_Center = center; m_Extents = size * 0.5f; }

        public Vector3 center { get { return m_Center; } set { m_Center = value; } }
        public Vector3 extents { get { return m_Extents; } set { m_Extents = value; } }
        public Vector3 size { get { return m_Extents + m_Extents; } set { m_Extents = value * 0.5f; } }
        public Vector3 min { get { return m_Center - m_Extents; } set { SetMinMax(value, max); } }
        public Vector3 max { get { return m_Center + m_Extents; } set { SetMinMax(min, value); } }

        // No check that min <= max.
        public void SetMinMax(Vector3 min, Vector3 max)
        {
            m_Extents = (max - min) * 0.5f;
            m_Center = min + m_Extents;
        }

        public void Encapsulate(Vector3 point) { SetMinMax(Vector3.Min(min, point), Vector3.Max(max, point)); }

        public void Encapsulate(Bounds bounds)
        {
            Encapsulate(bounds.m_Center - bounds.m_Extents);
            Encapsulate(bounds.m_Center + bounds.m_Extents);
        }

        // A negative amount shrinks without limit.
        public void Expand(float amount)
        {
            amount *= 0.5f;
            m_Extents += new Vector3(amount, amount, amount);
        }

        public void Expand(Vector3 amount) { m_Extents += amount * 0.5f; }

        // Touching boxes intersect.
        public bool Intersects(Bounds bounds)
        {
            Vector3 aMin = min, aMax = max, bMin = bounds.min, bMax = bounds.max;
            return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
                   aMax.z >= bMin.z;
        }

        public bool Contains(Vector3 point) { return Internal_Contains(this, point); }
        public float SqrDistance(Vector3 point) { return Internal_SqrDistance(this, point); }
        public bool IntersectRay(Ray ray) { float distance; return Internal_IntersectRay(ref ray, ref this, out distance); }

        public bool IntersectRay(Ray ray, out float distance)
        {
            return Internal_IntersectRay(ref ray, ref this, out distance);
        }

        public Vector3 ClosestPoint(Vector3 point) { return Internal_GetClosestPoint(this, point); }

        static bool Internal_Contains(Bounds m, Vector3 point) { return INTERNAL_CALL_Internal_Contains(ref m, ref point); }
        static float Internal_SqrDistance(Bounds m, Vector3 point) { return INTERNAL_CALL_Internal_SqrDistance(ref m, ref point); }

        static bool Internal_IntersectRay(ref Ray ray, ref Bounds bounds, out float distance)
        {
            Bounds copy = bounds;
            return INTERNAL_CALL_Internal_IntersectRay(ref ray, ref copy, out distance);
        }

        static Vector3 Internal_GetClosestPoint(Bounds m, Vector3 point)
        {
            return INTERNAL_CALL_Internal_GetClosestPoint(ref m, ref point);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_Contains(ref Bounds m, ref Vector3 point);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float INTERNAL_CALL_Internal_SqrDistance(ref Bounds m, ref Vector3 point);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_IntersectRay(ref Ray ray, ref Bounds bounds, out float distance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_Internal_GetClosestPoint(ref Bounds m, ref Vector3 point);

        public static bool operator==(Bounds lhs, Bounds rhs) { return lhs.m_Center == rhs.m_Center && lhs.m_Extents == rhs.m_Extents; }
        public static bool operator!=(Bounds lhs, Bounds rhs) { return !(lhs == rhs); }

        public override bool Equals(object other)
        {
            if (!(other is Bounds))
                return false;
            Bounds b = (Bounds)other;
            return m_Center.Equals(b.m_Center) && m_Extents.Equals(b.m_Extents);
        }

        public override int GetHashCode() { return m_Center.GetHashCode() ^ (m_Extents.GetHashCode() << 2); }

        public override string ToString() { return string.Format(ScriptApiTexts.BoundsFormat, m_Center, m_Extents); }

        public string ToString(string format)
        {
            return string.Format(ScriptApiTexts.BoundsFormat, m_Center.ToString(format), m_Extents.ToString(format));
        }
    }
}
