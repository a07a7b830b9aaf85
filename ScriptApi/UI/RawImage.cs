namespace KyvexEngine.UI
{
    // A graphic that shows any texture (a downloaded thumbnail, say) on one
    // quad, through a rectangle of texture coordinates that picks the part
    // shown. Without a texture it draws the graphics' white texture, tinted
    // by its colour. Main thread only.
    [ComponentMenu("UI/Raw Image", 12)]
    public class RawImage : MaskableGraphic
    {
        [FormerlySerializedAs("m_Tex")]
        [SerializeField] Texture m_Texture;
        [SerializeField] Rect m_UVRect = new Rect(0f, 0f, 1f, 1f);

        protected RawImage() { }

        public override Texture mainTexture { get { return m_Texture == null ? s_WhiteTexture : m_Texture; } }

        public Texture texture
        {
            get { return m_Texture; }
            set
            {
                if (m_Texture == value)
                    return;
                m_Texture = value;
                SetVerticesDirty();
                SetMaterialDirty();
            }
        }

        // Exact comparison of the four numbers.
        public Rect uvRect
        {
            get { return m_UVRect; }
            set
            {
                if (m_UVRect == value)
                    return;
                m_UVRect = value;
                SetVerticesDirty();
            }
        }

        // The texture's size times the UV rectangle's, rounded (halves to
        // even), the anchors collapsed to a point.
        public override void SetNativeSize()
        {
            Texture tex = mainTexture;
            if (tex == null)
                return;
            int w = Mathf.RoundToInt(tex.width * uvRect.width);
            int h = Mathf.RoundToInt(tex.height * uvRect.height);
            rectTransform.anchorMax = rectTransform.anchorMin;
            rectTransform.sizeDelta = new Vector2(w, h);
        }

        protected override void OnPopulateMesh(Mesh m)
        {
            Texture tex = mainTexture;
            if (tex == null)
                return;
            Rect r = GetPixelAdjustedRect();
            float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
            Color32 c = color;
            using (VertexHelper vh = new VertexHelper())
            {
                vh.AddVert(new Vector3(x0, y0), c, new Vector2(m_UVRect.xMin, m_UVRect.yMin));
                vh.AddVert(new Vector3(x0, y1), c, new Vector2(m_UVRect.xMin, m_UVRect.yMax));
                vh.AddVert(new Vector3(x1, y1), c, new Vector2(m_UVRect.xMax, m_UVRect.yMax));
                vh.AddVert(new Vector3(x1, y0), c, new Vector2(m_UVRect.xMax, m_UVRect.yMin));
                vh.AddTriangle(0, 1, 2);
                vh.AddTriangle(2, 3, 0);
                vh.FillMesh(m);
            }
        }
    }
}
