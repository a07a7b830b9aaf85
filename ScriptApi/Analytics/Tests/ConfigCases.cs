using System;
using KyvexEngine.Analytics;
using KyvexEngineTests;

namespace KyvexAnalyticsTests
{
    // The configuration: defaults, test URLs, and each member of a file, with
    // the members that are absent, of another type or out of range.
    public static class ConfigCases
    {
        static string Fields(AnalyticsServerConfig c)
        {
            return string.Join(" ", new[] {
                "enabled=" + c.Enabled, "event=" + c.EventUrl, "config=" + c.ConfigUrl,
                "request=" + c.MaxEventsPerRequest, "flush=" + c.FlushIntervalSeconds, "block=" + c.MaxEventsPerBlock,
                "timeout=" + c.SessionTimeoutMs, "retry=" + string.Join(",", c.RetryDelaysSeconds),
                "hour=" + c.EventsPerHour, "appid=" + c.MaxAppIdLength, "name=" + c.MaxEventNameLength,
                "params=" + c.MaxParameterCount, "text=" + c.MaxParameterTextLength });
        }

        const string Defaults = "enabled=True event= config= request=30 flush=300 block=300 timeout=1800000 " +
                                "retry=5,10,30,60,120,300 hour=100 appid=100 name=100 params=10 text=500";

        static string With(string field, string value)
        {
            string[] fields = Defaults.Split(' ');
            for (int i = 0; i < fields.Length; ++i)
                if (fields[i].StartsWith(field + "="))
                    fields[i] = field + "=" + value;
            return string.Join(" ", fields);
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var device = new FakeDevice();
                t.Same(Fields(new AnalyticsServerConfig(device, null, "")), Defaults, "the defaults: empty endpoints");
                t.Same(Fields(new AnalyticsServerConfig(device, "http://c", "http://e")),
                       With("event", "http://e").Replace("config=", "config=http://c"), "the test URLs");

                var cases = new[]
                {
                    new { member = "", parsed = true, fields = Defaults },
                    new { member = "\"enabled\":false", parsed = true, fields = With("enabled", "False") },
                    new { member = "\"enabled\":0", parsed = true, fields = Defaults },
                    new { member = "\"event_url\":\"http://server/e\"", parsed = true, fields = With("event", "http://server/e") },
                    new { member = "\"event_url\":5", parsed = true, fields = Defaults },
                    new { member = "\"platforms\":[\"IPhonePlayer\",\"Other\"]", parsed = true, fields = Defaults },
                    new { member = "\"platforms\":[\"Other\"]", parsed = true, fields = With("enabled", "False") },
                    new { member = "\"platforms\":[\"iphoneplayer\"]", parsed = true, fields = With("enabled", "False") },
                    new { member = "\"platforms\":[]", parsed = true, fields = Defaults },
                    new { member = "\"platforms\":[1]", parsed = true, fields = Defaults },
                    new { member = "\"limits\":{\"app_id\":40,\"event_name\":12}", parsed = true, fields = With("appid", "40").Replace("name=100", "name=12") },
                    new { member = "\"limits\":{\"app_id\":0,\"event_name\":-3}", parsed = true, fields = Defaults },
                    new { member = "\"limits\":{\"app_id\":1}", parsed = true, fields = With("appid", "1") },
                    new { member = "\"session\":{\"timeout\":0}", parsed = true, fields = Defaults },
                    new { member = "\"session\":{\"timeout\":60}", parsed = true, fields = With("timeout", "60000") },
                    new { member = "\"session\":{\"timeout\":-5}", parsed = true, fields = Defaults },
                    new { member = "\"session\":{\"timeout\":99999999999}", parsed = true, fields = Defaults },
                    new { member = "\"session\":{\"timeout\":\"60\"}", parsed = true, fields = Defaults },
                    new { member = "\"session\":{\"retry_delays\":[1,2,3]}", parsed = true, fields = With("retry", "1,2,3") },
                    new { member = "\"session\":{\"retry_delays\":[0,-4,9999999]}", parsed = true, fields = With("retry", "1,1,604800") },
                    new { member = "\"session\":{\"retry_delays\":[1,4294967297]}", parsed = true, fields = Defaults },
                    new { member = "\"session\":{\"retry_delays\":[1.5]}", parsed = true, fields = Defaults },
                    new { member = "\"session\":{\"queue\":{\"max_events_per_block\":5,\"max_events_per_request\":7,\"reserved\":2,\"flush_interval\":9}}",
                          parsed = true, fields = With("block", "5").Replace("request=30", "request=7").Replace("flush=300", "flush=9") },
                    new { member = "\"session\":{\"queue\":{\"max_events_per_block\":-1,\"max_events_per_request\":-30,\"flush_interval\":0}}",
                          parsed = true, fields = With("block", "1").Replace("request=30", "request=1").Replace("flush=300", "flush=1") },
                    new { member = "\"session\":{\"queue\":{\"max_events_per_block\":3000000000}}", parsed = true, fields = Defaults },
                    new { member = "\"events\":{\"custom\":{\"per_hour\":7,\"max_parameters\":2,\"max_parameter_text\":50}}",
                          parsed = true, fields = With("hour", "7").Replace("params=10", "params=2").Replace("text=500", "text=50") },
                    new { member = "\"events\":{\"per_hour\":7}", parsed = true, fields = Defaults },
                };
                foreach (var c in cases)
                {
                    var config = new AnalyticsServerConfig(device, null, null);
                    t.Same(config.Parse(Rig.Config(c.member)), c.parsed, "parsed: " + c.member);
                    t.Same(Fields(config), c.fields, "fields after " + c.member);
                }

                var whole = new[] { "", null, "not json", "[1]", "{\"other\":1}", "{\"config\":5}" };
                foreach (string text in whole)
                {
                    var config = new AnalyticsServerConfig(device, null, null);
                    t.Same(config.Parse(text), !string.IsNullOrEmpty(text), "Parse of " + (text ?? "null"));
                    t.Same(Fields(config), Defaults, "nothing changes for " + (text ?? "null"));
                }

                var disabled = new AnalyticsServerConfig(device, null, null);
                disabled.Parse(Rig.Config("\"enabled\":false"));
                disabled.Parse(Rig.Config("\"platforms\":[\"IPhonePlayer\"]"));
                t.Same(disabled.Enabled, false, "a platform list never turns the client on");
                t.Same(string.Join(",", disabled.Platforms), "IPhonePlayer", "the list is kept");
            });
        }
    }
}
