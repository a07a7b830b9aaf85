// The host event flags: one delivery per raised flag per drain, drain order,
// pause and resume in raise order, and a failing script call that does not
// stop the drain.
#include <thread>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/PlatformEngine/HostEvents/HostEventQueue.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Tests/GameObjects/GameObjectsTestSupport.h"

namespace
{
std::vector<std::string> gDelivered;

// The stand-in mesh filter counts the pause messages it receives.
constexpr int kListenerClassID = 33;

class HostEventQueueTest : public GameObjectsTest
{
protected:
    void SetUp() override
    {
        GameObjectsTest::SetUp();
        ProcessHostEvents();  // nothing left over from other tests
        gDelivered.clear();
        RegisterMessageCallback(kListenerClassID, kOnApplicationPause,
                                [](Object*, int, MessageData& data) {
                                    gDelivered.push_back(data.data.boolValue ? "pause 1" : "pause 0");
                                },
                                kMessageParameterBool);
        InitializeMessageForwarders();
        Track(CreateGameObject("Listener", "Transform", "MeshFilter", nullptr));
        HostEventServices services;
        services.invokeStaticMethod = [](HostEventMethod method) {
            gDelivered.push_back(GetHostEventMethodName(method));
            // A managed exception is logged by the call; the drain goes on.
            if (method == kFireDisplaysUpdated)
                ErrorString("Exception thrown by FireDisplaysUpdated");
        };
        services.completeUserAuthorization = [] { gDelivered.push_back("authorization"); };
        SetHostEventServices(services);
    }
    void TearDown() override
    {
        SetHostEventServices(HostEventServices());
        GameObjectsTest::TearDown();
    }
};
}

TEST_F(HostEventQueueTest, RepeatedRaisesCollapseIntoOneDelivery)
{
    RaiseBannerLoaded();
    RaiseBannerLoaded();
    RaiseBannerLoaded();
    ProcessHostEvents();
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"FireBannerWasLoaded"}));
    gDelivered.clear();
    ProcessHostEvents();
    EXPECT_TRUE(gDelivered.empty());
}

TEST_F(HostEventQueueTest, EveryFlagIsDeliveredInDrainOrderDespiteAFailingCall)
{
    ConsoleCapture console;
    RaiseApplicationWillPause();
    RaiseUserAuthorizationFinished();
    RaiseInterstitialLoaded();
    RaiseBannerFailedToLoad();
    RaiseBannerLoaded();
    RaiseBannerClicked();
    std::thread other(RaiseDisplayListChanged);
    other.join();
    ProcessHostEvents();
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"FireDisplaysUpdated", "FireBannerWasClicked", "FireBannerWasLoaded",
                                                    "FireBannerFailedToLoad", "FireInterstitialWasLoaded",
                                                    "authorization", "pause 1"}));
    EXPECT_NE(console.Text().find("FireDisplaysUpdated"), std::string::npos);
    EXPECT_STREQ(GetHostEventMethodClass(kFireBannerWasLoaded), "ADBannerView");
    EXPECT_STREQ(GetHostEventMethodNamespace(kFireDisplaysUpdated), "KyvexEngine");
}

TEST_F(HostEventQueueTest, PauseAndResumeKeepTheirRaiseOrder)
{
    struct Case { const char* what; std::vector<void (*)()> raises; std::vector<std::string> expected; } cases[] = {
        {"pause then resume", {RaiseApplicationWillPause, RaiseApplicationDidResume}, {"pause 1", "pause 0"}},
        {"resume then pause", {RaiseApplicationDidResume, RaiseApplicationWillPause}, {"pause 0", "pause 1"}},
        {"pause, resume, pause", {RaiseApplicationWillPause, RaiseApplicationDidResume, RaiseApplicationWillPause},
         {"pause 0", "pause 1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gDelivered.clear();
        for (void (*raise)() : c.raises)
            raise();
        ProcessHostEvents();
        EXPECT_EQ(gDelivered, c.expected);
    }
}
