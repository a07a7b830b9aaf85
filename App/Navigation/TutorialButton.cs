using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // A button that opens the tutorial from inside the app: it marks the
    // tutorial to return to the content list when it ends, then runs the
    // navigator's tutorial transition. Without a navigator the click fails
    // with a null-reference error after the preference was written. One
    // handler serves every instance. Main thread only.
    public class TutorialButton : MonoBehaviour
    {
        public static readonly EngineAction Clicked = Click;

        void Start() { GetComponent<Button>().onClick.AddListener(Clicked); }

        static void Click()
        {
            AppPrefs.SetReturnToList(true);
            NavigatorCheck.Require();
            SceneNavigator.GoTutorial();
        }
    }
}
