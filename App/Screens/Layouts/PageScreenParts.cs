using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // What the page screens share.
    public static class PageScreenParts
    {
        public const float HintHeight = 44;  // pixels
        public const float TopMargin = NavigationBar.Height + 10;  // pixels kept free at the top for the navigation bar

        // A shaded strip along the bottom edge with the text in it.
        public static GameObject Hint(GameObject root, string text)
        {
            GameObject hint = ScreenParts.Rect("Hint", root, Vector2.zero, new Vector2(1, 0), new Vector2(0.5f, 0), Vector2.zero,
                                               new Vector2(0, HintHeight));
            ScreenParts.Paint(hint, ScreenParts.Shade);
            ScreenParts.Label(ScreenParts.Fill("Text", hint), 15, Color.white, TextAnchor.MiddleCenter).text = text;
            return hint;
        }
    }
}
