using System.Collections.Generic;

namespace KyvexApp
{
    // The app's custom analytics events. The sink is the analytics client's
    // CustomEvent once the player carries the client; until then it answers 1
    // and sends nothing, as CustomEvent does while the client is not running.
    // Tests put a recording sink in its place.
    public static class AppAnalytics
    {
        public delegate int EventSink(string name, IDictionary<string, object> parameters);

        public static EventSink Sink = (name, parameters) => 1;

        public static int CustomEvent(string name, IDictionary<string, object> parameters)
        {
            return Sink(name, parameters);
        }
    }
}
