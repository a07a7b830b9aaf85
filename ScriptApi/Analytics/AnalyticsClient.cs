using System;
using System.Collections.Generic;

namespace KyvexEngine.Analytics
{
    // The analytics client's entry. The engine runs StartOnLoad once the
    // first scene has loaded; it starts the service only while the project's
    // analytics settings are enabled (the user's consent to analytics; with
    // the empty default endpoints nothing leaves the device either way) and,
    // outside test mode, only for a human-controlled run. The application's
    // scripts call CustomEvent, which never creates the service.
    //
    // Threading: main thread only.
    public static class AnalyticsClient
    {
        static IAnalyticsService s_Instance;

        const int PlatformWithoutAnalytics = 28;

        public static void StartOnLoad()
        {
            if (Application.isWebPlayer || (int)Application.platform == PlatformWithoutAnalytics)
                return;
            Start(Application.cloudProjectId);
        }

        public static AnalyticsResultCode Start(string appId)
        {
            bool enabled = KyvexAnalyticsManager.enabled;
            bool testMode = KyvexAnalyticsManager.testMode;
            if (!MayStart(enabled, testMode, enabled && Application.isHumanControllingUs))
                return AnalyticsResultCode.Disabled;
            string testConfigUrl = testMode ? KyvexAnalyticsManager.testConfigUrl : null;
            string testEventUrl = testMode ? KyvexAnalyticsManager.testEventUrl : null;
            return GetInstance().StartUp(appId, new CloudServiceAdapter(), testConfigUrl, testEventUrl);
        }

        // Test mode lifts the human-control condition, never the enabled one.
        public static bool MayStart(bool enabled, bool testMode, bool humanControlled)
        {
            return enabled && (testMode || humanControlled);
        }

        public static IAnalyticsService GetInstance()
        {
            if (s_Instance == null)
                CreateInstance(Application.platform, () => new DeviceInfo(), AnalyticsTracker.Create);
            return s_Instance;
        }

        // The instance for the platform: on a supported one the service and
        // its tracker, made by the two functions; otherwise the null service.
        internal static void CreateInstance(RuntimePlatform platform, Func<IDeviceInfo> makeDeviceInfo,
                                            Action<IDeviceInfo, IAnalyticsLifecycle> makeTracker)
        {
            if (!IsPlatformSupported(platform))
            {
                s_Instance = new NullAnalyticsService();
                return;
            }
            IDeviceInfo deviceInfo = makeDeviceInfo();
            var service = new AnalyticsService(deviceInfo);
            s_Instance = service;
            makeTracker(deviceInfo, service);
        }

        // Tests start over with no instance.
        internal static void ResetInstance()
        {
            s_Instance = null;
        }

        public static bool IsPlatformSupported(RuntimePlatform platform)
        {
            int value = (int)platform;
            return value != 3 && value != 5 && value != 9 && value != 10 && (value < 24 || value > 27);
        }

        // The application's event; parameter values are numbers, texts,
        // Booleans, characters or null.
        public static AnalyticsResultCode CustomEvent(string name, IDictionary<string, object> parameters)
        {
            return s_Instance == null ? AnalyticsResultCode.NotStarted : s_Instance.CustomEvent(name, parameters);
        }
    }
}
