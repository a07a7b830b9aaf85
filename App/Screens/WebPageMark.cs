using KyvexEngine;

namespace KyvexApp
{
    // On a content panel (beside its ContentItemPanel): its object shows
    // only on the panel of a web page, which has no files and so none of
    // the panel's four groups, to tell that a tap opens the page. Set once,
    // as the panel starts. Main thread only.
    public class WebPageMark : MonoBehaviour
    {
        public GameObject Mark;

        void Start()
        {
            ContentItem item = GetComponent<ContentItemPanel>().Item;
            Mark.SetActive(item != null && ContentOpener.TypeOf(item) == ContentKind.WebPage);
        }
    }
}
