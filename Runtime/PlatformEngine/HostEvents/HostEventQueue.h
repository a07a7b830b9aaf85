#pragma once
// Host events that must not run script code where they arise (an
// application notification, an ad delegate call, a permission answer, a
// screen notification) raise a one-byte flag here; the frame loop drains the
// flags once per frame, after input and before the fixed steps, and turns
// each into one script call or engine action. Raises between two drains
// collapse into one delivery. Pause and resume keep the order they were
// raised in, so scripts end up believing what happened last.
// Threading: raises may come from any thread; the drain runs on the main
// thread and tests and clears each flag in one atomic exchange.

// The managed static methods the drain calls, by class:
// "KyvexEngine.Display", "KyvexEngine.iOS.ADBannerView" and
// "KyvexEngine.iOS.ADInterstitialAd".
enum HostEventMethod
{
    kFireDisplaysUpdated,
    kFireBannerWasClicked,
    kFireBannerWasLoaded,
    kFireBannerFailedToLoad,
    kFireInterstitialWasLoaded,
    kHostEventMethodCount,
};

// What the layers above provide: the scripting layer's call of one of the
// methods (a missing method is skipped; a managed exception is logged by the
// call and the drain goes on) and the camera layer's completion of the
// pending user-authorization request. Null entries are skipped.
struct HostEventServices
{
    void (*invokeStaticMethod)(HostEventMethod method) = nullptr;
    void (*completeUserAuthorization)() = nullptr;
};
void SetHostEventServices(const HostEventServices& services);
HostEventServices& GetHostEventServices();

// The managed class and method names of a method.
const char* GetHostEventMethodNamespace(HostEventMethod method);
const char* GetHostEventMethodClass(HostEventMethod method);
const char* GetHostEventMethodName(HostEventMethod method);

void RaiseDisplayListChanged();
void RaiseBannerClicked();
void RaiseBannerLoaded();
void RaiseBannerFailedToLoad();
void RaiseInterstitialLoaded();
void RaiseUserAuthorizationFinished();
void RaiseApplicationWillPause();
void RaiseApplicationDidResume();

// The drain: the five script calls, the authorization completion, then
// "OnApplicationPause" (1 for a pause, 0 for a resume) to every active game
// object, pause and resume in the order they were raised.
void ProcessHostEvents();
