using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Threading;
using KyvexApp;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexAppTests
{
    // The weather demo: the reply read through the JSON tree (in a
    // comma-decimal culture too), the request's address, marker placement
    // on the map, the icon's visual, then the panel and the map's markers
    // against the test service, whose files stand for the weather service.
    public static class WeatherCases
    {
        const string Reply = "{\"weather\":[{\"id\":800,\"main\":\"Clear\",\"description\":\"clear sky\",\"icon\":\"01d\"}]," +
                             "\"main\":{\"temp\":21.7},\"name\":\"Testville\"}";
        const string Key = "test-key-5150";

        public static string Run()
        {
            return Report.Of(report =>
            {
                foreach (string culture in new[] { "", "de-DE" })
                {
                    Thread.CurrentThread.CurrentCulture = new CultureInfo(culture);
                    Replies(report, culture);
                    Requests(report, culture);
                }
                Placement(report);
                Visuals(report);
                AppConfig.WeatherKey = Key;
                AppConfig.WeatherIconUrl = Service.Url("/files/weather/icons/");
                Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
                Panel(report);
                Markers(report);
                Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
            });
        }

        static void Replies(Report report, string culture)
        {
            string where = " in culture \"" + culture + "\"";
            WeatherReport read = WeatherReport.ParseWeatherReport(Reply);
            report.Same(read.Weather.Id, 800, "the condition's id" + where);
            report.Same(read.Weather.Main, "Clear", "the condition" + where);
            report.Same(read.Weather.Description, "clear sky", "the description" + where);
            report.Same(read.Weather.Icon, "01", "the icon code cut to two characters" + where);
            report.Same(read.Temperature.Value, 21.7f, "the temperature" + where);
            report.Same(read.Location.Name, "Testville", "the place's name" + where);
            report.Same(read.PanelTemperature, "21.7\u00b0C", "the panel's temperature" + where);
            report.Same(read.LabelTemperature, "21\u00b0C", "the label's temperature" + where);
            WeatherReport cold = WeatherReport.ParseWeatherReport(Reply.Replace("21.7", "-3.9"));
            report.Same(cold.LabelTemperature, "-3\u00b0C", "a label cuts toward zero" + where);
            report.Same(cold.PanelTemperature, "-3.9\u00b0C", "the panel keeps the decimal" + where);
            WeatherReport nameless = WeatherReport.ParseWeatherReport(Reply.Replace("\"name\"", "\"other\""));
            report.Same(nameless.Location.Name, null, "a reply without a name has no name text");
            report.Same(WeatherReport.ParseWeatherReport("{\"weather\":[{\"icon\":\"10n\"}]}").Temperature.Value, 0f,
                        "a reply without a temperature reads 0");
            foreach (string bad in new[] { "not here\n", "", "{\"weather\":[{\"id\":1}]}", "{\"weather\":[{\"icon\":\"1\"}]}", "{\"a:1}" })
            {
                bool raised = false;
                try
                {
                    WeatherReport.ParseWeatherReport(bad);
                }
                catch (Exception)
                {
                    raised = true;
                }
                report.That(raised, "the bad reply " + bad + " raises");
            }
        }

        static void Requests(Report report, string culture)
        {
            AppConfig.WeatherReportUrl = "http://weather.test/now";
            AppConfig.WeatherKey = "k&y";
            report.Same(WeatherReport.RequestUrl(48.85, -2.5), "http://weather.test/now?lat=48.85&lon=-2.5&units=metric&appid=k%26y",
                        "the request's address in culture \"" + culture + "\"");
            AppConfig.WeatherIconUrl = "http://weather.test/icons/";
            report.Same(WeatherReport.ParseWeatherReport(Reply).IconUrl, "http://weather.test/icons/01.png", "the icon's address");
        }

        static void Placement(Report report)
        {
            GeoMap map = new GameObject("map").AddComponent<GeoMap>();
            map.MinLatitude = 40;
            map.MaxLatitude = 50;
            map.MinLongitude = -10;
            map.MaxLongitude = 10;
            var bounds = new Bounds(new Vector3(5, 3, 10), new Vector3(10, 6, 20));
            var rows = new[]
            {
                new { Latitude = 40.0, Longitude = -10.0, Expected = new Vector3(0, 0, 0) },
                new { Latitude = 50.0, Longitude = 10.0, Expected = new Vector3(10, 0, -20) },
                new { Latitude = 45.0, Longitude = 0.0, Expected = new Vector3(5, 0, -10) },
            };
            foreach (var row in rows)
                report.Same(map.Position(bounds, row.Latitude, row.Longitude), row.Expected,
                            "the place " + row.Latitude + "," + row.Longitude + " on the map");
            map.MaxLatitude = map.MinLatitude;
            map.MaxLongitude = map.MinLongitude;
            report.Same(map.Position(bounds, 12, 34), new Vector3(5, 0, -10), "a map without extent places at its centre");
            KyvexEngine.Object.Destroy(map.gameObject);
        }

        static void Visuals(Report report)
        {
            var entries = new List<WeatherIconEntry>
            {
                new WeatherIconEntry { Icon = "01d" },
                new WeatherIconEntry { Icon = "10d" },
                new WeatherIconEntry { Icon = "10x" },
            };
            report.That(ReferenceEquals(WeatherIconEntry.Match(entries, "10"), entries[1]), "10n matches the first entry of 10");
            report.Raises<InvalidOperationException>(() => WeatherIconEntry.Match(entries, "13"), "an icon without a visual");
        }

        static string Serve(string name, string reply)
        {
            string path = Service.File("weather/" + name);
            Directory.CreateDirectory(Path.GetDirectoryName(path));
            File.WriteAllText(path, reply);
            Directory.CreateDirectory(Service.File("weather/icons"));
            foreach (string icon in new[] { "01", "10" })
                File.Copy(Service.File("thumbs/entry-1.png"), Service.File("weather/icons/" + icon + ".png"), true);
            return Service.Url("/files/weather/" + name);
        }

        static Text Label(GameObject parent, string name)
        {
            var holder = new GameObject(name, typeof(RectTransform));
            holder.transform.SetParent(parent.transform, false);
            holder.AddComponent<CanvasRenderer>();
            return holder.AddComponent<Text>();
        }

        static WeatherFeedPanel MakePanel()
        {
            var canvas = new GameObject("weather canvas", typeof(RectTransform));
            canvas.AddComponent<Canvas>();
            WeatherFeedPanel panel = canvas.AddComponent<WeatherFeedPanel>();
            panel.NameText = Label(canvas, "name");
            panel.ConditionText = Label(canvas, "condition");
            panel.DescriptionText = Label(canvas, "description");
            panel.TemperatureText = Label(canvas, "temperature");
            var icon = new GameObject("icon", typeof(RectTransform));
            icon.transform.SetParent(canvas.transform, false);
            icon.AddComponent<CanvasRenderer>();
            panel.IconImage = icon.AddComponent<RawImage>();
            return panel;
        }

        static void Panel(Report report)
        {
            AppConfig.WeatherReportUrl = Serve("paris.json", Reply);
            int before = Service.Requests().Length;
            EngineLog.Clear();
            WeatherFeedPanel panel = MakePanel();
            Frames.Tick(1);
            report.That(panel.Busy, "the panel is busy while it fetches");
            report.That(Frames.Until(() => !panel.Busy), "the panel's busy label clears");
            report.Same(panel.NameText.text, "Testville", "the panel's name");
            report.Same(panel.ConditionText.text, "Clear", "the panel's condition");
            report.Same(panel.DescriptionText.text, "clear sky", "the panel's description");
            report.Same(panel.TemperatureText.text, "21.7\u00b0C", "the panel's temperature under a comma culture");
            report.That(panel.IconImage.texture != null, "the panel shows the icon");
            string[] requests = Service.RequestsAfter(before);
            report.That(requests.Contains("GET /files/weather/paris.json?lat=48.856613&lon=2.352222&units=metric&appid=" + Key),
                        "the request carries the coordinates and the key: " + string.Join(" | ", requests));
            report.That(requests.Contains("GET /files/weather/icons/01.png"), "the icon is fetched");
            report.That(EngineLog.Text().Contains("Testville"), "the reply is logged");
            report.That(!EngineLog.Text().Contains(Key), "the key is not logged");
            KyvexEngine.Object.Destroy(panel.gameObject);

            foreach (string address in new[] { Service.Url("/files/weather/missing.json"), Serve("broken.json", "{\"weather\":[") })
            {
                AppConfig.WeatherReportUrl = address;
                EngineLog.Clear();
                WeatherFeedPanel failing = MakePanel();
                Frames.Tick(1);
                report.That(Frames.Until(() => !failing.Busy), "a failed reply clears the busy label: " + address);
                report.Same(failing.ConditionText.text, AppTexts.WeatherFailed, "a failed reply shows the failure text");
                report.That(!EngineLog.Text().Contains(Key), "the key is not logged on failure");
                KyvexEngine.Object.Destroy(failing.gameObject);
            }
            Frames.Tick(1);
        }

        static void Markers(Report report)
        {
            var map = GameObject.CreatePrimitive(PrimitiveType.Cube);
            map.transform.localScale = new Vector3(10, 1, 20);
            GeoMap geo = new GameObject("geo map").AddComponent<GeoMap>();
            geo.Map = map;
            geo.MinLatitude = 40;
            geo.MaxLatitude = 50;
            geo.MinLongitude = 0;
            geo.MaxLongitude = 10;
            geo.MarkerPrefab = new GameObject("marker");
            new GameObject(AppTexts.WeatherLabelName).AddComponent<TextMesh>().transform.SetParent(geo.MarkerPrefab.transform, false);
            FeedLabelBuilder builder = new GameObject("builder").AddComponent<FeedLabelBuilder>();
            builder.Entries.Add(new WeatherIconEntry { Icon = "01d", Prefab = new GameObject("sun") });
            builder.Entries.Add(new WeatherIconEntry { Icon = "10d", Prefab = new GameObject("rain") });

            AppConfig.WeatherReportUrl = Serve("rain.json", Reply.Replace("01d", "10n"));
            WeatherMarker shown = Marker("shown", 50, 10);
            report.That(Frames.Until(() => shown.Report != null), "the marker gets its report");
            GameObject placed = shown.GetComponent<GeoMarker>().Marker;
            Bounds ground = map.GetComponent<Renderer>().bounds;
            report.Same(placed.transform.position, geo.Position(ground, 50, 10), "the marker placed over the map's renderer");
            Transform visual = placed.transform.Find("rain(Clone)");
            report.That(visual != null && visual.localPosition == Vector3.zero, "10n shows the visual of 10d on the marker");

            AppConfig.WeatherReportUrl = Serve("snow.json", Reply.Replace("01d", "13d"));
            EngineLog.Clear();
            WeatherMarker unmatched = Marker("unmatched", 40, 0);
            report.That(Frames.Until(() => EngineLog.Text().Contains(AppTexts.WeatherNoVisual + "13")),
                        "an icon without a visual is logged");
            report.Same(unmatched.Report, null, "and shows nothing");
            report.Same(unmatched.GetComponent<GeoMarker>().Marker.transform.position, geo.Position(ground, 40, 0),
                        "a marker without a report is placed all the same");
            report.That(!EngineLog.Text().Contains(Key), "the markers do not log the key");
        }

        static WeatherMarker Marker(string name, double latitude, double longitude)
        {
            var holder = new GameObject(name);
            GeoMarker place = holder.AddComponent<GeoMarker>();
            place.Latitude = latitude;
            place.Longitude = longitude;
            return holder.AddComponent<WeatherMarker>();
        }
    }
}
