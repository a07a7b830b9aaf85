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

        public int fillOrigin
        {
            get { return m_FillOrigin; }
            set
            {
                if (SetPropertyUtility.SetStruct(ref m_FillOrigin, value))
                    SetVerticesDirty();
            }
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
            if (m_FillOrigin < 0)
                m_FillOrigin = 0;
            else if ((m_FillMethod == FillMethod.Horizontal || m_FillMethod == FillMethod.Vertical) && m_FillOrigin > 1)
                m_FillOrigin = 0;
            else if (m_FillOrigin > 3)
                m_FillOrigin = 0;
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
                if (m_FillCenter)
                {
                    for (float y1 = yMin; y1 < yMax; y1 += tileHeight)
                    {
                        float y2 = y1 + tileHeight;
                        float clipV = ClipEnd(y1, ref y2, yMax, uvMin.y, uvMax.y);
                        for (float x1 = xMin; x1 < xMax; x1 += tileWidth)
                        {
                            float x2 = x1 + tileWidth;
                            float clipU = ClipEnd(x1, ref x2, xMax, uvMin.x, uvMax.x);
                            AddQuad(vh, new Vector2(x1, y1) + offset, new Vector2(x2, y2) + offset, c, uvMin, new Vector2(clipU, clipV));
                        }
                    }
                }
                if (hasBorder)
                {
                    for (float y1 = yMin; y1 < yMax; y1 += tileHeight)
                    {
                        float y2 = y1 + tileHeight;
                        float clipV = ClipEnd(y1, ref y2, yMax, uvMin.y, uvMax.y);
                        AddQuad(vh, new Vector2(0, y1) + offset, new Vector2(xMin, y2) + offset, c, new Vector2(outer.x, uvMin.y),
                                new Vector2(uvMin.x, clipV));
                        AddQuad(vh, new Vector2(xMax, y1) + offset, new Vector2(rect.width, y2) + offset, c, new Vector2(uvMax.x, uvMin.y),
                                new Vector2(outer.z, clipV));
                    }
                    for (float x1 = xMin; x1 < xMax; x1 += tileWidth)
                    {
                        float x2 = x1 + tileWidth;
                        float clipU = ClipEnd(x1, ref x2, xMax, uvMin.x, uvMax.x);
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
