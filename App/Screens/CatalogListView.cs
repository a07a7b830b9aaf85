using System.Collections;
using System.Collections.Generic;
using System.Linq;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The home screen's strip of catalog tiles: one instance of TilePrefab
    // (a CatalogTile with a raw image) per catalog entry under Content,
    // placed by hand left to right (no layout group), each scaled to the
    // content's height and 20 units after the one before; the content is
    // then made exactly as wide as the tiles and their gaps, so it scrolls
    // over them. Each tile shows its entry's thumbnail from the copy the
    // start-up downloaded into the data folder. Builds with every entry at
    // Start; Rebuild shows only the entries whose name holds a key. The
    // game object is named CatalogListObjectName, so that a tapped tile finds
    // it. Main thread only.
    public class CatalogListView : MonoBehaviour
    {
        public const float Gap = 20;  // content units between two tiles

        public GameObject TilePrefab;
        public GameObject Content;
        public GameObject Overlay;  // activated when a tile is tapped
        public float Total;         // x of the next tile, content units

        void Start()
        {
            Build("");
        }

        // The tiles again, for the entries whose name contains the key (every entry for "").
        public void Rebuild(string key)
        {
            StopAllCoroutines();
            Transform content = Content.transform;
            for (int i = content.childCount - 1; i >= 0; i--)
            {
                GameObject child = content.GetChild(i).gameObject;
                CatalogTile tile = child.GetComponentInChildren<CatalogTile>();
                if (tile != null)
                    DestroyImmediate(tile);
                DestroyImmediate(child);
            }
            DebugConsole.Log(AppTexts.LogCatalogRebuild + key);
            Build(key);
        }

        public void ShowOverlay()
        {
            Overlay.SetActive(true);
        }

        void Build(string key)
        {
            Total = 0;
            ContentDatabase database = ContentDatabase.Instance;
            List<CatalogEntry> entries = (key == "" ? database.AllEntries() : database.EntriesMatching(key)).ToList();
            RectTransform content = (RectTransform)Content.transform;
            RectTransform last = null;
            foreach (CatalogEntry entry in entries)
            {
                GameObject made = (GameObject)Instantiate(TilePrefab);
                last = (RectTransform)made.transform;
                last.SetParent(content, true);
                last.anchoredPosition = new Vector2(Total, 0);
                CatalogTile tile = made.GetComponent<CatalogTile>();
                tile.Entry = entry;
                StartCoroutine(ShowThumbnail(ThumbnailUrl(entry), tile));
                float scale = TileScale(content.rect.height, last.rect.height);
                last.localScale = new Vector3(scale, scale, scale);
                Total += last.rect.width * last.localScale.x + Gap;
            }
            if (last == null)
                return;
            int count = entries.Count;
            float width = count * last.rect.width * last.localScale.x + (Gap * count - Gap);
            content.SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, width);
        }

        // The content's height over the tile's whole height; a tile less than
        // a unit high keeps its size (no division by zero).
        public static float TileScale(float contentHeight, float tileHeight)
        {
            int whole = (int)tileHeight;
            return whole < 1 ? 1 : contentHeight / whole;
        }

        // file:// URL of the entry's local thumbnail.
        public static string ThumbnailUrl(CatalogEntry entry)
        {
            return AppPrefs.FileUrl(AppPrefs.ThumbnailPath(entry));
        }

        // A missing file shows whatever the download gives.
        static IEnumerator ShowThumbnail(string url, CatalogTile tile)
        {
            WWW download = new WWW(url);
            yield return download;
            tile.GetComponent<RawImage>().texture = download.texture;
        }
    }
}
