using System;
using System.IO;
using KyvexApp;
using KyvexEngine;
using KyvexTracking;

namespace KyvexAppTests
{
    // Video pages over the native player, playing the open item's movie (a
    // 6 s test movie): the controller's life cycle (loading under the popup
    // that opened the page, which goes once the movie is ready, the texture
    // and the plane's aspect; a missing movie or a file that never becomes
    // one, told in the popup), and the page handler's rules: a
    // page lost for 1.5 s plays on, one lost for more than 2 s pauses, a
    // paused video that is lost stays paused, a video at its end restarts
    // from 0 when found, a second page found pauses the first, a tap on the
    // page plays full screen (the AR camera off, then on again and the screen
    // back to portrait when full screen ends), and an application pause and
    // resume goes on from the kept position.
    public static class VideoPageCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                OpenItem(7);
                LifeCycle(report);
                ShortLossPlaysOn(report);
                LongLossPauses(report);
                PausedStaysPaused(report);
                EndRestartsFromZero(report);
                SecondPagePausesFirst(report);
                TapPlaysFullScreen(report);
                LeftWhileTurningBack(report);
                ApplicationPauseKeepsThePosition(report);
                WithoutMovie(report);
            });
        }

        static bool SaysTheVideoFailed()
        {
            MessagePopup popup = AppController.Instance.Popup;
            return popup.Visible && popup.Title == AppTexts.ErrorTitle && popup.Message == AppTexts.VideoFailedText;
        }

        static void OpenItem(int id)
        {
            var item = new ContentItem { Id = id, MediaUrl = "http://example.com/media/page.mkv", DataSetDescriptionUrl = "",
                                         DataSetDataUrl = "" };
            string path = AppPrefs.MediaPath(item);
            Directory.CreateDirectory(Path.GetDirectoryName(path));
            File.Copy(Environment.GetEnvironmentVariable("KYVEX_APP_TEST_VIDEO"), path, true);
            CurrentContent.Instance.Item = item;
        }

        // An image target (a cube, its collider the one a tap hits) 5 units
        // in front of the origin, with a video plane and its icon (neither
        // with a collider); Start run and the movie ready.
        sealed class VideoPage
        {
            public GameObject Root, Plane, Icon;
            public TrackableBehaviour Trackable;
            public VideoTargetHandler Handler;
            public VideoPlaybackController Video;
            public int Found, Lost;

            public VideoPage(string name, float x = 0)
            {
                Root = GameObject.CreatePrimitive(PrimitiveType.Cube);
                Root.name = name;
                Root.transform.position = new Vector3(x, 0, 5);
                Root.transform.localScale = new Vector3(2, 2, 0.1f);
                Trackable = Root.AddComponent<TrackableBehaviour>();
                Trackable.trackableName = name;
                Handler = Root.AddComponent<VideoTargetHandler>();
                Handler.Found += () => Found++;
                Handler.Lost += () => Lost++;
                Plane = WithoutCollider(GameObject.CreatePrimitive(PrimitiveType.Cube), "Plane", Root.transform);
                Plane.transform.localScale = new Vector3(0.5f, 0.1f, 0.25f);
                Video = Plane.AddComponent<VideoPlaybackController>();
                Video.playIcon = new Texture2D(2, 2);
                Video.busyIcon = new Texture2D(2, 2);
                Video.errorIcon = new Texture2D(2, 2);
                Icon = WithoutCollider(GameObject.CreatePrimitive(PrimitiveType.Cube),
                                       VideoPlaybackController.IconChildName, Plane.transform);
                Frames.Tick(1);
            }

            public bool Ready() { return Frames.Until(() => Video.CurrentState == MediaState.Ready, 10); }
            public MediaState State { get { return Video.CurrentState; } }
            public float Position { get { return Video.Player.GetCurrentPosition(); } }

            public void Report(int status)
            {
                Trackable.ReportStatus(status);
            }

            // Found, then the frames until it plays.
            public bool Plays()
            {
                Report(TrackableStatus.Tracked);
                return Frames.Until(() => State == MediaState.Playing, 5);
            }

            public void Destroy()
            {
                KyvexEngine.Object.DestroyImmediate(Root);
            }
        }

        static GameObject WithoutCollider(GameObject made, string name, Transform parent)
        {
            KyvexEngine.Object.DestroyImmediate(made.GetComponent<Collider>());
            made.name = name;
            made.transform.SetParent(parent, false);
            return made;
        }

        // Frames of game time (0.02 s each), the native player's wall clock
        // running along; whether the state stayed `state` in every one.
        static bool StaysFor(VideoPage page, float seconds, MediaState state)
        {
            bool stayed = true;
            for (int i = 0; i < Mathf.RoundToInt(seconds / 0.02f); i++)
            {
                Frames.Tick(1);
                System.Threading.Thread.Sleep(1);
                stayed &= page.State == state;
            }
            return stayed;
        }

        static void LifeCycle(Report report)
        {
            MessagePopup popup = AppController.Instance.Popup;
            popup.SetTitle(AppTexts.PopupTitle);
            popup.SetMessage(AppTexts.LoadingText);
            popup.Show();  // as opening the item left it
            var page = new VideoPage("life");
            report.Same(page.State, MediaState.NotReady, "not ready at Start");
            report.That(page.Video.IconVisible, "the busy icon shows while the movie loads");
            report.That(page.Video.MediaPath.EndsWith("/7/page.mkv"), "the open item's movie: " + page.Video.MediaPath);
            report.That(popup.Visible, "the loading popup stays while the movie loads");
            report.That(page.Ready(), "the movie becomes ready");
            report.That(!popup.Visible, "then the loading popup goes");
#pragma warning disable 618 // the GL name the native player takes
            report.That(page.Video.VideoTexture != null && page.Video.VideoTexture.GetNativeTextureID() != 0,
                        "the player has the plane's texture");
#pragma warning restore 618
            Vector3 scale = page.Plane.transform.localScale;
            report.That(Mathf.Approximately(scale.x, -0.1f) && Mathf.Approximately(scale.y, 0.1f) &&
                        Mathf.Approximately(scale.z, 0.1f), "the plane takes the movie's aspect, mirrored: " + scale);
            Vector3 icon = page.Icon.transform.localScale;
            report.That(Mathf.Approximately(icon.x, -0.5f) && Mathf.Approximately(icon.z, 0.5f),
                        "the icon stays square: " + icon);
            report.That(!page.Video.IconVisible, "no icon once ready");
            report.Same(page.Lost, 1, "registering hears the page lost");
            report.That(!page.Root.GetComponent<Renderer>().enabled, "the page's content is hidden until found");
            report.That(page.Plays(), "a found page plays");
            report.That(page.Root.GetComponent<Renderer>().enabled && page.Found == 1, "found: content shown, Found raised");
            page.Destroy();
        }

        static void ShortLossPlaysOn(Report report)
        {
            var page = new VideoPage("short");
            report.That(page.Ready() && page.Plays(), "short loss: plays");
            page.Report(TrackableStatus.NotFound);
            report.That(StaysFor(page, 1.5f, MediaState.Playing), "lost for 1.5 s: still playing");
            page.Report(TrackableStatus.Tracked);
            report.That(!page.Handler.PausePending, "found again: no pause pending");
            report.That(StaysFor(page, 1.0f, MediaState.Playing), "found after 1.5 s: playing on without a pause");
            page.Destroy();
        }

        static void LongLossPauses(Report report)
        {
            var page = new VideoPage("long");
            report.That(page.Ready() && page.Plays(), "long loss: plays");
            page.Report(TrackableStatus.NotFound);
            report.That(StaysFor(page, 2.0f, MediaState.Playing), "playing for the first 2 s out of view");
            report.That(Frames.Until(() => page.State == MediaState.Paused, 2), "paused after more than 2 s");
            float kept = page.Position;
            page.Report(TrackableStatus.Tracked);
            report.That(Frames.Until(() => page.State == MediaState.Playing, 2), "found again: plays");
            report.That(page.Position >= kept - 0.05f, "from where it paused: " + kept + " then " + page.Position);
            page.Destroy();
        }

        static void PausedStaysPaused(Report report)
        {
            var page = new VideoPage("paused");
            report.That(page.Ready() && page.Plays(), "paused: plays");
            page.Video.Player.Pause();
            Frames.Tick(2);
            page.Report(TrackableStatus.NotFound);
            report.That(StaysFor(page, 2.5f, MediaState.Paused), "a paused video that is lost stays paused");
            page.Destroy();
        }

        static void EndRestartsFromZero(Report report)
        {
            var page = new VideoPage("end");
            report.That(page.Ready() && page.Plays(), "end: plays");
            report.That(page.Video.Player.SeekTo(page.Video.Player.GetLength() - 0.3f), "seek near the end");
            report.That(Frames.Until(() => page.State == MediaState.ReachedEnd, 5), "reaches its end");
            page.Report(TrackableStatus.NotFound);
            page.Report(TrackableStatus.Tracked);
            report.That(Frames.Until(() => page.State == MediaState.Playing, 2), "found at its end: plays again");
            Frames.Tick(3);
            report.That(page.Position < 1.0f, "from the start: " + page.Position);
            page.Destroy();
        }

        static void SecondPagePausesFirst(Report report)
        {
            var first = new VideoPage("first", -3);
            var second = new VideoPage("second", 3);
            report.That(first.Ready() && second.Ready() && first.Plays(), "the first page plays");
            report.That(second.Plays(), "the second page found plays");
            report.That(Frames.Until(() => first.State == MediaState.Paused, 2), "and the first pauses");
            report.Same(second.State, MediaState.Playing, "the second plays on");
            first.Destroy();
            second.Destroy();
        }

        static VuforiaBehaviour MakeArCamera()
        {
            var arCamera = new GameObject("ARCamera");
            Camera camera = arCamera.AddComponent<Camera>();
            camera.nearClipPlane = 0.05f;
            camera.farClipPlane = 20;
            Probe.TagAsMainCamera(arCamera);
            return arCamera.AddComponent<VuforiaBehaviour>();
        }

        static void TapPlaysFullScreen(Report report)
        {
            var page = new VideoPage("tapped");
            report.That(page.Ready() && page.Plays(), "tapped: plays");
            VuforiaBehaviour ar = MakeArCamera();
            report.That(Camera.main != null && ar.enabled, "the AR camera is the main camera and runs");
            var middle = new Vector2(Screen.width / 2, Screen.height / 2);
            page.Handler.Tap(new Vector2(1, 1));  // beside the page
            report.Same(page.Video.Player.GetStatus(), MediaState.Playing, "a tap beside the page does nothing");
            page.Handler.Tap(middle);
            report.Same(page.Video.Player.GetStatus(), MediaState.PlayingFullscreen, "a tap on the page: full screen");
            Frames.Tick(1);
            report.Same(page.State, MediaState.PlayingFullscreen, "the controller sees full screen");
            report.That(!ar.enabled, "the AR camera is off during full screen");
            report.That(page.Video.IconVisible, "the busy icon during full screen");
            bool wasPortrait = Screen.orientation == ScreenOrientation.Portrait;
            page.Video.Player.OnPause();  // the movie player leaves full screen
            Frames.Tick(1);
            report.Same(page.State, MediaState.Ready, "ready after full screen");
            report.Same(page.Video.Player.GetCurrentPosition(), 0.0f, "at the start after full screen");
            report.That(ar.enabled, "the AR camera runs again");
            report.That(Screen.autorotateToPortrait && !Screen.autorotateToLandscapeLeft &&
                        !Screen.autorotateToLandscapeRight && !Screen.autorotateToPortraitUpsideDown,
                        "portrait is the only orientation allowed");
            if (wasPortrait)
            {
                report.Same((ScreenOrientation)Probe.RequestedOrientation(), ScreenOrientation.LandscapeLeft,
                            "a portrait screen is asked to turn first");
                Frames.Tick(40);
                report.Same((ScreenOrientation)Probe.RequestedOrientation(), ScreenOrientation.LandscapeLeft,
                            "for a second");
                Frames.Tick(15);
            }
            report.Same((ScreenOrientation)Probe.RequestedOrientation(), ScreenOrientation.Portrait,
                        "back to portrait (the screen said " + wasPortrait + ")");
            KyvexEngine.Object.DestroyImmediate(ar.gameObject);
            page.Destroy();
        }

        // The reader leaves the page (Back) while the screen turns through
        // landscape after full screen: the app must not stay sideways.
        static void LeftWhileTurningBack(Report report)
        {
            var page = new VideoPage("left");
            report.That(page.Ready() && page.Plays(), "left: plays");
            VuforiaBehaviour ar = MakeArCamera();
            page.Handler.Tap(new Vector2(Screen.width / 2, Screen.height / 2));
            report.Same(page.Video.Player.GetStatus(), MediaState.PlayingFullscreen, "left: full screen");
            Frames.Tick(1);
            page.Video.Player.OnPause();  // the movie player leaves full screen
            Frames.Tick(2);
            report.Same((ScreenOrientation)Probe.RequestedOrientation(), ScreenOrientation.LandscapeLeft,
                        "left: the screen turns through landscape");
            page.Destroy();
            Frames.Tick(60);
            report.Same((ScreenOrientation)Probe.RequestedOrientation(), ScreenOrientation.Portrait,
                        "the page left during the turn: back to portrait");
            KyvexEngine.Object.DestroyImmediate(ar.gameObject);
        }

        static void ApplicationPauseKeepsThePosition(Report report)
        {
            var page = new VideoPage("resumed");
            report.That(page.Ready() && page.Plays(), "resumed: plays");
            System.Threading.Thread.Sleep(800);
            Frames.Tick(1);
            page.Video.OnApplicationPause(true);
            report.That(page.Video.Player.handle == IntPtr.Zero, "the player is freed on a pause");
            report.Same(page.State, MediaState.NotReady, "not ready while paused");
            Frames.Tick(3);
            page.Video.OnApplicationPause(false);
            report.That(page.Ready(), "a new player is ready after the resume");
            float position = page.Position;
            report.That(position > 0.6f && position < 1.3f, "sought back to the kept position: " + position);
            page.Report(TrackableStatus.NotFound);
            page.Report(TrackableStatus.Tracked);
            report.That(Frames.Until(() => page.State == MediaState.Playing, 2), "plays on when found");
            report.That(page.Position >= position - 0.05f, "from there: " + page.Position);
            page.Destroy();
        }

        static void WithoutMovie(Report report)
        {
            CurrentContent.Instance.Item = null;
            EngineLog.Clear();
            var page = new VideoPage("nothing");
            report.Same(page.State, MediaState.Error, "no open item: error");
            report.That(!page.Video.enabled && page.Video.IconVisible, "disabled, with the error icon");
            report.That(EngineLog.Text().Contains(AppTexts.LogVideoNoMedia), "and logged");
            report.That(SaysTheVideoFailed(), "and told in the popup");
            AppController.Instance.Popup.Hide();
            page.Report(TrackableStatus.Tracked);
            Frames.Tick(2);
            report.Same(page.Video.Player.GetStatus(), MediaState.NotReady, "found: nothing plays");
            page.Destroy();

            var notAMovie = new ContentItem { Id = 8, MediaUrl = "http://example.com/media/page.mkv",
                                              DataSetDescriptionUrl = "", DataSetDataUrl = "" };
            Directory.CreateDirectory(Path.GetDirectoryName(AppPrefs.MediaPath(notAMovie)));
            File.WriteAllText(AppPrefs.MediaPath(notAMovie), "not a movie");
            CurrentContent.Instance.Item = notAMovie;
            var broken = new VideoPage("broken");
            Frames.Tick(20);
            report.Same(broken.State, MediaState.NotReady, "a file that is no movie does not become ready");
            report.That(broken.Video.IconVisible && !SaysTheVideoFailed(), "and shows the busy icon for a while");
            Frames.Tick((int)(VideoPlaybackController.ReadyTimeout * 50) + 10);
            report.That(!broken.Video.enabled && broken.Video.IconVisible && SaysTheVideoFailed(),
                        "after " + VideoPlaybackController.ReadyTimeout + " s: disabled, the error icon, told in the popup");
            AppController.Instance.Popup.Hide();
            broken.Destroy();
        }
    }
}
