namespace KyvexEngine
{
    // A half-line; the constructor normalises the direction (a direction of
    // length 1e-5 or less becomes zero). Passed to bindings as "KyvexEngine.Ray&".
    public struct Ray
    {
        Vector3 m_Origin;
        Vector3 m_Direction;

        public Ray(Vector3 origin, Vector3 direction)
        {
            m_Origin = origin;
            m_Direction = Vector3.Normalize(direction);
        }

        public Vector3 origin { get { return m_Origin; } }
        public Vector3 direction { get { return m_Direction; } }

        public Vector3 GetPoint(float distance) { return m_Origin + m_Direction * distance; }

        public override string ToString() { return string.Format(ScriptApiTexts.RayFormat, m_Origin, m_Direction); }
    }
}
