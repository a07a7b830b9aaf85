// GUI windows in the dispatch, over fake behaviours (GUIFakeBehaviours.h)
// and a fake script layer for the windows: strong handles are counted
// numbers, a window function is a C++ function written to the journal as
// "<window name>:<event type>", and a managed style is the native record
// itself.
#include <gtest/gtest.h>

#include <map>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/IMGUI/GUIScriptingServices.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/Tests/GUIFakeBehaviours.h"

namespace
{
// Tests how windows are declared, ordered, focused, moved and released when events run through the
// dispatcher. A test fills `declared`; the declaring behaviour turns the entries into DoWindow
// calls in each of its passes, and the dispatch then reaches CallWindowDelegate, which writes to
// the journal and runs the test's body. Tests read the journal, the window list and the returned
// rectangles. The handle map is global: the fixture's constructor clears it and its destructor
// expects it empty, so a leaked handle fails whichever test caused it.
const char* const kNestedWindowError =
    "GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a OnGUI code path.";
const int kFocusable = 1;
// Base hint for GetControlID; tests add 1 or 2 to it so that controls in one pass have different
// hints.
const int kHint = 31;

// Stands in for a script delegate. `throws` does not raise a C++ exception: the body runs to its
// end and the call then returns an exception pointer, as a script call would report it.
struct FakeWindowFunction
{
    std::string name;
    std::function<void(GUIState&)> body;  // null: the window does nothing
    bool throws = false;
};

// Passes a native pointer off as a script object. The fakes just store it and cast it back, so it
// need not point to a real one, and null stays null.
ScriptingObjectPtr AsObject(void* pointer)
{
    return reinterpret_cast<ScriptingObjectPtr>(pointer);
}

// Strong handles: numbers with the object they hold; the map is what is held.
std::map<ScriptingGCHandle, ScriptingObjectPtr> gHandles;
// Not reset between tests, so a handle number is not handed out again and a stale one can't match
// a later window's object.
ScriptingGCHandle gNextHandle = 1;
int gHandlesTaken = 0;
// An arbitrary non-null address that marks "an exception happened"; the code here does not read
// through it.
ScriptingExceptionPtr const kWindowException = reinterpret_cast<ScriptingExceptionPtr>(0x2000);

// `at` throws for a handle that is no longer held, so calling a window after its references were
// released shows up at once. The journal entry is written before the body runs, so it keeps the
// type the window was handed even if the body marks the event used.
ScriptingExceptionPtr CallWindowDelegate(ScriptingGCHandle function, int id, ScriptingGCHandle skin, int forceRect,
                                         float width, float height, ScriptingGCHandle style)
{
    auto* window = reinterpret_cast<FakeWindowFunction*>(gHandles.at(function));
    GUIState& state = GetGUIState();
    GUIJournal().push_back(Call(window->name.c_str(), state.currentEvent->type));
    if (window->body)
        window->body(state);
    return window->throws ? kWindowException : nullptr;
}

void InstallWindowServices()
{
    GUIScriptingServices& services = GetGUIScriptingServices();
    // Taking the same object twice gives two separate handles, and each has to be freed. The
    // running total in gHandlesTaken lets a test count them.
    services.newStrongHandle = [](ScriptingObjectPtr object) {
        ++gHandlesTaken;
        gHandles[gNextHandle] = object;
        return gNextHandle++;
    };
    // Exactly one entry must go, so freeing a handle twice, or one that was not taken, fails the
    // test.
    services.freeHandle = [](ScriptingGCHandle handle) { EXPECT_EQ(gHandles.erase(handle), 1u) << handle; };
    services.styleFromHandle = [](ScriptingGCHandle handle) {
        auto found = gHandles.find(handle);
        return found != gHandles.end() ? reinterpret_cast<GUIStyle*>(found->second) : nullptr;
    };
    services.callWindowDelegate = CallWindowDelegate;
}

class WindowsTest : public FakeBehaviourTest
{
protected:
    WindowsTest()
    {
        // The last test's leftovers are cleared before the services go in, and the services must
        // be in place before the first dispatch declares a window.
        gHandles.clear();
        gHandlesTaken = 0;
        InstallWindowServices();
        // The behaviour declares every window of `declared` in each of its passes.
        Add("declarer").onGUI = [this](GUIState& s) {
            // `declared` is read afresh in each pass, so a test can add or drop windows between
            // dispatches. `returned` keeps the rectangle of the latest pass.
            for (const Declared& d : declared)
                returned[d.id] = DoWindow(s, d.id, d.rect, AsObject(d.function), GUIContent(), AsObject(&style),
                                          AsObject(&skin), true);
        };
    }
    ~WindowsTest() override
    {
        // The behaviours go first, so nothing declares windows while the module is cleaned up. The
        // loop relies on Destroy taking the behaviour out of the list.
        while (!behaviours.empty())
            Destroy(behaviours.back());
        CleanupIMGUIModule();  // frees the windows with whatever handles they still hold
        EXPECT_TRUE(gHandles.empty()) << "handles left";
    }

    struct Declared
    {
        int id;
        Rectf rect;
        FakeWindowFunction* function;
    };
    void Declare(int id, const Rectf& rect, FakeWindowFunction& function)
    {
        declared.push_back(Declared{id, rect, &function});
    }
    // One input event and the frame's repaint.
    void Frame(int64_t type, float x, float y)
    {
        InputEvent event = Event(type, x, y);
        dispatcher().DispatchEvent(event, true);
        InputEvent repaint = Event(InputEvent::kRepaint, x, y);
        dispatcher().DispatchEvent(repaint, false);
    }
    void Dispatch(int64_t type, float x = 0, float y = 0)
    {
        InputEvent event = Event(type, x, y);
        dispatcher().DispatchEvent(event, true);
    }
    // A dispatch whose only window work is the layout pass: a mouse move away from every window.
    void LayoutOnly() { Dispatch(InputEvent::kMouseMove, 5000, 5000); }
    // The window IDs from the front.
    std::vector<int> Order() const
    {
        // Empty when no window list exists yet, which looks the same as a list without windows.
        std::vector<int> ids;
        if (const GUIWindowList* list = GetGUIEventDispatcherPtr()->GetWindows())
            for (const auto& window : list->windows)
                ids.push_back(window->id);
        return ids;
    }
    int Focused() const
    {
        const GUIWindowList* list = GetGUIEventDispatcherPtr()->GetWindows();
        // The value -1 covers both cases: no window list, and a list where no window has the
        // focus.
        return list ? list->focusedWindowID : -1;
    }
    // The window calls of the journal, in order.
    std::vector<std::string> WindowCalls(const std::string& prefix = "window") const
    {
        std::vector<std::string> calls;
        for (const std::string& entry : GUIJournal())
            if (entry.rfind(prefix, 0) == 0)
                calls.push_back(entry);
        return calls;
    }

    // The name has to begin with "window" for WindowCalls to find its entries by default.
    FakeWindowFunction a{"windowA", nullptr};
    FakeWindowFunction b{"windowB", nullptr};
    GUIStyle style;
    // Only its address is used, as a distinct object for the skin handle to hold.
    int skin = 0;
    std::vector<Declared> declared;
    std::map<int, Rectf> returned;
};
}

TEST_F(WindowsTest, TwoNewWindowsKeepTheirOrderAndAClickBringsTheBackOneForwardWithTheFocus)
{
    Declare(1, Rectf(0, 0, 100, 100), a);
    Declare(2, Rectf(50, 50, 100, 100), b);
    LayoutOnly();
    EXPECT_EQ(Order(), (std::vector<int>{1, 2})) << "both at depth -1: declaration order";
    EXPECT_EQ(Focused(), -1);

    struct Case
    {
        const char* name;
        float x, y;
        std::vector<int> order;
        int focused;
        std::string pressed;  // the window that got the press, "" for none
    };
    // The cases build on each other. Window 2 covers 50 to 150, so 120,120 hits it alone and
    // brings it forward; 60,60 lies in both and goes to 2, now in front; 10,10 lies in window 1
    // alone and brings it back. The click at 300,300 clears the focus but leaves the order.
    const Case cases[] = {
        {"a click on the back window", 120, 120, {2, 1}, 2, "windowB:0"},
        {"a click where both lie goes to the front one", 60, 60, {2, 1}, 2, "windowB:0"},
        {"a click on the other", 10, 10, {1, 2}, 1, "windowA:0"},
        {"a click outside every window", 300, 300, {1, 2}, -1, ""},
    };
    for (const Case& c : cases)
    {
        GUIJournal().clear();
        Dispatch(InputEvent::kMouseDown, c.x, c.y);
        EXPECT_EQ(Order(), c.order) << c.name;
        EXPECT_EQ(Focused(), c.focused) << c.name;
        std::vector<std::string> presses;
        for (const std::string& call : WindowCalls())
            if (call.find(":0") != std::string::npos)
                presses.push_back(call);
        EXPECT_EQ(presses, c.pressed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.pressed})
            << c.name;
    }
}

TEST_F(WindowsTest, AWindowNotDeclaredInALayoutPassGoesAtItsEndWithItsFocus)
{
    Declare(1, Rectf(0, 0, 100, 100), a);
    Declare(2, Rectf(200, 0, 100, 100), b);
    Dispatch(InputEvent::kMouseDown, 250, 50);
    ASSERT_EQ(Focused(), 2);
    // The next dispatch's layout pass declares window 1 alone, which is what makes window 2
    // disappear.
    declared.pop_back();
    GUIJournal().clear();
    Dispatch(InputEvent::kMouseUp, 250, 50);
    EXPECT_EQ(Order(), (std::vector<int>{1}));
    EXPECT_EQ(Focused(), -1);
    // The release at 250,50 lies where window 2 was. No window is there now, so the journal holds
    // window A's layout call and no release.
    EXPECT_EQ(WindowCalls(), (std::vector<std::string>{"windowA:8"})) << "the other is not laid out any more";
}

TEST_F(WindowsTest, MoveWindowWinsOverTheNextDoWindowOnce)
{
    static Rectf moved;
    Declare(1, Rectf(0, 0, 100, 100), a);
    LayoutOnly();
    // A function of a window moves it (as dragging does) before the next DoWindow.
    a.body = [](GUIState& s) {
        // The window's function sees the press before the declaring behaviour does, so the move
        // happens between the layout pass's DoWindow and the next one.
        if (s.currentEvent->type == InputEvent::kMouseDown)
        {
            MoveWindow(s, 1, Rectf(30, 40, 100, 100));
            moved = GetWindowRect(s, 1);
        }
    };
    Dispatch(InputEvent::kMouseDown, 10, 10);
    EXPECT_EQ(moved, Rectf(30, 40, 100, 100));
    // The behaviour still declares 0,0, but its DoWindow after the press returns 30,40.
    EXPECT_EQ(returned[1], Rectf(30, 40, 100, 100)) << "the DoWindow after the move keeps the moved rectangle";
    a.body = nullptr;
    Dispatch(InputEvent::kMouseUp, 10, 10);
    // The move was used up by the previous DoWindow, so the declared rectangle counts again.
    EXPECT_EQ(returned[1], Rectf(0, 0, 100, 100)) << "and only once";
}

TEST(GUIWindowList, MoveWindowMovesOnlyToAnotherRectangle)
{
    GUIControlState controls;
    // Works on a bare state with no dispatcher, so the window list doesn't exist until the first
    // DoWindow creates it.
    GUIState state{controls};
    EXPECT_EQ(GetWindowRect(state, 1), Rectf(0, 0, 0, 0)) << "no window list";
    MoveWindow(state, 1, Rectf(1, 2, 3, 4));
    EXPECT_EQ(GetWindowRect(state, 1), Rectf(0, 0, 0, 0)) << "no such window";
    DoWindow(state, 1, Rectf(0, 0, 100, 100), nullptr, GUIContent(), nullptr, nullptr, false);
    MoveWindow(state, 1, Rectf(0, 0, 100, 100));
    // Had the move to an equal rectangle been recorded, this call would return 0,0 instead of the
    // declared 5,5.
    EXPECT_EQ(DoWindow(state, 1, Rectf(5, 5, 100, 100), nullptr, GUIContent(), nullptr, nullptr, false),
              Rectf(5, 5, 100, 100))
        << "a move to the same rectangle is none";
    // One pixel more in height is enough to count as a move, and the next DoWindow returns 101
    // although 100 is declared.
    MoveWindow(state, 1, Rectf(5, 5, 100, 101));
    EXPECT_EQ(GetWindowRect(state, 1), Rectf(5, 5, 100, 101));
    EXPECT_EQ(DoWindow(state, 1, Rectf(5, 5, 100, 100), nullptr, GUIContent(), nullptr, nullptr, false),
              Rectf(5, 5, 100, 101));
    EXPECT_EQ(GetWindowRect(state, 2), Rectf(0, 0, 0, 0));
}

TEST_F(WindowsTest, ADragThatStartedInAWindowStaysWithTheFocusedWindow)
{
    static int grabbed;
    Declare(1, Rectf(0, 0, 100, 100), a);
    Declare(2, Rectf(200, 0, 100, 100), b);
    // A control of window A takes the mouse on a press and lets it go on the release.
    a.body = [](GUIState& s) {
        if (s.currentEvent->type == InputEvent::kMouseDown)
            s.controlState->hotControl = grabbed = GetControlID(s, kHint, 0);
        if (s.currentEvent->type == InputEvent::kMouseUp)
            s.controlState->hotControl = 0;
    };
    Dispatch(InputEvent::kMouseDown, 50, 50);
    ASSERT_NE(GetGUIState().controlState->hotControl, 0);
    struct Case
    {
        const char* name;
        int64_t type;
        float x;
        std::vector<std::string> calls;
    };
    // Each dispatch first lays out both windows (type 8). While the control is hot, the drag (3)
    // and the release (1) go to window A even at x 250, over window B, or at 500, over none. After
    // the release a drag at 250 goes to the window under the mouse, B.
    const Case cases[] = {
        {"a drag over the other window", InputEvent::kMouseDrag, 250, {"windowA:8", "windowB:8", "windowA:3"}},
        {"a drag outside every window", InputEvent::kMouseDrag, 500, {"windowA:8", "windowB:8", "windowA:3"}},
        {"the release", InputEvent::kMouseUp, 250, {"windowA:8", "windowB:8", "windowA:1"}},
        {"a drag without a hot control", InputEvent::kMouseDrag, 250, {"windowA:8", "windowB:8", "windowB:3"}},
    };
    for (const Case& c : cases)
    {
        GUIJournal().clear();
        Dispatch(c.type, c.x, 50);
        EXPECT_EQ(WindowCalls(), c.calls) << c.name;
    }
}

TEST_F(WindowsTest, APressOnAWindowStaysWithItAndNeverReachesTheControlsBehindIt)
{
    // The declaring behaviour stands for a button lying behind the windows:
    // it notes the type of every press it is handed.
    static std::vector<int64_t> pressesBehind;
    // The capture copies the old function before the new one is assigned, so `inner` still
    // declares the windows and does not call itself. The type is noted after that, in the same
    // pass.
    behaviours.front()->onGUI = [inner = behaviours.front()->onGUI](GUIState& s) {
        inner(s);
        if (s.currentEvent->type == InputEvent::kMouseDown || s.currentEvent->type == InputEvent::kUsed)
            pressesBehind.push_back(s.currentEvent->type);
    };
    // Window B's own control takes a press on its lower half.
    b.body = [](GUIState& s) {
        if (s.currentEvent->type == InputEvent::kMouseDown && s.currentEvent->mousePosition[1] >= 50)
            s.currentEvent->type = InputEvent::kUsed;
    };
    Declare(1, Rectf(0, 0, 100, 100), a);
    Declare(2, Rectf(200, 0, 100, 100), b);
    struct Case
    {
        const char* name;
        float x, y;
        int64_t behind;     // what the behaviour behind is handed
        int64_t leftAs;     // the press's type after the dispatch (used ones leave the queue)
        int focused;
    };
    // Window B spans x 200 to 300. At y 80 its control uses the press and at y 20 it does not, yet
    // both reach the behaviour as used and leave the dispatch used. At x 150, between the windows,
    // the press arrives untouched and the focus is cleared.
    const Case cases[] = {
        {"a press on a window where none of its controls lies", 50, 50, InputEvent::kUsed, InputEvent::kUsed, 1},
        {"a press a control of the window takes", 250, 80, InputEvent::kUsed, InputEvent::kUsed, 2},
        {"a press on a window's part without controls", 250, 20, InputEvent::kUsed, InputEvent::kUsed, 2},
        {"a press beside every window", 150, 50, InputEvent::kMouseDown, InputEvent::kMouseDown, -1},
    };
    for (const Case& c : cases)
    {
        pressesBehind.clear();
        InputEvent press = Event(InputEvent::kMouseDown, c.x, c.y);
        dispatcher().DispatchEvent(press, true);
        EXPECT_EQ(pressesBehind, std::vector<int64_t>{c.behind}) << c.name;
        EXPECT_EQ(press.type, c.leftAs) << c.name;
        EXPECT_EQ(Focused(), c.focused) << c.name;
    }
}

TEST_F(WindowsTest, BehindAWindowUnderTheMouseNothingShowsHover)
{
    static std::vector<std::string> hover;
    // Writes hoverAllowed during the repaint alone, so the layout pass of the same dispatch adds
    // no entries. `who` must outlive the test body's call, which string literals do.
    auto record = [](const char* who) {
        return [who](GUIState& s) {
            if (s.currentEvent->type == InputEvent::kRepaint)
                hover.push_back(std::string(who) + ":" + std::to_string(s.controlState->hoverAllowed));
        };
    };
    behaviours.front()->onGUI = [inner = behaviours.front()->onGUI, record = record("behind")](GUIState& s) {
        inner(s);
        record(s);
    };
    a.body = record("windowA");
    b.body = record("windowB");
    Declare(1, Rectf(0, 0, 100, 100), a);
    Declare(2, Rectf(50, 50, 100, 100), b);
    struct Case
    {
        const char* name;
        float x, y;
        std::vector<std::string> hover;
    };
    // A repaint runs the behaviour first and then the windows from back to front, so A, the front
    // one, is last. At 60,60 both windows lie under the mouse and A alone gets 1; at 120,120 only
    // B does; at 300,300 the behaviour behind may show hover and neither window may.
    const Case cases[] = {
        {"over both windows: only the front one", 60, 60, {"behind:0", "windowB:0", "windowA:1"}},
        {"over the back window", 120, 120, {"behind:0", "windowB:1", "windowA:0"}},
        {"over no window", 300, 300, {"behind:1", "windowB:0", "windowA:0"}},
    };
    for (const Case& c : cases)
    {
        hover.clear();
        InputEvent repaint = Event(InputEvent::kRepaint, c.x, c.y);
        dispatcher().DispatchEvent(repaint, false);
        EXPECT_EQ(hover, c.hover) << c.name;
        // The flag is changed per window during the dispatch and has to be back at 1 afterwards,
        // or the next event would start with hover switched off.
        EXPECT_EQ(GetGUIState().controlState->hoverAllowed, 1) << c.name;
    }
}

TEST_F(WindowsTest, WithoutWindowsAWindowRectangleIsEmpty)
{
    // Starts out non-empty, so a zero rectangle proves that the behaviour ran and got the empty
    // answer.
    static Rectf before = Rectf(1, 1, 1, 1);
    behaviours.front()->onGUI = [](GUIState& s) { before = GetWindowRect(s, 7); };
    LayoutOnly();
    EXPECT_EQ(before, Rectf(0, 0, 0, 0));
    EXPECT_EQ(GetWindowRect(GetGUIState(), 7), Rectf(0, 0, 0, 0));
}

TEST_F(WindowsTest, AWindowDeclaredInsideAWindowFunctionIsRefusedAndTheFrameGoesOn)
{
    static Rectf nested = Rectf(1, 1, 1, 1);
    Declare(1, Rectf(0, 0, 100, 100), a);
    Declare(2, Rectf(200, 0, 100, 100), b);
    a.body = [](GUIState& s) {
        // Runs while window A's function is being called. The call is refused with an error,
        // returns an empty rectangle and adds no window 3.
        nested = DoWindow(s, 3, Rectf(0, 0, 10, 10), nullptr, GUIContent(), nullptr, nullptr, false);
    };
    ConsoleCapture console;
    LayoutOnly();
    EXPECT_NE(console.Text().find(kNestedWindowError), std::string::npos) << console.Text();
    EXPECT_EQ(nested, Rectf(0, 0, 0, 0));
    EXPECT_EQ(Order(), (std::vector<int>{1, 2}));
    // Window B is still called after the refused declaration in A.
    EXPECT_EQ(WindowCalls(), (std::vector<std::string>{"windowA:8", "windowB:8"}));
}

TEST_F(WindowsTest, AThrowingWindowFunctionIsLoggedWithoutAnObjectAndTheStateIsRestored)
{
    Declare(1, Rectf(0, 0, 100, 100), a);
    Declare(2, Rectf(200, 0, 100, 100), b);
    a.throws = true;
    // Pushes a clip and leaves it there, as a script does when it is interrupted halfway. The
    // dispatch has to remove it without complaining about unbalanced clips.
    a.body = [](GUIState& s) { s.clipState.Push(Rectf(0, 0, 5, 5), Vector2f(), Vector2f(), false); };
    FakeScripting::endGUIFromExceptionAnswer = false;
    ConsoleCapture console;
    LayoutOnly();
    EXPECT_EQ(WindowCalls(), (std::vector<std::string>{"windowA:8", "windowB:8"}));
    // When the exception is not recognised as an ordinary way to leave the GUI, it is logged, here
    // with 0 in place of an object's ID. With the answer set to true, further down, nothing is
    // logged.
    EXPECT_EQ(WindowCalls("logged"), (std::vector<std::string>{"logged:0"}));
    EXPECT_EQ(console.Text().find("balanced"), std::string::npos) << console.Text();
    EXPECT_EQ(GetGUIState().onGUIDepth, 0);
    // No call depth or ID list may be left over from the interrupted window, and window B was
    // still called.
    EXPECT_EQ(GetGUIState().currentIDList, nullptr);

    GUIJournal().clear();
    FakeScripting::endGUIFromExceptionAnswer = true;
    LayoutOnly();
    EXPECT_TRUE(WindowCalls("logged").empty());
}

TEST_F(WindowsTest, TheWindowFunctionGetsItsWindowsObjectsSizeAndClip)
{
    static std::vector<std::string> seen;
    // Replaces the fixture's delegate for this test; the next WindowsTest constructor installs the
    // usual one again.
    GetGUIScriptingServices().callWindowDelegate = [](ScriptingGCHandle function, int id, ScriptingGCHandle skin,
                                                      int forceRect, float width, float height,
                                                      ScriptingGCHandle style) -> ScriptingExceptionPtr {
        GUIState& s = GetGUIState();
        const Rectf visible = s.clipState.GetStack().back().visibleRect;
        seen.push_back(std::to_string(id) + " " + std::to_string(forceRect) + " " + std::to_string(int(width)) + "x" +
                       std::to_string(int(height)) + " clip " + std::to_string(int(visible.x)) + "," +
                       std::to_string(int(visible.y)) + " objects " +
                       std::to_string(gHandles.at(function) != nullptr && gHandles.at(skin) != nullptr &&
                                      gHandles.at(style) != nullptr) +
                       " current " + std::to_string(s.windows->currentWindow != nullptr));
        return nullptr;
    };
    Declare(4, Rectf(20, 30, 60, 50), a);
    LayoutOnly();
    // Reads as window 4, forced rectangle 1, size 60x50, clip starting at the window's corner
    // 20,30, all three handles holding objects, and a current window set during the call.
    EXPECT_EQ(seen, (std::vector<std::string>{"4 1 60x50 clip 20,30 objects 1 current 1"}));
}

TEST_F(WindowsTest, TabMovesFocusAmongTheFocusedWindowsControls)
{
    static std::vector<int> ids;
    // Refreshed on each call of the window, so `ids` holds the two controls' IDs in the order in
    // which Tab should visit them.
    a.body = [](GUIState& s) { ids = {GetControlID(s, kHint, kFocusable), GetControlID(s, kHint + 1, kFocusable)}; };
    // The behaviour has a focusable control of its own, which Tab must not reach.
    behaviours.front()->onGUI = [inner = behaviours.front()->onGUI](GUIState& s) {
        inner(s);
        GetControlID(s, kHint + 2, kFocusable);
    };
    Declare(1, Rectf(0, 0, 100, 100), a);
    Dispatch(InputEvent::kMouseDown, 10, 10);  // focuses the window
    ASSERT_EQ(Focused(), 1);
    for (int step = 0; step < 3; ++step)
    {
        InputEvent tab = Key(9);
        dispatcher().DispatchEvent(tab, true);
        // Three steps visit the first control, the second, and the first again. The wrap-around
        // shows that the behaviour's own focusable control is left out while the window has the
        // focus.
        EXPECT_EQ(GetGUIState().keyboardControl, ids[step % 2]) << step;
    }
}

TEST_F(WindowsTest, WindowScriptReferencesLastOneEvent)
{
    Declare(1, Rectf(0, 0, 100, 100), a);
    Declare(2, Rectf(200, 0, 100, 100), b);
    for (int frame = 0; frame < 200; ++frame)
    {
        // Even frames press and odd ones drag while x runs from 0 to 199, so the mouse is over
        // window A at first and then over none. In each case the handles must be gone by the end
        // of the frame's repaint.
        Frame(frame % 2 ? InputEvent::kMouseDrag : InputEvent::kMouseDown, float(frame), 50);
        ASSERT_TRUE(gHandles.empty()) << "frame " << frame << " left " << gHandles.size();
    }
    // Three handles per window per declaring pass: two passes per dispatch.
    EXPECT_EQ(gHandlesTaken, 200 * 2 * 2 * 2 * 3);
}

TEST_F(WindowsTest, AWindowWithoutAFunctionIsSkipped)
{
    // A null function still makes a window that takes part in order and focus; it is only never
    // called.
    declared.push_back(Declared{1, Rectf(0, 0, 100, 100), nullptr});
    Declare(2, Rectf(0, 0, 100, 100), b);
    Frame(InputEvent::kMouseDown, 10, 10);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2}));
    for (const std::string& call : WindowCalls())
        EXPECT_EQ(call.rfind("windowB", 0), 0u) << call;
    // Both windows cover the same rectangle and window 1 is in front, so the press at 10,10
    // belongs to it and not to window B.
    EXPECT_EQ(Focused(), 1) << "the press still focuses it";
}
