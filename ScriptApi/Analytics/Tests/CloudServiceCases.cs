using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.CompilerServices;
using KyvexEngine.Cloud.Service;
using KyvexEngineTests;

namespace KyvexAnalyticsTests
{
    static class Texts
    {
        public const string Destroyed = "CloudServiceHandler has already been destroyed";
        public const string Url = "http://127.0.0.1/config";
    }

    public static class SharingCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var first = new CloudService(CloudServiceType.Analytics);
                var second = new CloudService(CloudServiceType.Analytics);
                t.That(Probe.Handle(first) != 0, "a handler");
                t.Same(Probe.Handle(second), Probe.Handle(first), "the same handler for the same type");
                t.Same(Probe.RefCount(CloudServiceType.Analytics), 3, "the manager's and the two objects' references");
                t.Same(first.Initialize("project"), true, "first Initialize");
                t.Same(first.Initialize("project"), false, "Initialize twice");
                t.Same(second.Initialize("other"), false, "Initialize through the other object");

                first.Dispose();
                second.Dispose();
                t.Same(Probe.RefCount(CloudServiceType.Analytics), 1, "both references released");
                t.Same(Probe.IsInitialized(CloudServiceType.Analytics), true, "the handler keeps running");
                t.Same(Probe.Handle(first), 0L, "the handle is cleared");

                first.Dispose();
                t.Same(Probe.RefCount(CloudServiceType.Analytics), 1, "a second Dispose releases nothing");
                t.Raises<NullReferenceException>(() => first.QueueEvent("{}", CloudEventFlags.None), "a call after Dispose", Texts.Destroyed);
                t.Raises<NullReferenceException>(() => first.RestoreFile("config"), "RestoreFile after Dispose", Texts.Destroyed);
            });
        }
    }

    public static class ServiceTypeCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                foreach (int type in new[] { 0, 3, -1, 4, 100, int.MinValue, int.MaxValue })
                {
                    var service = new CloudService((CloudServiceType)type);
                    t.Same(Probe.Handle(service), 0L, "no handler for type " + type);
                    t.Same(Probe.LastLog(), "Unable to initialize CloudServiceHandler", "logged for type " + type);
                    t.Raises<NullReferenceException>(() => service.Initialize("project"), "Initialize, type " + type, Texts.Destroyed);
                    t.Raises<NullReferenceException>(() => service.StopEventHandler(), "StopEventHandler, type " + type, Texts.Destroyed);
                    t.Raises<NullReferenceException>(() => service.ResetNetworkRetryIndex(), "ResetNetworkRetryIndex, type " + type, Texts.Destroyed);
                    service.Dispose();
                }
                t.Same(Probe.RefCount((CloudServiceType)0), -1, "nothing made for type 0");
                t.Same(Probe.RefCount((CloudServiceType)3), -1, "nothing made for type 3");
                var editor = new CloudService(CloudServiceType.EditorAnalytics);
                t.That(Probe.Handle(editor) != 0, "a handler for EditorAnalytics");
                t.Same(editor.Initialize("project"), true, "EditorAnalytics starts");
                editor.Dispose();
            });
        }
    }

    public static class ArgumentCases
    {
        static string[] Flatten(IDictionary<string, string> headers)
        {
            MethodInfo flatten = typeof(CloudService).GetMethod("FlattenHeaders", BindingFlags.Static | BindingFlags.NonPublic);
            return (string[])flatten.Invoke(null, new object[] { headers });
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var service = new CloudService(CloudServiceType.Analytics);
                t.Same(service.Initialize("project"), true, "Initialize");
                t.Same(service.StartEventHandler("{\"s\":1}", 1, 300), true, "StartEventHandler");
                string archive = Probe.PersistentPath() + "/Kyvex/project/Analytics/ArchivedEvents";

                var cases = new[]
                {
                    new { what = "QueueEvent", message = "eventData is null", call = (Action)(() => service.QueueEvent(null, CloudEventFlags.SendImmediately)) },
                    new { what = "Initialize", message = "ProjectId is null", call = (Action)(() => service.Initialize(null)) },
                    new { what = "StartEventHandler", message = "sessionInfo is null", call = (Action)(() => service.StartEventHandler(null, 3, 300)) },
                    new { what = "StartEventDispatcher", message = "serviceConfig is null", call = (Action)(() => service.StartEventDispatcher(null, null)) },
                    new { what = "SaveFileFromServer name", message = "fileName is null", call = (Action)(() => service.SaveFileFromServer(null, null, null, null, null)) },
                    new { what = "SaveFileFromServer url", message = "url is null", call = (Action)(() => service.SaveFileFromServer("config", null, null, null, null)) },
                    new { what = "SaveFile name", message = "fileName is null", call = (Action)(() => service.SaveFile(null, null)) },
                    new { what = "SaveFile data", message = "data is null", call = (Action)(() => service.SaveFile("config", null)) },
                    new { what = "RestoreFile", message = "fileName is null", call = (Action)(() => service.RestoreFile(null)) },
                };
                foreach (var c in cases)
                    t.Raises<NullReferenceException>(c.call, c.what, c.message);
                Probe.Frame();
                t.Same(Directory.GetDirectories(archive).Length, 0, "the null event was not queued");
                t.Same(service.QueueEvent("{\"e\":1}", CloudEventFlags.None), true, "a real event");
                Probe.Frame();
                t.Same(Directory.GetDirectories(archive).Length, 1, "the real event's block is archived");

                t.Same(service.RestoreFile("missing"), null, "a missing file");
                t.Same(service.SaveFile("empty", ""), true, "an empty text is saved");
                t.Same(File.Exists(Probe.PersistentPath() + "/Kyvex/project/Analytics/empty"), true, "as an empty file");
                t.Same(service.RestoreFile("empty"), null, "an empty file restores as null");
                t.Same(service.SaveFile("text", "h\u00e9llo \u20ac"), true, "a text is saved");
                t.Same(service.RestoreFile("text"), "h\u00e9llo \u20ac", "and restored");

                var config = new CloudServiceConfig();
                t.Same(config.maxEventsPerRequest, 1, "one event a request by default");
                t.Same(config.uploadUrl, "", "no upload URL by default");
                t.Same(service.StartEventDispatcher(config, null), true, "the dispatcher starts");
                t.Same(service.StopEventDispatcher(), true, "and stops");

                // Argument checks come before the handler check.
                service.Dispose();
                t.Raises<NullReferenceException>(() => service.QueueEvent(null, CloudEventFlags.None), "null text on a released object", "eventData is null");
                t.Raises<NullReferenceException>(() => service.SaveFile("config", "x"), "released object", Texts.Destroyed);

                t.Same(Flatten(null), null, "no headers");
                t.Same(Flatten(new Dictionary<string, string>()).Length, 0, "no entries");
                var headers = new Dictionary<string, string> { { "If-None-Match", "abc" }, { "X-Client", "1" }, { "X-Empty", "" } };
                t.Same(string.Join("|", Flatten(headers)), "If-None-Match|abc|X-Client|1|X-Empty|", "three entries, six texts in order");
            });
        }
    }

    public static class FolderCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                string kyvex = Probe.PersistentPath() + "/Kyvex/";
                string block = "/ArchivedEvents/145000000000007.00000001";
                Directory.CreateDirectory(kyvex + "legacy/Cloud/Analytics" + block);
                File.WriteAllText(kyvex + "legacy/Cloud/Analytics" + block + "/e", "{\"a\":1}\n");
                var service = new CloudService(CloudServiceType.Analytics);
                t.Same(service.Initialize("legacy"), true, "Initialize");
                t.Same(Directory.Exists(kyvex + "legacy/Cloud/Analytics"), false, "the older folder is gone");
                t.Same(File.Exists(kyvex + "legacy/Analytics" + block + "/e"), true, "its archived events moved along");

                var names = new[] { "", ".", "..", "../escape", "a/b", "a\\b", "..\\escape", "in\0side" };
                foreach (string name in names)
                {
                    string shown = name.Replace("\0", "\\0");
                    t.Same(service.SaveFile(name, "x"), false, "SaveFile '" + shown + "'");
                    t.That(Probe.LastLog().Contains("needs a plain name"), "the refusal is logged for '" + shown + "'");
                    t.Same(service.RestoreFile(name), null, "RestoreFile '" + shown + "'");
                    t.Same(service.SaveFileFromServer(name, Texts.Url, null, null, null), false, "SaveFileFromServer '" + shown + "'");
                }
                t.Same(File.Exists(kyvex + "legacy/escape"), false, "nothing written beside the service folder");
                t.Same(Probe.LiveDownloads(), 0, "no request made");

                var editor = new CloudService(CloudServiceType.EditorAnalytics);
                foreach (string project in new[] { "", "..", "../x", "a/b", "a\\b", "a\0b" })
                {
                    t.Same(editor.Initialize(project), false, "project ID '" + project.Replace("\0", "\\0") + "'");
                    t.That(Probe.LastLog().Contains("the project ID"), "the refusal is logged");
                }
                t.Same(Directory.GetDirectories(kyvex).Length, 1, "no folder for a refused project ID");
                t.Same(editor.Initialize("plain"), true, "a plain project ID");
                service.Dispose();
                editor.Dispose();
            });
        }
    }

    public static class QuitCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var analytics = new CloudService(CloudServiceType.Analytics);
                var editor = new CloudService(CloudServiceType.EditorAnalytics);
                t.Same(analytics.Initialize("project"), true, "analytics starts");
                t.Same(editor.Initialize("project"), true, "editor analytics starts");
                Probe.QuitPlayer();
                t.Same(Probe.IsInitialized(CloudServiceType.Analytics), false, "analytics shut down at quit");
                t.Same(Probe.IsInitialized(CloudServiceType.EditorAnalytics), true, "editor analytics survives it");
                t.Same(analytics.QueueEvent("{}", CloudEventFlags.None), false, "a shut-down service takes no event");
                t.Same(analytics.SaveFile("config", "x"), false, "nor a file");
                analytics.Dispose();
                editor.Dispose();
            });
        }
    }

    public static class FinalizerCases
    {
        [MethodImpl(MethodImplOptions.NoInlining)]
        static WeakReference Abandon()
        {
            return new WeakReference(new CloudService(CloudServiceType.Analytics));
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                WeakReference service = Abandon();
                t.Same(Probe.RefCount(CloudServiceType.Analytics), 2, "the manager's and the object's references");
                // The finalizer thread runs on its own time: wait for it (at most 5 s).
                for (int round = 0; round < 500 && Probe.QueuedReleases() == 0; ++round)
                {
                    GC.Collect();
                    GC.WaitForPendingFinalizers();
                    if (Probe.QueuedReleases() == 0)
                        System.Threading.Thread.Sleep(10);
                }
                t.Same(service.IsAlive, false, "the object was collected");
                t.Same(Probe.QueuedReleases(), 1, "its finalizer queued the release");
                t.Same(Probe.RefCount(CloudServiceType.Analytics), 2, "and released nothing itself");
                Probe.Frame();
                t.Same(Probe.RefCount(CloudServiceType.Analytics), 1, "released at the next frame");
            });
        }
    }
}
