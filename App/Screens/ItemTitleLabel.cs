using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Shows the opened item's title in the text on its own game object (a
    // UI text, or a 3D text standing in a content scene); without a text or
    // an opened item it shows nothing. Main thread only.
    public class ItemTitleLabel : MonoBehaviour
    {
        void Start()
        {
            ContentItem item = CurrentContent.Instance.Item;
            if (item == null)
                return;
            Text label = GetComponent<Text>();
            if (label != null)
                label.text = item.Title;
            TextMesh mesh = GetComponent<TextMesh>();
            if (mesh != null)
                mesh.text = item.Title;
        }
    }
}
