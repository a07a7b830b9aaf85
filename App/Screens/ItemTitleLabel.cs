using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Shows the opened item's title in the text on its own game object;
    // without the text or an opened item it shows nothing. Main thread only.
    public class ItemTitleLabel : MonoBehaviour
    {
        void Start()
        {
            Text label = GetComponent<Text>();
            ContentItem item = CurrentContent.Instance.Item;
            if (label != null && item != null)
                label.text = item.Title;
        }
    }
}
