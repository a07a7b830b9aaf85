using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The content list of the selected catalog entry: the navigation bar
    // (back to home, the entry's name upper-cased, the help button that
    // opens the tutorial), then a vertical grid over the rest of the
    // screen: a header row with the hint, then one 80-pixel panel an item
    // with its number, title and size on the left and its state's group on
    // the right: Download; a busy label; Open and Delete, with Update over
    // Open when the file is not the catalog's; a web page's "open" mark.
    // A tap anywhere on a panel opens its item, as a scanned code does.
    // On the root canvas of the content list scene.
    public class ContentListLayout : MonoBehaviour
    {
        public const float HeaderHeight = 36;  // pixels
        public const float PanelHeight = 80;   // pixels
        public const float ButtonWidth = 60;   // pixels: Open, Update, Delete
        public const float GroupMargin = 10;   // pixels from the panel's right end

        void Awake()
        {
            GameObject root = gameObject;
            ScreenParts.Screen(root);
            ScreenParts.Paint(ScreenParts.Fill("Backdrop", root), ScreenParts.Backdrop);
            GameObject prefabs = ScreenParts.PrefabHolder(root);

            GameObject grid = ScreenParts.Rect("ContentGrid", root, Vector2.zero, Vector2.one, new Vector2(0.5f, 0),
                                               Vector2.zero, new Vector2(0, -NavigationBar.Height));
            // The content and its rows span the view's width, whichever way the device is turned.
            RectTransform content = ScreenParts.ScrollView(grid, false, ScreenParts.TopLeft, Vector2.one,
                                                           ScreenParts.TopLeft);

            ContentGridView view = grid.AddComponent<ContentGridView>();
            view.HeaderPrefab = Header(prefabs);
            view.PanelPrefab = Panel(prefabs);
            view.Content = content.gameObject;

            NavigationBar bar = NavigationBar.Make(root, NavigationBar.BackToHome, false, false, "");
            bar.TitleLabel.gameObject.AddComponent<CatalogTitleLabel>();
            bar.Control<TutorialButton>(AppTexts.HelpCaption, true, 40);
        }

        static GameObject Row(string name, GameObject prefabs, float height, Color colour)
        {
            GameObject row = ScreenParts.Rect(name, prefabs, ScreenParts.TopLeft, Vector2.one, ScreenParts.TopLeft,
                                              Vector2.zero, new Vector2(0, height));
            ScreenParts.Paint(row, colour);
            return row;
        }

        static GameObject Header(GameObject prefabs)
        {
            GameObject header = Row("Header", prefabs, HeaderHeight, ScreenParts.Backdrop);
            GameObject hint = ScreenParts.Rect(AppTexts.ListHintName, header, Vector2.zero, Vector2.one, ScreenParts.Centre, Vector2.zero,
                                               new Vector2(-20, 0));
            ScreenParts.Label(hint, 13, ScreenParts.Ink, TextAnchor.MiddleLeft).text = AppTexts.ContentListHint;
            return header;
        }

        // A left-aligned line of text `width` pixels wide, half as high again
        // as its font (smaller down to `smallest` when it would not fit).
        static Text Text(GameObject panel, string name, float x, float y, float width, int size, int smallest)
        {
            GameObject holder = ScreenParts.Rect(name, panel, ScreenParts.Left, ScreenParts.Left, ScreenParts.Left,
                                                 new Vector2(x, y), new Vector2(width, size * 1.5f));
            return ScreenParts.FittingLabel(holder, size, smallest, ScreenParts.Ink, TextAnchor.MiddleLeft);
        }

        // The same line from `x` to `rightMargin` pixels before the panel's
        // right end, so that it widens with the panel when the screen turns.
        static Text StretchedText(GameObject panel, string name, float x, float y, float rightMargin, int size, int smallest)
        {
            GameObject holder = ScreenParts.Rect(name, panel, ScreenParts.Left, new Vector2(1, 0.5f), ScreenParts.Left,
                                                 new Vector2(x, y), new Vector2(-(x + rightMargin), size * 1.5f));
            return ScreenParts.FittingLabel(holder, size, smallest, ScreenParts.Ink, TextAnchor.MiddleLeft);
        }

        // A group (or a control of one) at the panel's right, `right` pixels from its end.
        static GameObject RightPart(GameObject panel, string name, float right, float width)
        {
            return ScreenParts.Rect(name, panel, new Vector2(1, 0.5f), new Vector2(1, 0.5f), new Vector2(1, 0.5f),
                                    new Vector2(-right, 0), new Vector2(width, 36));
        }

        static Button PanelButton(GameObject holder, string caption, Color colour)
        {
            Button button = ScreenParts.CaptionedButton(holder, caption, colour);
            UISounds.AddClick(holder);
            return button;
        }

        static GameObject Panel(GameObject prefabs)
        {
            GameObject panel = Row("Panel", prefabs, PanelHeight, ScreenParts.Card);
            Button tap = panel.AddComponent<Button>();
            tap.targetGraphic = panel.GetComponent<Image>();
            UISounds.AddClick(panel);
            ContentItemPanel itemPanel = panel.AddComponent<ContentItemPanel>();
            itemPanel.NumberText = Text(panel, "Number", 10, 0, 40, 24, 12);
            // Clear of the widest right group (Open and Delete, 136 pixels): 120 pixels on a 320-pixel panel.
            itemPanel.TitleText = StretchedText(panel, "Title", 56, 12, 144, 16, 10);
            itemPanel.SizeLabel = Text(panel, "Size", 56, -14, 110, 13, 10);

            float second = GroupMargin + ButtonWidth + 6;  // the right end of the second button from the right
            itemPanel.NotDownloadedGroup = RightPart(panel, "NotDownloaded", GroupMargin, 90);
            Button download = PanelButton(itemPanel.NotDownloadedGroup, AppTexts.DownloadCaption, ScreenParts.Accent);
            itemPanel.DownloadingGroup = RightPart(panel, "Downloading", GroupMargin, 90);
            ScreenParts.Label(itemPanel.DownloadingGroup, 12, ScreenParts.Ink, TextAnchor.MiddleCenter).text =
                AppTexts.DownloadingText;
            itemPanel.DownloadedGroup = RightPart(panel, "Downloaded", GroupMargin, second + ButtonWidth - GroupMargin);
            Button delete = PanelButton(RightPart(itemPanel.DownloadedGroup, "Delete", 0, ButtonWidth),
                                        AppTexts.DeleteCaption, ScreenParts.Ink);
            Button open = PanelButton(RightPart(itemPanel.DownloadedGroup, "Open", second - GroupMargin, ButtonWidth),
                                      AppTexts.OpenCaption, ScreenParts.Accent);
            itemPanel.UpdateGroup = RightPart(panel, "Update", second, ButtonWidth);
            Button update = PanelButton(itemPanel.UpdateGroup, AppTexts.UpdateCaption, ScreenParts.Alert);
            itemPanel.DownloadButtons = new[] { download, update };
            itemPanel.DeleteButtons = new[] { delete };
            itemPanel.OpenButtons = new[] { tap, open };

            GameObject webMark = RightPart(panel, "WebPage", GroupMargin, 90);
            ScreenParts.Label(webMark, 14, ScreenParts.Accent, TextAnchor.MiddleRight).text = AppTexts.WebPageMarkText;
            panel.AddComponent<WebPageMark>().Mark = webMark;
            return panel;
        }
    }
}
