using System;
using System.Collections;
using System.Collections.Generic;
using KyvexEngine;

namespace KyvexApp
{
    // Fetches each WeatherMarker's report and shows it with the scene's
    // visual for its icon; it owns the fetches, one coroutine per marker.
    // A failed fetch, a bad reply or an icon without a visual is logged and
    // shows nothing. Instance is the last builder awake. Main thread only.
    public class FeedLabelBuilder : MonoBehaviour
    {
        public static FeedLabelBuilder Instance;

        public List<WeatherIconEntry> Entries = new List<WeatherIconEntry>();

        void Awake() { Instance = this; }

        public void StartFetch(WeatherMarker marker, double latitude, double longitude)
        {
            StartCoroutine(FetchFor(marker, latitude, longitude));
        }

        public IEnumerator FetchFor(WeatherMarker marker, double latitude, double longitude)
        {
            var download = new WWW(WeatherReport.RequestUrl(latitude, longitude));
            yield return download;
            try
            {
                DebugConsole.Log(download.text);
                WeatherReport report = WeatherReport.ParseWeatherReport(download.text);
                report.Entry = WeatherIconEntry.Match(Entries, report.Weather.Icon);
                marker.ShowReport(report);
            }
            catch (Exception e)
            {
                DebugConsole.Log(e.Message);
            }
        }
    }
}
