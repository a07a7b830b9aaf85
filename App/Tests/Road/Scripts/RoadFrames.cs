using KyvexApp;
using KyvexEngine;

namespace RoadChecks
{
    // The road's frame marks: in the tracked page's scene it ends each
    // frame's log lines with the frame's number, so the check finds the
    // presented frames of what was logged; and it logs the download
    // dialog's second caption once as the dialog shows, so the check sees
    // what the user's tap pressed. The road's tracked page scene has no
    // content audio player, which would hide the loading popup once the
    // page's sound is loaded, so this hides it as that scene starts (else
    // the popup's panel covers the page). Lives in the start scene and
    // survives the scene loads. Main thread only.
    public class RoadFrames : MonoBehaviour
    {
        bool offered;

        void Awake()
        {
            DontDestroyOnLoad(gameObject);
        }

        void LateUpdate()
        {
            if (Application.loadedLevelName != AppTexts.SceneA)
                return;
            MessagePopup popup = AppController.Instance.Popup;
            if (popup.Visible && popup.Message == AppTexts.LoadingText)
            {
                Debug.Log("Road: the page's scene started; hiding the loading popup");
                popup.Hide();
            }
            Debug.Log("Road: frame " + Time.frameCount + " done");
        }

        void Update()
        {
            AppController controller = AppController.Instance;
            bool showing = controller != null && controller.Dialog.Visible &&
                           controller.Dialog.Title == AppTexts.DownloadTitle;
            if (showing && !offered)
                Debug.Log("Road: offered " + controller.Dialog.SecondCaptionLabel.text + " in frame " + Time.frameCount);
            offered = showing;
        }
    }
}
