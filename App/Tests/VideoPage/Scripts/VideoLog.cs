using System.Globalization;
using KyvexApp;
using KyvexEngine;

namespace VideoPageChecks
{
    // Logs the video plane's player state and, once it has one, its
    // position each frame.
    public class VideoLog : MonoBehaviour
    {
        void LateUpdate()
        {
            VideoPlaybackController video = FindObjectOfType<VideoPlaybackController>();
            if (video == null || video.Player == null)
                return;
            MediaState state = video.Player.GetStatus();
            string position = state <= MediaState.Ready
                                  ? video.Player.GetCurrentPosition().ToString("0.000", CultureInfo.InvariantCulture)
                                  : "-";
            Debug.Log("Video page check: state " + (int)state + " position " + position);
        }
    }
}
