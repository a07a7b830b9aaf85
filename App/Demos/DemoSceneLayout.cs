using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Lays out the demonstration scene's panels as the scene wakes, on the
    // screen overlay canvas it sits on: the content strip (3000 units wide,
    // kept in range, moved by the finger on the curve's line), the bar chart
    // whose record follows the strip, the curve tracker across the screen's
    // middle, a touch line with its marker lower down, and the weather map
    // over the scene's map object with one place, Paris, whose marker is a
    // copy of MarkerTemplate (its child TemperatureLabel a 3D text) and whose
    // clear-sky visual ("01") a copy of ClearSkyVisual. Panel places are in
    // the 2048 x 1536 reference space. A button at the bottom, and the
    // device's back key (Escape), go back to the gallery's level. Main
    // thread only.
    public class DemoSceneLayout : MonoBehaviour
    {
        public const float StripWidth = 3000;                // canvas units
        public const float CurveY = 400;                     // reference space
        public const float TouchLineY = 1200;                // reference space
        public const float TouchLineStart = 200, TouchLineEnd = 1848;
        public const double MapSpan = 1.0;                   // degrees either side of the place
        public const int GalleryLevel = 0;
        public const float BackWidth = 120, BackHeight = 40, BackMargin = 16;   // canvas units

        public GameObject Map;
        public GameObject MarkerTemplate;
        public GameObject ClearSkyVisual;

        void Awake()
        {
            RectTransform strip = Strip();
            CurveTracker tracker = Tracker(strip);
            strip.GetComponent<TouchStripScroll>().Tracker = tracker;
            Chart(strip);
            TouchLines();
            WeatherMap();
            BackButton();
        }

        void Update()
        {
            if (Input.GetKeyDown(KeyCode.Escape))
                BackToGallery();
        }

        static void BackToGallery() { Application.LoadLevel(GalleryLevel); }

        // The button back to the gallery, at the bottom centre, clear of the
        // panels and of the touch line; the canvas takes taps for it.
        void BackButton()
        {
            gameObject.AddComponent<GraphicRaycaster>();
            OverlayUI.EnsureEventSystem(gameObject);
            GameObject button = Child(AppTexts.DemoBackButtonName);
            var rect = (RectTransform)button.transform;
            rect.anchorMin = rect.anchorMax = rect.pivot = new Vector2(0.5f, 0);
            rect.anchoredPosition = new Vector2(0, BackMargin);
            rect.sizeDelta = new Vector2(BackWidth, BackHeight);
            OverlayUI.Button(button, BackToGallery);
            var caption = new GameObject(AppTexts.CaptionPath, typeof(RectTransform));
            caption.transform.SetParent(button.transform, false);
            OverlayUI.Place(caption, 0, 0, BackWidth, BackHeight);
            OverlayUI.Label(caption, 16).text = AppTexts.DemoBackCaption;
        }

        GameObject Child(string name)
        {
            var made = new GameObject(name, typeof(RectTransform));
            made.transform.SetParent(transform, false);
            return made;
        }

        RectTransform Strip()
        {
            GameObject strip = Child(AppTexts.DemoStripName);
            var rect = (RectTransform)strip.transform;
            rect.anchorMin = rect.anchorMax = rect.pivot = new Vector2(0, 0.5f);
            rect.sizeDelta = new Vector2(StripWidth, 10);
            strip.AddComponent<StripClamp>();
            strip.AddComponent<TouchStripScroll>();
            return rect;
        }

        CurveTracker Tracker(RectTransform strip)
        {
            CurveTracker tracker = new GameObject(AppTexts.DemoCurveName).AddComponent<CurveTracker>();
            tracker.Segments.Add(new CurveTracker.CurveSegment { P0 = new Vector2(0, CurveY), P1 = new Vector2(ReferenceSpace.Width, CurveY) });
            tracker.LineWidth = 6;
            tracker.Strip = strip;
            tracker.MarkerTexture = Solid(64, new Color(1, 0, 1, 1));
            return tracker;
        }

        void Chart(RectTransform strip)
        {
            GameObject chart = Child(AppTexts.DemoChartName);
            OverlayUI.Place(chart, 0, 150, 300, 120);
            ChartSelector selector = chart.AddComponent<ChartSelector>();
            selector.Strip = strip;
            selector.CurrentItem = strip.gameObject;
            BarChartPanel panel = chart.AddComponent<BarChartPanel>();
            panel.FirstSetItem = strip.gameObject;
            panel.FirstSet = new List<ChartRecord>
            {
                new ChartRecord { A = 10, B = 40, C = 1 }, new ChartRecord { A = 20, B = 30, C = 2 },
                new ChartRecord { A = 30, B = 20, C = 3 }, new ChartRecord { A = 40, B = 10, C = 4 },
            };
            panel.MaxHeight = 100;
            panel.MinHeight = 20;
            panel.AText = Bar(chart, -90);
            panel.BText = Bar(chart, 0);
            panel.CText = Bar(chart, 90);
        }

        static Text Bar(GameObject chart, float x)
        {
            var bar = new GameObject(AppTexts.DemoBarName, typeof(RectTransform));
            bar.transform.SetParent(chart.transform, false);
            OverlayUI.Place(bar, x, 0, 60, 20);
            OverlayUI.Backing(bar);
            var value = new GameObject(AppTexts.DemoBarValueName, typeof(RectTransform));
            value.transform.SetParent(bar.transform, false);
            OverlayUI.Place(value, 0, 0, 60, 20);
            return OverlayUI.Label(value, 12);
        }

        static void TouchLines()
        {
            TouchLineMarker marker = new GameObject(AppTexts.DemoTouchLinesName).AddComponent<TouchLineMarker>();
            marker.MarkerTexture = Solid(64, new Color(1, 1, 0, 1));
            TouchLine line = new GameObject(AppTexts.DemoTouchLineName).AddComponent<TouchLine>();
            line.transform.SetParent(marker.transform, false);
            line.P0 = new Vector2(TouchLineStart, TouchLineY);
            line.P1 = new Vector2(TouchLineEnd, TouchLineY);
            line.LineColor = Color.green;
        }

        void WeatherMap()
        {
            var weather = new GameObject(AppTexts.DemoWeatherName);
            GeoMap map = weather.AddComponent<GeoMap>();
            map.Map = Map;
            map.MarkerPrefab = MarkerTemplate;
            map.MinLatitude = WeatherFeedPanel.Latitude - MapSpan;
            map.MaxLatitude = WeatherFeedPanel.Latitude + MapSpan;
            map.MinLongitude = WeatherFeedPanel.Longitude - MapSpan;
            map.MaxLongitude = WeatherFeedPanel.Longitude + MapSpan;
            FeedLabelBuilder builder = weather.AddComponent<FeedLabelBuilder>();
            builder.Entries.Add(new WeatherIconEntry { Icon = "01", Prefab = ClearSkyVisual });
            var place = new GameObject(AppTexts.DemoPlaceName);
            GeoMarker marker = place.AddComponent<GeoMarker>();
            marker.Latitude = WeatherFeedPanel.Latitude;
            marker.Longitude = WeatherFeedPanel.Longitude;
            place.AddComponent<WeatherMarker>();
        }

        static Texture2D Solid(int size, Color colour)
        {
            var texture = new Texture2D(size, size, TextureFormat.ARGB32, false);
            var pixels = new Color[size * size];
            for (int i = 0; i < pixels.Length; i++)
                pixels[i] = colour;
            texture.SetPixels(pixels);
            texture.Apply();
            return texture;
        }
    }
}
