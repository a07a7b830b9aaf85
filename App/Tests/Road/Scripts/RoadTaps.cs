using KyvexApp;
using KyvexEngine;

namespace RoadChecks
{
    // The road's user: presses the download dialog's Download button once it
    // shows (the dialog's second button, as a tap on it would), and nothing
    // else, so an update dialog stays up to be seen; in the tracked page's
    // scene it ends each frame's log lines with the frame's number, so the
    // check finds the presented frames of what was logged. Lives in the
    // start scene and survives the scene loads. Main thread only.
    public class RoadTaps : MonoBehaviour
    {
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
            if (controller == null || !controller.Dialog.Visible || controller.Dialog.Title != AppTexts.DownloadTitle)
                return;
            Debug.Log("Road: pressing " + controller.Dialog.SecondCaption);
            controller.Dialog.ClickSecond();
        }
    }
}
