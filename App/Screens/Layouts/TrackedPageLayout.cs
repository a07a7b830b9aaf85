using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The tracked page's screen over the camera's view: the hint along the
    // bottom edge while no page is in view, the sound's mode button above
    // it at the right (its caption tells the mode; a tap switches between
    // the sound following the page and playing without it), and, in the
    // page-independent mode, a note under the top bar that the sound plays
    // without the page. It hands them to the scene's page audio as its
    // hint, mode label and other view. On the root canvas of the tracked
    // page's scene.
    public class TrackedPageLayout : MonoBehaviour
    {
        void Awake()
        {
            GameObject root = gameObject;
            ScreenParts.Screen(root);
            GameObject hint = PageScreenParts.Hint(root, AppTexts.PageHintText);
            GameObject mode = ScreenParts.Rect("ModeButton", root, new Vector2(1, 0), new Vector2(1, 0), new Vector2(1, 0),
                                               new Vector2(-10, PageScreenParts.HintHeight + 10), new Vector2(150, 36));
            Button button = ScreenParts.CaptionedButton(mode, AppTexts.ModeFollowText, ScreenParts.Accent);
            GameObject note = ScreenParts.Rect("IndependentNote", root, ScreenParts.TopLeft, Vector2.one, new Vector2(0.5f, 1),
                                               new Vector2(0, -PageScreenParts.TopMargin), new Vector2(-20, 30));
            ScreenParts.Paint(note, ScreenParts.Shade);
            ScreenParts.Label(ScreenParts.Fill("Text", note), 14, Color.white, TextAnchor.MiddleCenter).text =
                AppTexts.IndependentSoundText;
            note.SetActive(false);

            ContentAudioPlayer audio = FindObjectOfType<ContentAudioPlayer>();
            if (audio == null)
                return;
            audio.hint = hint;
            audio.altView = note;
            audio.label = mode.GetComponentInChildren<Text>();
            button.onClick.AddListener(audio.ToggleMode);
        }
    }
}
