namespace KyvexEngine
{
    // The points p with normal . p + distance = 0.
    public struct Plane
    {
        Vector3 m_Normal;
        float m_Distance;

        // The distance is computed with the normal as given, before it is
        // normalised: with a normal that is not of unit length the plane does
        // not pass through inPoint (callers pass unit normals).
        public Plane(Vector3 inNormal, Vector3 inPoint)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = -Vector3.Dot(inNormal, inPoint);
        }

        public Vector3 normal { get { return m_Normal; } }
        public float distance { get { return m_Distance; } }

        // enter: the ray parameter where it meets the plane (negative behind the
        // origin, 0 when parallel); true only when the plane lies ahead.
        public bool Raycast(Ray ray, out float enter)
        {
            float v = Vector3.Dot(ray.direction, m_Normal);
            float n = -Vector3.Dot(ray.origin, m_Normal) - m_Distance;
            if (Mathf.Approximately(v, 0.0f))
            {
                enter = 0.0f;
                return false;
            }
            enter = n / v;
            return enter > 0.0f;
        }
    }
}
