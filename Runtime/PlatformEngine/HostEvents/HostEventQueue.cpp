#include "Runtime/PlatformEngine/HostEvents/HostEventQueue.h"

#include <atomic>
#include <cstdint>

#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"

namespace
{
struct MethodName
{
    const char* nameSpace;
    const char* className;
    const char* methodName;
};
const MethodName kMethodNames[kHostEventMethodCount] = {
    {"KyvexEngine", "Display", "FireDisplaysUpdated"},
    {"KyvexEngine.iOS", "ADBannerView", "FireBannerWasClicked"},
    {"KyvexEngine.iOS", "ADBannerView", "FireBannerWasLoaded"},
    {"KyvexEngine.iOS", "ADBannerView", "FireBannerFailedToLoad"},
    {"KyvexEngine.iOS", "ADInterstitialAd", "FireInterstitialWasLoaded"},
};

HostEventServices gServices;
std::atomic<uint8_t> gMethodFlags[kHostEventMethodCount];
std::atomic<uint8_t> gUserAuthorizationFinished{0};
// The pause and resume raises hold the raise's sequence number (0 for none),
// so the drain can deliver them in the order they came.
std::atomic<uint32_t> gRaiseSequence{0};
std::atomic<uint32_t> gApplicationWillPause{0};
std::atomic<uint32_t> gApplicationDidResume{0};

void RaiseSequenced(std::atomic<uint32_t>& flag)
{
    flag.store(gRaiseSequence.fetch_add(1) + 1);
}

void SendApplicationPause(bool paused)
{
    MessageData data;
    data.type = kMessageParameterBool;
    data.data.boolValue = paused;
    SendMessageToAllGameObjects(kOnApplicationPause, data);
}
}

void SetHostEventServices(const HostEventServices& services)
{
    gServices = services;
}

HostEventServices& GetHostEventServices()
{
    return gServices;
}

const char* GetHostEventMethodNamespace(HostEventMethod method) { return kMethodNames[method].nameSpace; }
const char* GetHostEventMethodClass(HostEventMethod method) { return kMethodNames[method].className; }
const char* GetHostEventMethodName(HostEventMethod method) { return kMethodNames[method].methodName; }

void RaiseDisplayListChanged() { gMethodFlags[kFireDisplaysUpdated].store(1); }
void RaiseBannerClicked() { gMethodFlags[kFireBannerWasClicked].store(1); }
void RaiseBannerLoaded() { gMethodFlags[kFireBannerWasLoaded].store(1); }
void RaiseBannerFailedToLoad() { gMethodFlags[kFireBannerFailedToLoad].store(1); }
void RaiseInterstitialLoaded() { gMethodFlags[kFireInterstitialWasLoaded].store(1); }
void RaiseUserAuthorizationFinished() { gUserAuthorizationFinished.store(1); }
void RaiseApplicationWillPause() { RaiseSequenced(gApplicationWillPause); }
void RaiseApplicationDidResume() { RaiseSequenced(gApplicationDidResume); }

void ProcessHostEvents()
{
    for (int method = 0; method < kHostEventMethodCount; ++method)
    {
        if (gMethodFlags[method].exchange(0) != 0 && gServices.invokeStaticMethod != nullptr)
            gServices.invokeStaticMethod(HostEventMethod(method));
    }
    if (gUserAuthorizationFinished.exchange(0) != 0 && gServices.completeUserAuthorization != nullptr)
        gServices.completeUserAuthorization();

    const uint32_t pause = gApplicationWillPause.exchange(0);
    const uint32_t resume = gApplicationDidResume.exchange(0);
    if (resume != 0 && pause != 0 && resume < pause)
    {
        SendApplicationPause(false);
        SendApplicationPause(true);
        return;
    }
    if (pause != 0)
        SendApplicationPause(true);
    if (resume != 0)
        SendApplicationPause(false);
}
