using System.Runtime.CompilerServices;

namespace KyvexEngine.Advertisements
{
    // The native side of the ads bridge; this platform shows no ads.
    internal static class KyvexAdsInternal
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RegisterNative();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Init(string gameId, bool testModeEnabled, bool debugModeEnabled, string gameObjectName);

        // Always false.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Show(string zoneId, string rewardItemKey, string options);

        // Always false.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CanShowAds(string zoneId);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLogLevel(int logLevel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetCampaignDataURL(string url);
    }
}
