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
        // The share of the camera's view kept free above and below the
        // viewfinder: some 35 units of the upright phone layout's 230, and
        // on a phone turned to landscape (70 units of view between the bars)
        // still room for a viewfinder of 49 units, where a fixed margin left
        // none.
        public const float ViewfinderMarginShare = 0.15f;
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
            ViewfinderCorners(root);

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
        // The square viewfinder, as large as the camera's view between the
        // hint and the publications leaves room for (less a share of it above
        // and below), so that it never covers the bars around it and still
        // shows, whichever way the device is turned.
        static void ViewfinderCorners(GameObject root)
        {
            float top = NavigationBar.Height + HintHeight, bottom = SectionHeight;
            GameObject view = ScreenParts.Rect("CameraView", root, Vector2.zero, Vector2.one, ScreenParts.Centre,
                                               new Vector2(0, (bottom - top) * 0.5f), new Vector2(0, -top - bottom));
            GameObject free = ScreenParts.Rect("Free", view, new Vector2(0, ViewfinderMarginShare),
                                               new Vector2(1, 1 - ViewfinderMarginShare), ScreenParts.Centre,
                                               Vector2.zero, Vector2.zero);
            GameObject finder = ScreenParts.Rect("Viewfinder", free, ScreenParts.Centre, ScreenParts.Centre,
                                                 ScreenParts.Centre, Vector2.zero, Vector2.zero);
            var fitter = finder.AddComponent<AspectRatioFitter>();
            fitter.aspectRatio = 1;
            fitter.aspectMode = AspectRatioFitter.AspectMode.FitInParent;
            // Each arm a share of the side, so that a small viewfinder keeps its shape.
            const float arm = 0.18f, thickness = 3;
            var white = new Color(1, 1, 1, 0.8f);
            foreach (Vector2 corner in new[] { Vector2.zero, new Vector2(1, 0), new Vector2(0, 1), Vector2.one })
            {
                Vector2 inward = new Vector2(corner.x == 0 ? arm : -arm, corner.y == 0 ? arm : -arm);
                Vector2 alongX = corner + new Vector2(inward.x, 0), alongY = corner + new Vector2(0, inward.y);
                ScreenParts.Paint(ScreenParts.Rect("Arm", finder, Lower(corner, alongX), Upper(corner, alongX),
                                                   corner, Vector2.zero, new Vector2(0, thickness)), white);
                ScreenParts.Paint(ScreenParts.Rect("Arm", finder, Lower(corner, alongY), Upper(corner, alongY),
                                                   corner, Vector2.zero, new Vector2(thickness, 0)), white);
            }
        }

        static Vector2 Lower(Vector2 a, Vector2 b) { return new Vector2(Mathf.Min(a.x, b.x), Mathf.Min(a.y, b.y)); }
        static Vector2 Upper(Vector2 a, Vector2 b) { return new Vector2(Mathf.Max(a.x, b.x), Mathf.Max(a.y, b.y)); }
    }
}
