using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // A button that runs the navigator's home transition; without a
    // navigator the click fails with a null-reference error. One handler
    // serves every instance. Main thread only.
    public class HomeButton : MonoBehaviour
    {
        public static readonly EngineAction Clicked = Click;

        void Start() { GetComponent<Button>().onClick.AddListener(Clicked); }

        static void Click()
        {
            NavigatorCheck.Require();
            SceneNavigator.GoHome();
        }
    }
}
