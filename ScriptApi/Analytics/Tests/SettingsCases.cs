using System;
using KyvexEngine.Analytics;
using KyvexEngineTests;

namespace KyvexAnalyticsTests
{
    public static class SettingsCases
    {
        const string AdsId = "00000000-0000-4000-8000-000000000001";

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Probe.SetAnalyticsSettings(false, false, null, null);
                t.Same(KyvexAnalyticsManager.enabled, false, "no settings: disabled");
                t.Same(KyvexAnalyticsManager.testEventUrl, "", "no settings: no test event URL");
                Probe.SetAnalyticsSettings(true, true, "http://127.0.0.1:9/events", "http://127.0.0.1:9/config");
                t.Same(KyvexAnalyticsManager.enabled, true, "enabled");
                t.Same(KyvexAnalyticsManager.testMode, true, "test mode");
                t.Same(KyvexAnalyticsManager.testEventUrl, "http://127.0.0.1:9/events", "test event URL");
                t.Same(KyvexAnalyticsManager.testConfigUrl, "http://127.0.0.1:9/config", "test config URL");
                Probe.SetAnalyticsSettings(false, false, "", "");
                t.Same(KyvexAnalyticsManager.enabled, false, "disabled");
                t.Same(KyvexAnalyticsManager.testConfigUrl, "", "empty test config URL");

                var cases = new[]
                {
                    new { what = "no ads settings", ads = 0, platform = AdsId, tracking = true, id = "", tracked = false },
                    new { what = "ads disabled", ads = 1, platform = AdsId, tracking = true, id = "", tracked = false },
                    new { what = "ads enabled", ads = 2, platform = AdsId, tracking = true, id = AdsId, tracked = true },
                    new { what = "ads enabled, tracking refused", ads = 2, platform = AdsId, tracking = false, id = AdsId, tracked = false },
                    new { what = "ads enabled, no advertising service", ads = 2, platform = (string)null, tracking = true, id = "", tracked = false },
                };
                foreach (var c in cases)
                {
                    Probe.SetAdsSettings(c.ads);
                    Probe.SetPlatformAdvertising(c.platform, c.tracking);
                    t.Same(KyvexAnalyticsManager.kyvexAdsId, c.id, c.what + ": identifier");
                    t.Same(KyvexAnalyticsManager.kyvexAdsTrackingEnabled, c.tracked, c.what + ": tracking");
                }

                t.Same(KyvexAnalyticsManager.deviceUniqueIdentifier, "", "no device, no identifier");
                string vendor = Probe.BootDevice();
                t.Same(vendor.Length, 36, "the device's vendor identifier");
                t.Same(KyvexAnalyticsManager.deviceUniqueIdentifier, vendor, "the device identifier");
            });
        }
    }

    public static class AdapterCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                ICloudServiceAdapter adapter = new CloudServiceAdapter();
                t.Same(Probe.RefCount(KyvexEngine.Cloud.Service.CloudServiceType.Analytics), 2, "the adapter holds the analytics service");
                t.Same(adapter.Initialize("project"), true, "Initialize");
                t.Same(adapter.StartEventHandler("{\"s\":1}", 3, 300), true, "StartEventHandler");
                t.Same(adapter.PauseEventHandler(true), true, "PauseEventHandler");
                t.Same(adapter.QueueEvent("{\"e\":1}", KyvexEngine.Cloud.Service.CloudEventFlags.None), true, "QueueEvent while paused");
                t.Same(adapter.StopEventHandler(), true, "StopEventHandler");
                t.Same(adapter.StartEventDispatcher(new KyvexEngine.Cloud.Service.CloudServiceConfig(), null), true, "StartEventDispatcher");
                adapter.ResetNetworkRetryIndex();
                t.Same(adapter.StopEventDispatcher(), true, "StopEventDispatcher");
                t.Same(adapter.SaveFile("config", "{}"), true, "SaveFile");
                t.Same(adapter.RestoreFile("config"), "{}", "RestoreFile");
                t.Same(adapter.SaveFileFromServer("config", "http://127.0.0.1/config", null, null, null), true, "SaveFileFromServer");
                t.Same(Probe.LiveUrl(0), "http://127.0.0.1/config", "the download started");
            });
        }
    }
}
