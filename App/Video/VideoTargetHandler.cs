using System;
using KyvexEngine;
using KyvexTracking;

namespace KyvexApp
{
    // On a page's image target that carries a video: shows the page's
    // content (the active renderers and colliders of the target and its
    // descendants) while the tracking kit finds the page and hides it while
    // it does not, raising Found or Lost each time (statuses 2, 3 and 4 are
    // found). A found page plays its video (the first VideoPlaybackController
    // below the target) on texture from where it was, or from the start when
    // it had reached its end, and pauses every other video playing. Out of
    // view for more than two seconds, its video pauses; found again before
    // that, it plays on. A tap on the page plays the video full screen.
    // Main thread only: status changes arrive inside the kit's update.
    public class VideoTargetHandler : MonoBehaviour, ITrackableEventHandler
    {
        public const float PauseDelay = 2.0f;  // seconds out of view before the video pauses

        public event Action Found;
        public event Action Lost;

        TrackableBehaviour trackable;
        bool wasFound;
        bool pausePending;
        float lostTimer;  // seconds since the last lost

        public TrackableBehaviour Trackable { get { return trackable; } }
        public bool PausePending { get { return pausePending; } }

        void Start()
        {
            trackable = GetComponent<TrackableBehaviour>();
            if (trackable != null)
                trackable.RegisterTrackableEventHandler(this);
            OnTrackingLost();
        }

        public void OnTrackableStateChanged(int previousStatus, int newStatus)
        {
            if (TrackableStatus.IsFound(newStatus))
            {
                OnTrackingFound();
                if (Found != null)
                    Found();
            }
            else
            {
                OnTrackingLost();
                if (Lost != null)
                    Lost();
            }
        }

        void OnTrackingLost()
        {
            ShowContent(false, AppTexts.LogTrackableLost);
            pausePending = true;
            lostTimer = 0;
        }

        void OnTrackingFound()
        {
            ShowContent(true, AppTexts.LogTrackableFound);
            VideoPlaybackController video = Video();
            if (video != null && video.IsStarted && video.Player.IsPlayableOnTexture())
            {
                VideoPlayerBinding player = video.Player;
                switch (player.GetStatus())
                {
                    case MediaState.ReachedEnd:
                        PauseOtherVideos(video);
                        player.Play(false, 0);
                        break;
                    case MediaState.Paused:
                    case MediaState.Stopped:
                    case MediaState.Ready:
                        PauseOtherVideos(video);
                        player.Play(false, player.GetCurrentPosition());
                        break;
                }
            }
            wasFound = true;
            pausePending = false;
        }

        void ShowContent(bool shown, string wording)
        {
            foreach (Renderer renderer in GetComponentsInChildren<Renderer>(false))
                renderer.enabled = shown;
            foreach (Collider collider in GetComponentsInChildren<Collider>(false))
                collider.enabled = shown;
            string name = trackable != null ? trackable.TrackableName : gameObject.name;
            Debug.Log(AppTexts.LogTrackablePrefix + name + wording);
        }

        VideoPlaybackController Video()
        {
            VideoPlaybackController[] videos = GetComponentsInChildren<VideoPlaybackController>(true);
            return videos.Length > 0 ? videos[0] : null;
        }

        static void PauseOtherVideos(VideoPlaybackController playing)
        {
            foreach (VideoPlaybackController other in FindObjectsOfType<VideoPlaybackController>())
                if (other != playing && other.CurrentState == MediaState.Playing)
                    other.Player.Pause();
        }

        void Update()
        {
            if (wasFound && pausePending)
            {
                if (lostTimer > PauseDelay)
                {
                    VideoPlaybackController video = Video();
                    if (video != null && video.CurrentState == MediaState.Playing)
                        video.Player.Pause();
                    pausePending = false;
                }
                lostTimer += Time.deltaTime;
            }
            if (Input.touchCount > 0)
            {
                Touch touch = Input.GetTouch(0);
                if (touch.phase == TouchPhase.Began)
                    Tap(touch.position);
            }
        }

        // A tap at a screen position: on this page, the video goes full screen.
        internal void Tap(Vector2 position)
        {
            Camera camera = Camera.main;
            if (camera == null)
                return;
            RaycastHit hit;
            if (!Physics.Raycast(camera.ScreenPointToRay(position), out hit) || hit.transform.gameObject != gameObject)
                return;
            VideoPlaybackController video = Video();
            if (video != null && video.Player != null && video.Player.IsPlayableFullscreen())
                video.Player.Play(true, video.Player.GetCurrentPosition());
        }
    }
}
