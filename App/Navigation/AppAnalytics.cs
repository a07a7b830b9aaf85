using System.Collections.Generic;
using KyvexEngine.Analytics;

namespace KyvexApp
{
    // The app's custom analytics events, sent through the analytics client
    // (which answers 1 and sends nothing while it is not running). Tests put
    // a recording sink in its place.
    public static class AppAnalytics
    {
        public delegate int EventSink(string name, IDictionary<string, object> parameters);

        public static EventSink Sink = (name, parameters) => (int)AnalyticsClient.CustomEvent(name, parameters);

        public static int CustomEvent(string name, IDictionary<string, object> parameters)
        {
            return Sink(name, parameters);
        }
    }
}
