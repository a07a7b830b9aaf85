using System;

namespace KyvexEngine.Analytics
{
    // The application and device facts the analytics client reports, and its
    // session IDs. Tests give the service a stand-in.
    public interface IDeviceInfo
    {
        string AppVersion { get; }
        string BundleIdentifier { get; }
        // One of the install-mode texts; null when the mode is unknown.
        string InstallModeText { get; }
        bool IsWebPlayer { get; }
        bool IsEditor { get; }
        int LevelCount { get; }
        int LoadedLevel { get; }
        string LoadedLevelName { get; }
        // The platform enumeration's name of the platform.
        string PlatformName { get; }
        string EngineVersion { get; }
        string DeviceModel { get; }
        string DeviceUniqueIdentifier { get; }
        string OperatingSystem { get; }
        string ProcessorType { get; }
        int SystemMemorySize { get; } // MB
        // A random number in [0, 2^63 - 1].
        long NewSessionId();
        RuntimePlatform Platform { get; }
        bool IsDebugBuild { get; }
    }

    // The facts as the engine gives them, read afresh at every call.
    public sealed class DeviceInfo : IDeviceInfo
    {
        readonly System.Random m_Random = new System.Random(Environment.TickCount);

        public string AppVersion { get { return Application.version; } }
        public string BundleIdentifier { get { return Application.bundleIdentifier; } }
        public string InstallModeText { get { return InstallModeName(Application.installMode); } }
        public bool IsWebPlayer { get { return Application.isWebPlayer; } }
        public bool IsEditor { get { return Application.isEditor; } }
        public int LevelCount { get { return Application.levelCount; } }
        public int LoadedLevel { get { return Application.loadedLevel; } }
        public string LoadedLevelName { get { return Application.loadedLevelName; } }
        public string PlatformName { get { return Platform.ToString(); } }
        public string EngineVersion { get { return Application.kyvexVersion; } }
        public string DeviceModel { get { return SystemInfo.deviceModel; } }
        public string DeviceUniqueIdentifier { get { return KyvexAnalyticsManager.deviceUniqueIdentifier; } }
        public string OperatingSystem { get { return SystemInfo.operatingSystem; } }
        public string ProcessorType { get { return SystemInfo.processorType; } }
        public int SystemMemorySize { get { return SystemInfo.systemMemorySize; } }
        public long NewSessionId() { return Mathf.RandomNonNegativeInt64(m_Random); }
        public RuntimePlatform Platform { get { return Application.platform; } }
        public bool IsDebugBuild { get { return Debug.isDebugBuild; } }

        // The text of an install mode 1 to 5; null for any other value.
        public static string InstallModeName(int mode)
        {
            return mode >= 1 && mode <= AnalyticsTexts.InstallModes.Length ? AnalyticsTexts.InstallModes[mode - 1] : null;
        }

        // The client's version text: a fixed prefix and the engine's version.
        public static string ClientVersionOf(IDeviceInfo deviceInfo)
        {
            return AnalyticsTexts.ClientVersionPrefix + deviceInfo.EngineVersion;
        }
    }
}
