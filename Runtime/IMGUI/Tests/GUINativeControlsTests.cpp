// The native button over the GUI state: what each event does to the hot
// control, the event and the changed flag, and that only a repaint draws it
// (drawing with its control ID marks the mouse used when it lies over the
// button). The pixels of both controls are the pixel tests'.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUINativeControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace
{
const Rectf kButtonRect(10, 10, 50, 20);
const uint16_t kSpace = 32;

class NativeControlsTest : public testing::Test
{
protected:
    // Runs the button once in a pass of an event of `type` with the mouse at (x, y).
    bool RunButton(int64_t type, float x, float y, uint16_t character = 0)
    {
        InputEvent& event = *state.currentEvent;
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        event.character = character;
        state.clipState.Begin(event);
        state.BeginOnGUI(list);
        state.mouseUsed = 0;
        const bool clicked = DoButton(state, kButtonRect, content, style);
        state.EndOnGUI();
        state.clipState.End(event);
        return clicked;
    }
    // The button's ID, as a layout pass hands it out.
    int ButtonID()
    {
        RunButton(InputEvent::kLayout, 0, 0);
        return list.entries.at(0).id;
    }

    GUIControlState controls;
    GUIState state{controls};
    ControlIDList list;
    GUIContent content;
    GUIStyle style;
};
}

TEST_F(NativeControlsTest, TheButtonByEvent)
{
    const int id = ButtonID();
    const int other = id + 100;
    struct Case
    {
        const char* name;
        int hotBefore;
        int keyboardControl;
        int64_t type;
        float x, y;
        uint16_t character;
        bool clicked;
        int hotAfter;
        bool used;
        int changed;
    };
    const Case cases[] = {
        {"a press inside makes it hot", 0, 0, InputEvent::kMouseDown, 20, 15, 0, false, id, true, 0},
        {"a press outside does nothing", 0, 0, InputEvent::kMouseDown, 70, 15, 0, false, 0, false, 0},
        {"its release inside clicks", id, 0, InputEvent::kMouseUp, 20, 15, 0, true, 0, true, 1},
        {"its release outside uses the event without a click", id, 0, InputEvent::kMouseUp, 90, 90, 0, false, 0,
         true, 0},
        {"a release while another control is hot is not its own", other, 0, InputEvent::kMouseUp, 20, 15, 0, false,
         other, false, 0},
        {"a drag while hot is used", id, 0, InputEvent::kMouseDrag, 90, 90, 0, false, id, true, 0},
        {"a drag while not hot is left", 0, 0, InputEvent::kMouseDrag, 20, 15, 0, false, 0, false, 0},
        {"space on the keyboard control clicks", 0, id, InputEvent::kKeyDown, 90, 90, kSpace, true, 0, true, 1},
        {"another key does not", 0, id, InputEvent::kKeyDown, 90, 90, 'a', false, 0, false, 0},
        {"space without keyboard focus does not", 0, other, InputEvent::kKeyDown, 20, 15, kSpace, false, 0, false,
         0},
    };
    for (const Case& c : cases)
    {
        controls.hotControl = c.hotBefore;
        state.keyboardControl = c.keyboardControl;
        EXPECT_EQ(RunButton(c.type, c.x, c.y, c.character), c.clicked) << c.name;
        EXPECT_EQ(controls.hotControl, c.hotAfter) << c.name;
        EXPECT_EQ(state.currentEvent->type == InputEvent::kUsed, c.used) << c.name;
        EXPECT_EQ(state.changed, c.changed) << c.name;
        EXPECT_EQ(state.mouseUsed, 0) << c.name << ": drawn";
    }
}

TEST_F(NativeControlsTest, APressReleasedOutsideUsesBothEventsAndDoesNotClick)
{
    ButtonID();
    EXPECT_FALSE(RunButton(InputEvent::kMouseDown, 20, 15));
    EXPECT_EQ(state.currentEvent->type, InputEvent::kUsed);
    EXPECT_FALSE(RunButton(InputEvent::kMouseUp, 200, 15));
    EXPECT_EQ(state.currentEvent->type, InputEvent::kUsed);
    EXPECT_EQ(controls.hotControl, 0);
}

TEST_F(NativeControlsTest, ARepaintDrawsTheButtonWithItsControlID)
{
    ButtonID();
    EXPECT_FALSE(RunButton(InputEvent::kRepaint, 20, 15));
    EXPECT_EQ(state.mouseUsed, 1);
    EXPECT_EQ(state.currentEvent->type, InputEvent::kRepaint);
}
