using System;
using System.Globalization;
using KyvexApp.Json;

namespace KyvexApp
{
    // What the demo scenes show of a current-weather reply: the place's
    // name, the condition (its icon code cut to two characters, so day and
    // night icons match) and the temperature; the marker's visual for the
    // icon once one is picked. Numbers are written in the invariant culture.
    public sealed class WeatherReport
    {
        public sealed class Place
        {
            public string Name;
        }

        public sealed class Condition
        {
            public int Id;
            public string Main;
            public string Description;
            public string Icon;
        }

        public sealed class Reading
        {
            public float Value;
        }

        public readonly Place Location = new Place();
        public readonly Condition Weather = new Condition();
        public readonly Reading Temperature = new Reading();
        public WeatherIconEntry Entry;

        // Missing members read as no text and 0; a reply that is not JSON,
        // without a root, or without an icon code of two characters raises.
        public static WeatherReport ParseWeatherReport(string text)
        {
            JsonNode root = JsonNode.Parse(text);
            if ((object)root == null)
                throw new FormatException(AppTexts.WeatherBadReply);
            var report = new WeatherReport();
            JsonNode condition = root[AppTexts.WeatherConditionsKey][0];
            report.Weather.Id = condition[AppTexts.WeatherIdKey].IntValue;
            report.Weather.Main = JsonNode.ToText(condition[AppTexts.WeatherMainKey]);
            report.Weather.Description = JsonNode.ToText(condition[AppTexts.WeatherDescriptionKey]);
            string icon = JsonNode.ToText(condition[AppTexts.WeatherIconKey]);
            if (icon == null || icon.Length < 2)
                throw new FormatException(AppTexts.WeatherBadReply);
            report.Weather.Icon = icon.Substring(0, 2);
            DebugConsole.Log(AppTexts.LogWeatherIcon + report.Weather.Icon);
            report.Temperature.Value = root[AppTexts.WeatherMainKey][AppTexts.WeatherTemperatureKey].FloatValue;
            report.Location.Name = JsonNode.ToText(root[AppTexts.WeatherNameKey]);
            return report;
        }

        // The report's address for a place; the key goes in the query only.
        public static string RequestUrl(double latitude, double longitude)
        {
            return AppConfig.WeatherReportUrl + AppTexts.WeatherLatitudeQuery + latitude.ToString(CultureInfo.InvariantCulture) +
                   AppTexts.WeatherLongitudeQuery + longitude.ToString(CultureInfo.InvariantCulture) +
                   AppTexts.WeatherUnitsQuery + AppTexts.WeatherKeyQuery + Uri.EscapeDataString(AppConfig.WeatherKey);
        }

        public string IconUrl { get { return AppConfig.WeatherIconUrl + Weather.Icon + AppTexts.WeatherIconSuffix; } }

        // The panel's temperature: as read, with the unit.
        public string PanelTemperature
        {
            get { return Temperature.Value.ToString(CultureInfo.InvariantCulture) + AppTexts.WeatherUnit; }
        }

        // The 3D label's temperature: whole degrees, cut toward zero.
        public string LabelTemperature
        {
            get { return ((int)Temperature.Value).ToString(CultureInfo.InvariantCulture) + AppTexts.WeatherUnit; }
        }
    }
}
