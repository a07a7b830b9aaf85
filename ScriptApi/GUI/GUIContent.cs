namespace KyvexEngine
{
    // What a control shows: a text, an image and a tooltip. The engine reads
    // the first three instance fields in this order. Controls that take a
    // plain string fill one shared scratch record instead of making one;
    // the end of every GUI pass empties the scratch records.
    public class GUIContent
    {
        string m_Text = string.Empty;
        Texture m_Image;
        string m_Tooltip = string.Empty;

        static readonly GUIContent textScratch = new GUIContent();
        static readonly GUIContent imageScratch = new GUIContent();
        static readonly GUIContent textImageScratch = new GUIContent();

        // The content controls draw without content.
        public static readonly GUIContent none = new GUIContent("");

        public GUIContent() {}

        public GUIContent(string text) { m_Text = text; }

        public GUIContent(GUIContent src)
        {
            m_Text = src.m_Text;
            m_Image = src.m_Image;
            m_Tooltip = src.m_Tooltip;
        }

        public string text { get { return m_Text; } set { m_Text = value; } }
        public Texture image { set { m_Image = value; } }
        public string tooltip { get { return m_Tooltip; } }

        // The text scratch record holding text (and no tooltip); valid until the next call.
        internal static GUIContent ScratchText(string text)
        {
            textScratch.m_Text = text;
            textScratch.m_Tooltip = string.Empty;
            return textScratch;
        }

        // Lets go of every string and texture the scratch records hold.
        internal static void ResetScratch()
        {
            textScratch.m_Text = null;
            textScratch.m_Tooltip = string.Empty;
            imageScratch.m_Image = null;
            imageScratch.m_Tooltip = string.Empty;
            textImageScratch.m_Text = null;
            textImageScratch.m_Image = null;
        }
    }
}
