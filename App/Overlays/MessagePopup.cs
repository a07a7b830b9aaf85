using KyvexEngine;

namespace KyvexApp
{
    // The message overlay: a root object whose first child holds the title
    // and message objects (named PopupTitlePath and PopupMessagePath). Shown
    // or hidden, nothing queues: showing again replaces the texts. Title and
    // Message hold the texts set last; the labels under the title and
    // message objects show them once text labels are there.
    public class MessagePopup
    {
        public GameObject Root;
        public GameObject TitleHolder;
        public GameObject MessageHolder;

        public string Title { get; private set; }
        public string Message { get; private set; }
        // Counts Show calls, so that a timer knows whether the popup was shown again since.
        public int ShowCount { get; private set; }

        // Missing child objects raise a null-reference error.
        public MessagePopup(GameObject root)
        {
            Root = root;
            Transform panel = Root.transform.GetChild(0);
            TitleHolder = panel.Find(AppTexts.PopupTitlePath).gameObject;
            MessageHolder = panel.Find(AppTexts.PopupMessagePath).gameObject;
            Title = "";
            Message = "";
            Hide();
        }

        public virtual void SetTitle(string text) { Title = text; }
        public virtual void SetMessage(string text) { Message = text; }

        public virtual void Show()
        {
            ShowCount++;
            Root.SetActive(true);
        }

        public virtual void Hide()
        {
            Root.SetActive(false);
        }

        public bool Visible { get { return Root.activeSelf; } }
    }
}
