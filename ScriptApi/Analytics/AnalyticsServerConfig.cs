using System.Collections.Generic;

namespace KyvexEngine.Analytics
{
    // The analytics client's limits, endpoints and on/off switch: built-in
    // defaults, then the analytics settings' test URLs, then the members of
    // the configuration file the configuration server gave (Parse). The
    // default endpoints are empty: without a configured URL nothing is
    // requested or uploaded.
    //
    // Every member of a file must have its type and lie within its field's
    // range of whole numbers: a member of another type, or a number outside
    // the 32-bit range, counts as absent (the field keeps its value); a
    // number inside it is clamped to the field's range, except a length
    // limit below 1, which would refuse every app ID (the service would
    // never start) or every event name: it is ignored, with a warning. A
    // damaged file thus never stops the client.
    public class AnalyticsServerConfig
    {
        // The waits after failed uploads, seconds.
        public static readonly int[] DefaultRetryDelaysSeconds = { 5, 10, 30, 60, 120, 300 };

        // The ranges numbers of a file are clamped to.
        const int MaxCount = 100000;
        const int MaxSeconds = 7 * 24 * 3600;

        readonly IDeviceInfo m_DeviceInfo;

        bool m_Enabled = true;
        List<string> m_Platforms; // null: none given
        string m_EventUrl = "";
        string m_ConfigUrl = "";
        int m_MaxEventsPerRequest = 30;
        int m_FlushIntervalSeconds = 300;
        int m_MaxEventsPerBlock = 300;
        int m_QueueReserved = 1;
        int m_SessionTimeoutMs = 1800000;
        int[] m_RetryDelaysSeconds = (int[])DefaultRetryDelaysSeconds.Clone();
        int m_EventsPerHour = 100;
        // The lengths of the app ID, the user ID, the platform name, the
        // client version and the custom-event name (only the first and the
        // last are checked).
        int[] m_TextLimits = { 100, 100, 20, 100, 100 };
        int m_MaxParameterCount = 10;
        int m_MaxParameterTextLength = 500;

        public AnalyticsServerConfig(IDeviceInfo deviceInfo, string testConfigUrl, string testEventUrl)
        {
            m_DeviceInfo = deviceInfo;
            if (!string.IsNullOrEmpty(testConfigUrl))
                m_ConfigUrl = testConfigUrl;
            if (!string.IsNullOrEmpty(testEventUrl))
                m_EventUrl = testEventUrl;
        }

        public virtual bool Enabled { get { return m_Enabled; } }
        public virtual string EventUrl { get { return m_EventUrl; } }
        public virtual string ConfigUrl { get { return m_ConfigUrl; } }
        public virtual int MaxEventsPerRequest { get { return m_MaxEventsPerRequest; } }
        public virtual int FlushIntervalSeconds { get { return m_FlushIntervalSeconds; } }
        public virtual int MaxEventsPerBlock { get { return m_MaxEventsPerBlock; } }
        public virtual int SessionTimeoutMs { get { return m_SessionTimeoutMs; } }
        public virtual int[] RetryDelaysSeconds { get { return m_RetryDelaysSeconds; } }
        public virtual int EventsPerHour { get { return m_EventsPerHour; } }
        public virtual int MaxAppIdLength { get { return m_TextLimits[0]; } }
        public virtual int MaxEventNameLength { get { return m_TextLimits[4]; } }
        public virtual int MaxParameterCount { get { return m_MaxParameterCount; } }
        public virtual int MaxParameterTextLength { get { return m_MaxParameterTextLength; } }

        // Kept from the file, read by nothing: the platform list (null when
        // none was given) and the queue section's third member.
        public List<string> Platforms { get { return m_Platforms; } }
        public int QueueReserved { get { return m_QueueReserved; } }

        // Applies a configuration file's text. False, with nothing changed,
        // for a null or empty text; true otherwise, also when the text holds
        // no configuration.
        public bool Parse(string text)
        {
            if (string.IsNullOrEmpty(text))
                return false;
            JsonStore config = new JsonStore(text).GetObject(AnalyticsTexts.ConfigMemberKey);
            if (config == null)
                return true;
            m_Enabled = config.GetBool(AnalyticsTexts.ConfigEnabledKey, m_Enabled);
            m_EventUrl = config.GetString(AnalyticsTexts.ConfigEventUrlKey, m_EventUrl) ?? m_EventUrl;
            ApplyPlatforms(config.GetList<string>(AnalyticsTexts.ConfigPlatformsKey, null));
            JsonStore limits = config.GetObject(AnalyticsTexts.ConfigLimitsKey);
            if (limits != null)
            {
                for (int i = 0; i < m_TextLimits.Length; ++i)
                    m_TextLimits[i] = TextLimit(limits, AnalyticsTexts.ConfigLimitKeys[i], m_TextLimits[i]);
            }
            JsonStore session = config.GetObject(AnalyticsTexts.ConfigSessionKey);
            if (session != null)
                ApplySession(session);
            JsonStore events = config.GetObject(AnalyticsTexts.ConfigEventsKey);
            JsonStore custom = events == null ? null : events.GetObject(AnalyticsTexts.ConfigCustomEventsKey);
            if (custom != null)
            {
                string[] keys = AnalyticsTexts.ConfigCustomEventKeys;
                m_EventsPerHour = Clamped(custom, keys[0], m_EventsPerHour, 0, MaxCount);
                m_MaxParameterCount = Clamped(custom, keys[1], m_MaxParameterCount, 0, MaxCount);
                m_MaxParameterTextLength = Clamped(custom, keys[2], m_MaxParameterTextLength, 0, MaxCount);
            }
            return true;
        }

        // A list that does not name the device's platform turns the client
        // off; an empty list changes nothing.
        void ApplyPlatforms(List<string> platforms)
        {
            if (platforms == null)
                return;
            m_Platforms = platforms;
            if (platforms.Count > 0 && m_Enabled)
                m_Enabled = platforms.Contains(m_DeviceInfo.PlatformName);
        }

        void ApplySession(JsonStore session)
        {
            // 0 keeps the timeout; seconds otherwise.
            int timeoutSeconds = Clamped(session, AnalyticsTexts.ConfigTimeoutKey, 0, 0, MaxSeconds);
            if (timeoutSeconds != 0)
                m_SessionTimeoutMs = timeoutSeconds * 1000;
            int[] delays = session.GetIntArray(AnalyticsTexts.ConfigRetryDelaysKey, null);
            if (delays != null)
            {
                for (int i = 0; i < delays.Length; ++i)
                    delays[i] = Clamp(delays[i], 1, MaxSeconds);
                m_RetryDelaysSeconds = delays;
            }
            JsonStore queue = session.GetObject(AnalyticsTexts.ConfigQueueKey);
            if (queue == null)
                return;
            string[] keys = AnalyticsTexts.ConfigQueueKeys;
            m_MaxEventsPerBlock = Clamped(queue, keys[0], m_MaxEventsPerBlock, 1, MaxCount);
            m_MaxEventsPerRequest = Clamped(queue, keys[1], m_MaxEventsPerRequest, 1, MaxCount);
            m_QueueReserved = Clamped(queue, keys[2], m_QueueReserved, 0, MaxCount);
            m_FlushIntervalSeconds = Clamped(queue, keys[3], m_FlushIntervalSeconds, 1, MaxSeconds);
        }

        // The member clamped to [low, high]; the field's value when the member
        // is absent, not a whole number or outside the 32-bit range.
        static int Clamped(JsonStore section, string key, int current, int low, int high)
        {
            int value;
            return section.TryGetInt(key, out value) ? Clamp(value, low, high) : current;
        }

        // A length limit of the file: as Clamped to [1, MaxCount], but a
        // value below 1 is ignored and reported.
        static int TextLimit(JsonStore limits, string key, int current)
        {
            int value;
            if (!limits.TryGetInt(key, out value))
                return current;
            if (value < 1)
            {
                Debug.LogWarning(string.Format(AnalyticsTexts.IgnoredLimitWarning, key, value));
                return current;
            }
            return Clamp(value, 1, MaxCount);
        }

        static int Clamp(int value, int low, int high)
        {
            return value < low ? low : value > high ? high : value;
        }
    }
}
