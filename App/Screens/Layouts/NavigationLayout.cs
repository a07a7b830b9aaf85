using KyvexEngine;

namespace KyvexApp
{
    // A content scene's navigation, as one self-contained object of the
    // scene: a root canvas with this behaviour, which makes the navigation
    // bar on it as the scene wakes (by default see-through over the AR
    // view, back to the content list, and Home). Main thread only.
    public class NavigationLayout : MonoBehaviour
    {
        public int BackTo = NavigationBar.BackToContentList;
        public bool HomeControl = true;
        public bool OverCamera = true;
        public string Title = "";

        void Awake()
        {
            ScreenParts.Screen(gameObject);
            NavigationBar.Make(gameObject, BackTo, HomeControl, OverCamera, Title);
        }
    }
}
