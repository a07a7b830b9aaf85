using System;

namespace KyvexApp
{
    // Built-in settings: the debug switches, the address of the app's web
    // service and the ids the app registers with the push service. Address
    // and ids are compiled in; each has an environment variable that
    // replaces it: KYVEX_APP_SERVER (host, or host:port) for a test service,
    // KYVEX_APP_PUSH_APP_ID and KYVEX_APP_PUSH_SENDER_ID for another push
    // account; KYVEX_APP_SHOW_CONSOLE=1 switches the on-screen console on.
    // The fields are set once, on first use, in this order.
    public static class AppConfig
    {
        // When false, DebugConsole.Log neither writes nor keeps a line.
        public static bool DebugLog = true;
        // When true, the on-screen console draws its text.
        public static bool ShowConsole = Setting(AppTexts.ShowConsoleVariable, "") == "1";
        public static readonly string ServerAddress = Setting(AppTexts.ServerAddressVariable, AppTexts.ServerAddress);
        // Requests go to ServiceUrl followed by a method's path.
        public static readonly string ServiceUrl =
            AppTexts.ServiceUrlPrefix + ServerAddress + AppTexts.ServiceUrlSuffix;
        // The reachability probe connects to the service's own host and port,
        // so the one override moves both.
        public static readonly string ProbeUrl = AppTexts.ServiceUrlPrefix + ServerAddress + AppTexts.ProbePath;

        // The weather service of the demo scenes: the report's address (the
        // query follows it), the condition icons' address (the icon's file
        // name follows it) and the service's access key, which is sent in
        // the query and never logged. KYVEX_APP_WEATHER_URL,
        // KYVEX_APP_WEATHER_ICONS and KYVEX_APP_WEATHER_KEY replace them;
        // tests set the fields.
        public static string WeatherReportUrl = Setting(AppTexts.WeatherReportUrlVariable, AppTexts.WeatherReportUrl);
        public static string WeatherIconUrl = Setting(AppTexts.WeatherIconUrlVariable, AppTexts.WeatherIconUrl);
        public static string WeatherKey = Setting(AppTexts.WeatherKeyVariable, AppTexts.WeatherKey);

        public static readonly string PushAppId = Setting(AppTexts.PushAppIdVariable, AppTexts.PushAppId);
        public static readonly string PushSenderId = Setting(AppTexts.PushSenderIdVariable, AppTexts.PushSenderId);

        static string Setting(string variable, string builtIn)
        {
            string replaced = Environment.GetEnvironmentVariable(variable);
            return string.IsNullOrEmpty(replaced) ? builtIn : replaced;
        }
    }
}
