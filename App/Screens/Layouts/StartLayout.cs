using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The start screen: the app's name and what it does on the accent
    // colour, and below them the start-up's status, which the start-up
    // synchronisation writes into the label made here through all its
    // steps (checking, asking, downloading, up to date, offline, failed).
    // On the root canvas of the start scene. Main thread only.
    public class StartLayout : MonoBehaviour
    {
        void Awake()
        {
            GameObject root = gameObject;
            ScreenParts.Screen(root);
            ScreenParts.Paint(ScreenParts.Fill("Backdrop", root), ScreenParts.Accent);
            Line(root, "Name", 90, 60, 40).text = AppTexts.PopupTitle;
            Line(root, "Tagline", 40, 30, 15).text = AppTexts.StartTagline;
            Text status = Line(root, "Status", -80, 90, 16);
            StartupSync sync = FindObjectOfType<StartupSync>();
            if (sync != null)
                sync.Status = status;
        }

        // A white centred text 280 pixels wide, `y` above the screen's centre.
        static Text Line(GameObject root, string name, float y, float height, int size)
        {
            GameObject line = ScreenParts.Rect(name, root, ScreenParts.Centre, ScreenParts.Centre, ScreenParts.Centre,
                                               new Vector2(0, y), new Vector2(280, height));
            return ScreenParts.Label(line, size, Color.white, TextAnchor.MiddleCenter);
        }
    }
}
