using System.Collections.Generic;
using System.Linq;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The content list as a vertical grid: at Start a header (HeaderPrefab)
    // and one panel (PanelPrefab, a ContentItemPanel) per item of the
    // selected catalog entry, in item number order, under Content, placed
    // by hand top to bottom with Spacing after each (no layout group), each
    // the size of its prefab; the content then spans the header, the panels
    // and one gap after each. An entry without items still shows the header,
    // whose hint (its child text ListHintName) then says that there is
    // nothing to open.
    // Main thread only.
    public class ContentGridView : MonoBehaviour
    {
        public GameObject HeaderPrefab;
        public GameObject PanelPrefab;
        public GameObject Content;
        public int Spacing = 20;  // content units after each row
        public float Y;           // y of the next row, content units (0 and below)

        void Start()
        {
            List<ContentItem> items = ContentDatabase.Instance.ItemsOfEntry(AppPrefs.GetSelectedEntry()).ToList();
            RectTransform last = Place(HeaderPrefab);
            Transform hint = last.Find(AppTexts.ListHintName);
            if (items.Count == 0 && hint != null)
                hint.GetComponent<Text>().text = AppTexts.EmptyListHint;
            foreach (ContentItem item in items)
            {
                last = Place(PanelPrefab);
                last.GetComponent<ContentItemPanel>().Set(item);
            }
            RectTransform content = (RectTransform)Content.transform;
            int rows = items.Count + 1;
            float height = rows * last.rect.height * last.localScale.y + Spacing * rows;
            content.SetSizeWithCurrentAnchors(RectTransform.Axis.Vertical, height);
        }

        RectTransform Place(GameObject prefab)
        {
            RectTransform row = (RectTransform)((GameObject)Instantiate(prefab)).transform;
            row.SetParent(Content.transform, true);
            row.localScale = Vector3.one;
            row.anchoredPosition = new Vector2(0, Y);
            Y -= row.rect.height * row.localScale.y + Spacing;
            row.sizeDelta = ((RectTransform)prefab.transform).sizeDelta;
            return row;
        }
    }
}
