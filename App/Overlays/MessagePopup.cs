using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The message overlay: a root object whose first child (the panel) holds
    // the title and message objects (named PopupTitlePath and
    // PopupMessagePath). Shown or hidden, nothing queues: showing again
    // replaces the texts. Title and Message hold the texts set last, and the
    // labels on the title and message objects show them (the message as
    // much of it as fits). The root is an
    // overlay canvas drawn in `order` among the overlays; the objects must
    // carry rect transforms.
    public class MessagePopup
    {
        public GameObject Root;
        public GameObject TitleHolder;
        public GameObject MessageHolder;
        public Text TitleText;
        public Text MessageText;

        public string Title { get; private set; }
        public string Message { get; private set; }
        // Counts Show calls, so that a timer knows whether the popup was shown again since.
        public int ShowCount { get; private set; }

        // Missing child objects or a root without its canvas raise a null-reference error.
        public MessagePopup(GameObject root, int order = 0)
        {
            Root = root;
            Transform panel = Root.transform.GetChild(0);
            TitleHolder = panel.Find(AppTexts.PopupTitlePath).gameObject;
            MessageHolder = panel.Find(AppTexts.PopupMessagePath).gameObject;
            OverlayUI.MakeCanvas(Root, order);
            OverlayUI.Place(panel.gameObject, 0, 0, 300, 220);
            OverlayUI.Backing(panel.gameObject);
            OverlayUI.Place(TitleHolder, 0, 80, 280, 30);
            TitleText = OverlayUI.Label(TitleHolder, 20);
            OverlayUI.Place(MessageHolder, 0, 15, 280, 90);
            MessageText = OverlayUI.Label(MessageHolder, 14);
            Title = "";
            Message = "";
            Hide();
        }

        public virtual void SetTitle(string text)
        {
            Title = text;
            TitleText.text = text;
        }

        // A message longer than its box (a pushed notification's, of any
        // length) ends with an ellipsis after its last whole word that fits,
        // rather than stopping mid-sentence at the box's edge.
        public virtual void SetMessage(string text)
        {
            Message = text;
            FittedText.Show(MessageText, text);
        }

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
