using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The home screen: the catalog strip across the screen's middle (the
    // AR camera's view, where codes are scanned, shows around it), one
    // 120-pixel tile an entry, the overlay a tapped tile shows, and the
    // push registration. On the root canvas of the home scene.
    public class HomeLayout : MonoBehaviour
    {
        public const float StripHeight = 120;  // pixels; the tiles' height
        public const float StripMargin = 20;   // pixels left and right of the strip

        void Awake()
        {
            GameObject root = gameObject;
            ScreenParts.Screen(root);
            GameObject prefabs = ScreenParts.PrefabHolder(root);
            GameObject tile = ScreenParts.Rect("CatalogTile", prefabs, ScreenParts.Left, ScreenParts.Left, ScreenParts.Left,
                                               Vector2.zero, new Vector2(100, 100));
            tile.AddComponent<CanvasRenderer>();
            tile.AddComponent<RawImage>();
            tile.AddComponent<CatalogTile>();
            tile.AddComponent<Button>();

            GameObject strip = ScreenParts.Rect("CatalogStrip", root, ScreenParts.Left, new Vector2(1, 0.5f), ScreenParts.Centre,
                                                Vector2.zero, new Vector2(-2 * StripMargin, StripHeight));
            RectTransform content = ScreenParts.ScrollView(strip, true, ScreenParts.Left, ScreenParts.Left, ScreenParts.Left);
            content.sizeDelta = new Vector2(0, StripHeight);

            GameObject overlay = ScreenParts.Fill("Overlay", root);
            ScreenParts.Paint(overlay, ScreenParts.Shade);
            overlay.SetActive(false);

            GameObject listObject = new GameObject(AppTexts.CatalogListObjectName, typeof(RectTransform));
            listObject.transform.SetParent(root.transform, false);
            CatalogListView list = listObject.AddComponent<CatalogListView>();
            list.TilePrefab = tile;
            list.Content = content.gameObject;
            list.Overlay = overlay;

            root.AddComponent<PushRegistration>();
        }
    }
}
