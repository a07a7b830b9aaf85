using System;
using KyvexApp;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexTracking;

namespace KyvexAppTests
{
    // The content audio player's wait for its clip (over stand-in requests:
    // the engine's clips cannot yet tell scripts whether they are ready): it
    // shows the loading popup, and a clip that is never ready (a media file
    // that is no sound) or a request that fails ends the wait, logs why and
    // says so in the popup (unless another message showed meanwhile). The
    // tracked page's screen wires its hint and mode button to it. Over a
    // real download of a local WAV file, the clip is taken at the second
    // look and the page already in view plays it.
    // The multi-target content: the first tracked anchor's pair shows its
    // content, which glides toward the anchor and is replaced in the update
    // the pair changes (known by its pair, whatever the prefabs' names).
    // Every pair with a tracked anchor plays its audio, the others stop,
    // and with nothing tracked all pause.
    public static class PageContentCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                ClipWaits(report);
                PageScreen(report);
                // Media files named as servers name them: plainly, with a
                // space (which the download's request line escapes) and with
                // an escape, each kept as its local name.
                string[] names = { "page.wav", "page narration.wav", "night%20wind.wav" };
                int[] ids = { 44, 47, 48 };
                for (int i = 0; i < names.Length; ++i)
                    DownloadedClip(report, ids[i], names[i]);
                MultiTarget(report);
                PairAudio(report);
                MultiTargetFaults(report);
            });
        }

        sealed class FakeRequest : MediaClipRequest
        {
            public string Failing;
            public FakeRequest() : base(null) {}
            public override string Failure { get { return Failing; } }
            public override bool Ready { get { return false; } }
            public override AudioClip TakeClip() { return null; }
        }

        sealed class ReadyRequest : MediaClipRequest
        {
            public int Polls;
            public ReadyRequest() : base(null) {}
            public override string Failure { get { return null; } }
            public override bool Ready { get { return ++Polls > 1; } }
            public override AudioClip TakeClip() { return null; }
        }

        static ContentAudioPlayer StartPlayer(ContentItem item)
        {
            CurrentContent.Instance.Item = item;
            EngineLog.Clear();
            var player = new GameObject("ContentAudio").AddComponent<ContentAudioPlayer>();
            player.hint = new GameObject("Hint");
            player.parked = new GameObject("Parked");
            player.altView = new GameObject("AltView");
            player.label = Labels.Make("Label");
            Frames.Tick(1);
            return player;
        }

        static bool SaysTheSoundFailed(MessagePopup popup)
        {
            return popup.Visible && popup.Title == AppTexts.ErrorTitle && popup.Message == AppTexts.PageSoundFailedText;
        }

        static ContentItem Item(int id, string mediaUrl)
        {
            return new ContentItem { Id = id, MediaUrl = mediaUrl, DataSetDescriptionUrl = "", DataSetDataUrl = "" };
        }

        static void ClipWaits(Report report)
        {
            MessagePopup popup = AppController.Instance.Popup;
            Func<string, MediaClipRequest> real = ContentAudioPlayer.OpenRequest;
            string asked = null;
            try
            {
                ContentAudioPlayer.OpenRequest = url => { asked = url; return new FakeRequest(); };
                ContentAudioPlayer player = StartPlayer(Item(41, "http://server/media/never.mp3"));
                report.Same(asked, "file://" + AppPrefs.DataFolder + "/41/never.mp3", "the media file's URL");
                report.That(popup.Visible && popup.Title == AppTexts.LoadingTitle &&
                            popup.Message == AppTexts.LoadingMessage && player.Loading, "the loading popup");
                Frames.Tick(470);
                report.That(popup.Visible && player.Loading, "still waiting after 9.4 s");
                Frames.Tick(60);
                report.That(!player.Loading && SaysTheSoundFailed(popup), "10 s without a ready clip end the wait");
                report.That(EngineLog.Text().Contains(AppTexts.LogClipFailed + "its clip was not ready after 10 s"),
                            "and say why: " + EngineLog.Text());
                Frames.Tick((int)(ContentAudioPlayer.FailureSeconds * 50) + 10);
                report.That(!popup.Visible, "the failure's popup goes after its time");

                var failing = new FakeRequest { Failing = "the file is not there" };
                ContentAudioPlayer.OpenRequest = url => failing;
                player = StartPlayer(Item(42, "http://server/media/gone.mp3"));
                report.That(!player.Loading && SaysTheSoundFailed(popup), "a failed request ends the wait at once");
                report.That(EngineLog.Text().Contains(AppTexts.LogClipFailed + "the file is not there"), "and says why");

                // A message shown over the loading popup meanwhile (a data set
                // that did not load) stays when the wait ends.
                failing.Failing = null;
                player = StartPlayer(Item(45, "http://server/media/late.mp3"));
                AppController.Instance.ShowFor(AppTexts.ErrorTitle, AppTexts.DataSetFailedText, 30);
                failing.Failing = "the file is not there";
                Frames.Tick(60);
                report.That(!player.Loading && popup.Visible && popup.Message == AppTexts.DataSetFailedText,
                            "a later message is not replaced by the sound's failure");
                popup.Hide();

                var ready = new ReadyRequest();
                ContentAudioPlayer.OpenRequest = url => ready;
                player = StartPlayer(Item(43, "http://server/media/page.mp3"));
                report.That(player.Loading && ready.Polls == 1, "not ready at the first look");
                Frames.Tick(51);
                report.That(!player.Loading && ready.Polls == 2, "ready at the next look, a second later");
                report.That(EngineLog.Text().Contains(AppTexts.ClipNotMade), "a clip that cannot be taken is logged");

                CurrentContent.Instance.Item = null;
                player = StartPlayer(null);
                report.That(!player.Loading && SaysTheSoundFailed(popup), "no open item: nothing to wait for, and it says so");
                popup.Hide();
            }
            finally
            {
                ContentAudioPlayer.OpenRequest = real;
            }
        }

        // The tracked page's screen hands its hint, mode label and note to the
        // scene's page audio, and its mode button switches the mode.
        static void PageScreen(Report report)
        {
            Func<string, MediaClipRequest> real = ContentAudioPlayer.OpenRequest;
            try
            {
                ContentAudioPlayer.OpenRequest = url => new FakeRequest();
                ContentAudioPlayer player = StartPlayer(Item(46, "http://server/media/page.wav"));
                var root = new GameObject("TrackedPageScreen", typeof(RectTransform));
                root.AddComponent<Canvas>();
                root.AddComponent<TrackedPageLayout>();
                Button mode = root.GetComponentInChildren<Button>();
                report.That(player.hint != null && player.hint.activeSelf && player.hint.transform.IsChildOf(root.transform),
                            "the screen's hint is the page audio's");
                report.That(mode != null && player.label == mode.GetComponentInChildren<Text>() &&
                            player.label.text == AppTexts.ModeFollowText, "the mode button's caption is its label");
                mode.onClick.Invoke();
                report.That(!player.followTracking && player.altView.activeSelf && !player.hint.activeSelf &&
                            player.label.text == AppTexts.ModeAlwaysText, "a tap: the sound plays without the page");
                mode.onClick.Invoke();
                report.That(player.followTracking && !player.altView.activeSelf && player.label.text == AppTexts.ModeFollowText,
                            "another: it follows the page again");
                KyvexEngine.Object.DestroyImmediate(root);
                KyvexEngine.Object.DestroyImmediate(player.gameObject);
                AppController.Instance.Popup.Hide();
            }
            finally
            {
                ContentAudioPlayer.OpenRequest = real;
            }
        }

        static void DownloadedClip(Report report, int id, string name)
        {
            MessagePopup popup = AppController.Instance.Popup;
            ContentItem item = Item(id, "http://server/media/" + name);
            ToneClip.Write(AppPrefs.MediaPath(item));
            CurrentContent.Instance.Item = item;
            EngineLog.Clear();
            var page = new PageTarget("downloaded " + name);
            var player = new GameObject("ContentAudio").AddComponent<ContentAudioPlayer>();
            AudioSource source = player.gameObject.AddComponent<AudioSource>();
            player.hint = new GameObject("Hint");
            player.parked = new GameObject("Parked");
            player.altView = new GameObject("AltView");
            player.label = Labels.Make("Label");
            player.handlers.Add(page.Handler);
            Frames.Tick(1);
            report.That(player.Loading && popup.Visible, "a real download: loading");
            // The page is in view before its sound is there: it plays once it is.
            page.Trackable.ReportStatus(TrackableStatus.Tracked);
            report.That(Frames.Until(() => !player.Loading), name + ": the wait ends");
            string log = EngineLog.Text();
            report.That(log.Contains(AppTexts.LogClipLoaded + name) && !popup.Visible,
                        name + ": the clip is taken, named after the file, and the popup hides: " + log);
            Frames.Tick(1);
            report.That(source.isPlaying, name + ": the page already in view plays the clip as it arrives");
            page.Trackable.ReportStatus(TrackableStatus.NotFound);
            Frames.Tick(1);
            report.That(!source.isPlaying, "the lost page pauses it");
            page.Trackable.ReportStatus(TrackableStatus.Tracked);
            Frames.Tick(1);
            report.That(source.isPlaying, "found again, it plays on");
            page.Trackable.ReportStatus(TrackableStatus.NotFound);
        }

        sealed class PageTarget
        {
            public TrackableBehaviour Trackable;
            public PageTrackableHandler Handler;
            public PageTarget(string name)
            {
                var root = new GameObject(name);
                Trackable = root.AddComponent<TrackableBehaviour>();
                Trackable.trackableName = name;
                Handler = root.AddComponent<PageTrackableHandler>();
            }
        }

        static void PairAudio(Report report)
        {
            AudioClip clip = ToneClip.Load("pair-sound");
            report.That(clip != null, "the tone's clip is ready to play");
            if (clip == null)
                return;
            var targets = new Targets(3);
            var sources = new AudioSource[3];
            for (int pair = 0; pair < 3; pair++)
                sources[pair] = ToneClip.Source("PairAudio" + pair, clip);
            targets.Content.pairAudio = sources;
            Func<string> playing = () => string.Join(",", Array.ConvertAll(sources, s => s.isPlaying ? "1" : "0"));

            targets.Track(2, 5);
            Frames.Tick(1);
            report.Same(playing(), "0,1,1", "anchors 2 and 5: pairs 1 and 2 play");
            targets.Track(0);
            Frames.Tick(1);
            report.Same(playing(), "1,0,0", "anchor 0 alone: pair 0 plays, the others stop");
            targets.Track();
            Frames.Tick(1);
            report.Same(playing(), "0,0,0", "nothing tracked: all pause");
            targets.Track(1);
            Frames.Tick(1);
            report.Same(playing(), "1,0,0", "anchor 1: pair 0 plays on");
        }

        // Six targets in three pairs, anchor i at (i + 1, 2 i, 3); the
        // prefabs of pairs 0 and 1 are "Spaceship" and "Ship" (one name
        // holds the other).
        sealed class Targets
        {
            public MultiTargetContent Content;
            public TrackableBehaviour[] Trackables = new TrackableBehaviour[6];

            public Targets(int prefabCount)
            {
                var anchors = new Transform[6];
                for (int i = 0; i < 6; i++)
                {
                    var target = new GameObject("Target" + i);
                    Trackables[i] = target.AddComponent<TrackableBehaviour>();
                    var anchor = new GameObject("Anchor");
                    anchor.transform.SetParent(target.transform, false);
                    anchor.transform.position = new Vector3(i + 1, 2 * i, 3);
                    anchor.transform.rotation = Quaternion.Euler(0, 30 * i, 0);
                    anchors[i] = anchor.transform;
                }
                string[] names = { "Spaceship", "Ship", "Rock" };
                var prefabs = new GameObject[prefabCount];
                for (int k = 0; k < prefabCount; k++)
                    prefabs[k] = new GameObject(names[k]);
                Content = new GameObject("MultiTarget").AddComponent<MultiTargetContent>();
                Content.anchors = anchors;
                Content.contentPrefabs = prefabs;
                Content.marker = new GameObject("Marker");
            }

            public void Track(params int[] tracked)
            {
                for (int i = 0; i < 6; i++)
                    Trackables[i].ReportStatus(Array.IndexOf(tracked, i) >= 0 ? TrackableStatus.Tracked
                                                                               : TrackableStatus.NotFound);
                Frames.Tick(1);
            }
        }

        static bool Near(Vector3 a, Vector3 b) { return (a - b).magnitude < 1e-4f; }

        static void MultiTarget(Report report)
        {
            var targets = new Targets(3);
            MultiTargetContent content = targets.Content;
            targets.Track();
            report.That(content.contentInstance == null && !content.marker.activeSelf, "nothing tracked: no content");

            targets.Track(2, 5);
            report.Same(string.Join(",", content.trackedAnchors), "2,5", "anchors 2 and 5 tracked");
            GameObject first = content.contentInstance;
            Vector3 anchor2 = content.anchors[2].position;
            report.That(first != null && first.name == "Ship(Clone)" && content.InstancePair == 1,
                        "the content of pair 1");
            report.That(Near(first.transform.position, anchor2 * 0.75f), "a quarter short of anchor 2 from the origin");
            report.That(content.marker.activeSelf && Near(content.marker.transform.position, anchor2) &&
                        Quaternion.Angle(content.marker.transform.rotation, content.anchors[2].rotation) < 0.01f,
                        "the marker on anchor 2");

            targets.Track(2, 5);
            report.That(content.contentInstance == first && Near(first.transform.position, anchor2 * (1 - 0.25f * 0.25f)),
                        "the same pair keeps its content, which glides on");

            targets.Track(0, 2, 5);
            GameObject second = content.contentInstance;
            report.That(first == null && second != null && second.name == "Spaceship(Clone)" && content.InstancePair == 0,
                        "a new first pair replaces the content in the same update");

            targets.Track(2);
            report.That(second == null && content.contentInstance != null &&
                        content.contentInstance.name == "Ship(Clone)" && content.InstancePair == 1,
                        "back to pair 1, whose prefab's name is in pair 0's: pair 1's content");

            targets.Track();
            report.That(content.contentInstance == null && content.InstancePair == -1 && !content.marker.activeSelf,
                        "nothing tracked again: the content goes, the marker hides");
        }

        static void MultiTargetFaults(Report report)
        {
            var targets = new Targets(2);
            EngineLog.Clear();
            targets.Track(4);
            report.That(EngineLog.Text().Contains("IndexOutOfRangeException"), "an uncovered pair raises an index error");

            targets.Content.anchors[1].SetParent(null, true);
            EngineLog.Clear();
            targets.Track(0);
            report.That(EngineLog.Text().Contains("NullReferenceException"),
                        "an anchor without a trackable above it raises a null-reference error");
        }
    }
}
