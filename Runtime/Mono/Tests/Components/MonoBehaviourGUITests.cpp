// Script components in the GUI dispatch: OnGUI behaviours join the GUI
// module's list when enabled, are framed by the managed BeginGUI and EndGUI
// (stand-ins in the test assembly), and a throwing OnGUI goes to
// EndGUIFromException and is logged with its behaviour's instance ID. GUI
// windows declared from OnGUI run their functions through the managed
// CallWindowDelegate (the engine assembly's, with the real current event)
// and hold their script objects for one event; script content converts
// into the GUI's scratch content.
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIScriptingServices.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingGUIContent.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
class MonoBehaviourGUITest : public MonoBehaviourTest
{
protected:
    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        InitializeIMGUIModule();
        CommonScriptingClasses& common = GetCommonScriptingClasses();
        // The whole table is copied before any entry is replaced, so TearDown can restore it in
        // one assignment even when a test nulls further entries.
        m_Saved = common;
        common.beginGUI = TestMethod("GUIStandIns", "BeginGUI", 3);
        common.endGUI = TestMethod("GUIStandIns", "EndGUI", 1);
        common.endGUIFromException = TestMethod("GUIStandIns", "EndGUIFromException", 1);
        common.makeMasterEventCurrent = TestMethod("GUIStandIns", "MakeMasterEventCurrent", 0);
        common.setMouseMoved = TestMethod("GUIStandIns", "SetMouseMoved", 0);
        // The setting lives in script statics and outlasts a test, so it is reset here in case an
        // earlier test turned it on.
        SetHandleExceptions(false);
    }
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{Texture2D::kClassID, &Texture2D::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }
    void TearDown() override
    {
        // Behaviours go first, while the GUI module that lists them still exists. The event queue
        // is emptied next, so no event is left for the following test.
        DestroyMade();
        GetGUIEventManager().Clear();
        CleanupIMGUIModule();
        GetCommonScriptingClasses() = m_Saved;
        MonoBehaviourTest::TearDown();
    }

    static void SetHandleExceptions(bool handle)
    {
        // The script call takes its argument by address, and the flag is passed as one byte.
        uint8_t value = handle;
        CallStatic("GUIStandIns", "SetHandleExceptions", {&value});
    }
    // Queues one event and runs the frame's GUI dispatch (player-loop hook 458).
    static void DispatchQueued(int64_t type, float x = 0, float y = 0)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        GetGUIEventManager().QueueEvent(event);
        // Cleared right before the hook runs, so steps recorded while the behaviours were created
        // do not appear in the expected lists.
        gSteps.clear();
        GetPlayerLoopHooks().slots[kHookGUIProcessEvents]();
    }
    // Makes the current GUI event used, as a control that consumed it does.
    static bool UseTheEvent(MonoBehaviour&)
    {
        InputEvent& current = *GetGUIState().currentEvent;
        // The layout pass is left alone: it comes before the real event and is not something a
        // control consumes. The returned false means that the script does not throw.
        if (current.type != InputEvent::kLayout)
            current.type = InputEvent::kUsed;
        return false;
    }

    CommonScriptingClasses m_Saved;
};
}

TEST_F(MonoBehaviourGUITest, OnGUIRunsFramedByTheManagedBeginAndEndInALayoutAndAnEventPass)
{
    NewBehaviour("GUIProbe", &NewGameObject(true));
    DispatchQueued(InputEvent::kMouseDown);
    EXPECT_EQ(Joined(gSteps),
              "MakeMasterEventCurrent BeginGUI:0:1 GUIProbe:OnGUI EndGUI:1 BeginGUI:0:1 GUIProbe:OnGUI EndGUI:1");
    // Two passes ran for one queued event, and since no handler used it, the queue still holds
    // that one.
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 1u) << "nobody used the event: it stays for the frame";
}

TEST_F(MonoBehaviourGUITest, AUsedEventLeavesTheQueueAndTellsTheMouseEvents)
{
    gActions["GUIProbe:OnGUI"] = UseTheEvent;
    NewBehaviour("GUIProbe", &NewGameObject(true));
    DispatchQueued(InputEvent::kMouseDown);
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0u);
    // The call comes after both passes, so it has to be the last step, not merely present.
    EXPECT_EQ(gSteps.back(), "SetMouseMoved");
}

TEST_F(MonoBehaviourGUITest, AThrowingOnGUIIsLoggedWithItsBehaviourAndTheNextOneRuns)
{
    // Throws in the mouse-down pass only. The layout pass ends normally, so exactly one exception
    // is expected rather than two.
    gActions["GUIProbe:OnGUI"] = [](MonoBehaviour&) {
        return GetGUIState().currentEvent->type == InputEvent::kMouseDown;
    };
    // Created first, so it runs first; the second behaviour shows that the dispatch goes on after
    // the failure.
    MonoBehaviour& thrower = NewBehaviour("GUIProbe", &NewGameObject(true));
    NewBehaviour("OtherGUIProbe", &NewGameObject(true));
    LogCapture log;
    DispatchQueued(InputEvent::kMouseDown);
    auto exceptions = log.WithMode(kScriptingLogException);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].instanceID, thrower.GetInstanceID());
    const std::string steps = Joined(gSteps);
    // EndGUIFromException stands where EndGUI would, and the next behaviour's BeginGUI follows
    // directly.
    EXPECT_NE(steps.find("GUIProbe:OnGUI EndGUIFromException:GUIProbe:OnGUI failed BeginGUI:0:1 OtherGUIProbe:OnGUI"),
              std::string::npos)
        << steps;
    // A throw skips the script's own way out, so the depth and the clip stack must be unwound
    // natively. Anything left over would shift the next behaviour's GUI.
    EXPECT_EQ(GetGUIState().onGUIDepth, 0);
    EXPECT_TRUE(GetGUIState().clipState.GetStack().empty());
}

TEST_F(MonoBehaviourGUITest, AnExceptionTheGUIHandlesIsNotLogged)
{
    SetHandleExceptions(true);
    gActions["GUIProbe:OnGUI"] = [](MonoBehaviour&) { return true; };
    NewBehaviour("GUIProbe", &NewGameObject(true));
    LogCapture log;
    DispatchQueued(InputEvent::kMouseDown);
    EXPECT_TRUE(log.WithMode(kScriptingLogException).empty());
}

TEST_F(MonoBehaviourGUITest, WithoutTheManagedGUIMethodsOnGUIStillRuns)
{
    CommonScriptingClasses& common = GetCommonScriptingClasses();
    // All five methods are removed, so the dispatch must check each one before it calls it.
    // TearDown brings them back from m_Saved.
    common.beginGUI = common.endGUI = common.endGUIFromException = nullptr;
    common.makeMasterEventCurrent = common.setMouseMoved = nullptr;
    gActions["GUIProbe:OnGUI"] = [](MonoBehaviour&) { return true; };
    NewBehaviour("GUIProbe", &NewGameObject(true));
    LogCapture log;
    DispatchQueued(InputEvent::kMouseDown);
    EXPECT_EQ(Joined(gSteps), "GUIProbe:OnGUI GUIProbe:OnGUI");
    // The action throws on every call, once in the layout pass and once in the mouse-down pass.
    // With no managed method to claim them, both are logged.
    EXPECT_EQ(log.WithMode(kScriptingLogException).size(), 2u);
}

TEST_F(MonoBehaviourGUITest, DisabledAndDestroyedBehavioursLeaveTheDispatch)
{
    MonoBehaviour& disabled = NewBehaviour("GUIProbe", &NewGameObject(true));
    // Disabled after it was created, so it has already joined the list and must be taken out
    // again.
    disabled.SetEnabled(false);
    NewBehaviour("OtherGUIProbe", &NewGameObject(true));
    // The first OnGUI of the mouse-down pass destroys the behaviour that would run next.
    static int victim;
    MonoBehaviour& doomed = NewBehaviour("GUIProbe", &NewGameObject(true));
    // The game object's ID is kept, so destroying it takes the behaviour along. The variable is
    // static so that the lambda can reach it without a capture.
    victim = doomed.GetGameObjectInstanceID();
    gActions["OtherGUIProbe:OnGUI"] = [](MonoBehaviour&) {
        if (GetGUIState().currentEvent->type == InputEvent::kMouseDown && victim != 0)
        {
            DestroyObjectWithChecks(FindLoadedObject(victim));
            // Zeroed so that a later call does not look up an object that is gone.
            victim = 0;
        }
        return false;
    };
    DispatchQueued(InputEvent::kMouseDown);
    std::vector<std::string> onGUICalls;
    for (const std::string& step : gSteps)
        if (step.find(":OnGUI") != std::string::npos)
            onGUICalls.push_back(step);
    // Layout runs both enabled behaviours. In the mouse-down pass the first destroys the second
    // before its turn, which leaves three calls instead of four; the disabled one adds none.
    EXPECT_EQ(onGUICalls, (std::vector<std::string>{"OtherGUIProbe:OnGUI", "GUIProbe:OnGUI", "OtherGUIProbe:OnGUI"}));
}

namespace
{
// What the windows' strong handles hold at a time, counted around the real handles.
int gHeldHandles = 0;

// Adds two windows, declared from the probe's OnGUI, and wraps the handle services with a counter.
// The counter must be back at 0 between events: a window holds its script objects only while an
// event is handled.
class MonoGUIWindowsTest : public MonoBehaviourGUITest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it fills m_Saved, from which the real
        // makeMasterEventCurrent is taken back below.
        MonoBehaviourGUITest::SetUp();
        // The window call-back needs the managed current event.
        GetCommonScriptingClasses().makeMasterEventCurrent = m_Saved.makeMasterEventCurrent;
        gHeldHandles = 0;
        GUIScriptingServices& services = GetGUIScriptingServices();
        m_SavedServices = services;
        // Still makes a real handle; only the count is added, so the windows work as usual.
        services.newStrongHandle = [](ScriptingObjectPtr object) {
            ++gHeldHandles;
            return ScriptingGCHandleNew(object);
        };
        services.freeHandle = [](ScriptingGCHandle handle) {
            --gHeldHandles;
            ScriptingGCHandleFree(handle);
        };
        for (const char* name : {"windowA", "windowB"})
            m_Keep.push_back(ScriptingGCHandleNew(CallStatic("GUIStandIns", "MakeWindow", {ScriptingStringNew(name)})));
        m_Keep.push_back(ScriptingGCHandleNew(CallStatic("GUIStandIns", "MakeStyle")));
        m_Keep.push_back(ScriptingGCHandleNew(CallStatic("GUIStandIns", "MakeSkin")));
        // The action below captures nothing and finds the kept objects through this static
        // pointer. The vector's order is fixed: windows A and B at 0 and 1, the style at 2, the
        // skin at 3. These handles are made directly and so are not counted.
        gKept = &m_Keep;
        // The probe's OnGUI declares both windows in each of its passes.
        gActions["GUIProbe:OnGUI"] = [](MonoBehaviour&) {
            const std::vector<ScriptingGCHandle>& kept = *gKept;
            // Window 1 covers x from 0 to 100 and window 2 from 200 to 300, both 80 high. A press
            // at x 50 therefore hits windowA and one at 250 hits windowB.
            for (int id : {1, 2})
                DoWindow(GetGUIState(), id, Rectf(float(200 * (id - 1)), 0, 100, 80),
                         ScriptingGCHandleGetTarget(kept[size_t(id - 1)]), GUIContent(),
                         ScriptingGCHandleGetTarget(kept[2]), ScriptingGCHandleGetTarget(kept[3]), true);
            return false;
        };
        NewBehaviour("GUIProbe", &NewGameObject(true));
    }
    void TearDown() override
    {
        // The throwing window's name is a script static, so it is cleared for the next test.
        CallStatic("GUIStandIns", "SetThrowingWindow", {nullptr});
        // The base tears the GUI module down while the counting services are still installed, so
        // handles freed on the way out are counted too. Restoring the services earlier would leave
        // the final check wrong.
        MonoBehaviourGUITest::TearDown();
        // The skin is looked up through its handle, so it has to be destroyed before the handles
        // are freed.
        DestroyObjectWithChecks(FindLoadedObject(ScriptingObjectGetInstanceID(ScriptingGCHandleGetTarget(m_Keep[3]))));
        for (ScriptingGCHandle handle : m_Keep)
            ScriptingGCHandleFree(handle);
        GetGUIScriptingServices() = m_SavedServices;
        EXPECT_EQ(gHeldHandles, 0);
    }
    // One frame of the GUI: a queued press at (x, 10) and the repaint.
    void Frame(float x)
    {
        // At y 10 the press lies inside either window's height of 80.
        DispatchQueued(InputEvent::kMouseDown, x, 10);
        GetPlayerLoopHooks().slots[kHookGUIRepaint]();
        GetGUIEventManager().Clear();
    }

    static inline std::vector<ScriptingGCHandle>* gKept = nullptr;

private:
    GUIScriptingServices m_SavedServices;
    std::vector<ScriptingGCHandle> m_Keep;
};
}

TEST_F(MonoGUIWindowsTest, WindowFunctionsRunThroughTheManagedCallWindowDelegate)
{
    // x 250 falls in the second window, which is why the mouse-down pass adds only windowB to the
    // two layout calls.
    DispatchQueued(InputEvent::kMouseDown, 250, 10);
    std::vector<std::string> windowSteps;
    // rfind with position 0 matches only at the start of the step, which drops the probe's own
    // steps and the begin and end calls.
    for (const std::string& step : gSteps)
        if (step.rfind("window", 0) == 0)
            windowSteps.push_back(step);
    // Laid out front to back after the layout pass, the press to the window
    // under the mouse; each in the window's skin.
    EXPECT_EQ(windowSteps, (std::vector<std::string>{"windowA:1:True", "windowB:2:True", "windowB:2:True"}));
}

TEST_F(MonoGUIWindowsTest, TwoHundredFramesWithTwoWindowsHoldNoHandleBetweenEvents)
{
    for (int frame = 0; frame < 200; ++frame)
    {
        // Even frames press on windowB and odd ones on windowA, so focus and front order change
        // each time and the handles are tested in both orders.
        Frame(float(frame % 2 ? 50 : 250));
        // An assertion that stops the test, so the first leaking frame is named instead of every
        // one after it.
        ASSERT_EQ(gHeldHandles, 0) << "frame " << frame;
    }
}

TEST_F(MonoGUIWindowsTest, AThrowingWindowFunctionIsLoggedWithoutAnObjectAndTheFrameGoesOn)
{
    CallStatic("GUIStandIns", "SetThrowingWindow", {ScriptingStringNew("windowA")});
    LogCapture log;
    DispatchQueued(InputEvent::kMouseDown, 250, 10);
    auto exceptions = log.WithMode(kScriptingLogException);
    ASSERT_EQ(exceptions.size(), 1u) << "thrown in the layout pass only: the press went to the other window";
    // The window function is a delegate with no behaviour to point at, so the log entry carries ID
    // 0, unlike a throwing OnGUI.
    EXPECT_EQ(exceptions[0].instanceID, 0);
    EXPECT_NE(Joined(gSteps).find("EndGUIFromException:windowA:1:True failed"), std::string::npos) << Joined(gSteps);
    // The other window still ran, in the same frame as the failure.
    EXPECT_NE(Joined(gSteps).find("windowB:2"), std::string::npos);
    EXPECT_EQ(GetGUIState().onGUIDepth, 0);
}

TEST_F(MonoBehaviourGUITest, ScriptContentFillsTheScratchContent)
{
    auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    ScriptingObjectPtr managed = CallStatic(
        "GUIStandIns", "MakeContent",
        {ScriptingStringNew("t\u00e9xt"), ScriptingWrapperFor(texture), ScriptingStringNew("tip")});
    // The handle keeps the managed content alive for the second conversion; the native pointer
    // alone is not relied on for that.
    ScriptingGCHandle keep = ScriptingGCHandleNew(managed);
    GUIContent& content = ContentFromScript(managed);
    // The result is the shared scratch object, so the next conversion overwrites it. Check the
    // values before calling ContentFromScript again.
    EXPECT_EQ(&content, &GetScratchGUIContent());
    // The text is counted in characters, not UTF-8 bytes: the accented letter takes two bytes, yet
    // the length is 4 and index 1 holds 0xE9.
    ASSERT_EQ(content.text.length(), 4);
    EXPECT_EQ(content.text.text()[1], 0xE9);
    EXPECT_TRUE(content.text.owns());
    EXPECT_EQ(content.tooltip.length(), 3);
    // The image is kept as an instance ID, which is how a deleted texture can turn into 0 below
    // instead of a stale pointer.
    EXPECT_EQ(content.image, texture->GetInstanceID());
    DeleteSingleObject(texture);
    EXPECT_EQ(ContentFromScript(managed).image, 0) << "a texture that is gone";
    ScriptingGCHandleFree(keep);

    LogCapture log;
    // Null content still gives a usable, emptied result: nothing of the earlier text or tooltip
    // remains in the scratch object, and exactly one message is logged.
    GUIContent& none = ContentFromScript(nullptr);
    EXPECT_EQ(none.text.length(), 0);
    EXPECT_EQ(none.tooltip.length(), 0);
    EXPECT_EQ(none.image, 0);
    const std::vector<CapturedLog> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    // Only the start of the entry is compared, so text after the message does not matter.
    EXPECT_EQ(entries[0].text.rfind("GUIContent is null. Use GUIContent.none.", 0), 0u) << entries[0].text;
}
