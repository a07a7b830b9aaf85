using System;
using System.Collections;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // A 2D panel with the current weather of one fixed place: its name, the
    // condition's icon and texts and the temperature. A busy label shows in
    // the screen's corner until the reply is in; a failed or malformed reply
    // shows a failure text instead of the condition. Main thread only.
    public class WeatherFeedPanel : MonoBehaviour
    {
        public const double Latitude = 48.856613;
        public const double Longitude = 2.352222;

        public bool Busy;
        public WeatherReport Report;
        public Texture2D Decoration;
        public Text NameText;
        public RawImage IconImage;
        public Text ConditionText;
        public Text DescriptionText;
        public Text TemperatureText;

        void Start() { StartCoroutine(AppTexts.WeatherFetchRoutine); }

        IEnumerator FetchReport()
        {
            Busy = true;
            Debug.Log(AppTexts.LogWeatherFetching);
            var download = new WWW(WeatherReport.RequestUrl(Latitude, Longitude));
            yield return download;
            Debug.Log(AppTexts.LogWeatherReply);
            Debug.Log(download.text);
            try
            {
                Report = WeatherReport.ParseWeatherReport(download.text);
            }
            catch (Exception e)
            {
                Debug.Log(AppTexts.LogWeatherFailed + e.Message);
                ConditionText.text = AppTexts.WeatherFailed;
                Busy = false;
                yield break;
            }
            var icon = new WWW(Report.IconUrl);
            yield return icon;
            NameText.text = Report.Location.Name;
            if (string.IsNullOrEmpty(icon.error))
                IconImage.texture = icon.texture;
            ConditionText.text = Report.Weather.Main;
            DescriptionText.text = Report.Weather.Description;
            TemperatureText.text = Report.PanelTemperature;
            Busy = false;
        }

        void OnGUI()
        {
            if (Busy)
                GUI.LabelControl(new Rect(Screen.width - 55, Screen.height - 22, 55, 22), AppTexts.WeatherBusy);
            if (Decoration != null)
                GUI.TextureControl(new Rect(20, 20, Decoration.width, Decoration.height), Decoration);
        }
    }
}
