using System;
using System.Collections.Generic;
using KyvexApp;
using KyvexEngine;
using KyvexTracking;

namespace KyvexAppTests
{
    // Tracked pages as the kit reports them: a handler hears (0, current)
    // when it registers; statuses 2, 3 and 4 show the page's renderers and
    // colliders (an inactive child's too, which stays unseen) and raise
    // Found, every other status hides them and raises Lost, each time one is
    // reported (3 to 4 raises Found again); without a trackable nothing
    // changes. The page audio's hint, parked object, other view and mode
    // text follow found and lost pages, and not at all in the
    // page-independent mode; missing objects raise null-reference errors.
    // With a real source and clip, a found page plays its sound, a lost one
    // pauses it, and the page-independent mode plays it whatever the
    // tracking does; back to following, the sound and the hint follow the
    // page as it is then, found or lost while the mode was left.
    public static class PageHandlerCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                Registration(report);
                Statuses(report);
                Content(report);
                WithoutTrackable(report);
                PageAudio(report);
                PageSound(report);
                BackToFollowing(report);
                MissingObjects(report);
            });
        }

        sealed class RecordingHandler : ITrackableEventHandler
        {
            public readonly List<string> Calls = new List<string>();
            public void OnTrackableStateChanged(int previous, int current) { Calls.Add(previous + ">" + current); }
        }

        sealed class ThrowingHandler : ITrackableEventHandler
        {
            public void OnTrackableStateChanged(int previous, int current)
            {
                if (previous != current)
                    throw new InvalidOperationException("x");
            }
        }

        // A page target with a cube child (renderer and box collider) and an
        // inactive sphere child, its Start run.
        sealed class Page
        {
            public GameObject Root;
            public TrackableBehaviour Trackable;
            public PageTrackableHandler Handler;
            public GameObject Hidden;
            public int Found, Lost;

            public Page(string name, bool withTrackable = true)
            {
                Root = new GameObject(name);
                if (withTrackable)
                {
                    Trackable = Root.AddComponent<TrackableBehaviour>();
                    Trackable.trackableName = name;
                }
                Handler = Root.AddComponent<PageTrackableHandler>();
                Handler.Found += () => Found++;
                Handler.Lost += () => Lost++;
                GameObject.CreatePrimitive(PrimitiveType.Cube).transform.SetParent(Root.transform, false);
                Hidden = GameObject.CreatePrimitive(PrimitiveType.Sphere);
                Hidden.transform.SetParent(Root.transform, false);
                Hidden.SetActive(false);
                Frames.Tick(1);
            }

            public bool Shown(bool expected)
            {
                foreach (Renderer renderer in Root.GetComponentsInChildren<Renderer>(true))
                    if (renderer.enabled != expected)
                        return false;
                foreach (Collider collider in Root.GetComponentsInChildren<Collider>(true))
                    if (Probe.ColliderEnabled(collider) != expected)
                        return false;
                return Root.GetComponentsInChildren<Renderer>(true).Length == 2 &&
                       Root.GetComponentsInChildren<Collider>(true).Length == 2;
            }
        }

        static void Registration(Report report)
        {
            var page = new Page("registered");
            var first = new RecordingHandler();
            page.Trackable.RegisterTrackableEventHandler(first);
            report.Same(string.Join(",", first.Calls), "0>0", "a handler hears (0, current) at once");
            page.Trackable.RegisterTrackableEventHandler(new ThrowingHandler());
            page.Trackable.ReportStatus(TrackableStatus.Tracked);
            var late = new RecordingHandler();
            page.Trackable.RegisterTrackableEventHandler(late);
            report.Same(string.Join(",", late.Calls), "0>3", "registered while tracked: (0, 3) at once");
            page.Trackable.ReportStatus(TrackableStatus.Tracked);
            report.Same(string.Join(",", first.Calls), "0>0,0>3",
                        "a repeated status is no change; a throwing handler does not stop the others");
            report.That(EngineLog.Text().Contains("InvalidOperationException"), "the throwing handler is logged");
            report.That(page.Trackable.UnregisterTrackableEventHandler(first) &&
                        !page.Trackable.UnregisterTrackableEventHandler(first), "unregistering, once");
            page.Trackable.ReportStatus(TrackableStatus.NotFound);
            report.Same(first.Calls.Count, 2, "an unregistered handler hears nothing more");
            report.Same(string.Join(",", late.Calls), "0>3,3>0", "the others hear the change");
        }

        // Every status, reported from a found and from a lost page.
        static void Statuses(Report report)
        {
            var page = new Page("statuses");
            report.That(page.Lost == 1 && page.Found == 0 && page.Shown(false),
                        "lost (content hidden) from Start on while the page is not tracked");
            foreach (int from in new[] { TrackableStatus.Tracked, TrackableStatus.NotFound })
                for (int status = 0; status <= 5; status++)
                {
                    if (status == from)
                        continue;
                    page.Trackable.ReportStatus(from);
                    int found = page.Found, lost = page.Lost;
                    page.Trackable.ReportStatus(status);
                    bool isFound = status >= 2 && status <= 4;
                    string row = from + " to " + status;
                    report.That(page.Found == found + (isFound ? 1 : 0) && page.Lost == lost + (isFound ? 0 : 1),
                                row + ": raises " + (isFound ? "Found" : "Lost"));
                    report.That(page.Shown(isFound), row + ": content " + (isFound ? "shown" : "hidden"));
                }
        }

        static void Content(Report report)
        {
            var page = new Page("content");
            EngineLog.Clear();
            page.Trackable.ReportStatus(TrackableStatus.Tracked);
            foreach (Renderer renderer in page.Root.GetComponentsInChildren<Renderer>(true))
                renderer.enabled = false;
            int found = page.Found;
            page.Trackable.ReportStatus(TrackableStatus.ExtendedTracked);
            report.That(page.Found == found + 1 && page.Shown(true), "3 to 4 shows the content and raises Found again");
            report.That(page.Hidden.GetComponent<Renderer>().enabled && !page.Hidden.activeInHierarchy,
                        "an inactive child's renderer is enabled and stays unseen");
            page.Trackable.ReportStatus(TrackableStatus.Undefined);
            report.That(page.Shown(false), "status 1 is lost");
            string log = EngineLog.Text();
            report.That(log.Contains("Trackable content found") && log.Contains("Trackable content lost"),
                        "found and lost are logged with the trackable's name: " + log);
        }

        static void WithoutTrackable(Report report)
        {
            var page = new Page("bare", false);
            report.That(page.Found == 0 && page.Lost == 0 && page.Shown(true), "without a trackable nothing changes");
        }

        static PageAudioBehaviour AudioFor(Page page, out GameObject hint, out GameObject parked, out GameObject altView)
        {
            var audio = new GameObject("Audio").AddComponent<TrackedAudioToggle>();
            hint = audio.hint = new GameObject("Hint");
            parked = audio.parked = new GameObject("Parked");
            altView = audio.altView = new GameObject("AltView");
            audio.label = Labels.Make("Label");
            audio.handlers.Add(page.Handler);
            Frames.Tick(1);
            return audio;
        }

        static void PageAudio(Report report)
        {
            var page = new Page("audio");
            GameObject hint, parked, altView;
            var audio = (TrackedAudioToggle)AudioFor(page, out hint, out parked, out altView);
            report.That(audio.followTracking && !audio.pageVisible && audio.audioSource == null,
                        "it starts following the pages, none visible, without a source on its object");

            page.Trackable.ReportStatus(TrackableStatus.Detected);
            report.That(!hint.activeSelf && audio.pageVisible, "a found page hides the hint");
            page.Trackable.ReportStatus(TrackableStatus.NotFound);
            report.That(hint.activeSelf && !audio.pageVisible && parked.transform.position == new Vector3(10000, 10000, 10000),
                        "a lost page shows the hint and parks the parked object");

            audio.ToggleMode();
            report.That(!audio.followTracking && altView.activeSelf && !hint.activeSelf &&
                        audio.ModeText == AppTexts.ModeAlwaysText && audio.label.text == AppTexts.ModeAlwaysText,
                        "the page-independent mode, on the button's label too");
            parked.transform.position = Vector3.zero;
            page.Trackable.ReportStatus(TrackableStatus.Tracked);
            page.Trackable.ReportStatus(TrackableStatus.NotFound);
            report.That(!hint.activeSelf && !audio.pageVisible && parked.transform.position == Vector3.zero,
                        "with followTracking false, found and lost change nothing");
            audio.ToggleMode();
            report.That(audio.followTracking && !altView.activeSelf && hint.activeSelf &&
                        audio.label.text == AppTexts.ModeFollowText, "back to following the pages");
        }

        static void PageSound(Report report)
        {
            AudioClip clip = ToneClip.Load("page-sound");
            report.That(clip != null, "the tone's clip is ready to play");
            if (clip == null)
                return;
            var page = new Page("sound");
            var audio = new GameObject("Audio").AddComponent<TrackedAudioToggle>();
            AudioSource source = audio.gameObject.AddComponent<AudioSource>();
            source.clip = clip;
            audio.hint = new GameObject("Hint");
            audio.parked = new GameObject("Parked");
            audio.altView = new GameObject("AltView");
            audio.label = Labels.Make("Label");
            audio.handlers.Add(page.Handler);
            Frames.Tick(1);
            report.That(audio.audioSource == source && !source.isPlaying, "the object's source, silent until a page shows");

            page.Trackable.ReportStatus(TrackableStatus.Tracked);
            Frames.Tick(1);
            report.That(source.isPlaying, "a found page plays its sound");
            page.Trackable.ReportStatus(TrackableStatus.NotFound);
            Frames.Tick(1);
            report.That(!source.isPlaying, "a lost page pauses it");
            page.Trackable.ReportStatus(TrackableStatus.ExtendedTracked);
            Frames.Tick(1);
            report.That(source.isPlaying, "found again: it plays on");
            page.Trackable.ReportStatus(TrackableStatus.NotFound);
            Frames.Tick(1);

            audio.ToggleMode();
            Frames.Tick(1);
            report.That(source.isPlaying, "the page-independent mode plays with no page in view");
            page.Trackable.ReportStatus(TrackableStatus.Tracked);
            page.Trackable.ReportStatus(TrackableStatus.NotFound);
            Frames.Tick(1);
            report.That(source.isPlaying, "and a lost page does not pause it");
            audio.ToggleMode();
            Frames.Tick(1);
            report.That(!source.isPlaying, "back to following the pages with none in view: paused");
        }

        // Back to following the pages after the page came or went while
        // the sound played without it: the sound and the hint follow the
        // page as it is now, not as it was when the mode was left.
        static void BackToFollowing(Report report)
        {
            AudioClip clip = ToneClip.Load("page-mode");
            if (clip == null)
            {
                report.That(false, "the tone's clip is ready to play");
                return;
            }
            var roads = new[]
            {
                new { Name = "seen when left, gone meanwhile", SeenFirst = true, Then = TrackableStatus.NotFound,
                      Playing = false },
                new { Name = "not seen when left, found meanwhile", SeenFirst = false, Then = TrackableStatus.Tracked,
                      Playing = true },
            };
            foreach (var road in roads)
            {
                var page = new Page("mode " + road.Name);
                GameObject hint, parked, altView;
                var audio = (TrackedAudioToggle)AudioFor(page, out hint, out parked, out altView);
                AudioSource source = audio.gameObject.AddComponent<AudioSource>();
                source.clip = clip;
                audio.audioSource = source;
                if (road.SeenFirst)
                    page.Trackable.ReportStatus(TrackableStatus.Tracked);
                Frames.Tick(1);
                audio.ToggleMode();
                Frames.Tick(1);
                page.Trackable.ReportStatus(road.Then);
                Frames.Tick(1);
                audio.ToggleMode();
                Frames.Tick(1);
                report.That(source.isPlaying == road.Playing && audio.pageVisible == road.Playing &&
                            hint.activeSelf == !road.Playing,
                            road.Name + ": playing " + source.isPlaying + ", page visible " + audio.pageVisible +
                            ", hint " + hint.activeSelf + "; expected " + road.Playing + ", " + road.Playing + ", " +
                            !road.Playing);
            }
        }

        static void MissingObjects(Report report)
        {
            var page = new Page("missing");
            GameObject hint, parked, altView;
            PageAudioBehaviour audio = AudioFor(page, out hint, out parked, out altView);
            audio.hint = null;
            report.Raises<NullReferenceException>(() => audio.OnPageFound(), "found without a hint");
            audio.hint = hint;
            audio.parked = null;
            report.Raises<NullReferenceException>(() => audio.OnPageLost(), "lost without a parked object");
            audio.label = null;
            report.Raises<NullReferenceException>(() => audio.UpdateMode(), "the mode without a label");
        }
    }
}
