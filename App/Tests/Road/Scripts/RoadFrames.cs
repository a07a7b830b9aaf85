using KyvexApp;
using KyvexEngine;

namespace RoadChecks
{
    // The road's frame marks: in the tracked page's scene it ends each
    // frame's log lines with the frame's number, so the check finds the
    // presented frames of what was logged; and it logs the download
    // dialog's second caption once as the dialog shows, so the check sees
    // what the user's tap pressed. Lives in the start scene and survives the
    // scene loads. Main thread only.
    public class RoadFrames : MonoBehaviour
    {
        bool offered;

        void Awake()
        {
            DontDestroyOnLoad(gameObject);
        }

        void LateUpdate()
        {
            if (Application.loadedLevelName == AppTexts.SceneA)
                Debug.Log("Road: frame " + Time.frameCount + " done");
        }

        void Update()
        {
            AppController controller = AppController.Instance;
            bool showing = controller != null && controller.Dialog.Visible &&
                           controller.Dialog.Title == AppTexts.DownloadTitle;
            if (showing && !offered)
                Debug.Log("Road: offered " + controller.Dialog.SecondCaptionLabel.text);
            offered = showing;
        }
    }
}
