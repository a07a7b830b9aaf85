/*
 * Drives the player loop's mouse-event and will-render steps and checks what reaches managed code.
 * Each test puts a probe method into the shared common classes, runs the step, reads the probe's
 * record through Take, and finally restores the engine's method, because that table outlives the
 * test.
 */
#include <gtest/gtest.h>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingStartup.h"
#include "Runtime/Mono/Tests/ScriptingManagerTestSupport.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/PlayerLoopServices.h"

// The frame's mouse step calls the mouse-event entry with 1, only when the
// build uses mouse events.
TEST_F(ScriptingManagerTest, MouseEventsReachScriptsOnlyWhenTheBuildUsesThem)
{
    RegisterScriptingModule();
    CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingMethodPtr engineEntry = common.doSendMouseEvents;
    common.doSendMouseEvents = TestMethod("MouseEventsProbe", "DoSendMouseEvents");
    auto* build = NewObject<BuildSettings>(kMemBaseObject, 0);
    Object::AssignNewInstanceID(build);
    GetManagerContext().SetManager(kBuildSettingsSlot, build);

    for (bool uses : {true, false})
    {
        build->usesOnMouseEvents = uses;
        GetPlayerLoopServices().sendMouseEvents();
        // Take also empties the record: the first round yields "1 ", and the second, with mouse
        // events off, must find "" in the same probe.
        EXPECT_EQ(CallStaticForString("MouseEventsProbe", "Take"), uses ? "1 " : "") << uses;
    }
    // The slot is emptied before the object is deleted, so the manager context never holds a
    // dangling pointer.
    GetManagerContext().SetManager(kBuildSettingsSlot, nullptr);
    DeleteSingleObject(build);
    GetPlayerLoopServices().sendMouseEvents();  // without build settings: nothing
    EXPECT_EQ(CallStaticForString("MouseEventsProbe", "Take"), "");
    common.doSendMouseEvents = engineEntry;
}

// The will-render step invokes the managed event when the engine assembly has
// it; an exception is logged and the step returns normally.
TEST_F(ScriptingManagerTest, WillRenderReachesScriptsAndSurvivesAnException)
{
    RegisterScriptingModule();
    CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingMethodPtr engineEntry = common.canvasSendWillRenderCanvases;
    common.canvasSendWillRenderCanvases = TestMethod("WillRenderProbe", "SendWillRenderCanvases");
    GetPlayerLoopServices().sendWillRenderCanvases();
    EXPECT_EQ(CallStaticForString("WillRenderProbe", "Take"), "will-render ");
    // Fail only arms the probe; the exception comes from the next will-render call, as CallStatic
    // itself would report one here.
    CallStatic("WillRenderProbe", "Fail");
    {
        LogCapture log;
        GetPlayerLoopServices().sendWillRenderCanvases();
        const std::vector<CapturedLog> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_NE(entries[0].text.find("will-render failed"), std::string::npos);
    }
    // The probe recorded its call before throwing, so the method did run.
    EXPECT_EQ(CallStaticForString("WillRenderProbe", "Take"), "will-render ");
    common.canvasSendWillRenderCanvases = nullptr;
    GetPlayerLoopServices().sendWillRenderCanvases();  // no event: nothing
    EXPECT_EQ(CallStaticForString("WillRenderProbe", "Take"), "");
    common.canvasSendWillRenderCanvases = engineEntry;
}
