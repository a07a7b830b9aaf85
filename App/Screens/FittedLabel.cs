using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Beside a Text that FittedText shows: the whole text it was given, fitted
    // again into the label's rectangle each time the rectangle changes size
    // (a label that stretches with the screen gets wider or narrower when the
    // device turns, and a text cut for the old width would stay cut beside
    // empty space). Main thread only.
    public class FittedLabel : MonoBehaviour
    {
        public string WholeText = "";
        // The label's own largest best-fit size, before a long word held it down.
        public int LargestSize;

        void OnRectTransformDimensionsChange()
        {
            Text label = GetComponent<Text>();
            if (label != null)
                FittedText.Fit(label, WholeText);
        }
    }
}
