using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using KyvexEngine;
using KyvexEngine.Analytics;
using KyvexEngine.Cloud.Service;

namespace KyvexAnalyticsTests
{
    // The native cloud service as the analytics service sees it: files in
    // memory, every call recorded in order, queued events kept as parsed
    // maps, downloads held until the test ends them.
    public sealed class FakeCloud : ICloudServiceAdapter
    {
        public sealed class Download
        {
            public string FileName, Url, Completion;
            public IDictionary<string, string> Headers;
            public object UserData;
        }

        public readonly Dictionary<string, string> Files = new Dictionary<string, string>();
        public readonly List<string> Calls = new List<string>();
        public readonly List<JsonMap> Events = new List<JsonMap>();
        public readonly List<CloudEventFlags> EventFlags = new List<CloudEventFlags>();
        public readonly List<Download> Downloads = new List<Download>();
        public readonly List<CloudServiceConfig> Dispatchers = new List<CloudServiceConfig>();
        public readonly List<IDictionary<string, string>> DispatcherHeaders = new List<IDictionary<string, string>>();
        public readonly List<string> SessionHeaders = new List<string>();
        public int Writes(string fileName) { return Calls.Count(call => call == "SaveFile " + fileName); }
        public int Reads(string fileName) { return Calls.Count(call => call == "RestoreFile " + fileName); }

        public bool Initialize(string projectId) { Calls.Add("Initialize " + projectId); return true; }

        public bool StartEventHandler(string sessionInfo, int maxEventsPerBlock, int flushIntervalSeconds)
        {
            Calls.Add("StartEventHandler " + maxEventsPerBlock + " " + flushIntervalSeconds);
            SessionHeaders.Add(sessionInfo);
            return true;
        }

        public bool PauseEventHandler(bool flush) { Calls.Add("PauseEventHandler " + flush); return true; }
        public bool StopEventHandler() { Calls.Add("StopEventHandler"); return true; }

        public bool StartEventDispatcher(CloudServiceConfig serviceConfig, IDictionary<string, string> headers)
        {
            Calls.Add("StartEventDispatcher");
            Dispatchers.Add(serviceConfig);
            DispatcherHeaders.Add(headers);
            return true;
        }

        public bool StopEventDispatcher() { Calls.Add("StopEventDispatcher"); return true; }
        public void ResetNetworkRetryIndex() { Calls.Add("ResetNetworkRetryIndex"); }

        public bool QueueEvent(string eventData, CloudEventFlags flags)
        {
            object parsed;
            if (!AnalyticsJson.TryRead(eventData, out parsed) || !(parsed is JsonMap) || eventData.Contains("\n"))
                throw new InvalidOperationException("an event that is not one line of JSON object: " + eventData);
            var map = (JsonMap)parsed;
            Calls.Add("QueueEvent " + map["type"]);
            Events.Add(map);
            EventFlags.Add(flags);
            return true;
        }

        public bool SaveFileFromServer(string fileName, string url, IDictionary<string, string> headers, object userData,
                                       string completion)
        {
            Calls.Add("SaveFileFromServer " + fileName);
            Downloads.Add(new Download { FileName = fileName, Url = url, Headers = headers, UserData = userData, Completion = completion });
            return true;
        }

        public bool SaveFile(string fileName, string data) { Calls.Add("SaveFile " + fileName); Files[fileName] = data; return true; }

        public string RestoreFile(string fileName)
        {
            Calls.Add("RestoreFile " + fileName);
            string text;
            return Files.TryGetValue(fileName, out text) && text.Length > 0 ? text : null;
        }

        // Ends the oldest download as the native service does: the body (when
        // given) replaces the file, then the completion method is called by name.
        public void EndDownload(string body, string entityTag, bool changed, int responseCode)
        {
            Download download = Downloads[0];
            Downloads.RemoveAt(0);
            if (body != null)
                Files[download.FileName] = body;
            MethodInfo completion = download.UserData.GetType().GetMethod(download.Completion,
                BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
            completion.Invoke(download.UserData, new object[] { download.FileName, entityTag, changed, responseCode });
        }

        public List<string> EventTypes() { return Events.ConvertAll(e => (string)e["type"]); }

        // The calls since the mark, joined.
        public string CallsSince(int mark) { return string.Join(", ", Calls.Skip(mark)); }

        // Forgets what was recorded; files and unfinished downloads stay.
        public void ForgetCalls()
        {
            Calls.Clear();
            Events.Clear();
            EventFlags.Clear();
            Dispatchers.Clear();
            DispatcherHeaders.Clear();
            SessionHeaders.Clear();
        }
    }

    public sealed class FakeDevice : IDeviceInfo
    {
        public string AppVersion { get; set; } = "1.0";
        public string BundleIdentifier { get; set; } = "com.kyvex.check";
        public string InstallModeText { get; set; } = "store";
        public bool IsWebPlayer { get; set; }
        public bool IsEditor { get; set; }
        public int LevelCount { get; set; } = 3;
        public int LoadedLevel { get; set; }
        public string LoadedLevelName { get; set; } = "Start";
        public string PlatformName { get { return Platform.ToString(); } }
        public string EngineVersion { get; set; } = "5.2.1f1";
        public string DeviceModel { get; set; } = "iPhone7,2";
        public string DeviceUniqueIdentifier { get; set; } = "device-1";
        public string OperatingSystem { get; set; } = "iPhone OS 8.2";
        public string ProcessorType { get; set; } = "ARM64";
        public int SystemMemorySize { get; set; } = 1024;
        public RuntimePlatform Platform { get; set; } = RuntimePlatform.IPhonePlayer;
        public bool IsDebugBuild { get; set; }

        long m_NextSessionId = 1000;
        public long NewSessionId() { return ++m_NextSessionId; }
    }

    public sealed class FakeClock
    {
        public long Now = 1500000000000;
        public Func<long> Clock { get { return () => Now; } }
    }

    // One launch of the service over a cloud whose files outlive it: a new
    // Rig over the same cloud is the next launch.
    public sealed class Rig
    {
        public const string AppId = "check-project";
        public readonly FakeCloud Cloud;
        public readonly FakeDevice Device;
        public readonly FakeClock Clock;
        public readonly AnalyticsService Service;

        public Rig(FakeCloud cloud = null, FakeDevice device = null, FakeClock clock = null)
        {
            Cloud = cloud ?? new FakeCloud();
            Device = device ?? new FakeDevice();
            Clock = clock ?? new FakeClock();
            Service = new AnalyticsService(Device, Clock.Clock);
        }

        public AnalyticsResultCode Start(string appId = AppId, string configUrl = "http://127.0.0.1:9/config",
                                         string eventUrl = "http://127.0.0.1:9/events")
        {
            return Service.StartUp(appId, Cloud, configUrl, eventUrl);
        }

        // The next launch: same files, device and clock, nothing recorded yet.
        public Rig Relaunch()
        {
            Cloud.ForgetCalls();
            return new Rig(Cloud, Device, Clock);
        }

        // The store as its file holds it.
        public JsonStore StoreFile() { return new JsonStore(Cloud.Files[AnalyticsTexts.StoreFileName]); }

        public static string Config(string members) { return "{\"config\":{" + members + "}}"; }
    }
}
