// Control IDs by hint, the focus bookkeeping of key-down passes, Tab cycling
// and the event types controls see.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIControlIDs.h"
#include "Runtime/IMGUI/GUIState.h"

namespace
{
const int kHintA = 100, kHintB = 200, kHintC = 300, kHintNew = 400;
const int kPassive = 0, kKeyboard = 1;

class ControlIDTest : public testing::Test
{
protected:
    // Starts a pass of `list` with an event of `type`, as every OnGUI call does.
    void BeginPass(ControlIDList& list, int64_t type)
    {
        state.currentEvent->type = type;
        state.BeginOnGUI(list);
    }
    // Runs one complete pass and returns the IDs in the order of the hints. The order matters,
    // since a list is matched from front to back; EndOnGUI closes the pass so that the next call
    // starts again at the front.
    std::vector<int> Ask(ControlIDList& list, int64_t type, std::vector<int> hints, int focusType = kPassive)
    {
        BeginPass(list, type);
        std::vector<int> ids;
        for (int hint : hints)
            ids.push_back(GetControlID(state, hint, focusType));
        state.EndOnGUI();
        return ids;
    }

    GUIControlState controls;
    GUIState state{controls};
};
}

TEST_F(ControlIDTest, OutsideOnGUITheCounterCountsUp)
{
    state.currentEvent->type = InputEvent::kUsed;  // no list: even a used event gets an ID
    // With no list to remember hints, the same hint gets a new ID on every call.
    EXPECT_EQ(GetControlID(state, kHintA, kPassive), 1);
    EXPECT_EQ(GetControlID(state, kHintA, kPassive), 2);
    EXPECT_EQ(GetControlID(state, kHintB, kKeyboard), 3);
}

TEST_F(ControlIDTest, TheSameControlsGetTheSameIDsInEveryPass)
{
    ControlIDList list;
    // kHintA is asked for twice, so the hint alone does not identify a control; its place in the
    // sequence has to tell the two apart.
    const std::vector<int> layout = Ask(list, InputEvent::kLayout, {kHintA, kHintB, kHintA});
    EXPECT_EQ(Ask(list, InputEvent::kMouseDown, {kHintA, kHintB, kHintA}), layout);
    EXPECT_EQ(Ask(list, InputEvent::kRepaint, {kHintA, kHintB, kHintA}), layout);
}

TEST_F(ControlIDTest, ANewHintMidSequenceKeepsTheEarlierIDs)
{
    ControlIDList list;
    const std::vector<int> first = Ask(list, InputEvent::kLayout, {kHintA, kHintB, kHintC});
    // If the first pass gave 1, 2 and 3, this one starts with 1 again and then 4 for the hint that
    // has no entry yet.
    const std::vector<int> second = Ask(list, InputEvent::kLayout, {kHintA, kHintNew, kHintB, kHintC});
    EXPECT_EQ(second[0], first[0]);
    EXPECT_EQ(second[1], first[2] + 1);  // a fresh ID
    // The search moved behind the new entry: the controls after it get entries of their own.
    EXPECT_NE(second[2], first[1]);
    EXPECT_NE(second[3], first[2]);
}

TEST_F(ControlIDTest, AUsedEventGivesMinusOneAndRecordsNothing)
{
    ControlIDList list;
    // The -1 takes nothing from the list, so a later pass is the first to number these controls.
    EXPECT_EQ(Ask(list, InputEvent::kUsed, {kHintA}), std::vector<int>{-1});
    EXPECT_TRUE(list.entries.empty());
}

TEST_F(ControlIDTest, KeyDownPassesRecordFocusableControlsAroundTheKeyboardControl)
{
    ControlIDList list;
    // The layout pass serves to learn the IDs, so that the middle control can have the focus
    // before the key-down pass gathers its neighbours. With three controls the first is also the
    // previous one and the last is also the next one.
    const std::vector<int> ids = Ask(list, InputEvent::kLayout, {kHintA, kHintB, kHintC}, kKeyboard);
    state.keyboardControl = ids[1];
    Ask(list, InputEvent::kKeyDown, {kHintA, kHintB, kHintC}, kKeyboard);
    EXPECT_EQ(list.firstFocusable, ids[0]);
    EXPECT_EQ(list.previousFocusable, ids[0]);
    EXPECT_TRUE(list.hasKeyboardControl);
    EXPECT_EQ(list.nextFocusable, ids[2]);
    EXPECT_EQ(list.lastFocusable, ids[2]);
}

TEST_F(ControlIDTest, FocusTypesDecideWhatTabCanReach)
{
    struct Case
    {
        int focusType;
        bool focusable;
    };
    // The lowest bit decides in these cases: 1, 3 and 7 can be reached, 0 and 2 cannot.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}, Case{7, true}})
    {
        // A new list for each case, because firstFocusable is -1 only until a pass has recorded a
        // focusable control.
        ControlIDList list;
        Ask(list, InputEvent::kKeyDown, {kHintA}, c.focusType);
        EXPECT_EQ(list.firstFocusable != -1, c.focusable) << "focus type " << c.focusType;
    }
}

TEST(NextKeyboardControl, CyclesOverTheListsOfOnePass)
{
    ControlIDList first, middle, last, empty;
    first.firstFocusable = 1;
    first.lastFocusable = 2;
    middle.firstFocusable = 3;
    middle.lastFocusable = 4;
    last.firstFocusable = 5;
    last.lastFocusable = 6;
    // Only the list that holds the focus has this flag. Its nextFocusable is left unset, so Tab
    // has to leave the list and, this being the last one, wraps to control 1; Shift+Tab finds 5 in
    // previousFocusable and stays inside.
    last.hasKeyboardControl = true;  // focus on 6, its last control
    last.previousFocusable = 5;
    struct Case
    {
        const char* name;
        std::vector<ControlIDList*> lists;
        bool forward;
        int expected;
    };
    // Lists without focusable controls are passed over, as in the third case, where Tab skips the
    // empty list and reaches 3. The result 0 means that no control gets the focus.
    const Case cases[] = {
        {"Tab on the last control wraps to the first list", {&first, &middle, &last}, true, 1},
        {"Shift+Tab goes back inside the list", {&first, &middle, &last}, false, 5},
        {"no list has the focus: Tab starts at the first list", {&empty, &middle}, true, 3},
        {"no list has the focus: Shift+Tab starts at the last list", {&first, &empty}, false, 2},
        {"nothing focusable anywhere", {&empty, &empty}, true, 0},
        {"nothing focusable anywhere, backwards", {&empty}, false, 0},
        {"no lists", {}, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextKeyboardControl(c.lists, c.forward), c.expected) << c.name;
}

TEST_F(ControlIDTest, EventTypesAsControlsSeeThem)
{
    InputEvent outside;
    outside.mousePosition[0] = outside.mousePosition[1] = 50.0f;
    state.currentEvent->type = InputEvent::kLayout;
    state.clipState.Begin(*state.currentEvent);
    state.clipState.Push(Rectf(0, 0, 10, 10), Vector2f(), Vector2f(), false);  // the mouse (0, 0) lies inside
    const bool inside = state.clipState.IsMouseInsideClip();
    ASSERT_TRUE(inside);
    struct Case
    {
        const char* name;
        int enabled;
        bool mouseInside;
        int hot;
        int id;
        int64_t type;
        int64_t expected;
    };
    // While a control is hot it sees the mouse even outside the clip: with 5 hot, ID 5 gets the
    // mouse up, but with 9 hot the same event is kIgnore for ID 5. A drag outside the clip passes
    // as long as nothing is hot. Repaint gets through in every row that has it, disabled or not.
    const Case cases[] = {
        {"disabled: a mouse down is ignored", 0, true, 0, 5, InputEvent::kMouseDown, InputEvent::kIgnore},
        {"disabled: repaint stays", 0, true, 0, 5, InputEvent::kRepaint, InputEvent::kRepaint},
        {"disabled: layout stays", 0, true, 0, 5, InputEvent::kLayout, InputEvent::kLayout},
        {"disabled: key down is ignored", 0, true, 0, 5, InputEvent::kKeyDown, InputEvent::kIgnore},
        {"mouse down outside the clip", 1, false, 0, 5, InputEvent::kMouseDown, InputEvent::kIgnore},
        {"drag outside the clip, nothing hot", 1, false, 0, 5, InputEvent::kMouseDrag, InputEvent::kMouseDrag},
        {"another control hot, mouse outside", 1, false, 9, 5, InputEvent::kMouseUp, InputEvent::kIgnore},
        {"another control hot, drag outside", 1, false, 9, 5, InputEvent::kMouseDrag, InputEvent::kIgnore},
        {"the hot control itself, mouse outside", 1, false, 5, 5, InputEvent::kMouseUp, InputEvent::kMouseUp},
        {"another control hot, mouse inside", 1, true, 9, 5, InputEvent::kMouseDown, InputEvent::kMouseDown},
        {"hot control: key down reaches the keyboard control", 1, false, 9, 7, InputEvent::kKeyDown,
         InputEvent::kKeyDown},
        {"hot control: repaint always", 0, false, 9, 5, InputEvent::kRepaint, InputEvent::kRepaint},
        {"hot control, disabled: mouse is ignored", 0, true, 5, 5, InputEvent::kMouseDown, InputEvent::kIgnore},
    };
    for (const Case& c : cases)
    {
        // The mouse moves by re-pushing the clip with the mouse inside or outside.
        state.currentEvent->mousePosition[0] = c.mouseInside ? 1.0f : 50.0f;
        state.currentEvent->mousePosition[1] = c.mouseInside ? 1.0f : 50.0f;
        // Begin takes the new mouse position from the event, and the group covers 0 to 10, so 1 is
        // inside and 50 outside.
        state.clipState.Begin(*state.currentEvent);
        state.clipState.Push(Rectf(0, 0, 10, 10), Vector2f(), Vector2f(), false);
        state.enabled = c.enabled;
        controls.hotControl = c.hot;
        // Fixed at 7 for all cases, so only the row that asks for ID 7 tests the keyboard control.
        state.keyboardControl = 7;
        // The type under test goes into an event of its own; the current event stays a layout
        // event while the clip stack is rebuilt.
        InputEvent event;
        event.type = c.type;
        EXPECT_EQ(GetTypeForControl(state, event, c.id), c.expected) << c.name;
    }
}
