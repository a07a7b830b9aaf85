using System.Collections.Generic;
using System.Linq;
using KyvexEngine;

namespace KyvexApp
{
    // The content list as a strip of tiles: at Start one instance of
    // TilePrefab (a ContentTile) per item of the selected catalog entry, in
    // item number order, under Content, placed by hand left to right with
    // Spacing after each (no layout group); the content then spans the
    // tiles and one trailing gap. Without items the content keeps its size.
    // Main thread only.
    public class ContentListView : MonoBehaviour
    {
        public GameObject TilePrefab;
        public GameObject Content;
        public int Spacing = 20;  // content units after each tile
        public float Total;       // x of the next tile, content units

        void Start()
        {
            List<ContentItem> items = ContentDatabase.Instance.ItemsOfEntry(AppPrefs.GetSelectedEntry()).ToList();
            RectTransform content = (RectTransform)Content.transform;
            RectTransform last = null;
            foreach (ContentItem item in items)
            {
                GameObject made = (GameObject)Instantiate(TilePrefab);
                last = (RectTransform)made.transform;
                last.SetParent(content, true);
                last.localScale = Vector3.one;
                last.anchoredPosition = new Vector2(Total, 0);
                Total += last.rect.width * last.localScale.x + Spacing;
                made.GetComponent<ContentTile>().Set(item);
            }
            if (last == null)
                return;
            float width = items.Count * last.rect.width * last.localScale.x + Spacing * items.Count;
            content.SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, width);
        }
    }
}
