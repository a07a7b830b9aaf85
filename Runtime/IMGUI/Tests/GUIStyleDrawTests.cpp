// The decisions of style drawing that need no pixels: where image and text
// go in the content rectangle, which state a style shows, and when drawing
// with a control ID hovers and marks the mouse used. The pixels themselves
// are the pixel tests'.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/Tests/GUITestSupport.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// Used only in failure messages. The numbers come out with six decimals, so a width of 40 reads
// 40.000000.
std::string Describe(const Rectf& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}
}

// Covers the whole result of LayoutContent: both rectangles and the combined size. An empty
// rectangle stands for a part that is not shown, and the size leaves out the alignment and the
// offset.
TEST(LayoutContent, PlacesImageAndTextByImagePositionAndAlignment)
{
    struct Case
    {
        const char* name;
        Rectf content;
        Vector2f image, text;
        int imagePosition, alignment;
        Vector2f offset;
        Rectf imageRect, textRect;
        Vector2f size;
    };
    // Alignment counts row by row from 0, upper left, to 8, lower right. Middle centre gives x =
    // 10 + (100 - 40) / 2 = 40 and y = 20 + (30 - 12) / 2 = 29. Lower right with the offset (3,
    // -2) gives 10 + 100 - 40 + 3 = 73 and 20 + 30 - 12 - 2 = 36. With the image left, text starts
    // at 20 + 1 = 21, yet the size is 20 + 40 = 60 without that pixel. A 200 by 100 image alone in
    // a square of 100 is halved to 100 by 50.
    const Case cases[] = {
        {"text upper left", Rectf(10, 20, 100, 30), {0, 0}, {40, 12}, 3, 0, {0, 0}, Rectf(), Rectf(10, 20, 40, 12),
         {40, 12}},
        {"text middle centre", Rectf(10, 20, 100, 30), {0, 0}, {40, 12}, 3, 4, {0, 0}, Rectf(),
         Rectf(40, 29, 40, 12), {40, 12}},
        {"text lower right, shifted", Rectf(10, 20, 100, 30), {0, 0}, {40, 12}, 3, 8, {3, -2}, Rectf(),
         Rectf(73, 36, 40, 12), {40, 12}},
        {"image left: text one pixel right of it", Rectf(0, 0, 100, 30), {20, 10}, {40, 12}, 0, 0, {0, 0},
         Rectf(0, 1, 20, 10), Rectf(21, 0, 40, 12), {60, 12}},
        {"image left scaled to the height", Rectf(0, 0, 100, 20), {40, 40}, {40, 12}, 0, 0, {0, 0},
         Rectf(0, 0, 20, 20), Rectf(21, 4, 40, 12), {60, 20}},
        {"image left without an image", Rectf(0, 0, 100, 20), {0, 0}, {40, 12}, 0, 0, {0, 0}, Rectf(),
         Rectf(0, 0, 40, 12), {40, 12}},
        {"image above, centred over the text", Rectf(0, 0, 100, 50), {20, 10}, {40, 12}, 1, 0, {0, 0},
         Rectf(10, 0, 20, 10), Rectf(0, 10, 40, 12), {40, 22}},
        {"image only, scaled to fit", Rectf(0, 0, 100, 100), {200, 100}, {40, 12}, 2, 0, {0, 0},
         Rectf(0, 0, 100, 50), Rectf(), {100, 50}},
        {"image only, never scaled up", Rectf(0, 0, 100, 100), {20, 10}, {0, 0}, 2, 4, {0, 0}, Rectf(40, 45, 20, 10),
         Rectf(), {20, 10}},
        {"unknown image position", Rectf(0, 0, 100, 100), {20, 10}, {40, 12}, 5, 0, {0, 0}, Rectf(), Rectf(), {0, 0}},
    };
    for (const Case& c : cases)
    {
        const GUIContentLayout layout = LayoutContent(c.content, c.image, c.text, c.imagePosition, c.alignment, c.offset);
        EXPECT_EQ(layout.image, c.imageRect) << c.name << ": image " << Describe(layout.image);
        EXPECT_EQ(layout.text, c.textRect) << c.name << ": text " << Describe(layout.text);
        EXPECT_EQ(layout.size, c.size) << c.name;
    }
}

namespace
{
// Gives every state the same live background, so at first each state counts and the flags alone
// decide which is shown. Tests then take backgrounds away to see the fallbacks.
class StyleStateTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterGUITestClasses(); }
    StyleStateTest()
    {
        background = NewTexture(4, 4);
        for (GUIStyleState& shown : style.states)
            shown.background = background->GetInstanceID();
    }
    ~StyleStateTest() override { DestroyObjectByInstanceID(background->GetInstanceID()); }

    // Turns the chosen state into its index by pointer subtraction, so it can be compared with the
    // GUIStyle constants. This needs ChooseState to return a reference into this style's own
    // array, not to a copy.
    int Shown(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const
    {
        GUIDrawStates states;
        states.isHover = isHover;
        states.isActive = isActive;
        states.on = on;
        states.hasKeyboardFocus = hasKeyboardFocus;
        return int(&ChooseState(state, style, states) - style.states);
    }

    GUIControlState controls;
    GUIState state{controls};
    GUIStyle style;
    Texture2D* background = nullptr;
};
}

TEST_F(StyleStateTest, PressWinsOverFocusWhichWinsOverHover)
{
    struct Case
    {
        const char* name;
        bool hover, active, on, focus;
        int shown;
    };
    // A press counts only with the mouse over the control: active without hover shows kNormal, and
    // with hover kActive. Focus beats hover but gives way to such a press. Turning on selects the
    // matching state of the second set, with the same order of precedence.
    const Case cases[] = {
        {"idle", false, false, false, false, GUIStyle::kNormal},
        {"hover", true, false, false, false, GUIStyle::kHover},
        {"pressed without the mouse over it", false, true, false, false, GUIStyle::kNormal},
        {"pressed", true, true, false, false, GUIStyle::kActive},
        {"focused", false, false, false, true, GUIStyle::kFocused},
        {"focused under the mouse", true, false, false, true, GUIStyle::kFocused},
        {"focused and pressed", true, true, false, true, GUIStyle::kActive},
        {"on", false, false, true, false, GUIStyle::kOnNormal},
        {"on under the mouse", true, false, true, false, GUIStyle::kOnHover},
        {"on and pressed", true, true, true, false, GUIStyle::kOnActive},
        {"on and focused", false, false, true, true, GUIStyle::kOnFocused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.hover, c.active, c.on, c.focus), c.shown) << c.name;
}

// The steps build on each other, since each edit of the style stays for the checks after it. Their
// order therefore matters.
TEST_F(StyleStateTest, OnlyStatesWithABackgroundCount)
{
    // A hover state that sets only a text colour.
    style.states[GUIStyle::kHover].background = 0;
    // A colour alone does not make a state count; the hover flag is set below, but kNormal is
    // still shown.
    style.states[GUIStyle::kHover].textColor = ColorRGBAf(1, 0, 0, 1);
    EXPECT_EQ(Shown(true, false, false, false), GUIStyle::kNormal);
    style.states[GUIStyle::kFocused].background = 0;
    EXPECT_EQ(Shown(false, false, false, true), GUIStyle::kNormal) << "no focused and no hover";
    // With its background back, hover serves as the fallback for focus even though the mouse is
    // not over the control.
    style.states[GUIStyle::kHover].background = background->GetInstanceID();
    EXPECT_EQ(Shown(false, false, false, true), GUIStyle::kHover) << "focus falls back on hover";
    style.states[GUIStyle::kOnNormal].background = 0;
    EXPECT_EQ(Shown(false, false, true, false), GUIStyle::kNormal) << "no onNormal";
    // The ID stays nonzero after the texture is destroyed, so this tells a background that still
    // exists from one that is merely set. The press then falls back to hover, whose background was
    // restored above.
    Texture2D* gone = NewTexture(4, 4);
    style.states[GUIStyle::kActive].background = gone->GetInstanceID();
    DestroyObjectByInstanceID(gone->GetInstanceID());
    EXPECT_EQ(Shown(true, true, false, false), GUIStyle::kHover);
}

TEST_F(StyleStateTest, ADisabledGUIShowsNormalOrOnNormal)
{
    // Disabling makes hover, press and focus irrelevant. Only the on flag still chooses, between
    // kNormal and kOnNormal.
    state.enabled = 0;
    EXPECT_EQ(Shown(true, true, false, true), GUIStyle::kNormal);
    EXPECT_EQ(Shown(true, true, true, true), GUIStyle::kOnNormal);
}

namespace
{
// Sets up a repaint with the mouse at (15, 15) for both tests. They vary the control's rectangle
// and the clip, and read mouseUsed to see the outcome.
class DrawWithControlIDTest : public testing::Test
{
protected:
    DrawWithControlIDTest()
    {
        state.currentEvent->type = InputEvent::kRepaint;
        state.currentEvent->mousePosition[0] = 15;
        state.currentEvent->mousePosition[1] = 15;
        // Begins only after the type and mouse position are set, because the clip state is started
        // from this event.
        state.clipState.Begin(*state.currentEvent);
    }
    // Resets rather than ends the clip state, which also covers the test that pushes a clip and
    // never pops it.
    ~DrawWithControlIDTest() override { state.clipState.Reset(); }

    GUIControlState controls;
    GUIState state{controls};
    GUIStyle style;
    GUIContent content;
};
}

TEST_F(DrawWithControlIDTest, TheMouseOverTheControlInsideTheClipIsUsed)
{
    // The rectangle spans 10 to 30 both ways, so the mouse at 15 is well inside it.
    DrawWithControlID(state, style, Rectf(10, 10, 20, 20), content, 5, false);
    EXPECT_EQ(state.mouseUsed, 1);
    // Cleared by hand, so that the second draw is judged on its own and not by the mark left from
    // the first.
    state.mouseUsed = 0;
    DrawWithControlID(state, style, Rectf(16, 10, 20, 20), content, 5, false);
    EXPECT_EQ(state.mouseUsed, 0) << "the left edge is inside, so (15, 15) lies left of the control";
}

TEST_F(DrawWithControlIDTest, TheMouseOutsideTheClipIsNotUsed)
{
    // A group whose visible part ends left of the mouse; the control reaches under the mouse.
    state.clipState.Push(Rectf(0, 0, 12, 40), Vector2f(), Vector2f(), false);
    // Checks the setup before the draw: the clip ends at x = 12 and the mouse is at 15. If the
    // mouse were inside, the test would no longer be about clipping.
    ASSERT_FALSE(state.clipState.IsMouseInsideClip());
    // The control spans 0 to 30 and so contains the mouse. Only the clip can keep mouseUsed at 0.
    DrawWithControlID(state, style, Rectf(0, 0, 30, 30), content, 5, false);
    EXPECT_EQ(state.mouseUsed, 0);
}
