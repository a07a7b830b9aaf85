using System.Collections.Generic;
using System.Globalization;

namespace KyvexEngine.Analytics
{
    // The device-information event: sent at a session start or resume when
    // the app version, the operating system, the client version or the
    // debug-build flag differs from the snapshot an earlier run stored, so
    // once after installation and then after each update.
    public sealed partial class AnalyticsService
    {
        // The current value of a tracked property (and of the bundle
        // identifier and install mode); null for other keys.
        object CurrentTrackedValue(string key)
        {
            if (m_DeviceInfo == null)
                return null;
            switch (key)
            {
                case AnalyticsTexts.AppVersionKey: return m_DeviceInfo.AppVersion;
                case AnalyticsTexts.OperatingSystemKey: return m_DeviceInfo.OperatingSystem;
                case AnalyticsTexts.ClientVersionKey: return ClientVersion;
                case AnalyticsTexts.DebugBuildKey: return m_DeviceInfo.IsDebugBuild;
                case AnalyticsTexts.BundleIdentifierKey: return m_DeviceInfo.BundleIdentifier;
                case AnalyticsTexts.InstallModeKey: return m_DeviceInfo.InstallModeText;
                default: return null;
            }
        }

        // A property without a current text counts as unchanged.
        bool TextPropertyChanged(string key, out string current)
        {
            string stored = m_Store.GetString(key, null);
            current = CurrentTrackedValue(key) as string;
            return current != null && (stored == null || !string.Equals(stored, current, System.StringComparison.Ordinal));
        }

        bool FlagPropertyChanged(string key, out bool current)
        {
            bool stored = m_Store.GetBool(key, false);
            object value = CurrentTrackedValue(key);
            current = value is bool && (bool)value;
            return stored != current;
        }

        void CheckDeviceInfo()
        {
            string operatingSystem, appVersion, clientVersion;
            bool debugBuild;
            bool osChanged = TextPropertyChanged(AnalyticsTexts.OperatingSystemKey, out operatingSystem);
            bool appChanged = TextPropertyChanged(AnalyticsTexts.AppVersionKey, out appVersion);
            bool clientChanged = TextPropertyChanged(AnalyticsTexts.ClientVersionKey, out clientVersion);
            bool debugChanged = FlagPropertyChanged(AnalyticsTexts.DebugBuildKey, out debugBuild);
            if (!osChanged && !appChanged && !clientChanged && !debugChanged)
                return;

            var deviceEvent = new DeviceInfoEvent(Now);
            deviceEvent.Add(AnalyticsTexts.PlatformKey, m_DeviceInfo.PlatformName);
            deviceEvent.Add(AnalyticsTexts.DeviceModelKey, m_DeviceInfo.DeviceModel);
            deviceEvent.Add(AnalyticsTexts.ProcessorTypeKey, m_DeviceInfo.ProcessorType);
            deviceEvent.Add(AnalyticsTexts.SystemMemoryKey, m_DeviceInfo.SystemMemorySize.ToString(CultureInfo.InvariantCulture));
            deviceEvent.Add(AnalyticsTexts.EngineVersionKey, m_DeviceInfo.EngineVersion);
            AddUnlessEmpty(deviceEvent, AnalyticsTexts.BundleIdentifierKey, m_DeviceInfo.BundleIdentifier);
            AddUnlessEmpty(deviceEvent, AnalyticsTexts.InstallModeKey, m_DeviceInfo.InstallModeText);
            deviceEvent.Add(AnalyticsTexts.DebugBuildKey, debugBuild);
            deviceEvent.Add(AnalyticsTexts.OperatingSystemKey, operatingSystem);

            // The identifier stored before the refresh, with the refreshed choice.
            string adsId = m_Store.GetString(AnalyticsTexts.AdsIdKey, "");
            RefreshAdsId();
            if (!string.IsNullOrEmpty(adsId))
            {
                deviceEvent.Add(AnalyticsTexts.AdsIdKey, adsId);
                deviceEvent.Add(AnalyticsTexts.AdsTrackingKey, m_Store.GetBool(AnalyticsTexts.AdsTrackingKey, true));
            }

            var snapshot = new JsonMap {
                { AnalyticsTexts.ClientVersionKey, clientVersion },
                { AnalyticsTexts.OperatingSystemKey, operatingSystem },
                { AnalyticsTexts.DebugBuildKey, debugBuild } };
            if (appVersion != null)
                snapshot[AnalyticsTexts.AppVersionKey] = appVersion;
            deviceEvent.Add(AnalyticsTexts.DeviceIdKey, m_DeviceInfo.DeviceUniqueIdentifier);
            AddUnlessEmpty(deviceEvent, AnalyticsTexts.AppVersionKey, appVersion);
            m_Store.SetMany(snapshot, true);

            var changed = new List<string>();
            if (appChanged)
                changed.Add(AnalyticsTexts.AppVersionKey);
            if (osChanged)
                changed.Add(AnalyticsTexts.OperatingSystemKey);
            if (clientChanged)
                changed.Add(AnalyticsTexts.ClientVersionKey);
            if (debugChanged)
                changed.Add(AnalyticsTexts.DebugBuildKey);
            deviceEvent.Add(AnalyticsTexts.ChangedKey, changed);
            SendEvent(deviceEvent);
        }

        static void AddUnlessEmpty(AnalyticsEvent analyticsEvent, string key, string value)
        {
            if (!string.IsNullOrEmpty(value))
                analyticsEvent.Add(key, value);
        }

        // The advertising identifier and tracking choice the engine gives
        // (only while the project's ads settings are enabled) into the store.
        void RefreshAdsId()
        {
            string adsId = KyvexAnalyticsManager.kyvexAdsId;
            if (string.IsNullOrEmpty(adsId))
                return;
            m_Store.Set(AnalyticsTexts.AdsIdKey, adsId, true);
            m_Store.Set(AnalyticsTexts.AdsTrackingKey, KyvexAnalyticsManager.kyvexAdsTrackingEnabled, true);
        }
    }
}
