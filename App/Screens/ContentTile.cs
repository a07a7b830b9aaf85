using System;
using System.Globalization;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // A tile of the content strip: shows its item's number; a tap
    // (OnClick; the tile's own button, when it has one, calls it) opens the
    // item. Main thread only.
    public class ContentTile : MonoBehaviour
    {
        public ContentItem Item;
        public Text NumberText;

        void Awake()
        {
            Button button = GetComponent<Button>();
            if (button != null)
                button.onClick.AddListener(OnClick);
        }

        // A tile without its label, or a null item, logs and shows nothing.
        public void Set(ContentItem item)
        {
            Item = item;
            try
            {
                NumberText.text = Item.Number.ToString(CultureInfo.InvariantCulture);
            }
            catch (NullReferenceException)
            {
                DebugConsole.LogError(AppTexts.LogTileUnset);
            }
        }

        public void OnClick()
        {
            CurrentContent.Open(Item);
        }
    }
}
