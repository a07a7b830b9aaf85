using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The web page screen: a 60-pixel header bar with the item's title and
    // a back button to the content list; the web view lies below it. On the
    // root canvas of the web page scene, which also carries the screen.
    public class WebPageLayout : MonoBehaviour
    {
        public const float HeaderHeight = 60;  // pixels

        void Awake()
        {
            GameObject root = gameObject;
            ScreenParts.Screen(root);
            ScreenParts.Paint(ScreenParts.Fill("Backdrop", root), ScreenParts.Backdrop);
            GameObject header = ScreenParts.Rect("Header", root, ScreenParts.TopLeft, Vector2.one, new Vector2(0.5f, 1),
                                                 Vector2.zero, new Vector2(0, HeaderHeight));
            ScreenParts.Paint(header, ScreenParts.Accent);
            GameObject title = ScreenParts.Rect("Title", header, Vector2.zero, Vector2.one, ScreenParts.Centre, Vector2.zero,
                                                new Vector2(-120, 0));
            ScreenParts.Label(title, 18, Color.white, TextAnchor.MiddleCenter);
            GameObject back = ScreenParts.Rect("Back", header, ScreenParts.Left, ScreenParts.Left, ScreenParts.Left,
                                               new Vector2(10, 0), new Vector2(44, 36));
            LabelBackButton backButton = back.AddComponent<LabelBackButton>();
            Button button = ScreenParts.CaptionedButton(back, "", ScreenParts.Ink);
            backButton.Label = back.GetComponentInChildren<Text>();
            button.onClick.AddListener(backButton.GoBack);

            WebPageScreen screen = root.AddComponent<WebPageScreen>();
            screen.HeaderRoot = root.transform;
            screen.Header = (RectTransform)header.transform;
        }
    }
}
