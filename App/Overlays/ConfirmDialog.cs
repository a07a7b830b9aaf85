using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The confirmation overlay: a message popup with two buttons under the
    // panel's DialogButtonsPath child (FirstButtonPath and SecondButtonPath,
    // each with a CaptionPath child). A button runs its action when one is
    // set; it does not hide the dialog by itself (the actions do). A tap on
    // the first or second button (FirstButton, SecondButton) calls
    // ClickFirst or ClickSecond; their captions' labels are FirstCaption
    // and SecondCaption. Drawn over the
    // popup, over a dimmed backdrop that takes the taps around the panel:
    // while the dialog asks, nothing of the screen under it answers (a tap
    // on a tile there would change the scene under a question about the
    // old one). The buttons sit side by side under the message: on the
    // 320 x 480 point screen the second one's centre is (230, 310) points
    // from the top left. A message still shown as the dialog opens (a
    // failure's, on screen for its seconds) goes: the question replaces it,
    // rather than the two panels' texts showing through each other.
    public class ConfirmDialog : MessagePopup
    {
        readonly MessagePopup m_Message;  // the popup the dialog replaces on screen; may be none

        public GameObject FirstButtonObject;
        public GameObject SecondButtonObject;
        public GameObject FirstCaptionHolder;
        public GameObject SecondCaptionHolder;
        public Button FirstButton;
        public Button SecondButton;
        public Text FirstCaption;
        public Text SecondCaption;
        public AppAction FirstAction;
        public AppAction SecondAction;

        public ConfirmDialog(GameObject root, MessagePopup message) : base(root, 1)
        {
            m_Message = message;
            Transform buttons = Root.transform.GetChild(0).Find(AppTexts.DialogButtonsPath);
            FirstButtonObject = buttons.Find(AppTexts.FirstButtonPath).gameObject;
            SecondButtonObject = buttons.Find(AppTexts.SecondButtonPath).gameObject;
            FirstCaptionHolder = FirstButtonObject.transform.Find(AppTexts.CaptionPath).gameObject;
            SecondCaptionHolder = SecondButtonObject.transform.Find(AppTexts.CaptionPath).gameObject;
            OverlayUI.Place(buttons.gameObject, 0, -70, 280, 40);
            FirstButton = ButtonWithCaption(FirstButtonObject, FirstCaptionHolder, -70, ClickFirst, out FirstCaption);
            SecondButton = ButtonWithCaption(SecondButtonObject, SecondCaptionHolder, 70, ClickSecond, out SecondCaption);
            OverlayUI.Backdrop(Root);
            DebugConsole.Log(AppTexts.LogDialogCaption + FirstCaption.text);
        }

        static Button ButtonWithCaption(GameObject button, GameObject caption, float x, EngineAction clicked,
                                        out Text label)
        {
            OverlayUI.Place(button, x, 0, 130, 40);
            OverlayUI.Place(caption, 0, 0, 130, 40);
            label = OverlayUI.Label(caption, 16);
            return OverlayUI.Button(button, clicked);
        }

        public void SetFirstCaption(string text) { FirstCaption.text = text; }

        public void SetSecondCaption(string text) { SecondCaption.text = text; }

        // Shows the dialog with these texts, captions and actions.
        public void Show(string title, string message, string firstCaption, string secondCaption, AppAction first,
                         AppAction second)
        {
            SetTitle(title);
            SetMessage(message);
            SetFirstCaption(firstCaption);
            SetSecondCaption(secondCaption);
            Show(first, second);
        }

        public void Show(AppAction first, AppAction second)
        {
            FirstAction = first;
            SecondAction = second;
            Show();
        }

        public override void Show()
        {
            if (m_Message != null)
                m_Message.Hide();
            base.Show();
        }

        public override void Hide()
        {
            Root.SetActive(false);
            FirstAction = null;
            SecondAction = null;
        }

        public void ClickFirst()
        {
            if (FirstAction != null)
                FirstAction();
        }

        public void ClickSecond()
        {
            if (SecondAction != null)
                SecondAction();
        }
    }
}
