using System.Runtime.CompilerServices;
using KyvexEngine.Cloud.Service;

namespace KyvexAnalyticsTests
{
    // The native side as the test host shows it (AnalyticsTestHost.cpp).
    public static class Probe
    {
        // The reference count of the manager's handler of the type; -1 when none.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int RefCount(CloudServiceType type);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsInitialized(CloudServiceType type);
        // The object's native handler as a number; 0 for none.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern long Handle(CloudService service);
        // The engine's last log message.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string LastLog();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string PersistentPath();
        // One frame of the cloud services, their workers settled.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Frame();
        // The releases finalizers queued for the next frame.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int QueuedReleases();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void QuitPlayer();
        // The downloads the scripted platform has not released, oldest first.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int LiveDownloads();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string LiveUrl(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string LiveHeader(int index, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AnswerDownload(int index, string headerText, string error, string body);
        // 0: no ads settings; 1: disabled; 2: enabled.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetAdsSettings(int state);
        // A null identifier: no advertising service on the platform.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetPlatformAdvertising(string identifier, bool tracking);
        // A null event URL: no analytics settings.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetAnalyticsSettings(bool enabled, bool testMode, string eventUrl, string configUrl);
        // Boots the device; its vendor identifier.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string BootDevice();
    }
}
