using KyvexEngine;

namespace KyvexApp
{
    // The current weather at a GeoMarker's place: its visual for the
    // condition and its temperature on the marker's 3D label. The scene's
    // FeedLabelBuilder fetches the report. Main thread only.
    public class WeatherMarker : MonoBehaviour
    {
        public WeatherReport Report;
        public double Latitude;
        public double Longitude;

        void Start()
        {
            var place = GetComponent<GeoMarker>();
            Latitude = place.Latitude;
            Longitude = place.Longitude;
            FeedLabelBuilder.Instance.StartFetch(this, Latitude, Longitude);
        }

        public void ShowReport(WeatherReport report)
        {
            Report = report;
            DebugConsole.Log(AppTexts.LogWeatherMarker + name);
            DebugConsole.Log(AppTexts.LogWeatherIcon + report.Weather.Icon);
            GameObject marker = GetComponent<GeoMarker>().Marker;
            if (report.Entry != null)
            {
                var visual = (GameObject)Instantiate(report.Entry.Prefab);
                visual.transform.SetParent(marker.transform, false);
                visual.transform.localPosition = Vector3.zero;
            }
            marker.transform.Find(AppTexts.WeatherLabelName).GetComponent<TextMesh>().text = report.LabelTemperature;
        }
    }
}
