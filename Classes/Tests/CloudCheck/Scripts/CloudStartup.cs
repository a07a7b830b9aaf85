using KyvexEngine;
using KyvexEngine.Analytics;
using KyvexEngine.Cloud.Service;

namespace CloudCheck
{
    // Queues three events into the analytics cloud service, whose blocks
    // hold three events, with the project's test event URL as the upload URL.
    public static class CloudStartup
    {
        // Held for the whole run.
        static CloudService s_Service;

        public static void AfterFirstScene()
        {
            s_Service = new CloudService(CloudServiceType.Analytics);
            s_Service.Initialize("cloud-check");
            s_Service.StartEventHandler("{\"check\":1}", 3, 300);
            var config = new CloudServiceConfig();
            config.maxEventsPerRequest = 10;
            config.uploadUrl = KyvexAnalyticsManager.testEventUrl;
            s_Service.StartEventDispatcher(config, null);
            for (int i = 1; i <= 3; ++i)
                s_Service.QueueEvent("{\"e\":" + i + "}", CloudEventFlags.None);
            Debug.Log("cloud check: three events queued for '" + config.uploadUrl + "'");
        }
    }
}
