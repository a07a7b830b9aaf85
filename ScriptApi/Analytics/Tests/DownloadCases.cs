using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using KyvexEngine.Cloud.Service;
using KyvexEngineTests;

namespace KyvexAnalyticsTests
{
    // A download's callback object: only the native download holds it.
    public sealed class DownloadReceiver
    {
        public static readonly List<string> Calls = new List<string>();
        readonly string m_Name;

        public DownloadReceiver(string name) { m_Name = name; }

        void Done(string fileName, string etag, bool changed, int responseCode)
        {
            Calls.Add(m_Name + ":" + fileName + "|" + etag + "|" + changed + "|" + responseCode);
        }

        void Throw(string fileName, string etag, bool changed, int responseCode)
        {
            Calls.Add(m_Name + ":threw");
            throw new InvalidOperationException("from a download callback");
        }
    }

    public static class DownloadCases
    {
        const string Ok = "Status: HTTP/1.1 200 OK\n";

        [MethodImpl(MethodImplOptions.NoInlining)]
        static WeakReference Queue(CloudService service, string name, string url, Dictionary<string, string> headers, string method)
        {
            var receiver = new DownloadReceiver(name);
            service.SaveFileFromServer(name, url, headers, receiver, method);
            return new WeakReference(receiver);
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                DownloadReceiver.Calls.Clear();
                var service = new CloudService(CloudServiceType.Analytics);
                t.Same(service.Initialize("project"), true, "Initialize");
                WeakReference first = Queue(service, "one", "http://127.0.0.1/one", new Dictionary<string, string> { { "If-None-Match", "abc" } }, "Done");
                Queue(service, "two", "http://127.0.0.1/two", null, null);
                Queue(service, "three", "http://127.0.0.1/three", null, "Throw");
                Queue(service, "four", "http://127.0.0.1/four", null, "Done");
                for (int round = 0; round < 3; ++round)
                {
                    GC.Collect();
                    GC.WaitForPendingFinalizers();
                }
                t.Same(first.IsAlive, true, "the callback object survives a collection");

                t.Same(Probe.LiveDownloads(), 1, "one request at a time");
                t.Same(Probe.LiveUrl(0), "http://127.0.0.1/one", "the oldest first");
                t.Same(Probe.LiveHeader(0, "If-None-Match"), "abc", "with its headers");
                Probe.AnswerDownload(0, Ok + "ETag: abc\n", "", "body one");
                Probe.Frame();
                t.Same(string.Join(",", DownloadReceiver.Calls), "one:one|abc|False|200", "the callback's arguments");
                t.Same(service.RestoreFile("one"), "body one", "the body is the file");

                t.Same(Probe.LiveDownloads(), 1, "the next request started after the callback");
                t.Same(Probe.LiveUrl(0), "http://127.0.0.1/two", "the second download");
                t.Same(Probe.LiveHeader(0, "If-None-Match"), "", "null headers send none");
                Probe.AnswerDownload(0, Ok, "", "body two");
                Probe.Frame();
                t.Same(DownloadReceiver.Calls.Count, 1, "a null method name calls nothing");
                t.Same(service.RestoreFile("two"), "body two", "and the file is written");

                Probe.AnswerDownload(0, "", "404 Not Found", "");
                Probe.Frame();
                t.Same(Probe.LastLog().Contains("from a download callback"), true, "the callback's exception is logged");
                t.Same(Probe.LiveUrl(0), "http://127.0.0.1/four", "and the queue goes on");
                Probe.AnswerDownload(0, Ok, "", "body four");
                Probe.Frame();
                t.Same(string.Join(",", DownloadReceiver.Calls), "one:one|abc|False|200,three:threw,four:four||True|200", "every callback in order");
                t.Same(Probe.LiveDownloads(), 0, "no request left");
                service.Dispose();
            });
        }
    }
}
