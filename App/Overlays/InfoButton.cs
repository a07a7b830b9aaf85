using KyvexEngine;

namespace KyvexApp
{
    // Shows the app's information in the popup, with no time limit. Its
    // button's click listener calls ShowInfo once UI buttons are there.
    public class InfoButton : MonoBehaviour
    {
        public void ShowInfo()
        {
            MessagePopup popup = AppController.Instance.Popup;
            popup.SetTitle(AppTexts.PopupTitle);
            popup.SetMessage(AppTexts.InfoText);
            popup.Show();
        }
    }
}
