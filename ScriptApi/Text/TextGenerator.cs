using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // Lays text out for the UI: vertices, caret positions and lines of a text
    // in a box (TextGenerationSettings). A generator remembers its last text
    // and settings and runs no layout when asked for the same again; its
    // three result lists are made once and reused. It owns a native
    // generator, released by Dispose or the finaliser, once; a released
    // generator raises NullReferenceException from the engine. Main thread.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class TextGenerator : IDisposable
    {
        internal IntPtr m_Ptr;  // the native generator; first field, written by Init
        string m_LastString;
        TextGenerationSettings m_LastSettings;  // as the caller gave them
        bool m_HasGenerated;
        bool m_LastValid;
        readonly List<UIVertex> m_Verts;
        readonly List<UICharInfo> m_Characters;
        readonly List<UILineInfo> m_Lines;
        bool m_CachedVerts;
        bool m_CachedCharacters;
        bool m_CachedLines;

        public TextGenerator() : this(50) {}

        // Lists for initialCapacity characters: four vertices each, one spare character, twenty lines.
        public TextGenerator(int initialCapacity)
        {
            m_Verts = new List<UIVertex>((initialCapacity + 1) * 4);
            m_Characters = new List<UICharInfo>(initialCapacity + 1);
            m_Lines = new List<UILineInfo>(20);
            Init();
        }

        ~TextGenerator()
        {
            ((IDisposable)this).Dispose();
        }

        public void Dispose()
        {
            Dispose_cpp();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Dispose_cpp();

        // The next Populate lays out again.
        public void Invalidate()
        {
            m_HasGenerated = false;
        }

        // The last result when the text and the settings equal the last ones.
        public bool Populate(string str, TextGenerationSettings settings)
        {
            if (m_HasGenerated && str == m_LastString && settings.Equals(m_LastSettings))
                return m_LastValid;
            return PopulateAlways(str, settings);
        }

        bool PopulateAlways(string str, TextGenerationSettings settings)
        {
            m_LastString = str;
            m_HasGenerated = true;
            m_CachedVerts = false;
            m_CachedCharacters = false;
            m_CachedLines = false;
            m_LastSettings = settings;
            TextGenerationSettings validated = ValidatedSettings(settings);
            m_LastValid = Populate_Internal(str, validated.font, validated.color, validated.fontSize,
                validated.scaleFactor, validated.lineSpacing, validated.fontStyle, validated.richText,
                validated.resizeTextForBestFit, validated.resizeTextMinSize, validated.resizeTextMaxSize,
                validated.verticalOverflow, validated.horizontalOverflow, validated.updateBounds, validated.textAnchor,
                validated.generationExtents, validated.pivot, validated.generateOutOfBounds);
            return m_LastValid;
        }

        // A font that cannot render arbitrary sizes (none, destroyed, not
        // dynamic) gets size 0, style Normal and no best fit, with a warning.
        TextGenerationSettings ValidatedSettings(TextGenerationSettings settings)
        {
            if (settings.font != null && settings.font.dynamic)
                return settings;
            if (settings.fontSize != 0 || settings.fontStyle != FontStyle.Normal)
            {
                Debug.LogWarning(ScriptApiTexts.FontSizeAndStyleNeedDynamicFont);
                settings.fontSize = 0;
                settings.fontStyle = FontStyle.Normal;
            }
            if (settings.resizeTextForBestFit)
            {
                Debug.LogWarning(ScriptApiTexts.BestFitNeedsDynamicFont);
                settings.resizeTextForBestFit = false;
            }
            return settings;
        }

        // The width the text takes unbounded.
        public float GetPreferredWidth(string str, TextGenerationSettings settings)
        {
            settings.horizontalOverflow = HorizontalWrapMode.Overflow;
            settings.verticalOverflow = VerticalWrapMode.Overflow;
            settings.updateBounds = true;
            Populate(str, settings);
            return rectExtents.width;
        }

        // The height the text takes unbounded in height.
        public float GetPreferredHeight(string str, TextGenerationSettings settings)
        {
            settings.verticalOverflow = VerticalWrapMode.Overflow;
            settings.updateBounds = true;
            Populate(str, settings);
            return rectExtents.height;
        }

        bool Populate_Internal(string str, Font font, Color color, int fontSize, float scaleFactor, float lineSpacing,
                               FontStyle style, bool richText, bool resizeTextForBestFit, int resizeTextMinSize,
                               int resizeTextMaxSize, VerticalWrapMode verticalOverFlow,
                               HorizontalWrapMode horizontalOverflow, bool updateBounds, TextAnchor anchor,
                               Vector2 extents, Vector2 pivot, bool generateOutOfBounds)
        {
            return Populate_Internal_cpp(str, font, color, fontSize, scaleFactor, lineSpacing, style, richText,
                resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize, (int)verticalOverFlow,
                (int)horizontalOverflow, updateBounds, anchor, extents.x, extents.y, pivot.x, pivot.y,
                generateOutOfBounds);
        }

        bool Populate_Internal_cpp(string str, Font font, Color color, int fontSize, float scaleFactor,
                                   float lineSpacing, FontStyle style, bool richText, bool resizeTextForBestFit,
                                   int resizeTextMinSize, int resizeTextMaxSize, int verticalOverFlow,
                                   int horizontalOverflow, bool updateBounds, TextAnchor anchor, float extentsX,
                                   float extentsY, float pivotX, float pivotY, bool generateOutOfBounds)
        {
            return INTERNAL_CALL_Populate_Internal_cpp(this, str, font, ref color, fontSize, scaleFactor, lineSpacing,
                style, richText, resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize, verticalOverFlow,
                horizontalOverflow, updateBounds, anchor, extentsX, extentsY, pivotX, pivotY, generateOutOfBounds);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Populate_Internal_cpp(TextGenerator self, string str, Font font,
            ref Color color, int fontSize, float scaleFactor, float lineSpacing, FontStyle style, bool richText,
            bool resizeTextForBestFit, int resizeTextMinSize, int resizeTextMaxSize, int verticalOverFlow,
            int horizontalOverflow, bool updateBounds, TextAnchor anchor, float extentsX, float extentsY,
            float pivotX, float pivotY, bool generateOutOfBounds);

        // The box of the last layout: x and y are 0.
        public Rect rectExtents
        {
            get
            {
                Rect extents;
                INTERNAL_get_rectExtents(out extents);
                return extents;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rectExtents(out Rect value);

        // Counts of the last layout; 0 when it failed.
        public extern int vertexCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int characterCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int lineCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int fontSizeUsedForBestFit { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The characters that have a glyph quad: four vertices each, after
        // the four that every layout ends with.
        public int characterCountVisible
        {
            get
            {
                if (string.IsNullOrEmpty(m_LastString))
                    return 0;
                return Math.Min(m_LastString.Length, Math.Max(0, (vertexCount - 4) / 4));
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetVerticesInternal(object vertices);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetCharactersInternal(object characters);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetLinesInternal(object lines);

        // Fill the caller's list (a list too short for the results gets a new
        // item array); they leave the generator's own lists alone.
        public void GetVertices(List<UIVertex> vertices) { GetVerticesInternal(vertices); }
        public void GetCharacters(List<UICharInfo> characters) { GetCharactersInternal(characters); }
        public void GetLines(List<UILineInfo> lines) { GetLinesInternal(lines); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern UIVertex[] GetVerticesArray();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern UICharInfo[] GetCharactersArray();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern UILineInfo[] GetLinesArray();

        // The generator's own lists, filled from the last layout when first read after it.
        public IList<UIVertex> verts
        {
            get
            {
                if (!m_CachedVerts)
                {
                    GetVerticesInternal(m_Verts);
                    m_CachedVerts = true;
                }
                return m_Verts;
            }
        }

        public IList<UICharInfo> characters
        {
            get
            {
                if (!m_CachedCharacters)
                {
                    GetCharactersInternal(m_Characters);
                    m_CachedCharacters = true;
                }
                return m_Characters;
            }
        }

        public IList<UILineInfo> lines
        {
            get
            {
                if (!m_CachedLines)
                {
                    GetLinesInternal(m_Lines);
                    m_CachedLines = true;
                }
                return m_Lines;
            }
        }
    }
}
