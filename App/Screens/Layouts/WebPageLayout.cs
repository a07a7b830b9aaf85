using KyvexEngine;

namespace KyvexApp
{
    // The web page screen: the navigation bar is its header, with the
    // item's title (the first text of the header, which the screen fills),
    // back to the content list and Home; the web view lies below it. On
    // the root canvas of the web page scene, which also carries the screen.
    public class WebPageLayout : MonoBehaviour
    {
        void Awake()
        {
            GameObject root = gameObject;
            ScreenParts.Screen(root);
            ScreenParts.Paint(ScreenParts.Fill("Backdrop", root), ScreenParts.Backdrop);
            NavigationBar bar = NavigationBar.Make(root, NavigationBar.BackToContentList, true, false, "");

            WebPageScreen screen = root.AddComponent<WebPageScreen>();
            screen.HeaderRoot = root.transform;
            screen.Header = (RectTransform)bar.Bar.transform;
        }
    }
}
