namespace KyvexEngine
{
    // An axis-aligned rectangle from its minimum corner (x, y). Width and
    // height may be negative; no member normalises them.
    public struct Rect
    {
        float m_XMin;
        float m_YMin;
        float m_Width;
        float m_Height;

        public Rect(float x, float y, float width, float height) { m_XMin = x; m_YMin = y; m_Width = width; m_Height = height; }
        public Rect(Vector2 position, Vector2 size) : this(position.x, position.y, size.x, size.y) {}

        public static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax)
        {
            return new Rect(xmin, ymin, xmax - xmin, ymax - ymin);
        }

        public float x { get { return m_XMin; } set { m_XMin = value; } }
        public float y { get { return m_YMin; } set { m_YMin = value; } }
        public float width { get { return m_Width; } set { m_Width = value; } }
        public float height { get { return m_Height; } set { m_Height = value; } }
        public float xMin { get { return m_XMin; } }
        public float yMin { get { return m_YMin; } }
        public float xMax { get { return m_XMin + m_Width; } }
        public float yMax { get { return m_YMin + m_Height; } }
        public Vector2 position { get { return new Vector2(m_XMin, m_YMin); } }
        public Vector2 min { get { return new Vector2(m_XMin, m_YMin); } }
        public Vector2 max { get { return new Vector2(xMax, yMax); } }
        public Vector2 size { get { return new Vector2(m_Width, m_Height); } }
        public Vector2 center { get { return new Vector2(m_XMin + (float)(m_Width * 0.5f), m_YMin + (float)(m_Height * 0.5f)); } }

        // The minimum edges are inside, the maximum edges outside.
        public bool Contains(Vector2 point)
        {
            return point.x >= m_XMin && point.x < xMax && point.y >= m_YMin && point.y < yMax;
        }

        public bool Contains(Vector3 point) { return Contains(new Vector2(point.x, point.y)); }

        // Rectangles that only share an edge do not overlap.
        public bool Overlaps(Rect other)
        {
            return other.xMax > m_XMin && other.m_XMin < xMax && other.yMax > m_YMin && other.m_YMin < yMax;
        }

        public static bool operator==(Rect lhs, Rect rhs)
        {
            return lhs.m_XMin == rhs.m_XMin && lhs.m_YMin == rhs.m_YMin && lhs.m_Width == rhs.m_Width && lhs.m_Height == rhs.m_Height;
        }

        public static bool operator!=(Rect lhs, Rect rhs) { return !(lhs == rhs); }

        public override bool Equals(object other)
        {
            if (!(other is Rect))
                return false;
            Rect r = (Rect)other;
            return m_XMin.Equals(r.m_XMin) && m_YMin.Equals(r.m_YMin) && m_Width.Equals(r.m_Width) && m_Height.Equals(r.m_Height);
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(m_XMin) ^ (FloatBits.Of(m_Width) << 2) ^ (FloatBits.Of(m_YMin) >> 2) ^ (FloatBits.Of(m_Height) >> 1);
        }

        public override string ToString() { return string.Format(ScriptApiTexts.RectFormat, m_XMin, m_YMin, m_Width, m_Height); }
    }
}
