using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.Analytics;

namespace AnalyticsCheck
{
    // Sends one custom event once the analytics client has started (or not).
    public static class CheckStartup
    {
        public static void AfterFirstScene()
        {
            AnalyticsResultCode result = AnalyticsClient.CustomEvent("check", new Dictionary<string, object> { { "step", 1 } });
            Debug.Log("analytics check: the custom event gave " + (int)result);
        }
    }
}
