using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Shows the app's information in the popup, with no time limit, when
    // its button (on the same object) is tapped.
    public class InfoButton : MonoBehaviour
    {
        void Start()
        {
            Button button = GetComponent<Button>();
            if (button != null)
                button.onClick.AddListener(ShowInfo);
        }

        public void ShowInfo()
        {
            MessagePopup popup = AppController.Instance.Popup;
            popup.SetTitle(AppTexts.PopupTitle);
            popup.SetMessage(AppTexts.InfoText);
            popup.Show();
        }
    }
}
