using System.Collections.Generic;
using KyvexEngine.Cloud.Service;

namespace KyvexEngine.Analytics
{
    // The session facts every upload carries: app, user, session, platform
    // and client version, as one JSON object in that order.
    public sealed class SessionHeader
    {
        public string AppId;
        public string UserId;
        public long SessionId;
        public string Platform;
        public string ClientVersion;

        public SessionHeader(string appId, string userId, string platform, string clientVersion)
        {
            AppId = appId;
            UserId = userId;
            Platform = platform;
            ClientVersion = clientVersion;
        }

        public string ToJson()
        {
            var map = new JsonMap();
            map[AnalyticsTexts.AppIdKey] = AppId;
            map[AnalyticsTexts.UserIdKey] = UserId;
            map[AnalyticsTexts.SessionIdKey] = SessionId;
            map[AnalyticsTexts.PlatformKey] = Platform;
            map[AnalyticsTexts.ClientVersionKey] = ClientVersion;
            return AnalyticsJson.Write(map);
        }
    }

    // One event: its type and time (ms since 1970-01-01 UTC) first, then its
    // own entries in the order added, with the queue flags it is handed with.
    public class AnalyticsEvent
    {
        readonly JsonMap m_Entries = new JsonMap();

        public AnalyticsEvent(string type, CloudEventFlags flags, long timeMs)
        {
            Flags = flags;
            m_Entries[AnalyticsTexts.EventTypeKey] = type;
            m_Entries[AnalyticsTexts.EventTimeKey] = timeMs;
        }

        public CloudEventFlags Flags { get; private set; }
        public JsonMap Entries { get { return m_Entries; } }

        public void Add(string key, object value) { m_Entries[key] = value; }

        public string ToJson() { return AnalyticsJson.Write(m_Entries); }
    }

    // A session began: sent at once.
    public sealed class SessionStartEvent : AnalyticsEvent
    {
        public SessionStartEvent(long timeMs) : base(AnalyticsTexts.SessionStartType, CloudEventFlags.SendImmediately, timeMs) {}
    }

    // The session's running time so far, with its activity count.
    public sealed class AppRunningEvent : AnalyticsEvent
    {
        public AppRunningEvent(long timeMs, long activityCount, long secondCounter, long runningSeconds)
            : base(AnalyticsTexts.AppRunningType, CloudEventFlags.None, timeMs)
        {
            if (activityCount > 0)
                Add(AnalyticsTexts.ActivityCountKey, activityCount);
            if (secondCounter > 0)
                Add(AnalyticsTexts.SecondCounterKey, secondCounter);
            Add(AnalyticsTexts.RunningSecondsKey, runningSeconds);
        }
    }

    // An event of the application's (or the built-in level event): its name
    // and, when given, its parameters.
    public sealed class CustomAnalyticsEvent : AnalyticsEvent
    {
        public CustomAnalyticsEvent(long timeMs, string name, IDictionary<string, object> parameters)
            : base(AnalyticsTexts.CustomType, CloudEventFlags.None, timeMs)
        {
            Add(AnalyticsTexts.CustomNameKey, name);
            if (parameters != null)
                Add(AnalyticsTexts.CustomParametersKey, parameters);
        }
    }

    // The device and application facts: written to disk at once.
    public sealed class DeviceInfoEvent : AnalyticsEvent
    {
        public DeviceInfoEvent(long timeMs) : base(AnalyticsTexts.DeviceInfoType, CloudEventFlags.ArchiveImmediately, timeMs) {}
    }
}
