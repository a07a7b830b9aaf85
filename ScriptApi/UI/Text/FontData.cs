using System;

namespace KyvexEngine.UI
{
    // The stored font and layout settings of a text graphic. Text turns it
    // into generation settings; the properties are plain reads and writes, and
    // the owning text compares values and marks itself dirty. Loading clamps
    // the three sizes to 0..300 and corrects nothing else. Main thread only.
    [Serializable]
    public class FontData : ISerializationCallbackReceiver
    {
        public const int kMaxFontSize = 300;

        [FormerlySerializedAs("font")]
        [SerializeField] Font m_Font;
        [FormerlySerializedAs("fontSize")]
        [SerializeField] int m_FontSize = 14;              // points
        [FormerlySerializedAs("fontStyle")]
        [SerializeField] FontStyle m_FontStyle = FontStyle.Normal;
        [SerializeField] bool m_BestFit = false;
        [SerializeField] int m_MinSize = 10;               // points, the smallest best fit may use
        [SerializeField] int m_MaxSize = 40;               // points, the largest best fit may use
        [FormerlySerializedAs("alignment")]
        [SerializeField] TextAnchor m_Alignment = TextAnchor.UpperLeft;
        [FormerlySerializedAs("richText")]
        [SerializeField] bool m_RichText = true;
        [SerializeField] int m_HorizontalOverflow;  // 0 wrap at the rect's width, 1 overflow
        [SerializeField] int m_VerticalOverflow;    // 0 drop lines below the rect, 1 overflow
        [SerializeField] float m_LineSpacing = 1f;  // line height factor

        // A new record each call, so changing one changes no later default.
        public static FontData defaultFontData { get { return new FontData(); } }

        public Font font { get { return m_Font; } set { m_Font = value; } }
        public int fontSize { get { return m_FontSize; } set { m_FontSize = value; } }
        public FontStyle fontStyle { get { return m_FontStyle; } set { m_FontStyle = value; } }
        public bool bestFit { get { return m_BestFit; } set { m_BestFit = value; } }
        public int minSize { get { return m_MinSize; } set { m_MinSize = value; } }
        public int maxSize { get { return m_MaxSize; } set { m_MaxSize = value; } }
        public TextAnchor alignment { get { return m_Alignment; } set { m_Alignment = value; } }
        public bool richText { get { return m_RichText; } set { m_RichText = value; } }
        public int horizontalOverflow { get { return m_HorizontalOverflow; } set { m_HorizontalOverflow = value; } }
        public int verticalOverflow { get { return m_VerticalOverflow; } set { m_VerticalOverflow = value; } }
        public float lineSpacing { get { return m_LineSpacing; } set { m_LineSpacing = value; } }

        void ISerializationCallbackReceiver.OnBeforeSerialize() { }

        void ISerializationCallbackReceiver.OnAfterDeserialize()
        {
            m_FontSize = Mathf.Clamp(m_FontSize, 0, kMaxFontSize);
            m_MinSize = Mathf.Clamp(m_MinSize, 0, kMaxFontSize);
            m_MaxSize = Mathf.Clamp(m_MaxSize, 0, kMaxFontSize);
        }
    }
}
