using KyvexEngine;

namespace KyvexApp
{
    // The confirmation overlay: a message popup with two buttons under the
    // panel's DialogButtonsPath child (FirstButtonPath and SecondButtonPath,
    // each with a CaptionPath child). A button runs its action when one is
    // set; it does not hide the dialog by itself (the actions do). The
    // buttons' click listeners call ClickFirst and ClickSecond once UI buttons
    // are there; the captions' labels show FirstCaption and SecondCaption.
    public class ConfirmDialog : MessagePopup
    {
        public GameObject FirstButton;
        public GameObject SecondButton;
        public GameObject FirstCaptionHolder;
        public GameObject SecondCaptionHolder;
        public AppAction FirstAction;
        public AppAction SecondAction;

        public string FirstCaption { get; private set; }
        public string SecondCaption { get; private set; }

        public ConfirmDialog(GameObject root) : base(root)
        {
            Transform buttons = Root.transform.GetChild(0).Find(AppTexts.DialogButtonsPath);
            FirstButton = buttons.Find(AppTexts.FirstButtonPath).gameObject;
            SecondButton = buttons.Find(AppTexts.SecondButtonPath).gameObject;
            FirstCaptionHolder = FirstButton.transform.Find(AppTexts.CaptionPath).gameObject;
            SecondCaptionHolder = SecondButton.transform.Find(AppTexts.CaptionPath).gameObject;
            FirstCaption = "";
            SecondCaption = "";
            DebugConsole.Log(AppTexts.LogDialogCaption + FirstCaption);
        }

        public void SetFirstCaption(string text) { FirstCaption = text; }
        public void SetSecondCaption(string text) { SecondCaption = text; }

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
