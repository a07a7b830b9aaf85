using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using KyvexEngine;
using KyvexEngine.Analytics;
using KyvexEngine.Cloud.Service;
using KyvexEngineTests;

namespace KyvexAnalyticsTests
{
    // Custom events: the limits in their order, the text lengths, the hourly window.
    public static class CustomEventCases
    {
        static string S(int length) { return new string('a', length); }

        static Dictionary<string, object> Parameters(int count)
        {
            var parameters = new Dictionary<string, object>();
            for (int i = 0; i < count; ++i)
                parameters["k" + i] = i;
            return parameters;
        }

        static Dictionary<string, object> One(string key, object value)
        {
            return new Dictionary<string, object> { { key, value } };
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var tooMany = Parameters(11);
                tooMany["k3"] = new List<object>();
                var cases = new[]
                {
                    new { what = "name of 100", name = S(100), parameters = (Dictionary<string, object>)null, code = AnalyticsResultCode.Accepted },
                    new { what = "name of 101", name = S(101), parameters = (Dictionary<string, object>)null, code = AnalyticsResultCode.TooLong },
                    new { what = "name of 100 surrogate pairs (200 units)", name = string.Concat(Enumerable.Repeat("\U0001F600", 100)), parameters = (Dictionary<string, object>)null, code = AnalyticsResultCode.TooLong },
                    new { what = "empty name", name = "", parameters = (Dictionary<string, object>)null, code = AnalyticsResultCode.InvalidInput },
                    new { what = "null name", name = (string)null, parameters = (Dictionary<string, object>)null, code = AnalyticsResultCode.InvalidInput },
                    new { what = "long name before a bad value", name = S(101), parameters = One("k", new object()), code = AnalyticsResultCode.TooLong },
                    new { what = "no parameters", name = "e", parameters = Parameters(0), code = AnalyticsResultCode.Accepted },
                    new { what = "10 parameters", name = "e", parameters = Parameters(10), code = AnalyticsResultCode.Accepted },
                    new { what = "11 parameters", name = "e", parameters = Parameters(11), code = AnalyticsResultCode.TooManyParameters },
                    new { what = "11 parameters, one a list", name = "e", parameters = tooMany, code = AnalyticsResultCode.TooManyParameters },
                    new { what = "text of 500", name = "e", parameters = One("k", S(499)), code = AnalyticsResultCode.Accepted },
                    new { what = "text of 501", name = "e", parameters = One("k", S(500)), code = AnalyticsResultCode.TooLong },
                    new { what = "a null value counts its key: 500", name = "e", parameters = One(S(500), null), code = AnalyticsResultCode.Accepted },
                    new { what = "a null value counts its key: 501", name = "e", parameters = One(S(501), null), code = AnalyticsResultCode.TooLong },
                    new { what = "3.5 counts \"3.5\": 500", name = "e", parameters = One(S(497), 3.5), code = AnalyticsResultCode.Accepted },
                    new { what = "3.5 counts \"3.5\": 501", name = "e", parameters = One(S(498), 3.5), code = AnalyticsResultCode.TooLong },
                    new { what = "true counts \"True\"", name = "e", parameters = One(S(497), true), code = AnalyticsResultCode.TooLong },
                    new { what = "a nested dictionary", name = "e", parameters = One("k", new Dictionary<string, object>()), code = AnalyticsResultCode.InvalidInput },
                    new { what = "a list", name = "e", parameters = One("k", new List<object> { 1 }), code = AnalyticsResultCode.InvalidInput },
                    new { what = "an array", name = "e", parameters = One("k", new int[0]), code = AnalyticsResultCode.InvalidInput },
                    new { what = "a date", name = "e", parameters = One("k", DateTime.Now), code = AnalyticsResultCode.InvalidInput },
                    new { what = "an enumeration value", name = "e", parameters = One("k", DayOfWeek.Monday), code = AnalyticsResultCode.InvalidInput },
                    new { what = "a bad value after a long text", name = "e", parameters = new Dictionary<string, object> { { "a", S(600) }, { "b", new object() } }, code = AnalyticsResultCode.InvalidInput },
                    new { what = "a bad value before a long text", name = "e", parameters = new Dictionary<string, object> { { "b", new object() }, { "a", S(600) } }, code = AnalyticsResultCode.InvalidInput },
                    new { what = "every supported type", name = "e", parameters = new Dictionary<string, object> {
                        { "a", (sbyte)1 }, { "b", (byte)1 }, { "c", (short)1 }, { "d", (ushort)1 }, { "e", 1u },
                        { "f", 1L }, { "g", 1UL }, { "h", 1.5f }, { "i", 2m }, { "j", 'x' } }, code = AnalyticsResultCode.Accepted },
                };
                var rig = new Rig();
                t.Same(rig.Start(), AnalyticsResultCode.Accepted, "started");
                foreach (var c in cases)
                {
                    rig.Cloud.ForgetCalls();
                    t.Same(rig.Service.CustomEvent(c.name, c.parameters), c.code, c.what);
                    t.Same(rig.Cloud.Events.Count, c.code == AnalyticsResultCode.Accepted ? 1 : 0, c.what + ": events queued");
                }

                rig.Cloud.ForgetCalls();
                rig.Service.CustomEvent("tap", new Dictionary<string, object> { { "x", 3.5 }, { "where", "home" }, { "n", null } });
                t.Same(AnalyticsJson.Write(rig.Cloud.Events[0]),
                       "{\"type\":\"custom\",\"time\":" + rig.Clock.Now + ",\"name\":\"tap\",\"params\":{\"x\":3.5,\"where\":\"home\",\"n\":null}}",
                       "the event's text");
                t.Same(rig.Cloud.EventFlags[0], CloudEventFlags.None, "its flags");
                rig.Service.CustomEvent("tap", null);
                t.Same(AnalyticsJson.Write(rig.Cloud.Events[1]), "{\"type\":\"custom\",\"time\":" + rig.Clock.Now + ",\"name\":\"tap\"}",
                       "no parameters member without parameters");

                HourlyWindow(t);
            });
        }

        static void HourlyWindow(CaseTable t)
        {
            var rig = new Rig();
            rig.Start();
            long start = rig.Clock.Now;
            for (int i = 0; i < 100; ++i)
            {
                t.Same(rig.Service.CustomEvent("e", null), AnalyticsResultCode.Accepted, "event " + (i + 1) + " of the hour");
                if (i == 50)
                    t.Same(rig.Service.CustomEvent(S(101), null), AnalyticsResultCode.TooLong, "a refused event in between");
            }
            t.Same(rig.Service.CustomEvent("e", null), AnalyticsResultCode.RateLimited, "the 101st accepted event");
            t.Same(rig.Service.Store.GetLong(AnalyticsTexts.HourCountKey, 0), 100L, "refusals do not count");
            rig.Clock.Now = start + 3599999;
            t.Same(rig.Service.CustomEvent("e", null), AnalyticsResultCode.RateLimited, "1 ms before the hour is over");
            rig.Clock.Now = start + 3600000;
            t.Same(rig.Service.CustomEvent("e", null), AnalyticsResultCode.Accepted, "3,600,000 ms after the window start");
            t.Same(rig.Service.Store.GetLong(AnalyticsTexts.HourWindowStartKey, 0), start + 3600000L, "a new window opens");
            t.Same(rig.Service.Store.GetLong(AnalyticsTexts.HourCountKey, 0), 1L, "with count 1");
            for (int i = 0; i < 99; ++i)
                rig.Service.CustomEvent("e", null);
            t.Same(rig.Service.CustomEvent("e", null), AnalyticsResultCode.RateLimited, "the new window's 101st");
            rig.Clock.Now = start + 1000;
            t.Same(rig.Service.CustomEvent("e", null), AnalyticsResultCode.Accepted, "the clock set back before the window start");
            t.Same(rig.Service.Store.GetLong(AnalyticsTexts.HourWindowStartKey, 0), start + 1000L, "opens a new window at now");
        }
    }

    // StartUp's results, the platforms without analytics, and when the client starts at all.
    public static class StartUpCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var trackers = new List<IDeviceInfo>();
                var device = new FakeDevice();
                AnalyticsClient.CreateInstance(RuntimePlatform.IPhonePlayer, () => device, (d, s) => trackers.Add(d));
                t.Same(trackers.Count, 1, "the device platform gets a tracker");
                t.Same(trackers[0], (IDeviceInfo)device, "over the service's device facts");
                var cloud = new FakeCloud();
                t.Same(AnalyticsClient.GetInstance().StartUp("", cloud, null, null), AnalyticsResultCode.InvalidInput, "an empty project ID");
                t.Same(AnalyticsClient.CustomEvent("e", null), AnalyticsResultCode.NotStarted, "then events are not started");
                t.Same(cloud.Calls.Count, 0, "and nothing reached the cloud service");

                foreach (int value in new[] { 3, 5, 9, 10, 24, 25, 26, 27, 0, 8, 11, 17, 23, 28 })
                {
                    trackers.Clear();
                    bool supported = value == 0 || value == 8 || value == 11 || value == 17 || value == 23 || value == 28;
                    AnalyticsClient.CreateInstance((RuntimePlatform)value, () => new FakeDevice(), (d, s) => trackers.Add(d));
                    AnalyticsResultCode code = supported ? AnalyticsResultCode.NotStarted : AnalyticsResultCode.PlatformNotSupported;
                    t.Same(AnalyticsClient.CustomEvent("e", null), code, "CustomEvent on platform " + value);
                    t.Same(trackers.Count, supported ? 1 : 0, "trackers on platform " + value);
                    if (!supported)
                        t.Same(AnalyticsClient.GetInstance().StartUp("p", new FakeCloud(), null, null), AnalyticsResultCode.PlatformNotSupported,
                               "StartUp on platform " + value);
                }

                var mayStart = new[]
                {
                    new { enabled = false, testMode = false, human = true, starts = false },
                    new { enabled = false, testMode = true, human = true, starts = false },
                    new { enabled = false, testMode = true, human = false, starts = false },
                    new { enabled = true, testMode = false, human = false, starts = false },
                    new { enabled = true, testMode = false, human = true, starts = true },
                    new { enabled = true, testMode = true, human = false, starts = true },
                };
                foreach (var c in mayStart)
                    t.Same(AnalyticsClient.MayStart(c.enabled, c.testMode, c.human), c.starts,
                           "enabled " + c.enabled + ", test mode " + c.testMode + ", human " + c.human);
                foreach (bool testMode in new[] { false, true })
                {
                    AnalyticsClient.ResetInstance();
                    Probe.SetAnalyticsSettings(false, testMode, "http://127.0.0.1:9/events", "http://127.0.0.1:9/config");
                    t.Same(AnalyticsClient.Start("p"), AnalyticsResultCode.Disabled, "disabled settings, test mode " + testMode);
                    t.Same(AnalyticsClient.CustomEvent("e", null), AnalyticsResultCode.NotStarted, "no service made, test mode " + testMode);
                    t.Same(Probe.RefCount(CloudServiceType.Analytics), -1, "no cloud service made, test mode " + testMode);
                }
                AnalyticsClient.ResetInstance();

                var twice = new Rig();
                t.Same(twice.Start(), AnalyticsResultCode.Accepted, "StartUp");
                int mark = twice.Cloud.Calls.Count;
                t.Same(twice.Start(), AnalyticsResultCode.Accepted, "StartUp again");
                t.Same(twice.Cloud.CallsSince(mark), "", "changes nothing");

                var longId = new Rig();
                t.Same(longId.Start(new string('p', 100)), AnalyticsResultCode.Accepted, "an app ID of 100");
                longId = new Rig();
                t.Same(longId.Start(new string('p', 101)), AnalyticsResultCode.TooLong, "an app ID of 101");
                t.Same(longId.Service.State, AnalyticsService.Stopped, "leaves the service stopped");
                t.Same(longId.Service.CustomEvent("e", null), AnalyticsResultCode.NotStarted, "its events are not started");
                t.Same(longId.Cloud.Downloads.Count, 1, "the configuration request went out");

                Disabled(t);
                DamagedFiles(t);
            });
        }

        static void Disabled(CaseTable t)
        {
            var rig = new Rig();
            rig.Cloud.Files[AnalyticsTexts.ConfigFileName] = Rig.Config("\"enabled\":false");
            t.Same(rig.Start(), AnalyticsResultCode.Accepted, "a disabled configuration: StartUp");
            t.Same(rig.Service.State, AnalyticsService.Running, "counts as started");
            t.Same(rig.Service.CustomEvent("e", null), AnalyticsResultCode.Disabled, "custom events are disabled");
            t.Same(rig.Cloud.EventTypes().Count, 0, "no session and no events");
            t.Same(rig.Cloud.Calls.Contains("StartEventHandler 300 300"), false, "no event handler");
            rig.Cloud.EndDownload(null, "", false, 304);
            t.Same(rig.Cloud.Calls.Contains("StartEventDispatcher"), false, "no dispatcher");
            int mark = rig.Cloud.Calls.Count;
            rig.Service.Pause();
            t.Same(rig.Cloud.CallsSince(mark), "PauseEventHandler True", "a pause only pauses the handler");
            rig.Service.Resume();
            t.Same(rig.Service.State, AnalyticsService.Paused, "a resume is refused");
            t.Same(rig.Service.CustomEvent("e", null), AnalyticsResultCode.NotStarted, "then events are not started");
        }

        // Out-of-range numbers in the saved files leave the client working.
        static void DamagedFiles(CaseTable t)
        {
            var rig = new Rig();
            rig.Cloud.Files[AnalyticsTexts.ConfigFileName] = Rig.Config(
                "\"limits\":{\"app_id\":99999999999},\"session\":{\"timeout\":-99999999999,\"retry_delays\":[99999999999]," +
                "\"queue\":{\"max_events_per_block\":-5,\"max_events_per_request\":99999999999}}," +
                "\"events\":{\"custom\":{\"per_hour\":99999999999}}");
            rig.Cloud.Files[AnalyticsTexts.StoreFileName] = "{\"last_activity_ms\":99999999999999999999,\"hour_event_count\":\"x\"," +
                                                            "\"session_id\":1.5,\"activity_count\":-1}";
            t.Same(rig.Start(), AnalyticsResultCode.Accepted, "damaged files: StartUp");
            t.Same(rig.Service.CustomEvent("e", null), AnalyticsResultCode.Accepted, "damaged files: custom events");
            t.Same(string.Join(",", rig.Cloud.EventTypes()), "session_start,device_info,custom,custom", "a new session");
            t.Same(rig.Cloud.Calls.Contains("StartEventHandler 1 300"), true, "a negative block size becomes 1");
            rig.Cloud.EndDownload(null, "", true, 0);
            t.Same(rig.Cloud.Dispatchers[0].maxEventsPerRequest, 30, "a request size beyond the int range is absent");
            t.Same(string.Join(",", rig.Cloud.Dispatchers[0].retryDelaysSeconds), "5,10,30,60,120,300", "so are such retry delays");

            // A saved length limit of 0 would refuse every app ID, launch after launch.
            var zeroLimit = new Rig();
            zeroLimit.Cloud.Files[AnalyticsTexts.ConfigFileName] = Rig.Config("\"limits\":{\"app_id\":0}");
            t.Same(zeroLimit.Start(), AnalyticsResultCode.Accepted, "a saved app ID limit of 0: StartUp");
            t.Same(Probe.LastLog(), "Analytics: the configuration's limit \"app_id\" of 0 is ignored (a length limit must be at least 1).",
                   "the limit is reported");
            t.Same(zeroLimit.Service.State, AnalyticsService.Running, "the service runs");
            t.Same(zeroLimit.Service.CustomEvent("e", null), AnalyticsResultCode.Accepted, "and takes events");
        }
    }

    // Sessions under the fake clock: pauses, resumes, expiry, level loads, quit.
    public static class SessionCases
    {
        const long Minute = 60000;

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var rig = new Rig();
                rig.Start();
                string userId = rig.Service.Store.GetString(AnalyticsTexts.UserIdKey, "");
                t.Same(userId.Length, 36, "a new user ID");
                t.Same(userId, userId.ToLowerInvariant(), "in lower case");
                t.Same(string.Join(",", rig.Cloud.EventTypes()), "session_start,device_info,custom", "first start: session, device, level");
                t.Same(rig.Cloud.EventFlags[0], CloudEventFlags.SendImmediately, "the session start is sent at once");
                t.Same(rig.Cloud.SessionHeaders[0], "{\"app_id\":\"check-project\",\"user_id\":\"" + userId +
                       "\",\"session_id\":1001,\"platform\":\"IPhonePlayer\",\"client_version\":\"kyvex-analytics/5.2.1f1\"}",
                       "the session header");
                t.Same(AnalyticsJson.Write(rig.Cloud.Events[2]), "{\"type\":\"custom\",\"time\":" + rig.Clock.Now +
                       ",\"name\":\"level_loaded\",\"params\":{\"level_index\":0,\"level_count\":3,\"level_name\":\"Start\"}}",
                       "the open level is reported");
                t.Same(rig.Service.Store.GetLong(AnalyticsTexts.SessionIdKey, 0), 1001L, "the session ID is stored");

                rig.Cloud.ForgetCalls();
                rig.Service.UserActivity();
                rig.Service.UserActivity();
                rig.Clock.Now += 10 * Minute;
                rig.Service.Pause();
                t.Same(rig.Service.State, AnalyticsService.Paused, "paused");
                t.Same(AnalyticsJson.Write(rig.Cloud.Events[0]), "{\"type\":\"app_running\",\"time\":" + rig.Clock.Now +
                       ",\"activity_count\":2,\"running_seconds\":600}", "the pause reports the running time");
                t.Same(rig.Cloud.Calls.Last(), "PauseEventHandler True", "and flushes the handler");
                t.Same(rig.StoreFile().GetLong(AnalyticsTexts.LastActivityKey, 0), rig.Clock.Now, "the pause time is saved");
                t.Same(rig.StoreFile().GetLong(AnalyticsTexts.ActivityCountKey, 0), 2L, "so are the counters");

                rig.Cloud.ForgetCalls();
                rig.Clock.Now += 30 * Minute;
                rig.Service.Resume();
                t.Same(rig.Service.State, AnalyticsService.Running, "resumed");
                t.Same(rig.Cloud.EventTypes().Count, 0, "exactly 30 minutes: the same session, no start event");
                t.Same(rig.Cloud.SessionHeaders.Last().Contains("\"session_id\":1001"), true, "the same session ID");
                rig.Clock.Now += Minute;
                rig.Service.Pause();
                t.Same(AnalyticsJson.Write(rig.Cloud.Events[0]), "{\"type\":\"app_running\",\"time\":" + rig.Clock.Now +
                       ",\"activity_count\":2,\"running_seconds\":660}", "the counters go on");

                rig.Cloud.ForgetCalls();
                rig.Clock.Now += 30 * Minute + 1;
                rig.Service.Resume();
                t.Same(string.Join(",", rig.Cloud.EventTypes()), "session_start", "more than 30 minutes: a new session");
                t.Same(rig.Cloud.SessionHeaders.Last().Contains("\"session_id\":1002"), true, "with a new ID");
                t.Same(rig.Service.Store.GetLong(AnalyticsTexts.RunningSecondsKey, -1), 0L, "and zeroed counters");
                t.Same(rig.Service.Store.GetLong(AnalyticsTexts.ActivityCountKey, -1), 0L, "activities too");

                rig.Cloud.ForgetCalls();
                rig.Clock.Now += 500;
                rig.Service.LevelLoaded(2);
                t.Same(string.Join(",", rig.Cloud.EventTypes()), "custom", "a level load in the first second: only the level event");
                rig.Clock.Now += 1000;
                rig.Service.LevelLoaded(1);
                t.Same(string.Join(",", rig.Cloud.EventTypes()), "custom,app_running,custom", "later: the running time first");
                t.Same(rig.Cloud.Events[1]["running_seconds"], (object)1L, "of 1 second");
                rig.Clock.Now += 2500;
                rig.Service.LevelLoaded(1);
                t.Same(rig.Cloud.Events[3]["running_seconds"], (object)3L, "counted from the last report (2 s) on the total");

                rig.Cloud.ForgetCalls();
                rig.Clock.Now += 5000;
                rig.Service.Quit();
                t.Same(string.Join(", ", rig.Cloud.Calls.Where(c => !c.StartsWith("SaveFile"))),
                       "QueueEvent app_running, PauseEventHandler True, StopEventHandler, StopEventDispatcher",
                       "quit while running: the running time before the handler stops");
                t.Same(rig.Service.State, AnalyticsService.Stopped, "stopped");
                rig.Cloud.ForgetCalls();
                rig.Service.Quit();
                rig.Service.LevelLoaded(1);
                rig.Service.Pause();
                rig.Service.Resume();
                t.Same(rig.Cloud.Calls.Count, 0, "quit, level loads, pause and resume while stopped do nothing");

                Relaunches(t);
                PausedQuit(t);
            });
        }

        static void Relaunches(CaseTable t)
        {
            var first = new Rig();
            first.Start();
            first.Service.UserActivity();
            first.Clock.Now += 2 * Minute;
            first.Service.Quit();
            string userId = first.Service.Store.GetString(AnalyticsTexts.UserIdKey, "");
            string header = first.Cloud.SessionHeaders[0];

            Rig second = first.Relaunch();
            second.Clock.Now += 29 * Minute;
            second.Start();
            t.Same(string.Join(",", second.Cloud.EventTypes()), "custom", "a launch within the timeout resumes the session");
            t.Same(second.Cloud.SessionHeaders.Last(), header, "same user and session in the header");
            t.Same(second.Service.Store.GetString(AnalyticsTexts.UserIdKey, ""), userId, "the user is kept");
            second.Clock.Now += Minute;
            second.Service.Pause();
            t.Same(second.Cloud.Events.Last()["running_seconds"], (object)180L, "the running time goes on across launches");
            t.Same(second.Cloud.Events.Last()["activity_count"], (object)1L, "and the activities");

            Rig third = second.Relaunch();
            third.Clock.Now += 31 * Minute;
            third.Start();
            t.Same(string.Join(",", third.Cloud.EventTypes()), "session_start,custom", "a later launch: a new session");
            t.Same(third.Cloud.SessionHeaders.Last().Contains(userId), true, "of the same user");
        }

        static void PausedQuit(CaseTable t)
        {
            var rig = new Rig();
            rig.Start();
            rig.Service.Pause();
            rig.Cloud.ForgetCalls();
            rig.Service.Quit();
            t.Same(string.Join(", ", rig.Cloud.Calls), "StopEventHandler, StopEventDispatcher", "quit while paused");
        }
    }

    // The device-information event and the stored snapshot; the advertising
    // identifier only while the ads settings are enabled.
    public static class DeviceInfoCases
    {
        // A launch a minute later: the session resumes.
        static Rig NextLaunch(Rig rig)
        {
            Rig next = rig.Relaunch();
            next.Clock.Now += 60000;
            next.Start();
            return next;
        }

        static JsonMap DeviceEvent(Rig rig)
        {
            return rig.Cloud.Events.FirstOrDefault(e => (string)e["type"] == "device_info");
        }

        static string Changed(JsonMap deviceEvent)
        {
            return string.Join(",", ((List<object>)deviceEvent["changed"]).Cast<string>());
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Probe.SetAdsSettings(2);
                Probe.SetPlatformAdvertising("ads-1", true);
                var rig = new Rig();
                rig.Start();
                JsonMap first = DeviceEvent(rig);
                t.Same(AnalyticsJson.Write(first), "{\"type\":\"device_info\",\"time\":" + rig.Clock.Now +
                       ",\"platform\":\"IPhonePlayer\",\"device_model\":\"iPhone7,2\",\"processor\":\"ARM64\",\"system_memory\":\"1024\"," +
                       "\"engine_version\":\"5.2.1f1\",\"bundle_id\":\"com.kyvex.check\",\"install_mode\":\"store\",\"debug_build\":false," +
                       "\"os\":\"iPhone OS 8.2\",\"device_id\":\"device-1\",\"app_version\":\"1.0\"," +
                       "\"changed\":[\"app_version\",\"os\",\"client_version\"]}",
                       "first launch: every fact, three properties changed, no advertising identifier stored yet");
                t.Same(rig.Cloud.EventFlags[rig.Cloud.Events.IndexOf(first)], CloudEventFlags.ArchiveImmediately, "archived at once");
                JsonStore stored = rig.StoreFile();
                t.Same(stored.GetString("client_version", null) + "|" + stored.GetString("os", null) + "|" +
                       stored.GetBool("debug_build", true) + "|" + stored.GetString("app_version", null),
                       "kyvex-analytics/5.2.1f1|iPhone OS 8.2|False|1.0", "the snapshot");
                t.Same(stored.GetString("ads_id", null) + "|" + stored.GetBool("ads_tracking", false), "ads-1|True", "the advertising identifier");

                Probe.SetPlatformAdvertising("ads-2", false);
                rig = NextLaunch(rig);
                t.Same(DeviceEvent(rig), null, "second launch, nothing changed: no event");
                t.Same(rig.Cloud.Writes(AnalyticsTexts.StoreFileName), 1, "and only the session's own store write");
                t.Same(rig.StoreFile().GetString("ads_id", null), "ads-1", "a new advertising identifier waits for a change");

                rig.Device.AppVersion = "1.1";
                rig = NextLaunch(rig);
                JsonMap update = DeviceEvent(rig);
                t.Same(Changed(update), "app_version", "an app update lists only the app version");
                t.Same(update["app_version"], (object)"1.1", "with the new version");
                t.Same(update["ads_id"] + "|" + update["ads_tracking"], "ads-1|False", "the stored identifier, the refreshed choice");
                t.Same(rig.StoreFile().GetString("ads_id", null), "ads-2", "the store takes the new identifier");
                t.Same(rig.StoreFile().GetString("app_version", null), "1.1", "and the new version");

                rig.Device.IsDebugBuild = true;
                rig.Device.OperatingSystem = null;
                rig.Device.InstallModeText = null;
                rig.Device.BundleIdentifier = "";
                rig = NextLaunch(rig);
                JsonMap debug = DeviceEvent(rig);
                t.Same(Changed(debug), "debug_build", "the debug-build flag; a missing OS text is no change");
                t.Same(debug.ContainsKey("install_mode") || debug.ContainsKey("bundle_id"), false, "no install mode or empty bundle entry");
                t.Same(debug.ContainsKey("os") && debug["os"] == null, true, "the OS entry is null");
                rig.Device.AppVersion = null;
                rig.Device.EngineVersion = "5.3.0f1";
                rig = NextLaunch(rig);
                JsonMap engine = DeviceEvent(rig);
                t.Same(Changed(engine), "client_version", "an engine update changes the client version; no app version is no change");
                t.Same(engine.ContainsKey("app_version"), false, "no app version entry");

                Probe.SetAdsSettings(1);
                Probe.SetPlatformAdvertising("ads-3", true);
                var consent = new Rig();
                consent.Start();
                consent.Device.AppVersion = "2.0";
                consent = NextLaunch(consent);
                t.Same(DeviceEvent(consent).ContainsKey("ads_id"), false, "ads settings disabled: no advertising identifier sent");
                t.Same(consent.StoreFile().GetString("ads_id", null), null, "nor stored");
                Probe.SetAdsSettings(0);
            });
        }
    }

    // The configuration request and its end: revalidation, changes, failures.
    public static class ConfigDownloadCases
    {
        const string Etag = "\"v1\"";

        static string Headers(IDictionary<string, string> headers)
        {
            return headers == null ? "none" : string.Join(", ", headers.Select(h => h.Key + ": " + h.Value));
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var rig = new Rig();
                rig.Start();
                string userId = rig.Service.Store.GetString(AnalyticsTexts.UserIdKey, "");
                FakeCloud.Download request = rig.Cloud.Downloads[0];
                t.Same(request.Url, "http://127.0.0.1:9/config/check-project.json", "the configuration URL");
                t.Same(request.FileName, AnalyticsTexts.ConfigFileName, "into the configuration file");
                t.Same(Headers(request.Headers), "platform: IPhonePlayer, client_version: kyvex-analytics/5.2.1f1, user_id: " + userId,
                       "the request headers, no tag yet");
                t.Same(request.UserData, (object)rig.Service, "the service is called back");
                t.Same(rig.Cloud.Calls.Contains("StartEventDispatcher"), false, "no dispatcher before the download ended");

                rig.Cloud.EndDownload(Rig.Config("\"session\":{\"retry_delays\":[1,2,3],\"queue\":{\"max_events_per_request\":7}}," +
                                                 "\"event_url\":\"http://127.0.0.1:9/upload\""), Etag, true, 200);
                CloudServiceConfig dispatcher = rig.Cloud.Dispatchers.Last();
                t.Same(dispatcher.maxEventsPerRequest + " " + dispatcher.sessionKey + " " + dispatcher.eventsKey + " " +
                       dispatcher.uploadUrl + " " + string.Join(",", dispatcher.retryDelaysSeconds),
                       "7 header events http://127.0.0.1:9/upload 1,2,3", "the dispatcher takes the new file");
                t.Same(Headers(rig.Cloud.DispatcherHeaders.Last()), "", "no upload headers in a release build");
                t.Same(rig.StoreFile().GetString(AnalyticsTexts.ConfigEntityTagKey, null), Etag, "the tag is stored");

                Rig second = rig.Relaunch();
                second.Start();
                t.Same(Headers(second.Cloud.Downloads[0].Headers).EndsWith(", If-None-Match: " + Etag), true, "the next request revalidates");
                t.Same(second.Service.Config.MaxEventsPerRequest, 7, "the saved file is read at start");
                int writes = second.Cloud.Writes(AnalyticsTexts.StoreFileName);
                int reads = second.Cloud.Reads(AnalyticsTexts.ConfigFileName);
                second.Cloud.EndDownload(null, Etag, false, 304);
                t.Same(second.Cloud.Writes(AnalyticsTexts.StoreFileName), writes, "unchanged: the tag is not rewritten");
                t.Same(second.Cloud.Reads(AnalyticsTexts.ConfigFileName), reads, "unchanged: the file is not read again");
                t.Same(second.Cloud.Dispatchers.Count, 1, "the dispatcher starts");

                Rig third = second.Relaunch();
                third.Start();
                reads = third.Cloud.Reads(AnalyticsTexts.ConfigFileName);
                third.Cloud.Files[AnalyticsTexts.ConfigFileName] = Rig.Config("\"session\":{\"queue\":{\"max_events_per_request\":9}}");
                third.Cloud.EndDownload(null, "", true, 0);
                t.Same(third.StoreFile().GetString(AnalyticsTexts.ConfigEntityTagKey, null), Etag, "a failed download keeps the tag");
                t.Same(third.Cloud.Reads(AnalyticsTexts.ConfigFileName), reads + 1, "and reads the saved file again");
                t.Same(third.Cloud.Dispatchers.Last().maxEventsPerRequest, 9, "the dispatcher starts with it");

                Rig fourth = third.Relaunch();
                fourth.Start();
                fourth.Cloud.EndDownload(Rig.Config("\"platforms\":[\"OtherPlayer\"]"), "\"v2\"", true, 200);
                t.Same(fourth.Service.CustomEvent("e", null), AnalyticsResultCode.Disabled, "a platform list without the device disables at once");
                t.Same(fourth.Cloud.Dispatchers.Count, 1, "the dispatcher still starts");
                Rig fifth = fourth.Relaunch();
                fifth.Start();
                t.Same(fifth.Service.CustomEvent("e", null), AnalyticsResultCode.Disabled, "and the next start is disabled from the beginning");
                t.Same(fifth.Cloud.EventTypes().Count, 0, "with no session");
                fifth.Cloud.EndDownload(Rig.Config("\"enabled\":true"), "\"v3\"", true, 200);
                t.Same(fifth.Cloud.Calls.Contains("StartEventDispatcher"), false, "no dispatcher while disabled");
                t.Same(fifth.Service.Config.Enabled, false, "a file enabling the client waits for the next start");
                Rig sixth = fifth.Relaunch();
                sixth.Start();
                t.Same(sixth.Service.CustomEvent("e", null), AnalyticsResultCode.Accepted, "which is enabled");

                var noUrl = new Rig();
                noUrl.Start(Rig.AppId, null, null);
                t.Same(noUrl.Cloud.Downloads.Count, 0, "without a configuration URL nothing is requested");
                t.Same(noUrl.Cloud.Dispatchers.Count, 1, "the dispatcher starts at once");
                t.Same(noUrl.Cloud.Dispatchers[0].uploadUrl, "", "with the empty default upload URL");

                var debug = new Rig();
                debug.Device.IsDebugBuild = true;
                debug.Start();
                debug.Cloud.EndDownload(null, "", true, 0);
                t.Same(Headers(debug.Cloud.DispatcherHeaders[0]), "X-Kyvex-Development-Build: 1", "a development build marks its uploads");

                foreach (var device in new[] { new FakeDevice { IsWebPlayer = true }, new FakeDevice { Platform = (RuntimePlatform)17 } })
                {
                    var bare = new Rig(null, device);
                    bare.Start();
                    t.Same(Headers(bare.Cloud.Downloads[0].Headers), "none", "no request headers on " + device.PlatformName +
                           (device.IsWebPlayer ? " (web)" : ""));
                }
            });
        }
    }

    // The tracker counts one activity a frame: the first touch beginning.
    public static class TrackerCases
    {
        static Touch With(TouchPhase phase)
        {
            object touch = new Touch();
            typeof(Touch).GetField("m_Phase", BindingFlags.Instance | BindingFlags.NonPublic).SetValue(touch, phase);
            return (Touch)touch;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var frames = new[]
                {
                    new { what = "two touches beginning in one frame", touches = new[] { With(TouchPhase.Began), With(TouchPhase.Began) }, counts = true },
                    new { what = "the same touches staying down", touches = new[] { With(TouchPhase.Stationary), With(TouchPhase.Moved) }, counts = false },
                    new { what = "a second finger beginning", touches = new[] { With(TouchPhase.Stationary), With(TouchPhase.Began) }, counts = false },
                    new { what = "a positive count but no touches", touches = new Touch[0], counts = false },
                    new { what = "no array", touches = (Touch[])null, counts = false },
                    new { what = "an ended touch", touches = new[] { With(TouchPhase.Ended) }, counts = false },
                };
                foreach (var frame in frames)
                    t.Same(AnalyticsTracker.FirstTouchBegan(frame.touches), frame.counts, frame.what);
            });
        }
    }
}
