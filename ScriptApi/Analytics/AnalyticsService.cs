using System;
using System.Collections.Generic;
using System.Globalization;
using KyvexEngine.Cloud.Service;

namespace KyvexEngine.Analytics
{
    // The analytics client's one service: it keeps a session across launches
    // and pauses (a new one once more than the session timeout passed since
    // the last session start, resume or pause), measures the running time
    // and the user's activity, and hands its events, as JSON texts, to the
    // native cloud service, which queues, archives and uploads them.
    //
    // States: 0 stopped, 1 running, 2 paused. StartUp runs it; the tracker
    // component pauses, resumes and quits it. Its state that outlives the
    // process (user, session, counters, hourly window, configuration entity
    // tag, device snapshot) is in a persisted JsonStore.
    //
    // Times are whole milliseconds since 1970-01-01 UTC from the clock the
    // service was given. Lengths are UTF-16 code units.
    //
    // Threading: main thread only.
    public sealed partial class AnalyticsService : IAnalyticsService, IAnalyticsLifecycle
    {
        public const int Stopped = 0, Running = 1, Paused = 2;
        const long HourMs = 3600000;

        readonly IDeviceInfo m_DeviceInfo;
        readonly Func<long> m_Clock;
        ICloudServiceAdapter m_Cloud;
        AnalyticsServerConfig m_Config;
        JsonStore m_Store;
        SessionHeader m_Header;
        string m_ClientVersion;
        string m_UserId;
        string m_AppId;
        long m_LastActivityMs;
        long m_LastRunningReportMs;   // 0: none in this run of the session
        long m_RunningSeconds;
        long m_SecondCounter;         // stored and reported; nothing raises it
        long m_ActivityCount;
        int m_State = Stopped;

        // clock: null for the system's.
        public AnalyticsService(IDeviceInfo deviceInfo, Func<long> clock = null)
        {
            m_DeviceInfo = deviceInfo;
            m_Clock = clock ?? SystemClockMs;
        }

        public int State { get { return m_State; } }
        public AnalyticsServerConfig Config { get { return m_Config; } }
        public JsonStore Store { get { return m_Store; } }
        public SessionHeader Header { get { return m_Header; } }

        // Milliseconds since 1970-01-01 UTC, rounded to the nearest.
        public static long EpochMilliseconds(DateTime time)
        {
            var epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);
            return (long)Math.Round((time.ToUniversalTime() - epoch).TotalMilliseconds);
        }

        static long SystemClockMs() { return EpochMilliseconds(DateTime.UtcNow); }

        long Now { get { return m_Clock(); } }

        string ClientVersion
        {
            get { return m_ClientVersion ?? (m_ClientVersion = DeviceInfo.ClientVersionOf(m_DeviceInfo)); }
        }

        public AnalyticsResultCode StartUp(string appId, ICloudServiceAdapter cloud, string testConfigUrl, string testEventUrl)
        {
            if (string.IsNullOrEmpty(appId) || cloud == null)
                return AnalyticsResultCode.InvalidInput;
            if (m_State == Running)
                return AnalyticsResultCode.Accepted;
            m_Cloud = cloud;
            m_AppId = appId;
            AnalyticsResultCode initialized = Initialize(testConfigUrl, testEventUrl);
            if (initialized != AnalyticsResultCode.Accepted)
                return initialized;
            if (appId.Length > m_Config.MaxAppIdLength)
                return AnalyticsResultCode.TooLong;
            m_State = Running;
            if (!m_Config.Enabled)
                return AnalyticsResultCode.Accepted;
            m_LastActivityMs = m_Store.GetLong(AnalyticsTexts.LastActivityKey, 0);
            StartSession(m_LastActivityMs == 0 || IsSessionExpired());
            // The level open at start counts as loaded.
            LevelLoaded(m_DeviceInfo.LoadedLevel);
            return AnalyticsResultCode.Accepted;
        }

        AnalyticsResultCode Initialize(string testConfigUrl, string testEventUrl)
        {
            m_Cloud.Initialize(m_AppId);
            m_Store = new JsonStore(m_Cloud, AnalyticsTexts.StoreFileName);
            m_UserId = GetUserId();
            if (string.IsNullOrEmpty(m_UserId))
                return AnalyticsResultCode.InvalidInput;
            m_Config = new AnalyticsServerConfig(m_DeviceInfo, testConfigUrl, testEventUrl);
            m_Header = new SessionHeader(m_AppId, m_UserId, m_DeviceInfo.PlatformName, ClientVersion);
            RestoreConfig();
            // The event dispatcher starts when the download has ended.
            DownloadConfig();
            return AnalyticsResultCode.Accepted;
        }

        // The stored user, or a new random one (stored at once).
        string GetUserId()
        {
            string userId = m_Store.GetString(AnalyticsTexts.UserIdKey, null);
            if (string.IsNullOrEmpty(userId))
            {
                userId = Guid.NewGuid().ToString("D");
                m_Store.Set(AnalyticsTexts.UserIdKey, userId, true);
            }
            return userId;
        }

        bool IsSessionExpired()
        {
            return Now - m_LastActivityMs > m_Config.SessionTimeoutMs;
        }

        void StartSession(bool isNew)
        {
            m_Cloud.ResetNetworkRetryIndex();
            if (isNew)
            {
                m_ActivityCount = m_SecondCounter = m_RunningSeconds = 0;
                SaveCounters();
                StoreNewSessionId();
                StartEventHandler();
                SendEvent(new SessionStartEvent(Now));
            }
            else
            {
                LoadCounters();
                long sessionId = m_Store.GetLong(AnalyticsTexts.SessionIdKey, 0);
                if (sessionId != 0)
                    m_Header.SessionId = sessionId;
                else
                    StoreNewSessionId();
                StartEventHandler();
            }
            CheckDeviceInfo();
            m_LastActivityMs = Now;
            m_Store.SetMany(new JsonMap {
                { AnalyticsTexts.LastActivityKey, m_LastActivityMs },
                { AnalyticsTexts.SessionIdKey, m_Header.SessionId } }, true);
        }

        void StoreNewSessionId()
        {
            m_Header.SessionId = m_DeviceInfo.NewSessionId();
            m_Store.Set(AnalyticsTexts.SessionIdKey, m_Header.SessionId, true);
        }

        void StartEventHandler()
        {
            m_Cloud.StartEventHandler(m_Header.ToJson(), m_Config.MaxEventsPerBlock, m_Config.FlushIntervalSeconds);
        }

        public void Pause()
        {
            if (m_State != Running)
                return;
            m_State = Paused;
            if (m_Config.Enabled)
                OnPauseReport();
            // Flushes the open block.
            m_Cloud.PauseEventHandler(true);
        }

        void OnPauseReport()
        {
            int seconds = SecondsSince(m_LastRunningReportMs > 0 ? m_LastRunningReportMs : m_LastActivityMs);
            if (seconds > 0)
                ReportRunningTime(seconds);
            m_LastActivityMs = Now;
            m_Store.Set(AnalyticsTexts.LastActivityKey, m_LastActivityMs, true);
            SaveCounters();
        }

        // A disabled service stays paused.
        public void Resume()
        {
            if (m_State != Paused || !m_Config.Enabled)
                return;
            m_LastRunningReportMs = 0;
            m_State = Running;
            StartSession(IsSessionExpired());
        }

        public void Quit()
        {
            if (m_State == Stopped)
                return;
            if (m_State == Running)
                Pause();
            m_State = Stopped;
            m_Cloud.StopEventHandler();
            m_Cloud.StopEventDispatcher();
        }

        // Reaches the store with the next saving of the counters.
        public void UserActivity()
        {
            m_ActivityCount += 1;
        }

        public void LevelLoaded(int levelIndex)
        {
            if (m_State == Stopped || !m_Config.Enabled)
                return;
            if (m_LastActivityMs > 0)
            {
                int seconds = SecondsSince(m_LastRunningReportMs > 0 ? m_LastRunningReportMs : m_LastActivityMs);
                if (seconds > 0)
                    ReportRunningTime(seconds);
            }
            var parameters = new JsonMap {
                { AnalyticsTexts.LevelIndexKey, levelIndex },
                { AnalyticsTexts.LevelCountKey, m_DeviceInfo.LevelCount },
                { AnalyticsTexts.LevelNameKey, m_DeviceInfo.LoadedLevelName } };
            SendEvent(new CustomAnalyticsEvent(Now, AnalyticsTexts.LevelEventName, parameters));
        }

        // Whole seconds from then to now, truncated; never beyond the int range.
        int SecondsSince(long thenMs)
        {
            long seconds = (Now - thenMs) / 1000;
            return (int)Math.Max(int.MinValue, Math.Min(int.MaxValue, seconds));
        }

        // The event carries the session's total so far.
        void ReportRunningTime(int seconds)
        {
            m_RunningSeconds += seconds;
            SaveCounters();
            SendEvent(new AppRunningEvent(Now, m_ActivityCount, m_SecondCounter, m_RunningSeconds));
            m_LastRunningReportMs = Now;
        }

        void SaveCounters()
        {
            m_Store.SetMany(new JsonMap {
                { AnalyticsTexts.ActivityCountKey, m_ActivityCount },
                { AnalyticsTexts.SecondCounterKey, m_SecondCounter },
                { AnalyticsTexts.RunningSecondsKey, m_RunningSeconds } }, true);
        }

        void LoadCounters()
        {
            m_ActivityCount = m_Store.GetLong(AnalyticsTexts.ActivityCountKey, 0);
            m_SecondCounter = m_Store.GetLong(AnalyticsTexts.SecondCounterKey, 0);
            m_RunningSeconds = m_Store.GetLong(AnalyticsTexts.RunningSecondsKey, 0);
        }

        public AnalyticsResultCode CustomEvent(string name, IDictionary<string, object> parameters)
        {
            if (m_State != Running)
                return AnalyticsResultCode.NotStarted;
            if (string.IsNullOrEmpty(name))
                return AnalyticsResultCode.InvalidInput;
            if (name.Length > m_Config.MaxEventNameLength)
                return AnalyticsResultCode.TooLong;
            if (!m_Config.Enabled)
                return AnalyticsResultCode.Disabled;
            if (parameters != null)
            {
                if (parameters.Count > m_Config.MaxParameterCount)
                    return AnalyticsResultCode.TooManyParameters;
                bool supported;
                long total = ParametersTextLength(parameters, out supported);
                if (total > m_Config.MaxParameterTextLength)
                    return AnalyticsResultCode.TooLong;
                if (!supported)
                    return AnalyticsResultCode.InvalidInput;
            }
            if (!CheckHourlyLimit(m_Config.EventsPerHour))
                return AnalyticsResultCode.RateLimited;
            SendEvent(new CustomAnalyticsEvent(Now, name, parameters));
            return AnalyticsResultCode.Accepted;
        }

        // Numbers, texts, Booleans and characters, by exact type (an
        // enumeration's value is none of them, whatever its underlying type).
        public static bool IsSupportedParameterValue(object value)
        {
            Type type = value.GetType();
            if (type.IsEnum)
                return false;
            switch (Type.GetTypeCode(type))
            {
                case TypeCode.SByte: case TypeCode.Byte: case TypeCode.Int16: case TypeCode.UInt16:
                case TypeCode.Int32: case TypeCode.UInt32: case TypeCode.Int64: case TypeCode.UInt64:
                case TypeCode.Single: case TypeCode.Double: case TypeCode.Decimal:
                case TypeCode.String: case TypeCode.Boolean: case TypeCode.Char:
                    return true;
                default:
                    return false;
            }
        }

        // The keys' lengths and the values' text lengths (a null value counts
        // its key only); 0 and not supported at the first value of another type.
        public static long ParametersTextLength(IDictionary<string, object> parameters, out bool supported)
        {
            long total = 0;
            foreach (KeyValuePair<string, object> entry in parameters)
            {
                int keyLength = entry.Key == null ? 0 : entry.Key.Length;
                if (entry.Value == null)
                {
                    total += keyLength;
                    continue;
                }
                if (!IsSupportedParameterValue(entry.Value))
                {
                    supported = false;
                    return 0;
                }
                total += keyLength + Convert.ToString(entry.Value, CultureInfo.InvariantCulture).Length;
            }
            supported = true;
            return total;
        }

        // Fixed windows of an hour. A window whose start lies ahead of now (the
        // clock was set back) is over as well: a new one opens.
        bool CheckHourlyLimit(int limit)
        {
            long now = Now;
            long start = m_Store.GetLong(AnalyticsTexts.HourWindowStartKey, now - HourMs);
            long count;
            if (now - start >= HourMs || start > now)
            {
                m_Store.Set(AnalyticsTexts.HourWindowStartKey, now, false);
                count = 1;
            }
            else
            {
                count = m_Store.GetLong(AnalyticsTexts.HourCountKey, 0);
                if (count >= limit)
                    return false;
                count += 1;
            }
            // Both reach the file with the store's next saving change.
            m_Store.Set(AnalyticsTexts.HourCountKey, count, false);
            return true;
        }

        void SendEvent(AnalyticsEvent analyticsEvent)
        {
            m_Cloud.QueueEvent(analyticsEvent.ToJson(), analyticsEvent.Flags);
        }
    }
}
