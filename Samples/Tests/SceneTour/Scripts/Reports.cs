using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.Analytics;

// The game's analytics: one custom event as each scene of play starts.
public static class Reports
{
    public static void SceneStarted(string name)
    {
        AnalyticsResultCode result = AnalyticsClient.CustomEvent(
            name, new Dictionary<string, object> { { "score", 150 }, { "who", "Zoë" } });
        Debug.Log("tour: event " + name + " " + result);
    }
}
