using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The content list: a vertical grid over the whole screen, a header
    // with the selected entry's name, then one 80-pixel panel an item with
    // its number, title and size on the left and its state's group on the
    // right (Download, a busy label, Delete with an Update button beside
    // it). On the root canvas of the content list scene.
    public class ContentListLayout : MonoBehaviour
    {
        public const float HeaderHeight = 60;  // pixels
        public const float PanelHeight = 80;   // pixels

        void Awake()
        {
            GameObject root = gameObject;
            ScreenParts.Screen(root);
            ScreenParts.Paint(ScreenParts.Fill("Backdrop", root), ScreenParts.Backdrop);
            GameObject prefabs = ScreenParts.PrefabHolder(root);
            float width = Screen.width;  // the root canvas is the screen, in pixels

            GameObject grid = ScreenParts.Fill("ContentGrid", root);
            RectTransform content = ScreenParts.ScrollView(grid, false, ScreenParts.TopLeft, ScreenParts.TopLeft,
                                                           ScreenParts.TopLeft);
            content.sizeDelta = new Vector2(width, 0);

            ContentGridView view = grid.AddComponent<ContentGridView>();
            view.HeaderPrefab = Header(prefabs, width);
            view.PanelPrefab = Panel(prefabs, width);
            view.Content = content.gameObject;
        }

        static GameObject Row(string name, GameObject prefabs, float width, float height, Color colour)
        {
            GameObject row = ScreenParts.Rect(name, prefabs, ScreenParts.TopLeft, ScreenParts.TopLeft, ScreenParts.TopLeft,
                                              Vector2.zero, new Vector2(width, height));
            ScreenParts.Paint(row, colour);
            return row;
        }

        static GameObject Header(GameObject prefabs, float width)
        {
            GameObject header = Row("Header", prefabs, width, HeaderHeight, ScreenParts.Accent);
            GameObject name = ScreenParts.Fill("Name", header);
            ScreenParts.Label(name, 22, Color.white, TextAnchor.MiddleCenter);
            name.AddComponent<CatalogTitleLabel>();
            return header;
        }

        // A left-aligned line of text, half as high again as its font.
        static Text Text(GameObject panel, string name, float x, float y, float width, int size)
        {
            GameObject holder = ScreenParts.Rect(name, panel, ScreenParts.Left, ScreenParts.Left, ScreenParts.Left,
                                                 new Vector2(x, y), new Vector2(width, size * 1.5f));
            return ScreenParts.Label(holder, size, ScreenParts.Ink, TextAnchor.MiddleLeft);
        }

        static GameObject Group(GameObject panel, string name, float x, float width)
        {
            return ScreenParts.Rect(name, panel, new Vector2(1, 0.5f), new Vector2(1, 0.5f), new Vector2(1, 0.5f),
                                    new Vector2(x, 0), new Vector2(width, 36));
        }

        static GameObject Panel(GameObject prefabs, float width)
        {
            GameObject panel = Row("Panel", prefabs, width, PanelHeight, ScreenParts.Card);
            ContentItemPanel itemPanel = panel.AddComponent<ContentItemPanel>();
            itemPanel.NumberText = Text(panel, "Number", 10, 0, 40, 24);
            itemPanel.TitleText = Text(panel, "Title", 56, 12, 150, 16);
            itemPanel.SizeLabel = Text(panel, "Size", 56, -14, 150, 14);
            itemPanel.NotDownloadedGroup = Group(panel, "NotDownloaded", -10, 90);
            Button download = ScreenParts.CaptionedButton(itemPanel.NotDownloadedGroup, AppTexts.DownloadCaption,
                                                          ScreenParts.Accent);
            itemPanel.DownloadingGroup = Group(panel, "Downloading", -10, 90);
            ScreenParts.Label(itemPanel.DownloadingGroup, 12, ScreenParts.Ink, TextAnchor.MiddleCenter).text =
                AppTexts.DownloadingText;
            itemPanel.DownloadedGroup = Group(panel, "Downloaded", -10, 60);
            Button delete = ScreenParts.CaptionedButton(itemPanel.DownloadedGroup, AppTexts.DeleteCaption, ScreenParts.Ink);
            itemPanel.UpdateGroup = Group(panel, "Update", -76, 60);
            Button update = ScreenParts.CaptionedButton(itemPanel.UpdateGroup, AppTexts.UpdateCaption, ScreenParts.Accent);
            itemPanel.DownloadButtons = new[] { download, update };
            itemPanel.DeleteButtons = new[] { delete };
            return panel;
        }
    }
}
