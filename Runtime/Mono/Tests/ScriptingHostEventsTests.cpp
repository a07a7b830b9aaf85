#include <gtest/gtest.h>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingHostEvents.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"
#include "Runtime/PlatformEngine/HostEvents/HostEventQueue.h"

// The drain reaches the managed methods the scripting manager looked up:
// repeated raises call once, a throwing method is logged and the drain goes
// on, and the interstitial class no loaded assembly declares is skipped.
TEST(ScriptingHostEvents, DrainCallsTheManagedMethods)
{
    FillCommonScriptingClasses(GetCommonScriptingClasses());
    ASSERT_EQ(GetCommonScriptingClasses().fireInterstitialWasLoaded, nullptr);
    CallStatic("HostEventCalls", "Listen");

    LogCapture capture;
    RaiseDisplayListChanged();
    RaiseBannerClicked();
    RaiseBannerLoaded();
    RaiseBannerLoaded();
    RaiseBannerLoaded();
    RaiseBannerFailedToLoad();
    RaiseInterstitialLoaded();
    ProcessHostEvents();
    EXPECT_EQ(CallStaticForString("HostEventCalls", "Counts"), "1,1,1");

    bool refusalLogged = false;
    for (const CapturedLog& entry : capture.Entries())
        refusalLogged |= entry.text.find("banner click refused") != std::string::npos;
    EXPECT_TRUE(refusalLogged);

    ProcessHostEvents();
    EXPECT_EQ(CallStaticForString("HostEventCalls", "Counts"), "1,1,1");
}

// The host's screens replace the scripts' display list; an empty list
// leaves the scripts without displays (their failure to name a main one
// is logged), and the next list is taken again.
TEST(ScriptingHostEvents, HostScreensBecomeTheScriptsDisplays)
{
    FillCommonScriptingClasses(GetCommonScriptingClasses());
    int mainScreen = 0, externalScreen = 0;
    void* const screens[] = {&mainScreen, &externalScreen};
    RecreateScriptDisplayList(screens, 2);
    EXPECT_EQ(CallStaticForString("HostEventCalls", "Displays"), "2 True");

    LogCapture capture;
    RecreateScriptDisplayList(screens, 0);
    EXPECT_FALSE(capture.Entries().empty());
    EXPECT_EQ(CallStaticForString("HostEventCalls", "Displays"), "0 False");
    RecreateScriptDisplayList(screens, 1);
    EXPECT_EQ(CallStaticForString("HostEventCalls", "Displays"), "1 True");
}
