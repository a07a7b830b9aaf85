using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // Draws one offset, tinted copy of the graphic's triangles behind them.
    [ComponentMenu("UI/Effects/Shadow", 14)]
    public class Shadow : BaseMeshEffect
    {
        public const float kMaxEffectDistance = 600f;

        [SerializeField] Color m_EffectColor = new Color(0f, 0f, 0f, 0.5f);
        [SerializeField] Vector2 m_EffectDistance = new Vector2(1f, -1f);  // graphic's local units, each part within +-600
        [SerializeField] bool m_UseGraphicAlpha = true;  // the copy's alpha times the copied vertex's

        protected Shadow() { }

        public Color effectColor
        {
            get { return m_EffectColor; }
            set
            {
                m_EffectColor = value;
                if (graphic != null)
                    graphic.SetVerticesDirty();
            }
        }

        public Vector2 effectDistance
        {
            get { return m_EffectDistance; }
            set
            {
                value.x = Mathf.Clamp(value.x, -kMaxEffectDistance, kMaxEffectDistance);
                value.y = Mathf.Clamp(value.y, -kMaxEffectDistance, kMaxEffectDistance);
                if (m_EffectDistance == value)
                    return;
                m_EffectDistance = value;
                if (graphic != null)
                    graphic.SetVerticesDirty();
            }
        }

        public bool useGraphicAlpha
        {
            get { return m_UseGraphicAlpha; }
            set
            {
                m_UseGraphicAlpha = value;
                if (graphic != null)
                    graphic.SetVerticesDirty();
            }
        }

        // Each vertex of [start, end) is appended unchanged (drawn last, on
        // top) and replaced in place by its shadow, so whole triangles stay
        // whole. The list grows once, to twice its count, before the copies.
        protected void ApplyShadowZeroAlloc(List<UIVertex> verts, Color32 color, int start, int end, float x, float y)
        {
            int neededCapacity = verts.Count * 2;
            if (verts.Capacity < neededCapacity)
                verts.Capacity = neededCapacity;
            for (int i = start; i < end; ++i)
            {
                UIVertex vt = verts[i];
                verts.Add(vt);
                Vector3 v = vt.position;
                v.x += x;
                v.y += y;
                vt.position = v;
                Color32 newColor = color;
                if (m_UseGraphicAlpha)
                    newColor.a = (byte)((newColor.a * verts[i].color.a) / 255);
                vt.color = newColor;
                verts[i] = vt;
            }
        }

        protected void ApplyShadow(List<UIVertex> verts, Color32 color, int start, int end, float x, float y)
        {
            int neededCapacity = verts.Count * 2;
            if (verts.Capacity < neededCapacity)
                verts.Capacity = neededCapacity;
            ApplyShadowZeroAlloc(verts, color, start, end, x, y);
        }

        // The mesh as a triangle list, and the list written back into it.
        protected static List<UIVertex> ReadTriangles(Mesh mesh)
        {
            List<UIVertex> output = new List<UIVertex>();
            using (VertexHelper vh = new VertexHelper(mesh))
                vh.GetUIVertexStream(output);
            return output;
        }

        protected static void WriteTriangles(Mesh mesh, List<UIVertex> verts)
        {
            using (VertexHelper vh = new VertexHelper())
            {
                vh.AddUIVertexTriangleStream(verts);
                vh.FillMesh(mesh);
            }
        }

        public override void ModifyMesh(Mesh mesh)
        {
            if (!IsActive())
                return;
            List<UIVertex> output = ReadTriangles(mesh);
            ApplyShadow(output, effectColor, 0, output.Count, effectDistance.x, effectDistance.y);
            WriteTriangles(mesh, output);
        }
    }
}
