using System;
using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The graphic that shows a string. The engine's text generator lays it
    // out with settings from the text's font data and rect transform; the
    // generator's glyph quads (four vertices each, then four trailing ones
    // that are not drawn) become the mesh. The text answers preferred sizes
    // to auto-layout with a generator of its own, so measuring never replaces
    // the drawn result, and it follows its font's glyph texture through the
    // font update tracker. Main thread only.
    [ComponentMenu("UI/Text", 10)]
    public class Text : MaskableGraphic, ILayoutElement
    {
        [SerializeField] FontData m_FontData = FontData.defaultFontData;
        [SerializeField] [MultiLineText(3, 10)] protected string m_Text = String.Empty;

        TextGenerator m_TextCache;
        TextGenerator m_TextCacheForLayout;

        // True while this text populates its own mesh: a glyph-texture change
        // its own request causes is not a reason to rebuild again.
        [NonSerialized] protected bool m_DisableFontTextureRebuiltCallback = false;

        readonly UIVertex[] m_TempVerts = new UIVertex[4];

        protected Text() { }

        public TextGenerator cachedTextGenerator
        {
            get { return m_TextCache ?? (m_TextCache = m_Text.Length != 0 ? new TextGenerator(m_Text.Length) : new TextGenerator()); }
        }

        public TextGenerator cachedTextGeneratorForLayout
        {
            get { return m_TextCacheForLayout ?? (m_TextCacheForLayout = new TextGenerator()); }
        }

        // The font's glyph texture when there is one, else the material's own.
        public override Texture mainTexture
        {
            get
            {
                if (font != null && font.material != null && font.material.mainTexture != null)
                    return font.material.mainTexture;
                if (m_Material != null)
                    return m_Material.mainTexture;
                return base.mainTexture;
            }
        }

        public void FontTextureChanged()
        {
            if (this == null)
            {
                FontUpdateTracker.UntrackText(this);
                return;
            }
            if (m_DisableFontTextureRebuiltCallback)
                return;
            cachedTextGenerator.Invalidate();
            if (!IsActive())
                return;
            if (CanvasUpdateRegistry.IsRebuildingGraphics() || CanvasUpdateRegistry.IsRebuildingLayout())
                UpdateGeometry();
            else
                SetAllDirty();
        }

        // The font data's font; without one (or once it is destroyed) the
        // built-in default font, so that a text named no font draws as text.
        public Font font
        {
            get { return m_FontData.font != null ? m_FontData.font : Font.builtinDefault; }
            set
            {
                if (m_FontData.font == value)
                    return;
                FontUpdateTracker.UntrackText(this);
                m_FontData.font = value;
                FontUpdateTracker.TrackText(this);
                SetAllDirty();
            }
        }

        // An empty value marks the layout dirty as well as the vertices, so
        // a fitter or group around the label shrinks in the same update.
        public virtual string text
        {
            get { return m_Text; }
            set
            {
                if (String.IsNullOrEmpty(value))
                {
                    if (String.IsNullOrEmpty(m_Text))
                        return;
                    m_Text = "";
                    SetVerticesDirty();
                    SetLayoutDirty();
                }
                else if (m_Text != value)
                {
                    m_Text = value;
                    SetVerticesDirty();
                    SetLayoutDirty();
                }
            }
        }

        void Changed()
        {
            SetVerticesDirty();
            SetLayoutDirty();
        }

        public bool supportRichText
        {
            get { return m_FontData.richText; }
            set { if (m_FontData.richText != value) { m_FontData.richText = value; Changed(); } }
        }

        public bool resizeTextForBestFit
        {
            get { return m_FontData.bestFit; }
            set { if (m_FontData.bestFit != value) { m_FontData.bestFit = value; Changed(); } }
        }

        public int resizeTextMinSize
        {
            get { return m_FontData.minSize; }
            set { if (m_FontData.minSize != value) { m_FontData.minSize = value; Changed(); } }
        }

        public int resizeTextMaxSize
        {
            get { return m_FontData.maxSize; }
            set { if (m_FontData.maxSize != value) { m_FontData.maxSize = value; Changed(); } }
        }

        public TextAnchor alignment
        {
            get { return m_FontData.alignment; }
            set { if (m_FontData.alignment != value) { m_FontData.alignment = value; Changed(); } }
        }

        public int fontSize
        {
            get { return m_FontData.fontSize; }
            set { if (m_FontData.fontSize != value) { m_FontData.fontSize = value; Changed(); } }
        }

        public int horizontalOverflow
        {
            get { return m_FontData.horizontalOverflow; }
            set { if (m_FontData.horizontalOverflow != value) { m_FontData.horizontalOverflow = value; Changed(); } }
        }

        public int verticalOverflow
        {
            get { return m_FontData.verticalOverflow; }
            set { if (m_FontData.verticalOverflow != value) { m_FontData.verticalOverflow = value; Changed(); } }
        }

        public float lineSpacing
        {
            get { return m_FontData.lineSpacing; }
            set { if (m_FontData.lineSpacing != value) { m_FontData.lineSpacing = value; Changed(); } }
        }

        public FontStyle fontStyle
        {
            get { return m_FontData.fontStyle; }
            set { if (m_FontData.fontStyle != value) { m_FontData.fontStyle = value; Changed(); } }
        }

        // Generator pixels per rect unit: the canvas's scale for a dynamic
        // font (or none), and for a bitmap font the ratio of its own size to
        // the size asked for.
        public float pixelsPerUnit
        {
            get
            {
                Canvas localCanvas = canvas;
                if (localCanvas == null)
                    return 1f;
                if (font == null || font.dynamic)
                    return localCanvas.scaleFactor;
                if (m_FontData.fontSize <= 0 || font.fontSize <= 0)
                    return 1f;
                return font.fontSize / (float)m_FontData.fontSize;
            }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            cachedTextGenerator.Invalidate();
            FontUpdateTracker.TrackText(this);
        }

        protected override void OnDisable()
        {
            FontUpdateTracker.UntrackText(this);
            base.OnDisable();
        }

        protected override void UpdateGeometry()
        {
            if (font != null)
                base.UpdateGeometry();
            else if (!m_ReportedNoFont)
            {
                m_ReportedNoFont = true;
                Debug.LogWarning(string.Format(UITexts.TextWithoutFont, name), this);
            }
        }

        // Whether a text without any font was reported (once a text).
        [NonSerialized] bool m_ReportedNoFont;

        public TextGenerationSettings GetGenerationSettings(Vector2 extents)
        {
            TextGenerationSettings settings = new TextGenerationSettings();
            bool dynamicFont = font != null && font.dynamic;
            settings.generationExtents = extents;
            if (dynamicFont)
            {
                settings.fontSize = m_FontData.fontSize;
                settings.resizeTextMinSize = m_FontData.minSize;
                settings.resizeTextMaxSize = m_FontData.maxSize;
            }
            settings.textAnchor = m_FontData.alignment;
            settings.scaleFactor = pixelsPerUnit;
            settings.color = color;
            settings.font = font;
            settings.pivot = rectTransform.pivot;
            settings.richText = m_FontData.richText;
            settings.lineSpacing = m_FontData.lineSpacing;
            settings.fontStyle = m_FontData.fontStyle;
            settings.resizeTextForBestFit = m_FontData.bestFit;
            settings.updateBounds = false;
            settings.horizontalOverflow = (HorizontalWrapMode)m_FontData.horizontalOverflow;
            settings.verticalOverflow = (VerticalWrapMode)m_FontData.verticalOverflow;
            settings.generateOutOfBounds = false;
            return settings;
        }

        // The point of the rect an alignment refers to, relative to the rect.
        public static Vector2 GetTextAnchorPivot(TextAnchor anchor)
        {
            switch (anchor)
            {
                case TextAnchor.LowerLeft: return new Vector2(0f, 0f);
                case TextAnchor.LowerCenter: return new Vector2(0.5f, 0f);
                case TextAnchor.LowerRight: return new Vector2(1f, 0f);
                case TextAnchor.MiddleLeft: return new Vector2(0f, 0.5f);
                case TextAnchor.MiddleCenter: return new Vector2(0.5f, 0.5f);
                case TextAnchor.MiddleRight: return new Vector2(1f, 0.5f);
                case TextAnchor.UpperLeft: return new Vector2(0f, 1f);
                case TextAnchor.UpperCenter: return new Vector2(0.5f, 1f);
                case TextAnchor.UpperRight: return new Vector2(1f, 1f);
                default: return Vector2.zero;
            }
        }

        protected override void OnPopulateMesh(Mesh toFill)
        {
            if (font == null)
                return;
            m_DisableFontTextureRebuiltCallback = true;
            try
            {
                Vector2 extents = rectTransform.rect.size;
                TextGenerationSettings settings = GetGenerationSettings(extents);
                cachedTextGenerator.Populate(text, settings);

                Rect rect = rectTransform.rect;
                Vector2 textAnchorPivot = GetTextAnchorPivot(m_FontData.alignment);
                Vector2 refPoint = Vector2.zero;
                refPoint.x = textAnchorPivot.x == 1 ? rect.xMax : rect.xMin;
                refPoint.y = textAnchorPivot.y == 0 ? rect.yMin : rect.yMax;
                Vector2 roundingOffset = PixelAdjustPoint(refPoint) - refPoint;

                IList<UIVertex> verts = cachedTextGenerator.verts;
                float unitsPerPixel = 1 / pixelsPerUnit;
                int vertCount = verts.Count - 4;
                using (VertexHelper vh = new VertexHelper())
                {
                    for (int i = 0; i < vertCount; ++i)
                    {
                        int tempVertsIndex = i & 3;
                        m_TempVerts[tempVertsIndex] = verts[i];
                        m_TempVerts[tempVertsIndex].position *= unitsPerPixel;
                        if (roundingOffset != Vector2.zero)
                        {
                            m_TempVerts[tempVertsIndex].position.x += roundingOffset.x;
                            m_TempVerts[tempVertsIndex].position.y += roundingOffset.y;
                        }
                        if (tempVertsIndex == 3)
                            vh.AddUIVertexQuad(m_TempVerts);
                    }
                    vh.FillMesh(toFill);
                }
            }
            finally
            {
                m_DisableFontTextureRebuiltCallback = false;
            }
        }

        public virtual void CalculateLayoutInputHorizontal() { }
        public virtual void CalculateLayoutInputVertical() { }

        public virtual float minWidth { get { return 0; } }

        public virtual float preferredWidth
        {
            get
            {
                TextGenerationSettings settings = GetGenerationSettings(Vector2.zero);
                return cachedTextGeneratorForLayout.GetPreferredWidth(m_Text, settings) / pixelsPerUnit;
            }
        }

        public virtual float flexibleWidth { get { return -1; } }
        public virtual float minHeight { get { return 0; } }

        public virtual float preferredHeight
        {
            get
            {
                TextGenerationSettings settings = GetGenerationSettings(new Vector2(rectTransform.rect.size.x, 0f));
                return cachedTextGeneratorForLayout.GetPreferredHeight(m_Text, settings) / pixelsPerUnit;
            }
        }

        public virtual float flexibleHeight { get { return -1; } }
        public virtual int layoutPriority { get { return 0; } }
    }
}
