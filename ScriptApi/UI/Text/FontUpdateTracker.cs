using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // For each font, the enabled UI texts drawn with it, so a rebuild of the
    // font's glyph texture reaches exactly those texts. Texts track themselves
    // on enable and on a font change and untrack on disable. The handler is
    // subscribed once, when the class is first used: subscribing again for
    // every new list would run it once more per rebuild each time a font's
    // texts came back (a scene change, say). Main thread only.
    public static class FontUpdateTracker
    {
        static Dictionary<Font, List<Text>> m_Tracked = new Dictionary<Font, List<Text>>();

        static FontUpdateTracker()
        {
            Font.textureRebuilt += RebuildForFont;
        }

        public static void TrackText(Text t)
        {
            Font font = t.font;
            if (font == null)
                return;
            List<Text> texts;
            if (!m_Tracked.TryGetValue(font, out texts))
            {
                texts = new List<Text>();
                m_Tracked.Add(font, texts);
            }
            for (int i = 0; i < texts.Count; i++)
                if (texts[i] == t)
                    return;
            texts.Add(t);
        }

        public static void UntrackText(Text t)
        {
            Font font = t.font;
            if (font == null)
                return;
            List<Text> texts;
            if (!m_Tracked.TryGetValue(font, out texts))
                return;
            texts.Remove(t);
            if (texts.Count == 0)
                m_Tracked.Remove(font);
        }

        // A text that removes itself during its call shortens the list; the
        // one that moved into its place waits for the next rebuild.
        static void RebuildForFont(Font font)
        {
            List<Text> texts;
            if (font == null || !m_Tracked.TryGetValue(font, out texts))
                return;
            for (int i = 0; i < texts.Count; i++)
                texts[i].FontTextureChanged();
        }

        // How many texts are tracked for the font (0 without a list).
        internal static int TrackedCount(Font font)
        {
            List<Text> texts;
            return font != null && m_Tracked.TryGetValue(font, out texts) ? texts.Count : 0;
        }
    }
}
