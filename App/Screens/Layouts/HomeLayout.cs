using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The home screen, over the AR camera's view (where codes are scanned):
    // the navigation bar with the app's name (home has no way back: the
    // device's back key leaves the app), the scanner's hint under it, a
    // viewfinder in the middle of the view, and along the bottom the
    // catalog strip, one 120-pixel tile an entry with its thumbnail, its
    // name and, on the selected entry's tile, a mark; the overlay a tapped
    // tile shows; the push registration. On the root canvas of the home scene.
    public class HomeLayout : MonoBehaviour
    {
        public const float StripHeight = 120;   // pixels; the tiles' height
        public const float StripMargin = 20;    // pixels left, right and below the strip
        public const float SectionHeight = 170; // pixels: the band behind the strip and its heading
        public const float HintHeight = 30;     // pixels, under the navigation bar
        public const float Viewfinder = 160;    // pixels a side
        public static readonly Color Band = new Color(0f, 0f, 0f, 0.55f);
        public static readonly Color Mark = new Color(1f, 0.78f, 0.2f, 1f);

        void Awake()
        {
            GameObject root = gameObject;
            ScreenParts.Screen(root);
            GameObject prefabs = ScreenParts.PrefabHolder(root);
            NavigationBar.Make(root, NavigationBar.NoBack, false, true, AppTexts.PopupTitle);
            GameObject hint = ScreenParts.Rect("ScanHint", root, new Vector2(0, 1), Vector2.one, new Vector2(0.5f, 1),
                                               new Vector2(0, -NavigationBar.Height), new Vector2(0, HintHeight));
            ScreenParts.Paint(hint, Band);
            ScreenParts.Label(ScreenParts.Fill("Text", hint), 13, Color.white, TextAnchor.MiddleCenter).text =
                AppTexts.ScanHint;
            float middle = (SectionHeight - NavigationBar.Height - HintHeight) * 0.5f;  // of the view between them
            ViewfinderCorners(root, new Vector2(0, middle));

            GameObject section = ScreenParts.Rect("Publications", root, Vector2.zero, new Vector2(1, 0), new Vector2(0.5f, 0),
                                                  Vector2.zero, new Vector2(0, SectionHeight));
            ScreenParts.Paint(section, Band);
            GameObject heading = ScreenParts.Rect("Heading", section, new Vector2(0, 1), Vector2.one, new Vector2(0.5f, 1),
                                                  new Vector2(0, -4), new Vector2(-2 * StripMargin, 22));
            ScreenParts.Label(heading, 14, Color.white, TextAnchor.MiddleLeft).text = AppTexts.PublicationsHeading;

            GameObject strip = ScreenParts.Rect("CatalogStrip", section, Vector2.zero, new Vector2(1, 0), new Vector2(0.5f, 0),
                                                new Vector2(0, StripMargin), new Vector2(-2 * StripMargin, StripHeight));
            RectTransform content = ScreenParts.ScrollView(strip, true, ScreenParts.Left, ScreenParts.Left, ScreenParts.Left);
            content.sizeDelta = new Vector2(0, StripHeight);

            GameObject overlay = ScreenParts.Fill("Overlay", root);
            ScreenParts.Paint(overlay, ScreenParts.Shade);
            overlay.SetActive(false);

            GameObject listObject = new GameObject(AppTexts.CatalogListObjectName, typeof(RectTransform));
            listObject.transform.SetParent(root.transform, false);
            CatalogListView list = listObject.AddComponent<CatalogListView>();
            list.TilePrefab = Tile(prefabs);
            list.Content = content.gameObject;
            list.Overlay = overlay;

            root.AddComponent<PushRegistration>();
        }

        // A tile: the thumbnail filling it, the entry's name on a band along
        // its bottom, and the selected entry's frame (hidden until set).
        static GameObject Tile(GameObject prefabs)
        {
            GameObject tile = ScreenParts.Rect("CatalogTile", prefabs, ScreenParts.Left, ScreenParts.Left, ScreenParts.Left,
                                               Vector2.zero, new Vector2(StripHeight, StripHeight));
            tile.AddComponent<CanvasRenderer>();
            tile.AddComponent<RawImage>();
            CatalogTile catalogTile = tile.AddComponent<CatalogTile>();
            catalogTile.ClickSound = UISounds.ClickSound;
            tile.AddComponent<Button>();
            GameObject caption = ScreenParts.Rect("Caption", tile, Vector2.zero, new Vector2(1, 0), new Vector2(0.5f, 0),
                                                  Vector2.zero, new Vector2(0, 26));
            ScreenParts.Paint(caption, Band);
            CatalogTileLabel label = tile.AddComponent<CatalogTileLabel>();
            label.NameText = ScreenParts.FittingLabel(ScreenParts.Rect("Name", caption, Vector2.zero, Vector2.one,
                                                                       ScreenParts.Centre, Vector2.zero, new Vector2(-8, -4)),
                                                      13, 8, Color.white, TextAnchor.MiddleCenter);
            label.SelectedMark = ScreenParts.Fill("Selected", tile);
            ScreenParts.Frame(label.SelectedMark, 4, Mark);
            label.SelectedMark.SetActive(false);
            return tile;
        }

        // Four corner brackets around the square where codes are read best.
        static void ViewfinderCorners(GameObject root, Vector2 centre)
        {
            GameObject finder = ScreenParts.Rect("Viewfinder", root, ScreenParts.Centre, ScreenParts.Centre, ScreenParts.Centre,
                                                 centre, new Vector2(Viewfinder, Viewfinder));
            const float arm = 28, thickness = 3;
            var white = new Color(1, 1, 1, 0.8f);
            foreach (Vector2 corner in new[] { Vector2.zero, new Vector2(1, 0), new Vector2(0, 1), Vector2.one })
            {
                ScreenParts.Paint(ScreenParts.Rect("Arm", finder, corner, corner, corner, Vector2.zero,
                                                   new Vector2(arm, thickness)), white);
                ScreenParts.Paint(ScreenParts.Rect("Arm", finder, corner, corner, corner, Vector2.zero,
                                                   new Vector2(thickness, arm)), white);
            }
        }
    }
}
