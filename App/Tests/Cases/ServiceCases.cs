using System;
using System.Globalization;
using System.Threading;
using KyvexApp;
using Newtonsoft.Json;
using Newtonsoft.Json.Linq;

namespace KyvexAppTests
{
    // The web service's exchange: the request object, replies that are no
    // JSON object (an HTML error page, bad JSON), time-outs, one callback on
    // the main thread, the catalog version read from a reply (in the
    // invariant culture), the probe and the address's override.
    public static class ServiceCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                Requests(report);
                Exchanges(report);
                Posts(report);
                foreach (string culture in new[] { "", "de-DE" })
                {
                    Thread.CurrentThread.CurrentCulture = new CultureInfo(culture);
                    Replies(report, culture);
                }
                Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
                report.Same(AppConfig.ServerAddress, Service.Address, "the environment's service address");
                report.Same(AppConfig.ServiceUrl, "http://" + Service.Address + "/service", "the service URL");
                report.That(StartupSync.Probe(), "the probe reaches the service's host");
            });
        }

        static void Requests(Report report)
        {
            report.Same(JsonRpcClient.Request("getCatalogVersion", new object[0]).ToString(Formatting.None),
                        "{\"jsonrpc\":\"2.0\",\"id\":\"1\",\"method\":\"getCatalogVersion\"}",
                        "no parameters: no params member");
            report.Same(JsonRpcClient.Request("m", null).ToString(Formatting.None),
                        "{\"jsonrpc\":\"2.0\",\"id\":\"1\",\"method\":\"m\"}", "null parameters");
            report.Same(JsonRpcClient.Request("m", new object[] { 1, "a" }).ToString(Formatting.None),
                        "{\"jsonrpc\":\"2.0\",\"id\":\"1\",\"method\":\"m\",\"params\":[1,\"a\"]}",
                        "parameters in order");
        }

        static void Exchanges(Report report)
        {
            string body = JsonRpcClient.Request(AppTexts.CatalogVersionMethod, null).ToString(Formatting.None);
            JObject reply = JsonRpcClient.Exchange(Service.Url("/service/catalog-version"), body, 5000);
            report.Same(reply == null ? null : (string)reply["result"]["catalog"]["version"], "6",
                        "the service's reply");
            foreach (string fault in new[] { "500html", "badjson", "404" })
                report.That(JsonRpcClient.Exchange(Service.Url("/fault/" + fault + "/service/catalog-version"), body,
                                                   5000) == null,
                            "a reply that is no JSON object gives null: " + fault);
            var watch = System.Diagnostics.Stopwatch.StartNew();
            report.That(JsonRpcClient.Exchange(Service.Url("/fault/stall/service/catalog-version"), body, 500) == null,
                        "a silent server gives null");
            report.That(watch.Elapsed.TotalSeconds < 5, "after the time-out: " + watch.Elapsed.TotalSeconds);
            report.That(JsonRpcClient.Exchange("http://127.0.0.1:1/service", body, 2000) == null,
                        "a closed port gives null");
            report.That(JsonRpcClient.Exchange("not a url", body, 2000) == null, "no URL gives null");
        }

        static void Posts(Report report)
        {
            int main = Thread.CurrentThread.ManagedThreadId;
            foreach (string path in new[] { "/service/catalog-version", "/fault/500html/service/catalog-version" })
            {
                int calls = 0;
                bool onMain = false;
                JObject reply = null;
                JsonRpcClient.Post(Service.Url(path), AppTexts.CatalogVersionMethod, answer =>
                {
                    calls++;
                    onMain = Thread.CurrentThread.ManagedThreadId == main;
                    reply = answer;
                    throw new InvalidOperationException("a failing callback is not called again");
                });
                Frames.Until(() => calls > 0);
                Frames.Tick(5);
                report.Same(calls, 1, "one callback for " + path);
                report.That(onMain, "on the main thread");
                report.Same(reply != null, path.Contains("fault") ? false : true, "its reply for " + path);
            }
        }

        static void Replies(Report report, string culture)
        {
            var cases = new[]
            {
                Tuple.Create("{\"result\":{\"catalog\":{\"url\":\"u\",\"version\":\"6\",\"stamp\":\"17\"," +
                             "\"note\":\"n\"}}}",
                             "u 6 17 n"),
                Tuple.Create("{\"result\":{\"catalog\":{\"url\":\"u\",\"version\":6,\"stamp\":17}}}", "u 6 17 "),
                Tuple.Create("{\"result\":{\"catalog\":{\"url\":\"u\",\"version\":\"6\",\"stamp\":\"soon\"}}}",
                             "u 6 0 "),
                Tuple.Create("{\"result\":{\"catalog\":{\"url\":\"u\",\"version\":\"six\"}}}", "null"),
                Tuple.Create("{\"result\":{\"catalog\":{\"url\":\"u\",\"version\":\"1.000\"}}}", "null"),
                Tuple.Create("{\"result\":{\"catalog\":{\"url\":\"u\",\"version\":6.5}}}", "null"),
                Tuple.Create("{\"result\":{\"catalog\":{\"version\":\"6\"}}}", "null"),
                Tuple.Create("{\"result\":{\"other\":{}}}", "null"),
                Tuple.Create("{\"result\":\"catalog\"}", "null"),
                Tuple.Create("{\"error\":{\"code\":-32601}}", "null"),
            };
            foreach (var c in cases)
            {
                CatalogVersionInfo info = CatalogVersionInfo.FromReply(JObject.Parse(c.Item1));
                string read = info == null ? "null"
                                           : info.DatabaseUrl + " " + info.Version + " " + info.Stamp + " " + info.Note;
                report.Same(read, c.Item2, c.Item1 + " in '" + culture + "'");
            }
            report.That(CatalogVersionInfo.FromReply(null) == null, "no reply");
        }
    }
}
