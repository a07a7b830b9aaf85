// Styles drawn on the OpenGL ES 3 device over Mesa, read back: solid-colour
// 16 x 16 backgrounds with a one-pixel frame and borders of 4, the state a
// control shows, text cut at the content rectangle, an image beside its
// text, selections, carets and the composition underline, the native button
// and label, and windows drawn with their style. Text is judged by where
// text-coloured pixels lie, never by glyph shapes.
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUINativeControls.h"
#include "Runtime/IMGUI/GUIScriptingServices.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/GUIStyleMeasure.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/Tests/GUITestSupport.h"
#include "Runtime/IMGUI/Tests/Pixels/GUIPixelsTestSupport.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGeneratorCache.h"

namespace
{
// Alpha is left out here because the comparisons in these tests go through RGB(), which drops it.
const uint32_t kBlack = Rgba(0, 0, 0);
const uint32_t kRed = Rgba(255, 0, 0);
const uint32_t kGreen = Rgba(0, 255, 0);
const uint32_t kBlue = Rgba(0, 0, 255);
const uint32_t kWhite = Rgba(255, 255, 255);

// The background fixture: a red frame, a blue ring out to the borders of 4,
// a white middle.
uint32_t BoxTexel(int x, int y)
{
    if (x == 0 || y == 0 || x == 15 || y == 15)
        return kRed;
    // Takes columns and rows 1..3 and 12..14, leaving 4..11 as an 8 x 8 white middle. The pattern
    // is the same upside down, so the row order of the texture does not matter to the tests.
    if (x < 4 || y < 4 || x > 11 || y > 11)
        return kBlue;
    return kWhite;
}

GUIContent Text(const char* text)
{
    GUIContent content;
    content.text = UTF16String(text);
    return content;
}

// Works as a mask, so each channel of textColor should be 0 or 255. For pure green, a pixel of (0,
// 90, 0) passes, while (10, 90, 0) fails on its red and black fails for having no colour at all.
bool IsTextColoured(uint32_t pixel, uint32_t textColor)
{
    // Antialiased text over black: some of the text colour, nothing else.
    return RGB(pixel) != 0 && (RGB(pixel) & ~RGB(textColor)) == 0;
}

// Adds text rendering, a default font and four 16 x 16 backgrounds to the GUI fixture. The tests
// draw styles with these and judge the result by sampled pixels.
class StylePixels : public GUIPixels
{
protected:
    void SetUp() override
    {
        GUIPixels::SetUp();
        InitializeBuiltinTextures();
        SetITextRendering(&m_TextModule);
        m_Font = NewLiberationFont(16);
        // Entered under the built-in font's name so that styles which name no font of their own
        // still find one; RemoveDefaultFont takes this away again.
        GetBuiltinResourceManager().RegisterResource("Arial.ttf", Font::kClassID, m_Font->GetInstanceID());
        box = NewTexture(16, 16, BoxTexel);
        green = NewTexture(16, 16, [](int, int) { return kGreen; });
        blue = NewTexture(16, 16, [](int, int) { return kBlue; });
        red = NewTexture(16, 16, [](int, int) { return kRed; });
    }
    // Undoes SetUp from the top down: cached text generators go before the font they were made
    // with, and the text module and scripting services are reset before the base fixture closes
    // the device side. The font is already null when the test called RemoveDefaultFont.
    void TearDown() override
    {
        FlushGeneratorCache();
        if (m_Font)
            DestroyFontAndTexture(m_Font);
        SetITextRendering(nullptr);
        GetGUIScriptingServices() = GUIScriptingServices();
        GUIPixels::TearDown();
    }
    void RemoveDefaultFont()
    {
        // Empties the whole resource manager, not just the font's entry. The clip materials were
        // fetched in SetUp, so backgrounds can still be drawn afterwards.
        GetBuiltinResourceManager().Clear();
        FlushGeneratorCache();
        DestroyFontAndTexture(m_Font);
        m_Font = nullptr;
    }
    // Begins the clip stack anew with the moved mouse, so call it before pushing any group, as the
    // test with the mouse outside the clip does.
    void SetMouse(float x, float y)
    {
        state.currentEvent->mousePosition[0] = x;
        state.currentEvent->mousePosition[1] = y;
        state.clipState.Begin(*state.currentEvent);
    }
    static void SetBackground(GUIStyle& style, int stateIndex, Texture2D* texture)
    {
        // An instance ID of 0 stands for no background.
        style.states[stateIndex].background = texture ? texture->GetInstanceID() : 0;
    }
    // The first column (from the left) holding a pixel that satisfies `test`; -1 when none.
    static int FirstColumn(const Capture& capture, const std::function<bool(uint32_t)>& test)
    {
        // Columns form the outer loop, so the first hit is the leftmost one whatever its row.
        for (int x = 0; x < kGUITargetSize; ++x)
            for (int y = 0; y < kGUITargetSize; ++y)
                if (test(capture.At(x, y)))
                    return x;
        return -1;
    }
    // Whether any pixel of the capture inside (or, with `inside` false, outside) the rectangle satisfies `test`.
    static bool AnyPixel(const Capture& capture, const Rectf& rect, bool inside,
                         const std::function<bool(uint32_t)>& test)
    {
        // A pixel belongs to the rectangle when its centre does: Rectf(18, 0, 1, 128) takes in
        // column 18 alone, whose centres lie at 18.5.
        for (int y = 0; y < kGUITargetSize; ++y)
            for (int x = 0; x < kGUITargetSize; ++x)
                if (rect.Contains(Vector2f(x + 0.5f, y + 0.5f)) == inside && test(capture.At(x, y)))
                    return true;
        return false;
    }
    static GUIDrawStates Focused()
    {
        GUIDrawStates states;
        states.hasKeyboardFocus = true;
        return states;
    }

    Texture2D* box = nullptr;
    Texture2D* green = nullptr;
    Texture2D* blue = nullptr;
    Texture2D* red = nullptr;

private:
    // SetITextRendering is given a pointer to this member, so TearDown sets it back to null before
    // the fixture is destroyed.
    TextRenderingModule m_TextModule;
    // Null once RemoveDefaultFont has destroyed the font, which keeps TearDown from destroying it
    // a second time.
    Font* m_Font = nullptr;
};
}

TEST_F(StylePixels, ABorderedBoxShowsFrameBorderAndInsideAndTintsByTheBackgroundColour)
{
    GUIStyle style;
    SetBackground(style, GUIStyle::kNormal, box);
    style.offsets[GUIStyle::kBorder] = RectOffset{4, 4, 4, 4};
    GUIStyle overflowing = style;
    // Grows the drawn box by 2 on each side without changing the rectangle passed in: (72, 12, 30,
    // 30) is painted over x 70..104, y 10..44, so its frame corner is at (70, 10).
    overflowing.offsets[GUIStyle::kOverflow] = RectOffset{2, 2, 2, 2};
    Draw(state, style, Rectf(10, 10, 40, 30), GUIContent(), GUIDrawStates());
    Draw(state, overflowing, Rectf(72, 12, 30, 30), GUIContent(), GUIDrawStates());
    state.color = ColorRGBAf(1, 0.5f, 1, 1);
    // The two colours multiply to (0.5, 0.5, 1). White therefore becomes (128, 128, 255), the red
    // frame (128, 0, 0), and the blue border stays as it is.
    state.backgroundColor = ColorRGBAf(0.5f, 1, 1, 1);
    Draw(state, style, Rectf(10, 60, 40, 30), GUIContent(), GUIDrawStates());
    struct Case
    {
        const char* name;
        int x, y;
        uint32_t color;
    };
    // The first box covers x 10..50, y 10..40, so its last frame pixel is (49, 39). Its borders
    // keep their 4 pixels, which leaves x 14..46 for the 8 white texels, stretched four times.
    const Case cases[] = {
        {"top left frame", 10, 10, kRed},
        {"bottom right frame", 49, 39, kRed},
        {"frame along the stretched top edge", 30, 10, kRed},
        {"left border, unscaled", 12, 25, kBlue},
        {"top border", 30, 13, kBlue},
        {"right border", 46, 25, kBlue},
        {"the stretched middle", 30, 25, kWhite},
        {"left of the box", 9, 25, kBlack},
        {"right of the box", 50, 25, kBlack},
        {"the overflow widens the frame", 70, 10, kRed},
        {"and the box inside it", 87, 27, kWhite},
        {"tinted frame", 10, 60, Rgba(128, 0, 0)},
        {"tinted border", 12, 75, Rgba(0, 0, 255)},
        {"tinted middle", 30, 75, Rgba(128, 128, 255)},
    };
    const Capture capture = CaptureTarget();
    for (const Case& c : cases)
        EXPECT_EQ(RGB(capture.At(c.x, c.y)), RGB(c.color)) << c.name;
}

TEST_F(StylePixels, ADisabledGUIDrawsNormalOrOnNormalAtHalfAlpha)
{
    GUIStyle style;
    SetBackground(style, GUIStyle::kNormal, green);
    SetBackground(style, GUIStyle::kHover, red);
    SetBackground(style, GUIStyle::kOnNormal, blue);
    SetBackground(style, GUIStyle::kOnHover, red);
    // Both hover states are red, so any red in the result would mean that a disabled control still
    // reacted to the mouse. Half alpha over the black target turns 255 into 128.
    state.enabled = 0;
    GUIDrawStates hovered;
    hovered.isHover = true;
    Draw(state, style, Rectf(10, 10, 20, 20), GUIContent(), hovered);
    hovered.on = true;
    Draw(state, style, Rectf(40, 10, 20, 20), GUIContent(), hovered);
    EXPECT_EQ(RGB(GUIPixel(20, 20)), RGB(Rgba(0, 128, 0)));
    EXPECT_EQ(RGB(GUIPixel(50, 20)), RGB(Rgba(0, 0, 128)));
}

TEST_F(StylePixels, WhatHoverShows)
{
    GUIStyle colourOnly;  // a hover state with a text colour and no background
    SetBackground(colourOnly, GUIStyle::kNormal, green);
    colourOnly.states[GUIStyle::kHover].textColor = ColorRGBAf(1, 0, 0, 1);
    GUIStyle hovering;
    SetBackground(hovering, GUIStyle::kNormal, green);
    SetBackground(hovering, GUIStyle::kHover, red);
    struct Case
    {
        const char* name;
        const GUIStyle& style;
        int hoverAllowed;
        uint32_t color;
    };
    const Case cases[] = {
        {"a hover state with only a text colour shows normal", colourOnly, 1, kGreen},
        {"a hover state with a background shows", hovering, 1, kRed},
        {"no hover where a window lies over the control's window", hovering, 0, kGreen},
    };
    // Inside the control's rectangle of 10..30 in all three cases, so only the style and
    // hoverAllowed decide what shows.
    SetMouse(20, 20);
    for (const Case& c : cases)
    {
        // The cases share one rectangle; clearing keeps an earlier case's colour from passing for
        // a later one's.
        ClearTarget();
        controls.hoverAllowed = c.hoverAllowed;
        DrawWithControlID(state, c.style, Rectf(10, 10, 20, 20), GUIContent(), 3, false);
        EXPECT_EQ(RGB(GUIPixel(15, 15)), RGB(c.color)) << c.name;
    }
    controls.hoverAllowed = 1;
}

// The mouse at x 100 is within the control (0..120) but beyond the group (0..60). The control must
// show its normal background, cut at 60, and leave the mouse unclaimed.
TEST_F(StylePixels, TheMouseOutsideTheClipNeitherHoversNorIsUsed)
{
    GUIStyle style;
    SetBackground(style, GUIStyle::kNormal, green);
    SetBackground(style, GUIStyle::kHover, red);
    SetMouse(100, 20);
    // A group that ends left of the mouse; the control reaches out under the mouse.
    state.clipState.Push(Rectf(0, 0, 60, 128), Vector2f(), Vector2f(), false);
    // Reset here so that the check at the end speaks for this one draw.
    state.mouseUsed = 0;
    DrawWithControlID(state, style, Rectf(0, 0, 120, 40), GUIContent(), 3, false);
    EXPECT_EQ(RGB(GUIPixel(30, 20)), RGB(kGreen));
    EXPECT_EQ(RGB(GUIPixel(100, 20)), RGB(kBlack)) << "cut at the group";
    EXPECT_EQ(state.mouseUsed, 0);
}

TEST_F(StylePixels, AClippingStyleDrawsTextOnlyInsideItsPaddedRectangle)
{
    GUIStyle style;
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(0, 1, 0, 1);
    style.offsets[GUIStyle::kPadding] = RectOffset{4, 4, 4, 4};
    style.textClipping = 1;
    const GUIContent wide = Text("WWWWWWWWWW");
    const Rectf rect(10, 10, 40, 30);
    const Rectf content(14, 14, 32, 22);
    // Guards the test itself: text that fitted the rectangle would stay inside even without
    // clipping, and the checks below would prove nothing.
    ASSERT_GT(CalcSize(state, style, wide).x, rect.width);
    Draw(state, style, rect, wide, GUIDrawStates());
    const auto green = [](uint32_t pixel) { return IsTextColoured(pixel, kGreen); };
    Capture capture = CaptureTarget();
    EXPECT_TRUE(AnyPixel(capture, content, true, green));
    // No background is set, so any colour outside the content rectangle could only be text that
    // was not cut.
    EXPECT_FALSE(AnyPixel(capture, content, false, [](uint32_t pixel) { return RGB(pixel) != 0; }));

    ClearTarget();
    style.textClipping = 0;
    Draw(state, style, rect, wide, GUIDrawStates());
    capture = CaptureTarget();
    // This area starts at x 46, the right edge of the content rectangle, where the clipped draw
    // left only black.
    EXPECT_TRUE(AnyPixel(capture, Rectf(46, 14, 80, 22), true, green)) << "an overflowing style is not cut";
}

// The image is 8 wide and starts at x 10, so it fills columns 10..17; column 18 is the gap and the
// text begins at 19.
TEST_F(StylePixels, ImageLeftTextStartsOnePixelRightOfTheScaledImage)
{
    GUIStyle style;
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(0, 1, 0, 1);
    Texture2D* image = NewTexture(8, 8, [](int, int) { return kBlue; });
    GUIContent both = Text("H");
    both.image = image->GetInstanceID();
    Draw(state, style, Rectf(10, 10, 60, 20), both, GUIDrawStates());
    Capture capture = CaptureTarget();
    const auto isGreen = [](uint32_t pixel) { return IsTextColoured(pixel, kGreen); };
    EXPECT_EQ(FirstColumn(capture, [](uint32_t pixel) { return RGB(pixel) == RGB(kBlue); }), 10);
    EXPECT_FALSE(AnyPixel(capture, Rectf(18, 0, 1, kGUITargetSize), true,
                          [](uint32_t pixel) { return RGB(pixel) != 0; }))
        << "the column between image and text is empty";
    const int withImage = FirstColumn(capture, isGreen);

    // The same text alone, placed at the image's right edge plus one.
    ClearTarget();
    GUIStyle textOnly = style;
    textOnly.imagePosition = 3;
    Draw(state, textOnly, Rectf(19, 10, 60, 20), Text("H"), GUIDrawStates());
    capture = CaptureTarget();
    // Compared with a second draw and not with 19 itself, since a glyph's first inked column may
    // lie a little right of where the text starts.
    EXPECT_EQ(withImage, FirstColumn(capture, isGreen));
    EXPECT_GE(withImage, 19);
}

TEST_F(StylePixels, ASelectionOverThreeLinesDrawsThreeRectangles)
{
    GUIStyle style;
    // Zero alpha keeps glyphs from covering the selection, so sampled pixels are pure blue or
    // black.
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 0, 0, 0);  // the text is invisible
    const GUIContent text = Text("aaaa\nbbbb\ncccc");
    const Rectf rect(10, 10, 100, 70);
    GUITextSelection selection;
    // Line breaks count as characters: "aaaa" is 0..3, its break 4, "bbbb" 5..8, its break 9, and
    // the third line starts at 10. The cursor lies after the select index here, as in a selection
    // dragged forwards.
    selection.cursorIndex = 12;  // the third line, after "cc"
    selection.selectIndex = 2;   // the first line, after "aa"
    selection.selectionColor = ColorRGBAf(0, 0, 1, 1);
    DrawWithTextSelection(state, style, rect, text, Focused(), selection);
    const Vector2f start = GetCursorPixelPosition(state, style, rect, text, 2);
    const Vector2f end = GetCursorPixelPosition(state, style, rect, text, 12);
    const float line = GetLineHeight(style);
    // The row samples below rely on the two ends lying exactly two lines apart, so the test stops
    // here if they do not.
    ASSERT_NEAR(end.y - start.y, 2 * line, 1.0f);
    const int x0 = int(start.x), x1 = int(end.x);
    // Each row is the middle of its line. With a line height of 18 and a start at y 10 they would
    // be 19, 37 and 55.
    const int rows[3] = {int(start.y + line / 2), int(start.y + line * 1.5f), int(end.y + line / 2)};
    struct Case
    {
        const char* name;
        int x, row;
        bool selected;
    };
    // The rectangle spans x 10..110. The first line is selected from the start to the right edge,
    // the middle one from edge to edge, the last from the left edge to the cursor; column 109 is
    // the last one inside.
    const Case cases[] = {
        {"first line, before the start", x0 - 2, 0, false},
        {"first line, from the start", x0 + 1, 0, true},
        {"first line, to the right edge", 109, 0, true},
        {"first line, past the right edge", 111, 0, false},
        {"middle line, left edge", 10, 1, true},
        {"middle line, right edge", 109, 1, true},
        {"last line, left edge", 10, 2, true},
        {"last line, at the end", x1, 2, true},
        {"last line, after the end", x1 + 2, 2, false},
    };
    const Capture capture = CaptureTarget();
    for (const Case& c : cases)
        EXPECT_EQ(RGB(capture.At(c.x, rows[c.row])), RGB(c.selected ? kBlue : kBlack)) << c.name;
}

// The caret would stand at the field's right edge when the text fills it exactly, so it is drawn
// one column further left to stay visible. DrawCursor makes no such shift.
TEST_F(StylePixels, ACaretAtTheEndOfAFullFieldMovesOnePixelLeft)
{
    GUIStyle style;
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 0, 0, 0);
    const GUIContent text = Text("abc");
    const Vector2f end = GetCursorPixelPosition(state, style, Rectf(10, 10, 100, 20), text, 3);
    const int x = int(end.x);
    const int row = int(end.y) + 4;
    GUITextSelection caret;
    // Equal indices make this a bare caret with no selected range.
    caret.cursorIndex = caret.selectIndex = 3;
    caret.cursorColor = ColorRGBAf(0, 1, 0, 1);
    struct Case
    {
        const char* name;
        float width;
        int caretColumn;
    };
    const Case cases[] = {
        {"a field the text fills", end.x - 10, x - 1},
        {"a wider field", 100, x},
    };
    for (const Case& c : cases)
    {
        ClearTarget();
        DrawWithTextSelection(state, style, Rectf(10, 10, c.width, 20), text, Focused(), caret);
        const Capture capture = CaptureTarget();
        EXPECT_EQ(RGB(capture.At(c.caretColumn, row)), RGB(kGreen)) << c.name;
        // With invisible text and no background, the first coloured column must be the caret,
        // which also shows that nothing was left at its unshifted place.
        EXPECT_EQ(FirstColumn(capture, [](uint32_t pixel) { return RGB(pixel) != 0; }), c.caretColumn) << c.name;
    }
    ClearTarget();
    DrawCursor(state, style, Rectf(10, 10, end.x - 10, 20), text, 3, ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(RGB(GUIPixel(x, row)), RGB(kGreen)) << "the plain caret stays where it is";
}

// Characters 1 to 3 are being composed. The underline takes the text colour, red, while the caret
// at index 4 takes the cursor colour, so the two can be told apart.
TEST_F(StylePixels, TheCompositionUnderlineRunsUnderTheComposedRange)
{
    GUIStyle style;
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 0, 0, 1);
    const GUIContent text = Text("aaaaaa");
    const Rectf rect(10, 10, 100, 30);
    GUITextSelection composition;
    composition.isComposition = true;
    composition.cursorIndex = 1;
    composition.selectIndex = 4;
    composition.cursorColor = ColorRGBAf(0, 0, 1, 1);
    DrawWithTextSelection(state, style, rect, text, Focused(), composition);
    const Vector2f from = GetCursorPixelPosition(state, style, rect, text, 1);
    const Vector2f to = GetCursorPixelPosition(state, style, rect, text, 4);
    const float line = GetLineHeight(style);
    const float thickness = std::max(0.03f * line, 1.0f);
    // The underline's top lies its own thickness above 95% of the line height, rounded to the
    // nearest row. For a line of 18 starting at y 10 the thickness is 1 and the row int(10 + 17.1
    // - 1 + 0.5) = 26.
    const int underline = int(from.y + 0.95f * line - thickness + 0.5f);
    const Capture capture = CaptureTarget();
    EXPECT_EQ(RGB(capture.At(int(from.x) + 1, underline)), RGB(kRed)) << "under the first composed character";
    EXPECT_EQ(RGB(capture.At(int(to.x) - 1, underline)), RGB(kRed)) << "under the last one";
    // Black at this row beside the range also shows that the red found within it is the underline
    // and not the bottoms of the letters.
    EXPECT_EQ(RGB(capture.At(int(from.x) - 2, underline)), RGB(kBlack)) << "before the range";
    EXPECT_EQ(RGB(capture.At(int(to.x) + 2, underline)), RGB(kBlack)) << "after the range";
    EXPECT_EQ(RGB(capture.At(int(to.x), int(to.y) + 1)), RGB(kBlue)) << "the caret at the range's other end";
}

TEST_F(StylePixels, TheNativeButtonHoversAndTheLabelDrawsOnlyOnRepaint)
{
    GUIStyle style;
    SetBackground(style, GUIStyle::kNormal, green);
    SetBackground(style, GUIStyle::kHover, red);
    SetMouse(20, 20);
    DoButton(state, Rectf(10, 10, 20, 20), GUIContent(), style);
    // Moves the mouse clear of the controls that follow, so they show their normal background.
    SetMouse(120, 120);
    DoButton(state, Rectf(40, 10, 20, 20), GUIContent(), style);
    DoLabel(state, Rectf(70, 10, 20, 20), GUIContent(), style);
    // The last label is drawn under a layout event and must leave its place black.
    state.currentEvent->type = InputEvent::kLayout;
    DoLabel(state, Rectf(100, 10, 20, 20), GUIContent(), style);
    EXPECT_EQ(RGB(GUIPixel(15, 15)), RGB(kRed));
    EXPECT_EQ(RGB(GUIPixel(45, 15)), RGB(kGreen));
    EXPECT_EQ(RGB(GUIPixel(75, 15)), RGB(kGreen));
    EXPECT_EQ(RGB(GUIPixel(105, 15)), RGB(kBlack));
}

TEST_F(StylePixels, WindowsDrawTheirStyleOnForTheFocusedOneAndHoveredUnderTheMouse)
{
    // Static so that the lambda below can return its address without a capture. It outlives the
    // test, hence the reset on the next line, and TearDown puts the scripting services back to
    // their defaults.
    static GUIStyle windowStyle;
    windowStyle = GUIStyle();
    SetBackground(windowStyle, GUIStyle::kNormal, green);
    SetBackground(windowStyle, GUIStyle::kOnNormal, blue);
    SetBackground(windowStyle, GUIStyle::kHover, red);
    GetGUIScriptingServices().styleFromHandle = [](ScriptingGCHandle) { return &windowStyle; };
    state.windows = std::make_unique<GUIWindowList>();
    for (int id : {1, 2, 3})
    {
        state.windows->windows.push_back(std::make_unique<GUIWindow>());
        GUIWindow& window = *state.windows->windows.back();
        window.id = id;
        // Ids 1, 2 and 3 start at x 10, 50 and 90, each 30 wide with a gap of 10.
        window.rect = Rectf(float(10 + 40 * (id - 1)), 10, 30, 30);
        window.function = window.style = 1;  // no managed call is made without the delegate
    }
    state.windows->focusedWindowID = 1;
    // Falls in window 3, which is not the focused one, so focus and hover show on different
    // windows.
    SetMouse(95, 20);
    EndWindowStep(state);
    EXPECT_EQ(RGB(GUIPixel(20, 20)), RGB(kBlue)) << "focused";
    EXPECT_EQ(RGB(GUIPixel(60, 20)), RGB(kGreen));
    EXPECT_EQ(RGB(GUIPixel(100, 20)), RGB(kRed)) << "under the mouse";
}

TEST_F(StylePixels, WithoutAnyFontTextIsNotDrawnAndEachDrawSaysSoOnce)
{
    RemoveDefaultFont();
    GUIStyle style;
    SetBackground(style, GUIStyle::kNormal, green);
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 0, 0, 1);
    // Has to exist before the draw, so that the message is captured.
    ConsoleCapture console;
    Draw(state, style, Rectf(10, 10, 60, 20), Text("Hello"), GUIDrawStates());
    const std::string logged = console.Text();
    const std::string missing = "Couldn't load default font or font material!";
    EXPECT_NE(logged.find(missing), std::string::npos);
    // Searches again from just past the first match; finding nothing means the message was logged
    // once for this draw.
    EXPECT_EQ(logged.find(missing, logged.find(missing) + 1), std::string::npos) << logged;
    const Capture capture = CaptureTarget();
    // The lowest byte of a pixel is its red channel. The green background has none, so any red
    // would have come from text.
    EXPECT_FALSE(AnyPixel(capture, Rectf(0, 0, kGUITargetSize, kGUITargetSize), true,
                          [](uint32_t pixel) { return (RGB(pixel) & 0xFF) != 0; }))
        << "no red text";
    EXPECT_EQ(RGB(GUIPixel(20, 20)), RGB(kGreen)) << "the background is drawn";
}
