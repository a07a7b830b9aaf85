using System.Collections;
using System.Globalization;
using KyvexEngine;
using KyvexTracking;

namespace KyvexApp
{
    // On a video plane (a child of a page's image target): plays the open
    // content item's movie (CurrentContent) on the plane through a native
    // player. Each frame it first makes and loads the player, then, once the
    // movie is ready, makes the texture the frames go into (at the movie's
    // size, in RGBA) and hands it to the player (the plane scaled to the
    // movie's aspect), and from then on takes the
    // player's frames and status. The status picks what the plane shows (the
    // movie's texture while paused or playing, else the key frame) and the
    // icon on the icon child (play, busy or error). Full-screen playback
    // switches the AR camera off, and leaving it switches it on again and
    // brings the screen back to portrait. An application pause frees the
    // player and keeps its position; the next frames make a new one and
    // seek back there. A failure (no movie, no player, a movie that does not
    // load or is not ready within ReadyTimeout seconds (a file that is no
    // movie), a player error) is logged, shows the error icon, says in the popup
    // that the video cannot be played (for FailureSeconds) and disables the
    // controller for good. The popup that opened the page ("Loading...") is
    // hidden once the movie is ready, unless another message was shown since.
    //
    // Main thread only; the frames step runs in Update, where the GL
    // context is current (this player renders on its main thread).
    public class VideoPlaybackController : MonoBehaviour
    {
        public const string IconChildName = "Icon";
        public const float FailureSeconds = 5.0f;
        public const float ReadyTimeout = 10.0f;  // seconds a loaded movie may take to become ready

        public Texture playIcon;
        public Texture busyIcon;
        public Texture errorIcon;
        // Shown on the plane while no movie frame is; may be none.
        public Texture keyframeTexture;
        public MediaType mediaType = MediaType.OnTextureAndFullscreen;

        string mediaPath;
        MediaState currentState = MediaState.NotReady;
        bool isStarted;
        VideoPlayerBinding player;
        bool playerLoaded;
        bool textureReady;
        bool appPaused;
        Texture2D videoTexture;
        float seekPosition;  // seconds; where to go back to after a pause
        bool playableOnTexture;
        GameObject iconPlane;
        bool iconVisible;
        int openingShow = -1;  // the popup's show count while it shows what opened the page; -1 none
        float loadedAt;        // game time the player took the movie, seconds
        bool turningBack;      // the screen was turned to landscape on its way back to portrait

        public VideoPlayerBinding Player { get { return player; } }
        public MediaState CurrentState { get { return currentState; } }
        public bool IsStarted { get { return isStarted; } }
        public string MediaPath { get { return mediaPath; } }
        public Texture2D VideoTexture { get { return videoTexture; } }
        public bool IconVisible { get { return iconVisible; } }

        void Start()
        {
            ContentItem item = CurrentContent.Instance.Item;
            mediaPath = item != null ? AppPrefs.MediaPath(item) : "";
            isStarted = true;
            if (AppController.Instance != null && AppController.Instance.Popup.Visible)
                openingShow = AppController.Instance.Popup.ShowCount;
            Transform icon = transform.Find(IconChildName);
            iconPlane = icon != null ? icon.gameObject : null;
            if (string.IsNullOrEmpty(mediaPath))
            {
                Debug.Log(AppTexts.LogVideoNoMedia);
                ApplyStatus(MediaState.Error);
                currentState = MediaState.Error;
                enabled = false;
                TellFailure();
            }
            else
            {
                ApplyStatus(MediaState.NotReady);
                currentState = MediaState.NotReady;
            }
            player = new VideoPlayerBinding(mediaPath);
            Vector3 scale = transform.localScale;
            transform.localScale = new Vector3(-Mathf.Abs(scale.x), scale.y, scale.z);
            ScaleIconPlane();
        }

        void Update()
        {
            if (appPaused)
                return;
            if (!playerLoaded)
            {
                if (!LoadPlayer())
                    return;
            }
            else if (!textureReady)
                PrepareTexture();
            else
            {
                MediaState status = playableOnTexture ? player.UpdateVideoData() : player.GetStatus();
                if (status == MediaState.Playing || status == MediaState.PlayingFullscreen)
                    GL.InvalidateState();
                if (status != currentState)
                {
                    ApplyStatus(status);
                    currentState = status;
                }
            }
            ShowIcon();
        }

        // False when the controller gave up (logged, error shown, disabled).
        bool LoadPlayer()
        {
            if (!player.Init())
            {
                Fail(AppTexts.LogVideoNoPlayer);
                return false;
            }
            if (!player.Load(mediaPath, mediaType, false, 0))
            {
                Fail(LoadFailure());
                return false;
            }
            playerLoaded = true;
            loadedAt = Time.time;
            return true;
        }

        void PrepareTexture()
        {
            MediaState status = player.GetStatus();
            if (status == MediaState.Error)
            {
                Fail(LoadFailure());
                return;
            }
            if (status == MediaState.NotReady && Time.time - loadedAt > ReadyTimeout)
            {
                Fail(string.Format(CultureInfo.InvariantCulture, AppTexts.LogVideoNotReady, ReadyTimeout, mediaPath));
                return;
            }
            if (status > MediaState.Ready)
                return;  // not ready yet, or full screen: a later frame
            playableOnTexture = player.IsPlayableOnTexture();
            if (!playableOnTexture)
            {
                ApplyStatus(status);
                currentState = status;
            }
            else
            {
                int width = player.GetVideoWidth(), height = player.GetVideoHeight();
                MakeVideoTexture(width, height);
                // The native player takes the GL texture name, which is what this call gives.
#pragma warning disable 618
                player.SetVideoTextureID(videoTexture.GetNativeTextureID());
#pragma warning restore 618
                if (width >= 1 && height >= 1)
                    transform.localScale = new Vector3(-0.1f, 0.1f, 0.1f * height / width);
                if (seekPosition > 0)
                    player.SeekTo(seekPosition);
            }
            ScaleIconPlane();
            textureReady = true;
            if (OpeningPopupShown())
                AppController.Instance.Popup.Hide();
        }

        // The texture the frames go into: at the movie's size and in the
        // frames' RGBA, since an OpenGL ES 3 device fixes a texture's storage
        // when it makes it (the player writes into it, never resizes it).
        void MakeVideoTexture(int width, int height)
        {
            if (videoTexture != null)
                Destroy(videoTexture);
            videoTexture = new Texture2D(Mathf.Max(1, width), Mathf.Max(1, height), TextureFormat.RGBA32, false);
            videoTexture.filterMode = FilterMode.Bilinear;
            videoTexture.wrapMode = TextureWrapMode.Clamp;
            videoTexture.Apply(false, false);
        }

        string LoadFailure()
        {
            return AppTexts.LogVideoLoadFailed + mediaPath + AppTexts.LogVideoMediaType + mediaType;
        }

        void Fail(string line)
        {
            Debug.Log(line);
            ApplyStatus(MediaState.Error);
            enabled = false;
            TellFailure();
        }

        // The failure in the popup, in place of what opened the page (or of
        // nothing), never over a message shown since.
        void TellFailure()
        {
            AppController controller = AppController.Instance;
            if (controller != null && (OpeningPopupShown() || !controller.Popup.Visible))
                controller.ShowFor(AppTexts.ErrorTitle, AppTexts.VideoFailedText, FailureSeconds);
        }

        bool OpeningPopupShown()
        {
            AppController controller = AppController.Instance;
            return controller != null && controller.Popup.Visible && controller.Popup.ShowCount == openingShow;
        }

        // The icon plane stays square on the page whatever the plane's aspect.
        void ScaleIconPlane()
        {
            if (iconPlane == null)
                return;
            float sx = Mathf.Abs(transform.localScale.x), sz = Mathf.Abs(transform.localScale.z);
            iconPlane.transform.localScale = sx > sz ? new Vector3(-0.5f * sz / sx, 1, 0.5f)
                                                     : new Vector3(-0.5f, 1, 0.5f * sx / sz);
        }

        void ApplyStatus(MediaState status)
        {
            Renderer plane = GetComponent<Renderer>();
            if (status == MediaState.Paused || status == MediaState.Playing)
            {
                if (plane != null)
                {
                    plane.material.mainTexture = videoTexture;
                    plane.material.mainTextureScale = new Vector2(1, 1);
                }
            }
            else if (keyframeTexture != null && plane != null)
            {
                plane.material.mainTexture = keyframeTexture;
                plane.material.mainTextureScale = new Vector2(1, -1);
            }
            switch (status)
            {
                case MediaState.ReachedEnd:
                case MediaState.Paused:
                case MediaState.Stopped:
                case MediaState.Ready:
                    ShowIconTexture(playIcon);
                    iconVisible = false;
                    break;
                case MediaState.NotReady:
                case MediaState.PlayingFullscreen:
                    ShowIconTexture(busyIcon);
                    iconVisible = true;
                    break;
                case MediaState.Error:
                    ShowIconTexture(errorIcon);
                    iconVisible = true;
                    break;
                case MediaState.Playing:
                    iconVisible = false;
                    break;
            }
            if (status == MediaState.PlayingFullscreen)
                EnableArCamera(false);
            else if (currentState == MediaState.PlayingFullscreen)
            {
                EnableArCamera(true);
                StartCoroutine(OrientationLock());
            }
        }

        static void EnableArCamera(bool on)
        {
            VuforiaBehaviour camera = FindObjectOfType<VuforiaBehaviour>();
            if (camera != null)
                camera.enabled = on;
        }

        void ShowIconTexture(Texture icon)
        {
            Renderer renderer = iconPlane != null ? iconPlane.GetComponent<Renderer>() : null;
            if (renderer != null)
                renderer.material.mainTexture = icon;
        }

        // While the page is in view (the plane's renderer is on), the icon
        // shows as the status wants.
        void ShowIcon()
        {
            Renderer plane = GetComponent<Renderer>();
            Renderer icon = iconPlane != null ? iconPlane.GetComponent<Renderer>() : null;
            if (plane != null && plane.enabled && icon != null)
                icon.enabled = iconVisible;
        }

        // Back to portrait after the full-screen player (which may have
        // turned the screen): portrait is the only orientation allowed, and a
        // screen that already says portrait goes through landscape first so
        // the change takes. A page left during that turn (its scene gone)
        // still ends in portrait (OnDestroy), or the app would stay sideways.
        IEnumerator OrientationLock()
        {
            Screen.autorotateToPortrait = true;
            Screen.autorotateToLandscapeLeft = false;
            Screen.autorotateToLandscapeRight = false;
            Screen.autorotateToPortraitUpsideDown = false;
            if (Screen.orientation == ScreenOrientation.Portrait)
            {
                Screen.orientation = ScreenOrientation.LandscapeLeft;
                turningBack = true;
                yield return new WaitForEndOfFrame();
                yield return new WaitForSeconds(1.0f);
            }
            TurnBackToPortrait();
        }

        void TurnBackToPortrait()
        {
            turningBack = false;
            Screen.orientation = ScreenOrientation.Portrait;
        }

        public void OnApplicationPause(bool paused)
        {
            appPaused = paused;
            if (!playerLoaded || !paused)
                return;
            player.OnPause();
            seekPosition = player.GetCurrentPosition();
            player.Deinit();
            playerLoaded = false;
            textureReady = false;
            ApplyStatus(MediaState.NotReady);
            currentState = MediaState.NotReady;
        }

        void OnDestroy()
        {
            if (turningBack)
                TurnBackToPortrait();
            if (player != null)
                player.Deinit();
        }

        // Button action: the busy icon while something is on its way.
        public void ShowBusyIcon() { ShowIconTexture(busyIcon); }
    }
}
