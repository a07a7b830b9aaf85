using System.Globalization;
using KyvexApp;
using KyvexEngine;

namespace RoadChecks
{
    // The road's frame marks: it ends each frame's log lines with the
    // frame's number, its game time (the sound file's clock) and the scene,
    // so the check finds the presented frames and the stretch of sound of
    // what was logged, after the video page's player state and position when
    // there is one; and it logs the download or update dialog's second
    // caption once as the dialog shows, so the check sees what the user's
    // tap pressed, and once per scene that the AR camera's settings (focus,
    // torch) were applied. It only reads the app's state. Lives in the start scene
    // and survives the scene loads. Main thread only.
    public class RoadFrames : MonoBehaviour
    {
        bool offered;
        bool settingsApplied;

        void Awake()
        {
            DontDestroyOnLoad(gameObject);
        }

        void LateUpdate()
        {
            VideoPlaybackController video = FindObjectOfType<VideoPlaybackController>();
            if (video != null && video.Player != null)
            {
                MediaState state = video.Player.GetStatus();
                string position = state <= MediaState.Ready
                                      ? video.Player.GetCurrentPosition().ToString("0.000", CultureInfo.InvariantCulture)
                                      : "-";
                Debug.Log("Road: video state " + (int)state + " position " + position);
            }
            Debug.Log("Road: frame " + Time.frameCount + " time " + Time.time.ToString("0.0000", CultureInfo.InvariantCulture) +
                      " scene " + Application.loadedLevelName + " done");
        }

        void Update()
        {
            AppController controller = AppController.Instance;
            bool showing = controller != null && controller.Dialog.Visible &&
                           (controller.Dialog.Title == AppTexts.DownloadTitle || controller.Dialog.Title == AppTexts.UpdateTitle);
            if (showing && !offered)
                Debug.Log("Road: offered " + controller.Dialog.SecondCaption.text + " in frame " + Time.frameCount);
            offered = showing;

            CameraSettings settings = FindObjectOfType<CameraSettings>();
            bool applied = settings != null && settings.applied;
            if (applied && !settingsApplied)
                Debug.Log("Road: camera settings applied in " + Application.loadedLevelName);
            settingsApplied = applied;
        }
    }
}
