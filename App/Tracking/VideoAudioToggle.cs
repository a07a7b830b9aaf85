using System.Collections.Generic;

namespace KyvexApp
{
    // Page audio of the video pages: it follows the video page handlers in
    // its list (see PageAudioBehaviour), with its own wording for the mode
    // that follows them; its button plays the page's video full screen.
    public class VideoAudioToggle : PageAudioBehaviour
    {
        public List<VideoTargetHandler> handlers = new List<VideoTargetHandler>();
        public VideoPlaybackController videoController;

        protected override string FollowModeText { get { return AppTexts.ModeFollowVideoText; } }

        void Start()
        {
            TakeAudioSource();
            foreach (VideoTargetHandler handler in handlers)
            {
                handler.Found += OnPageFound;
                handler.Lost += OnPageLost;
            }
        }

        // Button action: the video full screen, from where it is.
        public void PlayVideoFullScreen()
        {
            VideoPlayerBinding player = videoController.Player;
            player.Play(true, player.GetCurrentPosition());
        }
    }
}
