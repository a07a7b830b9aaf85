using System.Collections.Generic;
using System.Linq;
using KyvexApp;
using KyvexEngine;
using KyvexEngine.Analytics;
using KyvexEngine.Cloud.Service;

namespace KyvexAppTests
{
    // The app's events go to the analytics client: refused while it is not
    // running (the app keeps no analytics settings, so it never starts by
    // itself); once its service runs, here over a cloud service that only
    // records, they are queued, and its hidden tracker hands the engine's
    // level loads to it.
    public static class AnalyticsCases
    {
        sealed class RecordingCloud : ICloudServiceAdapter
        {
            public readonly List<string> Events = new List<string>();

            public bool Initialize(string projectId) { return true; }
            public bool StartEventHandler(string sessionInfo, int maxEventsPerBlock, int flushIntervalSeconds) { return true; }
            public bool PauseEventHandler(bool flush) { return true; }
            public bool StopEventHandler() { return true; }
            public bool StartEventDispatcher(CloudServiceConfig serviceConfig, IDictionary<string, string> headers) { return true; }
            public bool StopEventDispatcher() { return true; }
            public void ResetNetworkRetryIndex() {}
            public bool QueueEvent(string eventData, CloudEventFlags flags) { Events.Add(eventData); return true; }
            public bool SaveFileFromServer(string fileName, string url, IDictionary<string, string> headers, object userData,
                                           string completion) { return true; }
            public bool SaveFile(string fileName, string data) { return true; }
            public string RestoreFile(string fileName) { return null; }
        }

        public static string Run()
        {
            return Report.Of(report =>
            {
                report.Same(AppAnalytics.CustomEvent("Home", new Dictionary<string, object>()), 1, "not running: not started");
                var cloud = new RecordingCloud();
                report.Same(AnalyticsClient.GetInstance().StartUp("app-tests", cloud, null, null), AnalyticsResultCode.Accepted,
                            "the client's service starts over the recording cloud service");
                report.Same(AppAnalytics.CustomEvent("Home", new Dictionary<string, object>()), 0, "then the app's event is accepted");
                report.That(cloud.Events.Last().Contains("\"name\":\"Home\",\"params\":{}"), "and queued: " + cloud.Events.Last());

                Application.LoadLevel(AppTexts.SceneTutorial);
                report.That(Frames.Until(() => Application.loadedLevelName == AppTexts.SceneTutorial), "the tutorial loads");
                report.That(cloud.Events.Any(e => e.Contains("\"name\":\"level_loaded\",\"params\":{\"level_index\":3,")),
                            "the tracker reports the level load: " + string.Join(" ", cloud.Events));
            });
        }
    }
}
