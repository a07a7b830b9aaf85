using System.Runtime.CompilerServices;

namespace KyvexEngine.Advertisements
{
    public delegate void AdsCallback();

    public delegate void AdsCallback<T1, T2>(T1 p1, T2 p2);

    // The native side of the ads bridge; this platform shows no ads. Its
    // notifications are raised only by a host integration that calls the
    // raise methods.
    public sealed class KyvexAdsInternal
    {
        public static event AdsCallback notification0;
        public static event AdsCallback notification1;
        public static event AdsCallback notification2;
        public static event AdsCallback notification3;
        public static event AdsCallback<string, bool> notification4;
        public static event AdsCallback notification5;

        static KyvexAdsInternal()
        {
            notification0 = null;
            notification1 = null;
            notification2 = null;
            notification3 = null;
            notification4 = null;
            notification5 = null;
        }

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

        public static void RaiseNotification0()
        {
            if (notification0 != null)
                notification0();
        }

        public static void RaiseNotification1()
        {
            if (notification1 != null)
                notification1();
        }

        public static void RaiseNotification2()
        {
            if (notification2 != null)
                notification2();
        }

        public static void RaiseNotification3()
        {
            if (notification3 != null)
                notification3();
        }

        public static void RaiseNotification4(string text, bool flag)
        {
            if (notification4 != null)
                notification4(text, flag);
        }

        public static void RaiseNotification5()
        {
            if (notification5 != null)
                notification5();
        }
    }
}
