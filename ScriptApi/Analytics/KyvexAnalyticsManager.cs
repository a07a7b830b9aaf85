using System.Runtime.CompilerServices;

namespace KyvexEngine.Analytics
{
    // The project's analytics settings and the identifiers the analytics
    // client may report. The advertising identifier and tracking choice are
    // given only while the project's ads settings are enabled ("" and false
    // otherwise).
    public static class KyvexAnalyticsManager
    {
        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern bool testMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string testEventUrl
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string testConfigUrl
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string kyvexAdsId
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern bool kyvexAdsTrackingEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string deviceUniqueIdentifier
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
