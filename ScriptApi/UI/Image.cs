using KyvexEngine.Sprites;

namespace KyvexEngine.UI
{
    // The UI graphic that draws a sprite: stretched (simple), nine-sliced by
    // the sprite's border (sliced), or with its centre repeated between
    // border strips (tiled). Without a sprite it draws its base graphic's
    // plain quad in its colour. Selectables swap the drawn sprite through
    // overrideSprite. As a raycast filter it can refuse points where the
    // sprite's alpha is below a threshold; as a layout element it asks for
    // the sprite's size. Main thread only; the shared scratch arrays rely on
    // graphics being rebuilt one at a time.
    [ComponentMenu("UI/Image", 11)]
    public class Image : MaskableGraphic, ISerializationCallbackReceiver, ILayoutElement, ICanvasRaycastFilter
    {
        public enum ImageType
        {
            Simple = 0,
            Sliced = 1,
            Tiled = 2,
            Filled = 3
        }

        public enum FillMethod
        {
            Horizontal = 0,
            Vertical = 1,
            Radial90 = 2,
            Radial180 = 3,
            Radial360 = 4
        }

        [FormerlySerializedAs("m_Frame")]
        [SerializeField] Sprite m_Sprite;
        Sprite m_OverrideSprite;
        [SerializeField] ImageType m_Type = ImageType.Simple;
        [SerializeField] bool m_PreserveAspect = false;
        [SerializeField] bool m_FillCenter = true;
        [SerializeField] FillMethod m_FillMethod = FillMethod.Radial360;
        [SerializeField] float m_FillAmount = 1.0f;
        [SerializeField] bool m_FillClockwise = true;
        [SerializeField] int m_FillOrigin;
        float m_EventAlphaThreshold = 1;

        static readonly Vector2[] s_VertScratch = new Vector2[4];
        static readonly Vector2[] s_UVScratch = new Vector2[4];
        // Corners of the filled generator: lower-left, upper-left, upper-right, lower-right.
        static readonly Vector3[] s_Xy = new Vector3[4];
        static readonly Vector3[] s_Uv = new Vector3[4];

        protected Image() { }

        public Sprite sprite
        {
            get { return m_Sprite; }
            set
            {
                if (SetPropertyUtility.SetClass(ref m_Sprite, value))
                    SetAllDirty();
            }
        }

        // The sprite drawn: the override while it lives, else sprite.
        public Sprite overrideSprite
        {
            get { return m_OverrideSprite == null ? sprite : m_OverrideSprite; }
            set
            {
                if (SetPropertyUtility.SetClass(ref m_OverrideSprite, value))
                    SetAllDirty();
            }
        }

        public ImageType type
        {
            get { return m_Type; }
            set
            {
                if (SetPropertyUtility.SetStruct(ref m_Type, value))
                    SetVerticesDirty();
            }
        }

        public bool preserveAspect
        {
            get { return m_PreserveAspect; }
            set
            {
                if (SetPropertyUtility.SetStruct(ref m_PreserveAspect, value))
                    SetVerticesDirty();
            }
        }

        public bool fillCenter
        {
            get { return m_FillCenter; }
            set
            {
                if (SetPropertyUtility.SetStruct(ref m_FillCenter, value))
                    SetVerticesDirty();
            }
        }

        // A new method starts from origin 0.
        public FillMethod fillMethod
        {
            get { return m_FillMethod; }
            set
            {
                if (SetPropertyUtility.SetStruct(ref m_FillMethod, value))
                {
                    SetVerticesDirty();
                    m_FillOrigin = 0;
                }
            }
        }

        // Clamped to 0..1 before it is compared and stored.
        public float fillAmount
        {
            get { return m_FillAmount; }
            set
            {
                if (SetPropertyUtility.SetStruct(ref m_FillAmount, Mathf.Clamp01(value)))
                    SetVerticesDirty();
            }
        }

        public bool fillClockwise
        {
            get { return m_FillClockwise; }
            set
            {
                if (SetPropertyUtility.SetStruct(ref m_FillClockwise, value))
                    SetVerticesDirty();
            }
        }

        // Normalised as loaded data is: an origin the method has no corner or
        // edge for becomes 0, so a radial fill never indexes past its corners.
        public int fillOrigin
        {
            get { return m_FillOrigin; }
            set
            {
                if (SetPropertyUtility.SetStruct(ref m_FillOrigin, NormalizedFillOrigin(m_FillMethod, value)))
                    SetVerticesDirty();
            }
        }

        static int NormalizedFillOrigin(FillMethod method, int origin)
        {
            if (origin < 0)
                return 0;
            if ((method == FillMethod.Horizontal || method == FillMethod.Vertical) && origin > 1)
                return 0;
            if (origin > 3)
                return 0;
            return origin;
        }

        // Points where the sprite's alpha is below it fail the hit test; 1 turns the test off.
        public float eventAlphaThreshold { get { return m_EventAlphaThreshold; } set { m_EventAlphaThreshold = value; } }

        public override Texture mainTexture
        {
            get
            {
                Sprite active = overrideSprite;
                return active == null ? null : active.texture;
            }
        }

        public bool hasBorder
        {
            get
            {
                Sprite active = overrideSprite;
                return active != null && active.border.sqrMagnitude > 0f;
            }
        }

        // Sprite pixels per canvas reference pixel.
        public float pixelsPerUnit
        {
            get
            {
                float spritePixelsPerUnit = m_Sprite != null ? m_Sprite.pixelsPerUnit : 100;
                float referencePixelsPerUnit = canvas != null ? canvas.referencePixelsPerUnit : 100;
                return spritePixelsPerUnit / referencePixelsPerUnit;
            }
        }

        public virtual void OnBeforeSerialize() { }

        // Loaded data is made consistent: an origin the method has no such
        // corner or edge for becomes 0, the amount is clamped to 0..1.
        public virtual void OnAfterDeserialize()
        {
            m_FillOrigin = NormalizedFillOrigin(m_FillMethod, m_FillOrigin);
            m_FillAmount = Mathf.Clamp(m_FillAmount, 0f, 1f);
        }

        // The sprite's pixel size in canvas units, the anchors collapsed to a point.
        public override void SetNativeSize()
        {
            Sprite active = overrideSprite;
            if (active == null)
                return;
            float w = active.rect.width / pixelsPerUnit;
            float h = active.rect.height / pixelsPerUnit;
            rectTransform.anchorMax = rectTransform.anchorMin;
            rectTransform.sizeDelta = new Vector2(w, h);
            SetAllDirty();
        }

        // Without a sprite the base graphic's quad. Types without a generator
        // here leave an empty mesh, never the last graphic's geometry.
        protected override void OnPopulateMesh(Mesh m)
        {
            if (overrideSprite == null)
            {
                base.OnPopulateMesh(m);
                return;
            }
            switch (type)
            {
                case ImageType.Simple:
                    GenerateSimpleSprite(m, m_PreserveAspect);
                    break;
                case ImageType.Sliced:
                    GenerateSlicedSprite(m);
                    break;
                case ImageType.Tiled:
                    GenerateTiledSprite(m);
                    break;
                case ImageType.Filled:
                    GenerateFilledSprite(m, m_PreserveAspect);
                    break;
                default:
                    m.Clear();
                    break;
            }
        }

        // The drawing rectangle: the pixel-adjusted rect shrunk to the
        // sprite's aspect about the pivot when asked, then cut to the part the
        // packed texture covers (padding).
        Vector4 GetDrawingDimensions(bool shouldPreserveAspect)
        {
            Sprite active = overrideSprite;
            Vector4 padding = DataUtility.GetPadding(active);
            Vector2 size = new Vector2(active.rect.width, active.rect.height);
            Rect r = GetPixelAdjustedRect();
            int spriteW = Mathf.RoundToInt(size.x);
            int spriteH = Mathf.RoundToInt(size.y);
            Vector4 v = new Vector4(padding.x / spriteW, padding.y / spriteH, (spriteW - padding.z) / spriteW, (spriteH - padding.w) / spriteH);
            if (shouldPreserveAspect && size.sqrMagnitude > 0.0f)
            {
                float spriteRatio = size.x / size.y;
                float rectRatio = r.width / r.height;
                if (spriteRatio > rectRatio)
                {
                    float oldHeight = r.height;
                    r.height = r.width * (1.0f / spriteRatio);
                    r.y += (oldHeight - r.height) * rectTransform.pivot.y;
                }
                else
                {
                    float oldWidth = r.width;
                    r.width = r.height * spriteRatio;
                    r.x += (oldWidth - r.width) * rectTransform.pivot.x;
                }
            }
            return new Vector4(r.x + r.width * v.x, r.y + r.height * v.y, r.x + r.width * v.z, r.y + r.height * v.w);
        }

        void GenerateSimpleSprite(Mesh m, bool lPreserveAspect)
        {
            Vector4 v = GetDrawingDimensions(lPreserveAspect);
            Vector4 uv = DataUtility.GetOuterUV(overrideSprite);
            Color32 c = color;
            using (VertexHelper vh = new VertexHelper())
            {
                vh.AddVert(new Vector3(v.x, v.y), c, new Vector2(uv.x, uv.y));
                vh.AddVert(new Vector3(v.x, v.w), c, new Vector2(uv.x, uv.w));
                vh.AddVert(new Vector3(v.z, v.w), c, new Vector2(uv.z, uv.w));
                vh.AddVert(new Vector3(v.z, v.y), c, new Vector2(uv.z, uv.y));
                vh.AddTriangle(0, 1, 2);
                vh.AddTriangle(2, 3, 0);
                vh.FillMesh(m);
            }
        }

        // Nine cells, column by column from the bottom; the borders are
        // measured from the rect's edges, the padding moves only the outer
        // edges. Without a border: the simple quad, aspect not preserved.
        void GenerateSlicedSprite(Mesh m)
        {
            if (!hasBorder)
            {
                GenerateSimpleSprite(m, false);
                return;
            }
            Sprite active = overrideSprite;
            Vector4 outer = DataUtility.GetOuterUV(active);
            Vector4 inner = DataUtility.GetInnerUV(active);
            Vector4 padding = DataUtility.GetPadding(active);
            Vector4 border = active.border;
            Rect rect = GetPixelAdjustedRect();
            border = GetAdjustedBorders(border / pixelsPerUnit, rect);
            padding = padding / pixelsPerUnit;

            s_VertScratch[0] = new Vector2(padding.x, padding.y);
            s_VertScratch[3] = new Vector2(rect.width - padding.z, rect.height - padding.w);
            s_VertScratch[1].x = border.x;
            s_VertScratch[1].y = border.y;
            s_VertScratch[2].x = rect.width - border.z;
            s_VertScratch[2].y = rect.height - border.w;
            for (int i = 0; i < 4; ++i)
            {
                s_VertScratch[i].x += rect.x;
                s_VertScratch[i].y += rect.y;
            }
            s_UVScratch[0] = new Vector2(outer.x, outer.y);
            s_UVScratch[1] = new Vector2(inner.x, inner.y);
            s_UVScratch[2] = new Vector2(inner.z, inner.w);
            s_UVScratch[3] = new Vector2(outer.z, outer.w);

            Color32 c = color;
            using (VertexHelper vh = new VertexHelper())
            {
                for (int x = 0; x < 3; ++x)
                {
                    int x2 = x + 1;
                    for (int y = 0; y < 3; ++y)
                    {
                        if (!m_FillCenter && x == 1 && y == 1)
                            continue;
                        int y2 = y + 1;
                        AddQuad(vh, new Vector2(s_VertScratch[x].x, s_VertScratch[y].y), new Vector2(s_VertScratch[x2].x, s_VertScratch[y2].y), c,
                                new Vector2(s_UVScratch[x].x, s_UVScratch[y].y), new Vector2(s_UVScratch[x2].x, s_UVScratch[y2].y));
                    }
                }
                vh.FillMesh(m);
            }
        }

        // The sprite's centre repeated over the region inside the borders, the
        // last tile of a row or column cut with its UV range, then the border
        // strips and corners when the sprite has a border. At most 100 tiles
        // an axis: a longer region takes tiles of a hundredth of it on both
        // axes. Padding and aspect do not apply.
        void GenerateTiledSprite(Mesh m)
        {
            Sprite active = overrideSprite;
            Vector4 outer = DataUtility.GetOuterUV(active);
            Vector4 inner = DataUtility.GetInnerUV(active);
            Vector4 border = active.border;
            Vector2 spriteSize = new Vector2(active.rect.width, active.rect.height);
            Rect rect = GetPixelAdjustedRect();
            float tileWidth = (spriteSize.x - border.x - border.z) / pixelsPerUnit;
            float tileHeight = (spriteSize.y - border.y - border.w) / pixelsPerUnit;
            border = GetAdjustedBorders(border / pixelsPerUnit, rect);

            Vector2 uvMin = new Vector2(inner.x, inner.y);
            Vector2 uvMax = new Vector2(inner.z, inner.w);
            float xMin = border.x, xMax = rect.width - border.z;
            float yMin = border.y, yMax = rect.height - border.w;
            if (xMax - xMin > tileWidth * 100 || yMax - yMin > tileHeight * 100)
            {
                tileWidth = (xMax - xMin) / 100;
                tileHeight = (yMax - yMin) / 100;
            }

            Color32 c = color;
            Vector2 offset = rect.position;
            using (VertexHelper vh = new VertexHelper())
            {
                int columns = TileCount(xMax - xMin, tileWidth), rows = TileCount(yMax - yMin, tileHeight);
                if (m_FillCenter)
                {
                    for (int row = 0; row < rows; ++row)
                    {
                        float y1, y2;
                        float clipV = TileSpan(row, rows, yMin, yMax, tileHeight, uvMin.y, uvMax.y, out y1, out y2);
                        for (int column = 0; column < columns; ++column)
                        {
                            float x1, x2;
                            float clipU = TileSpan(column, columns, xMin, xMax, tileWidth, uvMin.x, uvMax.x, out x1, out x2);
                            AddQuad(vh, new Vector2(x1, y1) + offset, new Vector2(x2, y2) + offset, c, uvMin, new Vector2(clipU, clipV));
                        }
                    }
                }
                if (hasBorder)
                {
                    for (int row = 0; row < rows; ++row)
                    {
                        float y1, y2;
                        float clipV = TileSpan(row, rows, yMin, yMax, tileHeight, uvMin.y, uvMax.y, out y1, out y2);
                        AddQuad(vh, new Vector2(0, y1) + offset, new Vector2(xMin, y2) + offset, c, new Vector2(outer.x, uvMin.y),
                                new Vector2(uvMin.x, clipV));
                        AddQuad(vh, new Vector2(xMax, y1) + offset, new Vector2(rect.width, y2) + offset, c, new Vector2(uvMax.x, uvMin.y),
                                new Vector2(outer.z, clipV));
                    }
                    for (int column = 0; column < columns; ++column)
                    {
                        float x1, x2;
                        float clipU = TileSpan(column, columns, xMin, xMax, tileWidth, uvMin.x, uvMax.x, out x1, out x2);
                        AddQuad(vh, new Vector2(x1, 0) + offset, new Vector2(x2, yMin) + offset, c, new Vector2(uvMin.x, outer.y),
                                new Vector2(clipU, uvMin.y));
                        AddQuad(vh, new Vector2(x1, yMax) + offset, new Vector2(x2, rect.height) + offset, c, new Vector2(uvMin.x, uvMax.y),
                                new Vector2(clipU, outer.w));
                    }
                    AddQuad(vh, new Vector2(0, 0) + offset, new Vector2(xMin, yMin) + offset, c, new Vector2(outer.x, outer.y),
                            new Vector2(uvMin.x, uvMin.y));
                    AddQuad(vh, new Vector2(xMax, 0) + offset, new Vector2(rect.width, yMin) + offset, c, new Vector2(uvMax.x, outer.y),
                            new Vector2(outer.z, uvMin.y));
                    AddQuad(vh, new Vector2(0, yMax) + offset, new Vector2(xMin, rect.height) + offset, c, new Vector2(outer.x, uvMax.y),
                            new Vector2(uvMin.x, outer.w));
                    AddQuad(vh, new Vector2(xMax, yMax) + offset, new Vector2(rect.width, rect.height) + offset, c, new Vector2(uvMax.x, uvMax.y),
                            new Vector2(outer.z, outer.w));
                }
                vh.FillMesh(m);
            }
        }

        // Tiles of a ten-thousandth of a tile or less past a region's end are
        // rounding, not a tile of their own.
        const float kTileCountTolerance = 1e-4f;

        // How many tiles of `tile` cover `length`, the last one perhaps cut.
        // Tiles are counted, not stepped: stepping by a tile that is not exact
        // in binary (0.3) falls short of the end and adds a sliver row.
        static int TileCount(float length, float tile)
        {
            if (!(length > 0) || !(tile > 0))
                return 0;
            return Mathf.Max(1, Mathf.CeilToInt(length / tile - kTileCountTolerance));
        }

        // Tile `index` of `count` from min towards max: where it starts and
        // ends (the last one ends at max, cut there), and the UV at which it
        // ends (uvMax uncut).
        static float TileSpan(int index, int count, float min, float max, float tile, float uvMin, float uvMax,
                              out float start, out float end)
        {
            start = min + index * tile;
            end = min + (index + 1) * tile;   // the next tile's start exactly: no seams
            if (index == count - 1 && end < max)
                end = max;
            return ClipEnd(start, ref end, max, uvMin, uvMax);
        }

        // A tile from start to end, cut at limit: the end moves to the limit
        // and the answer is the UV at which the cut tile ends (uvMax uncut).
        static float ClipEnd(float start, ref float end, float limit, float uvMin, float uvMax)
        {
            if (end <= limit)
                return uvMax;
            float clipped = uvMin + (uvMax - uvMin) * (limit - start) / (end - start);
            end = limit;
            return clipped;
        }

        // The part of the sprite fillAmount gives, growing from fillOrigin: a
        // bar, or a wedge swept about a corner (Radial90), an edge midpoint
        // (Radial180) or the centre (Radial360). Radial fills are up to four
        // corner-anchored quads, each cut to a wedge; the UVs are cut with the
        // same factors, so the texture is not distorted.
        void GenerateFilledSprite(Mesh m, bool preserveAspect)
        {
            using (VertexHelper vh = new VertexHelper())
            {
                if (m_FillAmount < 0.001f)
                {
                    vh.FillMesh(m);
                    return;
                }
                Vector4 v = GetDrawingDimensions(preserveAspect);
                Vector4 outer = DataUtility.GetOuterUV(overrideSprite);
                float x0 = v.x, y0 = v.y, x1 = v.z, y1 = v.w;
                float u0 = outer.x, t0 = outer.y, u1 = outer.z, t1 = outer.w;
                float a = m_FillAmount;
                if (m_FillMethod == FillMethod.Horizontal)
                {
                    if (m_FillOrigin == 1)
                    {
                        x0 = x1 - (x1 - x0) * a;
                        u0 = u1 - (u1 - u0) * a;
                    }
                    else
                    {
                        x1 = x0 + (x1 - x0) * a;
                        u1 = u0 + (u1 - u0) * a;
                    }
                }
                else if (m_FillMethod == FillMethod.Vertical)
                {
                    if (m_FillOrigin == 1)
                    {
                        y0 = y1 - (y1 - y0) * a;
                        t0 = t1 - (t1 - t0) * a;
                    }
                    else
                    {
                        y1 = y0 + (y1 - y0) * a;
                        t1 = t0 + (t1 - t0) * a;
                    }
                }
                s_Xy[0] = new Vector3(x0, y0);
                s_Xy[1] = new Vector3(x0, y1);
                s_Xy[2] = new Vector3(x1, y1);
                s_Xy[3] = new Vector3(x1, y0);
                s_Uv[0] = new Vector3(u0, t0);
                s_Uv[1] = new Vector3(u0, t1);
                s_Uv[2] = new Vector3(u1, t1);
                s_Uv[3] = new Vector3(u1, t0);
                Color32 c = color;
                if (a >= 1f || m_FillMethod == FillMethod.Horizontal || m_FillMethod == FillMethod.Vertical)
                {
                    AddQuad(vh, s_Xy, c, s_Uv);
                }
                else if (m_FillMethod == FillMethod.Radial90)
                {
                    if (RadialCut(s_Xy, s_Uv, a, m_FillClockwise, m_FillOrigin))
                        AddQuad(vh, s_Xy, c, s_Uv);
                }
                else if (m_FillMethod == FillMethod.Radial180)
                {
                    for (int side = 0; side < 2; side++)
                    {
                        int even = m_FillOrigin > 1 ? 1 : 0;
                        float fx0, fx1, fy0, fy1;
                        if (m_FillOrigin == 0 || m_FillOrigin == 2)
                        {
                            fy0 = 0f;
                            fy1 = 1f;
                            if (side == even) { fx0 = 0f; fx1 = 0.5f; }
                            else { fx0 = 0.5f; fx1 = 1f; }
                        }
                        else
                        {
                            fx0 = 0f;
                            fx1 = 1f;
                            if (side == even) { fy0 = 0.5f; fy1 = 1f; }
                            else { fy0 = 0f; fy1 = 0.5f; }
                        }
                        SetFillCorners(x0, y0, x1, y1, u0, t0, u1, t1, fx0, fy0, fx1, fy1);
                        float f = m_FillClockwise ? a * 2f - side : a * 2f - (1 - side);
                        if (RadialCut(s_Xy, s_Uv, Mathf.Clamp01(f), m_FillClockwise, (side + m_FillOrigin + 3) % 4))
                            AddQuad(vh, s_Xy, c, s_Uv);
                    }
                }
                else if (m_FillMethod == FillMethod.Radial360)
                {
                    for (int q = 0; q < 4; q++)
                    {
                        float fx0 = q < 2 ? 0f : 0.5f, fx1 = q < 2 ? 0.5f : 1f;
                        float fy0 = (q == 0 || q == 3) ? 0f : 0.5f, fy1 = (q == 0 || q == 3) ? 0.5f : 1f;
                        SetFillCorners(x0, y0, x1, y1, u0, t0, u1, t1, fx0, fy0, fx1, fy1);
                        int k = (q + m_FillOrigin) % 4;
                        float f = m_FillClockwise ? a * 4f - k : a * 4f - (3 - k);
                        if (RadialCut(s_Xy, s_Uv, Mathf.Clamp01(f), m_FillClockwise, (q + 2) % 4))
                            AddQuad(vh, s_Xy, c, s_Uv);
                    }
                }
                vh.FillMesh(m);
            }
        }

        // The corners of the part (fx0, fy0)..(fx1, fy1) of the rectangle and of its UVs.
        static void SetFillCorners(float x0, float y0, float x1, float y1, float u0, float t0, float u1, float t1,
            float fx0, float fy0, float fx1, float fy1)
        {
            s_Xy[0].x = s_Xy[1].x = Mathf.Lerp(x0, x1, fx0);
            s_Xy[2].x = s_Xy[3].x = Mathf.Lerp(x0, x1, fx1);
            s_Xy[0].y = s_Xy[3].y = Mathf.Lerp(y0, y1, fy0);
            s_Xy[1].y = s_Xy[2].y = Mathf.Lerp(y0, y1, fy1);
            s_Uv[0].x = s_Uv[1].x = Mathf.Lerp(u0, u1, fx0);
            s_Uv[2].x = s_Uv[3].x = Mathf.Lerp(u0, u1, fx1);
            s_Uv[0].y = s_Uv[3].y = Mathf.Lerp(t0, t1, fy0);
            s_Uv[1].y = s_Uv[2].y = Mathf.Lerp(t0, t1, fy1);
        }

        // Cuts a corner-anchored quad (and its UVs alike) down to the wedge of
        // fill about that corner; false when nothing of it is drawn.
        static bool RadialCut(Vector3[] xy, Vector3[] uv, float fill, bool invert, int corner)
        {
            if (fill < 0.001f)
                return false;
            if ((corner & 1) == 1)
                invert = !invert;
            if (!invert && fill > 0.999f)
                return true;
            float angle = Mathf.Clamp01(fill);
            if (invert)
                angle = 1f - angle;
            angle *= 1.5707964f; // a quarter turn
            float cos = Mathf.Cos(angle);
            float sin = Mathf.Sin(angle);
            RadialCut(xy, cos, sin, invert, corner);
            RadialCut(uv, cos, sin, invert, corner);
            return true;
        }

        // Moves one coordinate of at most three corners, so that the quad
        // keeps four vertices (two coinciding for a triangle).
        static void RadialCut(Vector3[] xy, float cos, float sin, bool invert, int corner)
        {
            int i0 = corner;
            int i1 = (corner + 1) % 4;
            int i2 = (corner + 2) % 4;
            int i3 = (corner + 3) % 4;
            if ((corner & 1) == 1)
            {
                if (sin > cos)
                {
                    cos /= sin;
                    sin = 1f;
                    if (invert)
                    {
                        xy[i1].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cos);
                        xy[i2].x = xy[i1].x;
                    }
                }
                else if (cos > sin)
                {
                    sin /= cos;
                    cos = 1f;
                    if (!invert)
                    {
                        xy[i2].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sin);
                        xy[i3].y = xy[i2].y;
                    }
                }
                else
                {
                    cos = 1f;
                    sin = 1f;
                }
                if (!invert)
                    xy[i3].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cos);
                else
                    xy[i1].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sin);
            }
            else
            {
                if (cos > sin)
                {
                    sin /= cos;
                    cos = 1f;
                    if (!invert)
                    {
                        xy[i1].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sin);
                        xy[i2].y = xy[i1].y;
                    }
                }
                else if (sin > cos)
                {
                    cos /= sin;
                    sin = 1f;
                    if (invert)
                    {
                        xy[i2].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cos);
                        xy[i3].x = xy[i2].x;
                    }
                }
                else
                {
                    cos = 1f;
                    sin = 1f;
                }
                if (invert)
                    xy[i3].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sin);
                else
                    xy[i1].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cos);
            }
        }

        // The corner form: four corners and their UVs in order, two triangles.
        static void AddQuad(VertexHelper vertexHelper, Vector3[] quadPositions, Color32 color, Vector3[] quadUVs)
        {
            int startIndex = vertexHelper.currentVertCount;
            for (int i = 0; i < 4; i++)
                vertexHelper.AddVert(quadPositions[i], color, quadUVs[i]);
            vertexHelper.AddTriangle(startIndex, startIndex + 1, startIndex + 2);
            vertexHelper.AddTriangle(startIndex + 2, startIndex + 3, startIndex);
        }

        static void AddQuad(VertexHelper vertexHelper, Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin, Vector2 uvMax)
        {
            int startIndex = vertexHelper.currentVertCount;
            vertexHelper.AddVert(new Vector3(posMin.x, posMin.y, 0), color, new Vector2(uvMin.x, uvMin.y));
            vertexHelper.AddVert(new Vector3(posMin.x, posMax.y, 0), color, new Vector2(uvMin.x, uvMax.y));
            vertexHelper.AddVert(new Vector3(posMax.x, posMax.y, 0), color, new Vector2(uvMax.x, uvMax.y));
            vertexHelper.AddVert(new Vector3(posMax.x, posMin.y, 0), color, new Vector2(uvMax.x, uvMin.y));
            vertexHelper.AddTriangle(startIndex, startIndex + 1, startIndex + 2);
            vertexHelper.AddTriangle(startIndex + 2, startIndex + 3, startIndex);
        }

        // Borders that do not fit the rect on an axis shrink together, keeping
        // their proportion, to fill it exactly.
        Vector4 GetAdjustedBorders(Vector4 border, Rect rect)
        {
            for (int axis = 0; axis <= 1; axis++)
            {
                float combinedBorders = border[axis] + border[axis + 2];
                if (rect.size[axis] < combinedBorders && combinedBorders != 0)
                {
                    float borderScaleRatio = rect.size[axis] / combinedBorders;
                    border[axis] *= borderScaleRatio;
                    border[axis + 2] *= borderScaleRatio;
                }
            }
            return border;
        }

        public virtual void CalculateLayoutInputHorizontal() { }
        public virtual void CalculateLayoutInputVertical() { }
        public virtual float minWidth { get { return 0; } }

        // The sprite's size in canvas units; for sliced and tiled images its borders alone.
        public virtual float preferredWidth
        {
            get
            {
                Sprite active = overrideSprite;
                if (active == null)
                    return 0;
                if (type == ImageType.Sliced || type == ImageType.Tiled)
                    return DataUtility.GetMinSize(active).x / pixelsPerUnit;
                return active.rect.size.x / pixelsPerUnit;
            }
        }

        public virtual float flexibleWidth { get { return -1; } }
        public virtual float minHeight { get { return 0; } }

        public virtual float preferredHeight
        {
            get
            {
                Sprite active = overrideSprite;
                if (active == null)
                    return 0;
                if (type == ImageType.Sliced || type == ImageType.Tiled)
                    return DataUtility.GetMinSize(active).y / pixelsPerUnit;
                return active.rect.size.y / pixelsPerUnit;
            }
        }

        public virtual float flexibleHeight { get { return -1; } }
        public virtual int layoutPriority { get { return 0; } }

        // The sprite's alpha under the point against eventAlphaThreshold. A
        // texture the processor cannot read logs an error (with this image as
        // context) and accepts the point.
        public virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera eventCamera)
        {
            if (m_EventAlphaThreshold >= 1)
                return true;
            Sprite active = overrideSprite;
            if (active == null)
                return true;
            Vector2 local;
            RectTransformUtility.ScreenPointToLocalPointInRectangle(rectTransform, screenPoint, eventCamera, out local);
            Rect rect = GetPixelAdjustedRect();
            local.x += rectTransform.pivot.x * rect.width;
            local.y += rectTransform.pivot.y * rect.height;
            local = MapCoordinate(local, rect);
            Rect spriteRect = active.textureRect;
            Vector2 normalized = new Vector2(local.x / spriteRect.width, local.y / spriteRect.height);
            float x = Mathf.Lerp(spriteRect.x, spriteRect.xMax, normalized.x) / active.texture.width;
            float y = Mathf.Lerp(spriteRect.y, spriteRect.yMax, normalized.y) / active.texture.height;
            try
            {
                return active.texture.GetPixelBilinear(x, y).a >= m_EventAlphaThreshold;
            }
            catch (KyvexException e)
            {
                Debug.LogError(UITexts.AlphaTestUnreadableBefore + e.Message + UITexts.AlphaTestUnreadableAfter, this);
                return true;
            }
        }

        // A point of the image's rect in the pixel space of the sprite's rect:
        // scaled for simple and filled images; for sliced and tiled ones kept
        // in the borders and, between them, stretched or repeated.
        Vector2 MapCoordinate(Vector2 local, Rect rect)
        {
            Rect spriteRect = overrideSprite.rect;
            if (type == ImageType.Simple || type == ImageType.Filled)
                return new Vector2(local.x * spriteRect.width / rect.width, local.y * spriteRect.height / rect.height);
            Vector4 border = overrideSprite.border;
            Vector4 adjustedBorder = GetAdjustedBorders(border / pixelsPerUnit, rect);
            for (int i = 0; i < 2; i++)
            {
                if (local[i] <= adjustedBorder[i])
                    continue;
                if (rect.size[i] - local[i] <= adjustedBorder[i + 2])
                {
                    local[i] -= rect.size[i] - spriteRect.size[i];
                    continue;
                }
                if (type == ImageType.Sliced)
                {
                    float lerp = Mathf.InverseLerp(adjustedBorder[i], rect.size[i] - adjustedBorder[i + 2], local[i]);
                    local[i] = Mathf.Lerp(border[i], spriteRect.size[i] - border[i + 2], lerp);
                }
                else
                {
                    local[i] -= adjustedBorder[i];
                    local[i] = Mathf.Repeat(local[i], spriteRect.size[i] - border[i] - border[i + 2]);
                    local[i] += border[i];
                }
            }
            return local;
        }
    }
}
