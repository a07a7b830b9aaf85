using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // A back button to the content list, its label showing the stored label
    // text. Main thread only.
    public class LabelBackButton : MonoBehaviour
    {
        public Text Label;

        void Start()
        {
            Label.text = AppPrefs.GetLabelText();
        }

        public void GoBack()
        {
            if (SceneNavigator.Instance != null)
                SceneNavigator.GoContentList();
        }
    }
}
