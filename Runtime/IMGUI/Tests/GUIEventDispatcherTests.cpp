// The OnGUI dispatch over fake behaviours (GUIFakeBehaviours.h), with
// stand-ins for the window steps where a test follows their turns.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/IMGUI/GUIEventDispatcher.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIScriptingServices.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/Tests/GUIFakeBehaviours.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"

namespace
{
const int kHint = 77;
const int kKeyboardFocus = 1;

// The journal lists the calls in order, each with the event type the behaviour saw. The numbers in
// the expectations are 0 for mouse down, 1 for mouse up, 4 for key down, 7 for repaint, 8 for
// layout and 12 for a used event.
class DispatchTest : public FakeBehaviourTest
{
protected:
    // Window steps that write "windows begin:<type>" and "windows end:<type>".
    void RecordWindowSteps()
    {
        dispatcher().windowSteps.begin = [](GUIState& s) {
            GUIJournal().push_back("windows begin:" + std::to_string(s.currentEvent->type));
        };
        dispatcher().windowSteps.end = [](GUIState& s) {
            GUIJournal().push_back("windows end:" + std::to_string(s.currentEvent->type));
        };
    }
    // Gives keyboard focus to `id` the way a control does: during a dispatch.
    void SetKeyboardFocus(int id)
    {
        // Static, because the step below captures nothing and still has to read the value.
        static int focus;
        focus = id;
        dispatcher().windowSteps.begin = [](GUIState& s) { s.keyboardControl = focus; };
        // At least one behaviour must have been added, since the window steps do not run without
        // any. A drag leaves the focus alone, whereas an unused mouse down would clear it, and the
        // step is removed afterwards so that the dispatch under test does not set the focus again.
        InputEvent drag = Event(InputEvent::kMouseDrag);
        dispatcher().DispatchEvent(drag, true);
        dispatcher().windowSteps.begin = nullptr;
        ASSERT_EQ(state().keyboardControl, id);
    }
};
}

TEST(IMGUIModule, SetsItsLoopHooksAtStartAndClearsThemAtCleanUp)
{
    InitializeIMGUIModule();
    EXPECT_NE(GetPlayerLoopHooks().slots[kHookGUIProcessEvents], nullptr);
    EXPECT_NE(GetPlayerLoopHooks().slots[kHookGUIRepaint], nullptr);
    EXPECT_NE(GetPlayerLoopServices().clearGUIEventQueue, nullptr);
    EXPECT_NE(GetIIMGUI(), nullptr);
    // The objects behind these pointers are freed here, so every hook, callback and global pointer
    // has to be null afterwards.
    CleanupIMGUIModule();
    EXPECT_EQ(GetPlayerLoopHooks().slots[kHookGUIProcessEvents], nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().slots[kHookGUIRepaint], nullptr);
    EXPECT_EQ(GetPlayerLoopServices().clearGUIEventQueue, nullptr);
    EXPECT_EQ(GetIIMGUI(), nullptr);
    EXPECT_EQ(GetGUIStatePtr(), nullptr);
}

TEST_F(DispatchTest, WithoutBehavioursOnlyTheCurrentEventAndTheMouseFlagChange)
{
    int windowSteps = 0;
    static int* counter;
    counter = &windowSteps;
    dispatcher().windowSteps.begin = [](GUIState&) { ++*counter; };
    state().keyboardControl = 0;
    // An arbitrary mark: it would change if the dispatch began any OnGUI work.
    state().depth = 5;
    InputEvent down = Event(InputEvent::kMouseDown, 3, 4);
    dispatcher().DispatchEvent(down, true);
    EXPECT_EQ(down.type, InputEvent::kMouseDown);
    EXPECT_EQ(state().currentEvent->mousePosition[0], 3.0f);
    EXPECT_FALSE(dispatcher().UsedMouseLastEvent());
    EXPECT_EQ(state().depth, 5);
    EXPECT_EQ(windowSteps, 0);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(DispatchTest, ANonLayoutUserStopsTheEventBeforeLayoutBehavioursButLayoutRuns)
{
    Add("L");
    Add("N", false).onGUI = UseEvent();
    InputEvent down = Event(InputEvent::kMouseDown);
    dispatcher().DispatchEvent(down, true);
    // Behaviours without layout get the real event first. N uses it, so L is left with its layout
    // call and never sees type 0; the layout call itself is not skipped.
    EXPECT_EQ(Journal(), (std::vector<std::string>{Call("N", 0), Call("L", 8), "mouse moved"}));
    EXPECT_EQ(down.type, InputEvent::kUsed);
    EXPECT_TRUE(dispatcher().UsedMouseLastEvent());
}

TEST_F(DispatchTest, LayoutBehavioursRunByDepthAndStopAtTheFirstUser)
{
    FakeGUIBehaviour& deep = Add("deep");
    // Leaves layout events alone and uses all others, so a call that reached this behaviour with
    // the mouse up would show in the journal.
    deep.onGUI = [](GUIState& s) { s.depth = 5; s.currentEvent->type = s.currentEvent->type == 8 ? 8 : 12; };
    Add("shallow").onGUI = [](GUIState& s) { s.depth = -3; };
    Add("middle").onGUI = UseEvent();
    InputEvent up = Event(InputEvent::kMouseUp);
    dispatcher().DispatchEvent(up, true);
    // Layout runs in the order of adding and sets the depths. The mouse up then goes from the
    // lowest depth upwards: shallow at -3, then middle, which sets no depth and uses the event, so
    // deep at 5 is not called again.
    EXPECT_EQ(Journal(), (std::vector<std::string>{Call("deep", 8), Call("shallow", 8), Call("middle", 8),
                                                   Call("shallow", 1), Call("middle", 1), "mouse moved"}));
    EXPECT_EQ(up.type, InputEvent::kUsed);
}

TEST_F(DispatchTest, RepaintGoesBackToFrontFromTheNewestQueuedEvent)
{
    Add("front").onGUI = [](GUIState& s) { s.depth = 0; };
    Add("back").onGUI = [](GUIState& s) { s.depth = 2; };
    // Two moves at different places: a repaint has no mouse position of its own and must take that
    // of the newer one, (8, 9).
    GetGUIEventManager().QueueEvent(Event(InputEvent::kMouseMove, 1, 1));
    GetGUIEventManager().QueueEvent(Event(InputEvent::kMouseMove, 8, 9));
    dispatcher().ProcessQueuedEvents();
    // Drops what the queue processing wrote, so that only the repaint's calls are compared.
    GUIJournal().clear();
    GetPlayerLoopHooks().slots[kHookGUIRepaint]();
    // Depth 2 is drawn before depth 0, the reverse of the order for input, so the lowest depth
    // ends up on top.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{Call("front", 8), Call("back", 8), Call("back", 7), Call("front", 7)}));
    EXPECT_EQ(dispatcher().GetLastEvent().mousePosition[0], 8.0f);
    EXPECT_FALSE(dispatcher().UsedMouseLastEvent());
}

TEST_F(DispatchTest, QueuedEventsMovesSkippedUsedOnesErasedTheRestKept)
{
    Add("clicker").onGUI = [](GUIState& s) {
        if (s.currentEvent->type == InputEvent::kMouseDown)
            s.currentEvent->type = InputEvent::kUsed;
    };
    GUIEventManager& queue = GetGUIEventManager();
    // The x coordinate marks each event. The move at 1 is not dispatched but stays, the two mouse
    // downs at 2 and 4 are used and erased, and the mouse up at 3 is dispatched and stays because
    // nobody uses it.
    queue.QueueEvent(Event(InputEvent::kMouseMove, 1));
    queue.QueueEvent(Event(InputEvent::kMouseDown, 2));
    queue.QueueEvent(Event(InputEvent::kMouseUp, 3));
    queue.QueueEvent(Event(InputEvent::kMouseDown, 4));
    GetPlayerLoopHooks().slots[kHookGUIProcessEvents]();
    for (const std::string& call : Journal())
        EXPECT_NE(call, Call("clicker", InputEvent::kMouseMove));
    ASSERT_EQ(queue.GetEventCount(), 2u);
    EXPECT_EQ(queue.GetEventAt(0).mousePosition[0], 1.0f);  // the move
    EXPECT_EQ(queue.GetEventAt(1).mousePosition[0], 3.0f);  // the unused up
    GetPlayerLoopServices().clearGUIEventQueue();
    EXPECT_EQ(queue.GetEventCount(), 0u);
}

TEST_F(DispatchTest, AnOnGUIThatPopsTheQueueLosesNoOtherEvent)
{
    // The first behaviour pops the oldest event while the second event is
    // dispatched, and uses the third: exactly those two leave the queue.
    Add("popper").onGUI = [](GUIState& s) {
        // By now event 1 has been dispatched and is still queued. Popping it moves the others down
        // one place, so a loop that only counted positions would step over event 3 or erase the
        // wrong one.
        if (s.currentEvent->type == InputEvent::kKeyDown && s.currentEvent->keyCode == 2)
        {
            InputEvent popped;
            GetGUIEventManager().PopEvent(popped);
        }
        if (s.currentEvent->type == InputEvent::kKeyDown && s.currentEvent->keyCode == 3)
            s.currentEvent->type = InputEvent::kUsed;
    };
    GUIEventManager& queue = GetGUIEventManager();
    for (uint16_t code = 1; code <= 4; ++code)
    {
        InputEvent key = Key('a');
        key.keyCode = code;
        queue.QueueEvent(key);
    }
    // Event 1 goes by the pop and event 3 by being used, which leaves 2 and 4.
    dispatcher().ProcessQueuedEvents();
    std::vector<int> left;
    for (size_t i = 0; i < queue.GetEventCount(); ++i)
        left.push_back(queue.GetEventAt(i).keyCode);
    EXPECT_EQ(left, (std::vector<int>{2, 4}));
    // Every event was dispatched once, none twice.
    EXPECT_EQ(std::count(GUIJournal().begin(), GUIJournal().end(), Call("popper", 4)), 4);
}

TEST_F(DispatchTest, PressesReleasesAndKeysSetTheLastInputTimeMovesAndDragsDoNot)
{
    // Static so that the clock function, which captures nothing, can read the time the test sets.
    static double hostNow;
    hostNow = 100.0;
    TimeManager::SetHostClock([] { return hostNow; });
    TimeManager time(kMemBaseObject, 0);
    time.ResetTime(true);
    GetManagerContext().SetManager(kTimeManagerSlot, &time);
    Add("idle");
    struct Case
    {
        int64_t type;
        double lastInputTime;  // after the frame whose real time is 2.5 s later than the previous
    };
    // The host clock starts at 100 and gains 2.5 s per case. The mouse down comes at 2.5 s after
    // the reset; the move and the drag leave that value; the mouse up is the fourth case, 4 * 2.5
    // = 10; the key down gives 12.5, which the repaint at 15 does not change.
    const Case cases[] = {{InputEvent::kMouseDown, 2.5}, {InputEvent::kMouseMove, 2.5}, {InputEvent::kMouseDrag, 2.5},
                          {InputEvent::kMouseUp, 10.0}, {InputEvent::kKeyDown, 12.5}, {InputEvent::kRepaint, 12.5}};
    for (const Case& c : cases)
    {
        hostNow += 2.5;
        GetGUIEventManager().QueueEvent(Event(c.type));
        dispatcher().ProcessQueuedEvents();
        // Unused events stay queued, so without this the mouse down would be dispatched again in
        // the next case and set the time anew.
        GetGUIEventManager().Clear();
        EXPECT_DOUBLE_EQ(GetLastInputTime(), c.lastInputTime) << c.type;
    }
    // The time manager is a local object, so the slot must be emptied before the test returns.
    GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
    TimeManager::SetHostClock(nullptr);
}

TEST_F(DispatchTest, AnUnusedMouseDownClearsKeyboardFocus)
{
    Add("idle");
    struct Case
    {
        int64_t type;
        int focusAfter;
    };
    for (const Case& c : {Case{InputEvent::kMouseDown, 0}, Case{InputEvent::kMouseUp, 42}})
    {
        // Set again for each case, since the mouse down of the first one has already cleared it.
        SetKeyboardFocus(42);
        InputEvent event = Event(c.type);
        dispatcher().DispatchEvent(event, true);
        EXPECT_EQ(state().keyboardControl, c.focusAfter) << c.type;
    }
}

TEST_F(DispatchTest, TabAndShiftTabMoveKeyboardFocusAcrossBehaviours)
{
    static std::vector<int> firstIDs, secondIDs;
    // Captures the vector by reference, so the IDs are refreshed in every pass. Both behaviours
    // use the same two hints and still get different IDs, because each has its own ID list.
    auto twoFields = [](std::vector<int>& ids) {
        return [&ids](GUIState& s) {
            ids = {GetControlID(s, kHint, kKeyboardFocus), GetControlID(s, kHint + 1, kKeyboardFocus)};
        };
    };
    Add("first").onGUI = twoFields(firstIDs);
    Add("second").onGUI = twoFields(secondIDs);
    InputEvent layout = Event(InputEvent::kMouseDrag);
    // Has to run before the table below is built, as the table copies the IDs out of the vectors.
    dispatcher().DispatchEvent(layout, true);  // gives the controls their IDs

    struct Case
    {
        const char* name;
        int focus;
        int modifiers;
        int expected;
    };
    // With the IDs 1 and 2 in the first behaviour and 3 and 4 in the second, Tab on 2 leads to 3
    // and Tab on 4 back to 1; Shift+Tab on 3 leads to 2 and on 1 to 4.
    const Case cases[] = {
        {"Tab moves to the next control", firstIDs[0], 0, firstIDs[1]},
        {"Tab crosses into the next behaviour", firstIDs[1], 0, secondIDs[0]},
        {"Tab on the last control wraps to the first behaviour", secondIDs[1], 0, firstIDs[0]},
        {"Shift+Tab goes back", secondIDs[0], 1, firstIDs[1]},
        {"Shift+Tab on the first control wraps to the last", firstIDs[0], 1, secondIDs[1]},
    };
    for (const Case& c : cases)
    {
        SetKeyboardFocus(c.focus);
        // 9 is the tab character, and modifier 1 turns it into Shift+Tab.
        InputEvent tab = Key(9, c.modifiers);
        dispatcher().DispatchEvent(tab, true);
        EXPECT_EQ(state().keyboardControl, c.expected) << c.name;
    }
}

TEST_F(DispatchTest, TabWithoutFocusableControlsClearsFocus)
{
    // Focus type 0 keeps the control out of Tab's reach, so the search finds nothing, returns 0,
    // and the old focus on 9 is lost.
    Add("passive").onGUI = [](GUIState& s) { GetControlID(s, kHint, 0); };
    SetKeyboardFocus(9);
    InputEvent tab = Key(9);
    dispatcher().DispatchEvent(tab, true);
    EXPECT_EQ(state().keyboardControl, 0);
}

TEST_F(DispatchTest, AThrowingOnGUIIsLoggedUnusedAndTheNextOneRuns)
{
    FakeGUIBehaviour& thrower = Add("thrower");
    thrower.onGUI = [](GUIState& s) {
        // Pushed without a pop, as when a script throws inside a group; the stack must be empty
        // again afterwards all the same.
        s.clipState.Push(Rectf(0, 0, 5, 5), Vector2f(), Vector2f(), false);
        s.currentEvent->type = s.currentEvent->type == 8 ? 8 : 12;
    };
    thrower.throws = true;
    Add("next");
    FakeScripting::endGUIFromExceptionAnswer = false;
    InputEvent down = Event(InputEvent::kMouseDown);
    dispatcher().DispatchEvent(down, true);
    const std::string logged = "logged:" + std::to_string(thrower.GetInstanceID());
    // DoBehaviourGUI answers false after an unhandled exception even though the script marked the
    // event as used. The dispatch therefore goes on to the next behaviour, which sees type 12. The
    // exception is logged once per call, for the layout and for the mouse down.
    EXPECT_EQ(Journal(), (std::vector<std::string>{Call("thrower", 8), logged, Call("next", 8), Call("thrower", 0),
                                                   logged, Call("next", 12), "mouse moved"}));
    EXPECT_TRUE(state().clipState.GetStack().empty());
    EXPECT_EQ(state().onGUIDepth, 0);
    EXPECT_EQ(state().currentIDList, nullptr);
}

TEST_F(DispatchTest, AnExceptionTheGUIHandledIsNotLogged)
{
    Add("thrower").throws = true;
    FakeScripting::endGUIFromExceptionAnswer = true;
    InputEvent down = Event(InputEvent::kMouseDown);
    dispatcher().DispatchEvent(down, true);
    // The thrower did not use the event, so there is no "mouse moved" entry either.
    EXPECT_EQ(Journal(), (std::vector<std::string>{Call("thrower", 8), Call("thrower", 0)}));
}

TEST_F(DispatchTest, MissingOptionalManagedMethodsLeaveTheDispatchRunning)
{
    // Installs the services without the optional callbacks. The exception then has nobody to
    // handle or log it, and the behaviour after the thrower must still get the event and be able
    // to use it.
    FakeScripting::Install(false);
    FakeGUIBehaviour& thrower = Add("thrower");
    thrower.throws = true;
    Add("user").onGUI = UseEvent();
    InputEvent down = Event(InputEvent::kMouseDown);
    dispatcher().DispatchEvent(down, true);
    EXPECT_EQ(down.type, InputEvent::kUsed);
    EXPECT_TRUE(dispatcher().UsedMouseLastEvent());
}

TEST_F(DispatchTest, UsingTheMouseTellsTheMouseEvents)
{
    Add("user").onGUI = UseEvent();
    InputEvent down = Event(InputEvent::kMouseDown);
    dispatcher().DispatchEvent(down, true);
    EXPECT_EQ(Journal().back(), "mouse moved");
}

TEST_F(DispatchTest, ABehaviourDestroyedByAnEarlierOnGUIIsNotCalled)
{
    FakeGUIBehaviour& killer = Add("killer");
    FakeGUIBehaviour* victim = &Add("victim");
    // Static for the same reason as elsewhere: the OnGUI function captures nothing.
    static std::function<void()> destroyVictim;
    destroyVictim = [this, victim] { Destroy(victim); };
    killer.onGUI = [](GUIState& s) {
        // Waits for the mouse down, so the victim has already had its layout call and taken its
        // place in this dispatch when it is destroyed.
        if (s.currentEvent->type == InputEvent::kMouseDown && destroyVictim)
        {
            destroyVictim();
            destroyVictim = nullptr;
        }
    };
    InputEvent down = Event(InputEvent::kMouseDown);
    dispatcher().DispatchEvent(down, true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{Call("killer", 8), Call("victim", 8), Call("killer", 0)}));
    InputEvent again = Event(InputEvent::kMouseUp);
    dispatcher().DispatchEvent(again, true);
    // The victim was added after the killer, so if it were still called, its entry would be the
    // last one.
    EXPECT_EQ(Journal().back(), Call("killer", 1));
}

TEST_F(DispatchTest, WindowsAtDepthOneTakeInputFirstAndDrawLast)
{
    RecordWindowSteps();
    Add("A");
    Add("B");
    InputEvent down = Event(InputEvent::kMouseDown);
    dispatcher().DispatchEvent(down, true);
    // Neither behaviour sets a depth, so both share the windows' depth. For input the windows
    // begin before A and end right after it, ahead of B; in the repaint they end after both, which
    // draws them on top.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"windows begin:8", Call("A", 8), Call("B", 8), "windows end:8",
                                                   "windows begin:0", Call("A", 0), "windows end:0", Call("B", 0)}));
    GUIJournal().clear();
    dispatcher().Repaint();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"windows begin:8", Call("A", 8), Call("B", 8), "windows end:8",
                                                   "windows begin:7", Call("B", 7), Call("A", 7), "windows end:7"}));
}

TEST_F(DispatchTest, WindowsTakeTheirTurnByDepth)
{
    RecordWindowSteps();
    // A stays below the windows (depth 0), B above them (depth 2).
    Add("A").onGUI = [](GUIState& s) { s.depth = 0; };
    Add("B").onGUI = [](GUIState& s) { s.depth = 2; };
    InputEvent down = Event(InputEvent::kMouseDown);
    dispatcher().DispatchEvent(down, true);
    // Input goes upwards by depth: A at 0, then the windows, whose two steps enclose B at 2. The
    // repaint goes downwards, so the windows are drawn over B, and A, drawn last, lies over the
    // windows.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"windows begin:8", Call("A", 8), Call("B", 8), "windows end:8",
                                                   Call("A", 0), "windows begin:0", Call("B", 0), "windows end:0"}));
    GUIJournal().clear();
    dispatcher().Repaint();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"windows begin:8", Call("A", 8), Call("B", 8), "windows end:8",
                                                   "windows begin:7", Call("B", 7), "windows end:7", Call("A", 7)}));
}
