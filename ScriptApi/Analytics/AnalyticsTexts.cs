namespace KyvexEngine.Analytics
{
    // Every fixed text of the analytics client, by role: file names, the
    // keys of its persistent store, of its events and session header, of the
    // configuration file and of the configuration request, and the names it
    // gives. The event, header and configuration keys must agree with the
    // analytics servers; the store keys with the files earlier runs saved.
    static class AnalyticsTexts
    {
        // Files of the analytics service's folder.
        public const string StoreFileName = "state.json";
        public const string ConfigFileName = "config.json";

        // The session header (the upload's "header" member) and the
        // configuration request's headers of the same facts.
        public const string AppIdKey = "app_id";
        public const string UserIdKey = "user_id";
        public const string SessionIdKey = "session_id";
        public const string PlatformKey = "platform";
        public const string ClientVersionKey = "client_version";

        // The upload envelope: the session header's and the events' members.
        public const string UploadSessionKey = "header";
        public const string UploadEventsKey = "events";

        // The store: counters (also keys of the running-time event), the last
        // activity time, the hourly custom-event window, the configuration's
        // entity tag and the advertising identifier with its tracking choice.
        public const string ActivityCountKey = "activity_count";
        public const string SecondCounterKey = "second_counter";
        public const string RunningSecondsKey = "running_seconds";
        public const string LastActivityKey = "last_activity_ms";
        public const string HourWindowStartKey = "hour_window_start_ms";
        public const string HourCountKey = "hour_event_count";
        public const string ConfigEntityTagKey = "config_etag";
        public const string AdsIdKey = "ads_id";
        public const string AdsTrackingKey = "ads_tracking";

        // Tracked properties: the snapshot's keys in the store, the
        // changed-properties list's texts and (app version, operating system,
        // debug build) keys of the device-information event; the client
        // version is the header's key. The store keeps the session ID and the
        // user ID under the header's keys too.
        public const string AppVersionKey = "app_version";
        public const string OperatingSystemKey = "os";
        public const string DebugBuildKey = "debug_build";
        public const string BundleIdentifierKey = "bundle_id";
        public const string InstallModeKey = "install_mode";

        // Every event: its type and its time (ms since 1970-01-01 UTC).
        public const string EventTypeKey = "type";
        public const string EventTimeKey = "time";
        public const string SessionStartType = "session_start";
        public const string AppRunningType = "app_running";
        public const string CustomType = "custom";
        public const string DeviceInfoType = "device_info";

        // Custom events, and the built-in level event among them.
        public const string CustomNameKey = "name";
        public const string CustomParametersKey = "params";
        public const string LevelEventName = "level_loaded";
        public const string LevelIndexKey = "level_index";
        public const string LevelCountKey = "level_count";
        public const string LevelNameKey = "level_name";

        // The device-information event's further entries.
        public const string DeviceModelKey = "device_model";
        public const string ProcessorTypeKey = "processor";
        public const string SystemMemoryKey = "system_memory";
        public const string EngineVersionKey = "engine_version";
        public const string DeviceIdKey = "device_id";
        public const string ChangedKey = "changed";

        // The install modes 1 to 5.
        public static readonly string[] InstallModes = { "store", "developer", "adhoc", "enterprise", "editor" };

        // The client version: the prefix, then the engine's version.
        public const string ClientVersionPrefix = "kyvex-analytics/";

        // The configuration file: its member, and in it the members read.
        public const string ConfigMemberKey = "config";
        public const string ConfigEnabledKey = "enabled";
        public const string ConfigEventUrlKey = "event_url";
        public const string ConfigPlatformsKey = "platforms";
        public const string ConfigLimitsKey = "limits";
        public static readonly string[] ConfigLimitKeys = { "app_id", "user_id", "platform", "client_version", "event_name" };
        public const string ConfigSessionKey = "session";
        public const string ConfigTimeoutKey = "timeout";
        public const string ConfigRetryDelaysKey = "retry_delays";
        public const string ConfigQueueKey = "queue";
        public static readonly string[] ConfigQueueKeys = { "max_events_per_block", "max_events_per_request", "reserved", "flush_interval" };
        public const string ConfigEventsKey = UploadEventsKey;
        public const string ConfigCustomEventsKey = "custom";
        public static readonly string[] ConfigCustomEventKeys = { "per_hour", "max_parameters", "max_parameter_text" };
        // A length limit of the "limits" member below 1 (its name and value).
        public const string IgnoredLimitWarning =
            "Analytics: the configuration's limit \"{0}\" of {1} is ignored (a length limit must be at least 1).";

        // The configuration's address: the configuration URL, the separator,
        // the app ID and the suffix.
        public const string ConfigUrlSeparator = "/";
        public const string ConfigUrlSuffix = ".json";
        public const string IfNoneMatchHeader = "If-None-Match";

        // Uploads of a development build carry this header.
        public const string DevelopmentHeaderName = "X-Kyvex-Development-Build";
        public const string DevelopmentHeaderValue = "1";

        // The hidden object of the tracker.
        public const string TrackerObjectName = "Kyvex Analytics";
    }
}
