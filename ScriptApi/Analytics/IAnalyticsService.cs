using System.Collections.Generic;

namespace KyvexEngine.Analytics
{
    // What StartUp and CustomEvent answer. Refusals are reported only so:
    // the client never raises for bad input and logs nothing.
    public enum AnalyticsResultCode
    {
        Accepted = 0,             // done (also: already started, or started while disabled)
        NotStarted = 1,           // no service, or the service is not running
        Disabled = 2,             // the configuration turns the client off
        TooManyParameters = 3,
        TooLong = 4,              // app ID, event name or parameter text over its limit
        RateLimited = 5,          // the hourly custom-event limit is reached
        InvalidInput = 6,         // empty app ID or name, an unsupported value, no user ID
        PlatformNotSupported = 7
    }

    public interface IAnalyticsService
    {
        AnalyticsResultCode StartUp(string appId, ICloudServiceAdapter cloud, string testConfigUrl, string testEventUrl);
        AnalyticsResultCode CustomEvent(string name, IDictionary<string, object> parameters);
    }

    // How the tracker component hands the engine's messages to the service.
    public interface IAnalyticsLifecycle
    {
        void Pause();
        void Resume();
        void Quit();
        void UserActivity();
        void LevelLoaded(int levelIndex);
    }

    // The service of a platform the client does not support: refuses all.
    public sealed class NullAnalyticsService : IAnalyticsService
    {
        public AnalyticsResultCode StartUp(string appId, ICloudServiceAdapter cloud, string testConfigUrl, string testEventUrl)
        {
            return AnalyticsResultCode.PlatformNotSupported;
        }

        public AnalyticsResultCode CustomEvent(string name, IDictionary<string, object> parameters)
        {
            return AnalyticsResultCode.PlatformNotSupported;
        }
    }
}
