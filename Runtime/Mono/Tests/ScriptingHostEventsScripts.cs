// Managed side of the host event drain's tests: the banner class the engine
// assembly leaves to the ad layer, and counts of the calls the drain made.
using System;
using KyvexEngine;

namespace KyvexEngine.iOS
{
    public class ADBannerView
    {
        static void FireBannerWasClicked() { throw new InvalidOperationException("banner click refused"); }
        static void FireBannerWasLoaded() { KyvexTests.HostEventCalls.bannerLoaded++; }
        static void FireBannerFailedToLoad() { KyvexTests.HostEventCalls.bannerFailed++; }
    }
}

namespace KyvexTests
{
    public static class HostEventCalls
    {
        public static int displaysUpdated;
        public static int bannerLoaded;
        public static int bannerFailed;

        static void OnDisplaysUpdated() { displaysUpdated++; }

        public static void Listen()
        {
            Display.displaysChanged -= OnDisplaysUpdated;
            Display.displaysChanged += OnDisplaysUpdated;
            displaysUpdated = bannerLoaded = bannerFailed = 0;
        }

        // The scripts' display count, and whether the main display leads the list.
        public static string Displays()
        {
            return Display.displays.Length + " " + (Display.displays.Length > 0 && ReferenceEquals(Display.main, Display.displays[0]));
        }

        // displays, banner loaded, banner failed, as "d,l,f".
        public static string Counts() { return displaysUpdated + "," + bannerLoaded + "," + bannerFailed; }
    }
}
