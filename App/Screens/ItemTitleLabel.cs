using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Shows the opened item's title in the text on its own game object (a
    // UI text, shortened to fit it, or a 3D text standing in a content scene,
    // in lines that stay on the page); without a text or an opened item it
    // shows nothing. Main thread only.
    public class ItemTitleLabel : MonoBehaviour
    {
        // A 3D title across the printed page: lines of this many characters
        // stay within its width, and this many lines within its margin.
        public int MeshLineLength = 16;
        public int MeshLines = 2;

        void Start()
        {
            ContentItem item = CurrentContent.Instance.Item;
            if (item == null)
                return;
            Text label = GetComponent<Text>();
            if (label != null)
                FittedText.Show(label, item.Title);
            TextMesh mesh = GetComponent<TextMesh>();
            if (mesh != null)
                mesh.text = FittedText.Wrap(item.Title, MeshLineLength, MeshLines);
        }
    }
}
