using System;

namespace KyvexApp
{
    // Built-in settings: the debug switches and the address of the app's web
    // service. The address is compiled in; the environment variable
    // KYVEX_APP_SERVER (host, or host:port) replaces it, for a test service.
    // The fields are set once, on first use, in this order.
    public static class AppConfig
    {
        // When false, DebugConsole.Log neither writes nor keeps a line.
        public static bool DebugLog = true;
        // When true, the on-screen console draws its text.
        public static bool ShowConsole = false;
        public static readonly string ServerAddress = AddressOrOverride(AppTexts.ServerAddress);
        // Requests go to ServiceUrl followed by a method's path.
        public static readonly string ServiceUrl =
            AppTexts.ServiceUrlPrefix + ServerAddress + AppTexts.ServiceUrlSuffix;
        // The reachability probe connects to the service's own host and port,
        // so the one override moves both.
        public static readonly string ProbeUrl = AppTexts.ServiceUrlPrefix + ServerAddress + AppTexts.ProbePath;

        static string AddressOrOverride(string builtIn)
        {
            string replaced = Environment.GetEnvironmentVariable(AppTexts.ServerAddressVariable);
            return string.IsNullOrEmpty(replaced) ? builtIn : replaced;
        }
    }
}
