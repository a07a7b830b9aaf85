using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The bar across the top of every screen a user reaches: its back
    // control on the left (to home, to the content list, or none on the
    // screens the app starts on), the screen's title in the middle and a
    // Home control on the right inside content (a screen may put its own
    // control there instead). The controls are the navigation buttons
    // (HomeButton, ContentListButton) with the click sound. Back is also
    // the device's hardware back, which the navigator hands to the current
    // scene's bar (HardwareBack): without a back control it quits the app.
    // Made by a screen's layout, by the navigation layout stored in a
    // content scene, or, for a scene that has none (a bundle's), on the
    // start scene's navigation canvas. Placed by hand along the top of its
    // root canvas, in pixels. Main thread only.
    public class NavigationBar : MonoBehaviour
    {
        public const int NoBack = 0;
        public const int BackToHome = 1;
        public const int BackToContentList = 2;
        public const float Height = 50;         // layout units (points on a phone)
        public const float ControlHeight = 36;  // layout units
        public const float Margin = 6;          // pixels from the bar's ends to its controls
        public static readonly Color OverCameraColour = new Color(0f, 0f, 0f, 0.55f);
        static readonly Color ControlColour = new Color(1f, 1f, 1f, 0.18f);

        public int BackTo;         // one of the three values above
        public GameObject Bar;     // the bar's object: its rect spans the top of the screen
        public Text TitleLabel;    // the title in the middle
        public Button BackControl; // null for NoBack
        public Button RightControl;

        // The bar of the scene shown now (the last one enabled), or null.
        public static NavigationBar Current;

        void OnEnable() { Current = this; }

        void OnDisable()
        {
            if (Current == this)
                Current = null;
        }

        // Makes the bar along the top of the root canvas: the back control
        // for `backTo`, the title, and the Home control when `home` is set.
        // `overCamera` makes it see-through, for screens over the AR view.
        public static NavigationBar Make(GameObject root, int backTo, bool home, bool overCamera, string title)
        {
            GameObject bar = ScreenParts.Rect("NavigationBar", root, new Vector2(0, 1), Vector2.one, new Vector2(0.5f, 1),
                                              Vector2.zero, new Vector2(0, Height));
            ScreenParts.Paint(bar, overCamera ? OverCameraColour : ScreenParts.Accent);
            NavigationBar navigation = bar.AddComponent<NavigationBar>();
            navigation.Bar = bar;
            navigation.BackTo = backTo;
            // The title comes first among the bar's texts: a screen that
            // shows its own title fills the first text it finds there.
            GameObject titleObject = ScreenParts.Rect("Title", bar, Vector2.zero, Vector2.one, ScreenParts.Centre,
                                                      Vector2.zero, new Vector2(-190, 0));
            navigation.TitleLabel = ScreenParts.FittingLabel(titleObject, 18, 11, Color.white, TextAnchor.MiddleCenter);
            navigation.TitleLabel.text = title;
            if (backTo == BackToHome)
                navigation.BackControl = navigation.Control<HomeButton>(AppTexts.BackToHomeCaption, false, 86);
            else if (backTo == BackToContentList)
                navigation.BackControl = navigation.Control<ContentListButton>(AppTexts.BackToListCaption, false, 86);
            if (home)
                navigation.RightControl = navigation.Control<HomeButton>(AppTexts.HomeCaption, true, 64);
            return navigation;
        }

        // A control of the bar on its left or right end, `width` pixels wide,
        // with the click sound and the behaviour T that acts on a click.
        public Button Control<T>(string caption, bool right, float width) where T : Component
        {
            Vector2 side = right ? new Vector2(1, 0.5f) : ScreenParts.Left;
            GameObject control = ScreenParts.Rect(right ? "Right" : "Back", Bar, side, side, side,
                                                  new Vector2(right ? -Margin : Margin, 0), new Vector2(width, ControlHeight));
            Button button = ScreenParts.CaptionedButton(control, caption, ControlColour, 15);
            control.AddComponent<T>();
            UISounds.AddClick(control);
            if (right)
                RightControl = button;
            return button;
        }

        public bool HasBack { get { return BackTo != NoBack; } }

        // What the back control does, also for the hardware back key.
        public void Back()
        {
            if (BackTo == BackToHome)
                HomeButton.Clicked();
            else if (BackTo == BackToContentList)
                ContentListButton.Clicked();
        }

        // The device's back key: a shown dialog takes it as its first button
        // (cancel), else the current screen goes back; where there is no way
        // back (the start, the first tutorial, home) the app quits.
        public static void HardwareBack()
        {
            AppController controller = AppController.Instance;
            if (controller != null && controller.Dialog.Visible)
            {
                controller.Dialog.ClickFirst();
                return;
            }
            DebugConsole.Log(AppTexts.LogHardwareBack);
            if (Current != null && Current.HasBack)
                Current.Back();
            else
                Application.Quit();
        }

        // The scene shown now gets a bar: the start scene's stored navigation
        // canvas (`fallback`, which survives every load) shows one (back to
        // the content list, and Home, over the view) while the scene has
        // none of its own, as a bundle's scene comes; it hides otherwise.
        public static void EnsureInScene(GameObject fallback)
        {
            if (fallback == null)
                return;
            bool own = System.Array.Exists(FindObjectsOfType<NavigationBar>(),
                                           bar => !bar.transform.IsChildOf(fallback.transform));
            if (!own && fallback.GetComponentsInChildren<NavigationBar>(true).Length == 0)
            {
                ScreenParts.Screen(fallback);
                Make(fallback, BackToContentList, true, true, "");
            }
            fallback.SetActive(!own);
        }
    }
}
