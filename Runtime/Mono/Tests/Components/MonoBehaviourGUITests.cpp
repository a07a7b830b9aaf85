// Script components in the GUI dispatch: OnGUI behaviours join the GUI
// module's list when enabled, are framed by the managed BeginGUI and EndGUI
// (stand-ins in the test assembly), and a throwing OnGUI goes to
// EndGUIFromException and is logged with its behaviour's instance ID.
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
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
        m_Saved = common;
        common.beginGUI = TestMethod("GUIStandIns", "BeginGUI", 3);
        common.endGUI = TestMethod("GUIStandIns", "EndGUI", 1);
        common.endGUIFromException = TestMethod("GUIStandIns", "EndGUIFromException", 1);
        common.makeMasterEventCurrent = TestMethod("GUIStandIns", "MakeMasterEventCurrent", 0);
        common.setMouseMoved = TestMethod("GUIStandIns", "SetMouseMoved", 0);
        SetHandleExceptions(false);
    }
    void TearDown() override
    {
        DestroyMade();
        GetGUIEventManager().Clear();
        CleanupIMGUIModule();
        GetCommonScriptingClasses() = m_Saved;
        MonoBehaviourTest::TearDown();
    }

    static void SetHandleExceptions(bool handle)
    {
        uint8_t value = handle;
        CallStatic("GUIStandIns", "SetHandleExceptions", {&value});
    }
    // Queues one event and runs the frame's GUI dispatch (player-loop hook 458).
    static void DispatchQueued(int64_t type)
    {
        InputEvent event;
        event.type = type;
        GetGUIEventManager().QueueEvent(event);
        gSteps.clear();
        GetPlayerLoopHooks().slots[kHookGUIProcessEvents]();
    }
    // Makes the current GUI event used, as a control that consumed it does.
    static bool UseTheEvent(MonoBehaviour&)
    {
        InputEvent& current = *GetGUIState().currentEvent;
        if (current.type != InputEvent::kLayout)
            current.type = InputEvent::kUsed;
        return false;
    }

private:
    CommonScriptingClasses m_Saved;
};
}

TEST_F(MonoBehaviourGUITest, OnGUIRunsFramedByTheManagedBeginAndEndInALayoutAndAnEventPass)
{
    NewBehaviour("GUIProbe", &NewGameObject(true));
    DispatchQueued(InputEvent::kMouseDown);
    EXPECT_EQ(Joined(gSteps),
              "MakeMasterEventCurrent BeginGUI:0:1 GUIProbe:OnGUI EndGUI:1 BeginGUI:0:1 GUIProbe:OnGUI EndGUI:1");
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 1u) << "nobody used the event: it stays for the frame";
}

TEST_F(MonoBehaviourGUITest, AUsedEventLeavesTheQueueAndTellsTheMouseEvents)
{
    gActions["GUIProbe:OnGUI"] = UseTheEvent;
    NewBehaviour("GUIProbe", &NewGameObject(true));
    DispatchQueued(InputEvent::kMouseDown);
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0u);
    EXPECT_EQ(gSteps.back(), "SetMouseMoved");
}

TEST_F(MonoBehaviourGUITest, AThrowingOnGUIIsLoggedWithItsBehaviourAndTheNextOneRuns)
{
    gActions["GUIProbe:OnGUI"] = [](MonoBehaviour&) {
        return GetGUIState().currentEvent->type == InputEvent::kMouseDown;
    };
    MonoBehaviour& thrower = NewBehaviour("GUIProbe", &NewGameObject(true));
    NewBehaviour("OtherGUIProbe", &NewGameObject(true));
    LogCapture log;
    DispatchQueued(InputEvent::kMouseDown);
    auto exceptions = log.WithMode(kScriptingLogException);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].instanceID, thrower.GetInstanceID());
    const std::string steps = Joined(gSteps);
    EXPECT_NE(steps.find("GUIProbe:OnGUI EndGUIFromException:GUIProbe:OnGUI failed BeginGUI:0:1 OtherGUIProbe:OnGUI"),
              std::string::npos)
        << steps;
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
    common.beginGUI = common.endGUI = common.endGUIFromException = nullptr;
    common.makeMasterEventCurrent = common.setMouseMoved = nullptr;
    gActions["GUIProbe:OnGUI"] = [](MonoBehaviour&) { return true; };
    NewBehaviour("GUIProbe", &NewGameObject(true));
    LogCapture log;
    DispatchQueued(InputEvent::kMouseDown);
    EXPECT_EQ(Joined(gSteps), "GUIProbe:OnGUI GUIProbe:OnGUI");
    EXPECT_EQ(log.WithMode(kScriptingLogException).size(), 2u);
}

TEST_F(MonoBehaviourGUITest, DisabledAndDestroyedBehavioursLeaveTheDispatch)
{
    MonoBehaviour& disabled = NewBehaviour("GUIProbe", &NewGameObject(true));
    disabled.SetEnabled(false);
    NewBehaviour("OtherGUIProbe", &NewGameObject(true));
    // The first OnGUI of the mouse-down pass destroys the behaviour that would run next.
    static int victim;
    MonoBehaviour& doomed = NewBehaviour("GUIProbe", &NewGameObject(true));
    victim = doomed.GetGameObjectInstanceID();
    gActions["OtherGUIProbe:OnGUI"] = [](MonoBehaviour&) {
        if (GetGUIState().currentEvent->type == InputEvent::kMouseDown && victim != 0)
        {
            DestroyObjectWithChecks(FindLoadedObject(victim));
            victim = 0;
        }
        return false;
    };
    DispatchQueued(InputEvent::kMouseDown);
    std::vector<std::string> onGUICalls;
    for (const std::string& step : gSteps)
        if (step.find(":OnGUI") != std::string::npos)
            onGUICalls.push_back(step);
    EXPECT_EQ(onGUICalls, (std::vector<std::string>{"OtherGUIProbe:OnGUI", "GUIProbe:OnGUI", "OtherGUIProbe:OnGUI"}));
}
