// Measuring contents with styles over the text module and the default font
// (Liberation Sans at 16 pixels, entered as the built-in "Arial.ttf"): sizes
// with fixed and measured sides, the empty content's line, word-wrap widths,
// the 500-pixel size cap, text wrapped beside an image, caret positions, and
// a missing font.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleMeasure.h"
#include "Runtime/IMGUI/Tests/GUITestSupport.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGeneratorCache.h"

namespace
{
// Checks the measuring functions against numbers that follow from the style's fields and the
// font's own metrics, so few glyph widths are written down. A test builds a content and a style,
// measures a plain variant first, and expects the styled result to differ by exactly the padding,
// image or fixed side it added. The fixture supplies one GUIState for the calls and destroys the
// images a test made before the base class takes the font and the text module away. The last two
// tests remove the font and then the module to pin down what callers get without them.
const char* const kMissingFont = "Couldn't load default font or font material!";

GUIContent Text(const char* text)
{
    GUIContent content;
    content.text = UTF16String(text);
    return content;
}

// Restarts the search one character after each hit, so overlapping matches would count too. An
// empty result from the console gives 0.
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class StyleMeasureTest : public GUITextTest
{
protected:
    // The images go first, while the base fixture is still whole; GUITextTest::TearDown then drops
    // the font and the text module.
    void TearDown() override
    {
        for (int id : made)
            DestroyObjectByInstanceID(id);
        GUITextTest::TearDown();
    }
    // The content holds the image by instance ID and does not own it, so the ID also goes into
    // `made` for TearDown to destroy.
    GUIContent ImageAndText(int width, int height, const char* text)
    {
        Texture2D* image = NewTexture(width, height);
        made.push_back(image->GetInstanceID());
        GUIContent content = Text(text);
        content.image = image->GetInstanceID();
        return content;
    }
    // The unwrapped width of the text with the style's font, no padding.
    float TextWidth(const GUIContent& content)
    {
        // A default style has no fixed width, no padding and no word wrap, so the x of CalcSize is
        // the bare text width. Callers pass contents without an image, which would otherwise add
        // to it.
        GUIStyle plain;
        return CalcSize(state, plain, content).x;
    }

    GUIControlState controls;
    // Must stay below `controls`: members are constructed in declaration order and the state is
    // built over that object.
    GUIState state{controls};
    std::vector<int> made;
};
}

TEST_F(StyleMeasureTest, Sizes)
{
    const GUIContent hello = Text("Hello");
    GUIStyle measured;
    const Vector2f natural = CalcSize(state, measured, hello);
    // Rough lower bounds, so that a text that measures as nothing stops the test here instead of
    // letting the comparisons below pass on zeros.
    ASSERT_GT(natural.x, 20.0f);
    ASSERT_GT(natural.y, 10.0f);

    GUIStyle fixedWidth;
    fixedWidth.fixedWidth = 100;
    EXPECT_EQ(CalcSize(state, fixedWidth, hello), Vector2f(100, natural.y)) << "the height stays measured";

    GUIStyle fixedBoth;
    fixedBoth.fixedWidth = 70;
    fixedBoth.fixedHeight = 9;
    EXPECT_EQ(CalcSize(state, fixedBoth, hello), Vector2f(70, 9));

    GUIStyle padded;
    padded.offsets[GUIStyle::kPadding] = RectOffset{2, 4, 3, 5};
    // The offsets are left, right, top, bottom: 2 + 4 adds 6 to the width and 3 + 5 adds 8 to the
    // height.
    EXPECT_EQ(CalcSize(state, padded, hello), Vector2f(natural.x + 6, natural.y + 8));
    EXPECT_EQ(CalcSize(state, padded, GUIContent()), Vector2f(6, font->m_LineSpacing + 8))
        << "an empty content is one line high";
    // The line height comes from the font alone; the padding of 8 is not part of it.
    EXPECT_EQ(GetLineHeight(padded), font->m_LineSpacing);

    struct Case
    {
        int imagePosition;
        Vector2f size;
    };
    const GUIContent both = ImageAndText(30, 40, "Hello");
    // Position 0 puts the image beside the text, so widths add and the taller side, 40, wins.
    // Position 1 stacks them: heights add and the wider side wins, here the text over the image's
    // 30. Position 2 counts just the image, 3 just the text, and 4 neither.
    for (const Case& c : {Case{0, Vector2f(natural.x + 30, 40)}, Case{1, Vector2f(natural.x, natural.y + 40)},
                          Case{2, Vector2f(30, 40)}, Case{3, natural}, Case{4, Vector2f(0, 0)}})
    {
        GUIStyle style;
        style.imagePosition = c.imagePosition;
        EXPECT_EQ(CalcSize(state, style, both), c.size) << "image position " << c.imagePosition;
    }
}

TEST_F(StyleMeasureTest, AWrappingStyleIsAtLeast32WideAndAtMostItsText)
{
    const GUIContent text = Text("A sentence of some thirty characters");
    const float width = TextWidth(text);
    // The text has to be clearly wider than the 32-pixel minimum, or the minimum and maximum below
    // could not be told apart.
    ASSERT_GT(width, 150.0f);
    ASSERT_LT(width, 300.0f);
    GUIStyle style;
    style.wordWrap = true;
    style.offsets[GUIStyle::kPadding] = RectOffset{3, 7, 0, 0};
    float minWidth = -1, maxWidth = -1;
    CalcMinMaxWidth(state, style, text, minWidth, maxWidth);
    // The minimum for wrapping text is a flat 32 plus the horizontal padding 3 + 7, so 42 whatever
    // the text says. The maximum is the unwrapped line plus the same 10.
    EXPECT_EQ(minWidth, 32 + 10);
    EXPECT_EQ(maxWidth, width + 10);

    style.wordWrap = false;
    CalcMinMaxWidth(state, style, text, minWidth, maxWidth);
    // Without wrapping the text cannot get narrower than its line, so the minimum rises to the
    // maximum.
    EXPECT_EQ(minWidth, width + 10);

    struct Case
    {
        int imagePosition;
        float minWidth, maxWidth;
    };
    const GUIContent both = ImageAndText(40, 10, "Hi");
    const float hi = TextWidth(Text("Hi"));
    // Side by side, the image's 40 adds to the text. Stacked, the wider one counts, and "Hi" is
    // narrower than 40. These styles do not wrap, so minimum and maximum agree in each row.
    for (const Case& c : {Case{0, hi + 40, hi + 40}, Case{1, 40, 40}, Case{2, 40, 40}, Case{3, hi, hi}})
    {
        GUIStyle plain;
        plain.imagePosition = c.imagePosition;
        CalcMinMaxWidth(state, plain, both, minWidth, maxWidth);
        EXPECT_EQ(minWidth, c.minWidth) << "image position " << c.imagePosition;
        EXPECT_EQ(maxWidth, c.maxWidth) << "image position " << c.imagePosition;
    }
    GUIStyle fixed;
    fixed.fixedWidth = 55;
    // A fixed width overrides the measured text: both results are 55, though the text is over 150
    // wide.
    CalcMinMaxWidth(state, fixed, text, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 55);
    EXPECT_EQ(maxWidth, 55);
}

TEST_F(StyleMeasureTest, AFontSizeAbove500MeasuresAs500)
{
    const GUIContent text = Text("Ag");
    GUIStyle huge, capped, large;
    huge.fontSize = 800;
    capped.fontSize = 500;
    large.fontSize = 400;
    EXPECT_EQ(CalcSize(state, huge, text), CalcSize(state, capped, text));
    // Shows that sizes below the cap still matter; without it the equality above would also hold
    // if the font size were ignored.
    EXPECT_GT(CalcSize(state, capped, text).x, CalcSize(state, large, text).x);
    // The font's line spacing belongs to its own 16 pixels and scales linearly: size 800 is capped
    // to 500, a factor of 31.25, while 400 gives a factor of 25.
    EXPECT_FLOAT_EQ(GetLineHeight(huge), 500 * font->m_LineSpacing / 16);
    EXPECT_FLOAT_EQ(GetLineHeight(large), 400 * font->m_LineSpacing / 16);
}

TEST_F(StyleMeasureTest, ImageLeftTextWrapsInTheWidthBesideTheFittedImage)
{
    const GUIContent content = ImageAndText(40, 20, "Some words to wrap");
    GUIStyle style;
    style.wordWrap = true;
    style.offsets[GUIStyle::kPadding] = RectOffset{5, 5, 0, 0};
    const ColorRGBA32 white(255, 255, 255, 255);
    struct Case
    {
        Rectf rect;
        float wrapWidth;
    };
    // Content 200 wide: the image keeps its 40 at height 20 and is halved at height 10.
    for (const Case& c : {Case{Rectf(0, 0, 210, 20), 160}, Case{Rectf(0, 0, 210, 10), 180},
                          Case{Rectf(0, 0, 210, 0), 200}})
    {
        // The rectangle is 210 wide and loses 5 + 5 to padding. At height 20 the 40x20 image fits
        // as it is and leaves 200 - 40 = 160; at height 10 it shrinks to 20x10 and leaves 180; at
        // height 0 it has no width and the text gets all 200.
        const TextMeshGenerator* generator = GetTextGenerator(state, style, c.rect, content, white);
        ASSERT_NE(generator, nullptr);
        EXPECT_EQ(generator->wrapWidth, c.wrapWidth) << c.rect.height;
    }
    style.imagePosition = 1;
    EXPECT_EQ(GetTextGenerator(state, style, Rectf(0, 0, 210, 20), content, white)->wrapWidth, 200)
        << "an image above takes no width";
    style.imagePosition = 2;
    // An image-only style has no text to lay out, so callers must expect a null generator here.
    EXPECT_EQ(GetTextGenerator(state, style, Rectf(0, 0, 210, 20), content, white), nullptr);

    // Beside the image the words need more lines than without it.
    GUIStyle textOnly = style;
    textOnly.imagePosition = 3;
    style.imagePosition = 0;
    // Leaves the text 20 pixels to spare on its own, after the padding of 10. With the 40-wide
    // image beside it the same width is 20 short of one line, so a word has to wrap.
    const float width = TextWidth(Text("Some words to wrap")) + 10 + 20;
    EXPECT_GT(CalcHeight(state, style, content, width), CalcHeight(state, textOnly, content, width));
}

TEST_F(StyleMeasureTest, HeightsAtAWidth)
{
    const GUIContent text = Text("one two three four five six seven eight");
    GUIStyle wrapping;
    wrapping.wordWrap = true;
    // At 10000 pixels nothing wraps, which gives the height of a single line to compare the narrow
    // case with.
    const float line = CalcHeight(state, wrapping, text, 10000);
    EXPECT_GT(line, 0);
    EXPECT_GE(CalcHeight(state, wrapping, text, 60), 3 * line);
    GUIStyle fixed;
    fixed.fixedHeight = 33;
    EXPECT_EQ(CalcHeight(state, fixed, text, 60), 33);
    const GUIContent imageOnly = ImageAndText(8, 24, "x");
    GUIStyle image;
    image.imagePosition = 2;
    image.offsets[GUIStyle::kPadding] = RectOffset{0, 0, 1, 2};
    // The image's own height plus top and bottom padding, 24 + 1 + 2; the text "x" and the width
    // of 100 play no part.
    EXPECT_EQ(CalcHeight(state, image, imageOnly, 100), 27);
}

TEST_F(StyleMeasureTest, CaretPositionsAndIndicesGoBothWays)
{
    const GUIContent text = Text("abcdef");
    GUIStyle style;
    style.offsets[GUIStyle::kPadding] = RectOffset{4, 0, 6, 0};
    style.contentOffset = Vector2f(10, 0);
    style.clipOffset[0] = -3;
    const Rectf rect(20, 30, 300, 40);
    const Vector2f first = GetCursorPixelPosition(state, style, rect, text, 0);
    // The caret adds up the rectangle's origin, the left and top padding, the content offset and
    // the clip offset: x is 20 + 4 + 10 - 3 = 31 and y is 30 + 6 = 36.
    EXPECT_EQ(first, Vector2f(20 + 4 + 10 - 3, 30 + 6));
    const Vector2f third = GetCursorPixelPosition(state, style, rect, text, 3);
    EXPECT_GT(third.x, first.x);
    EXPECT_EQ(third.y, first.y);
    // The point is nudged half a pixel right and 2 down, so it lies within the line and next to
    // the caret found for index 3, and the lookup must return that index.
    EXPECT_EQ(GetCursorStringIndex(state, style, rect, text, third + Vector2f(0.5f, 2)), 3);
    EXPECT_EQ(GetCursorStringIndex(state, style, rect, text, first), 0);
}

TEST_F(StyleMeasureTest, TheFontIsTheStylesThenTheGUIDefaultThenTheBuiltinOne)
{
    GUIStyle style;
    EXPECT_EQ(GetFont(style), font);
    Font* other = NewLiberationFont(20);
    SetDefaultFont(other);
    EXPECT_EQ(GetFont(style), other);
    Font* own = NewLiberationFont(30);
    // The style refers to its font by instance ID, so destroying the font leaves an ID that finds
    // nothing and the lookup moves on to the next choice.
    style.font = own->GetInstanceID();
    EXPECT_EQ(GetFont(style), own);
    EXPECT_FLOAT_EQ(GetLineHeight(style), own->m_LineSpacing);
    DestroyFontAndTexture(own);
    EXPECT_EQ(GetFont(style), other) << "a destroyed font of the style's own";
    DestroyFontAndTexture(other);
    EXPECT_EQ(GetFont(style), font) << "a destroyed default font";
}

TEST_F(StyleMeasureTest, TheMeasuringColourIsTheGUIColoursTimesTheNormalTextColour)
{
    GUIStyle style;
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 0.5f, 1, 1);
    state.color = ColorRGBAf(1, 1, 0.5f, 1);
    state.contentColor = ColorRGBAf(0.5f, 1, 1, 0.8f);
    // Colour, content colour and text colour multiply per channel: red 1 * 0.5 * 1, green 1 * 1 *
    // 0.5 and blue 0.5 * 1 * 1 each give 0.5, rounded to 128, and alpha 0.8 gives 204. A disabled
    // GUI halves the alpha to 102.
    EXPECT_EQ(GetMeasuringColor(state, style).GetPacked(), ColorRGBA32(128, 128, 128, 204).GetPacked());
    state.enabled = 0;
    EXPECT_EQ(GetMeasuringColor(state, style).a, 102);
}

TEST_F(StyleMeasureTest, WithoutAnyFontTextMeasuresZeroAndEachRequestSaysSoOnce)
{
    RemoveDefaultFont();
    GUIStyle style;
    style.offsets[GUIStyle::kPadding] = RectOffset{1, 2, 3, 4};
    const GUIContent text = Text("Hello");
    ConsoleCapture console;
    // The text adds nothing, so the padding is what remains: 1 + 2 wide and 3 + 4 high.
    EXPECT_EQ(CalcSize(state, style, text), Vector2f(3, 7));
    EXPECT_EQ(Occurrences(console.Text(), kMissingFont), 1u);
    EXPECT_EQ(CalcHeight(state, style, text, 100), 7);
    EXPECT_EQ(GetLineHeight(style), 0);
    EXPECT_EQ(GetCursorPixelPosition(state, style, Rectf(0, 0, 50, 50), text, 2), Vector2f(0, 0));
    EXPECT_EQ(GetCursorStringIndex(state, style, Rectf(0, 0, 50, 50), text, Vector2f(9, 9)), 0);
    float minWidth = 0, maxWidth = 0;
    CalcMinMaxWidth(state, style, text, minWidth, maxWidth);
    EXPECT_EQ(maxWidth, 3);
    // One message for each of the six requests since the capture began: CalcSize, CalcHeight,
    // GetLineHeight, the two cursor calls and CalcMinMaxWidth. A request that looked the font up
    // twice would raise the count.
    EXPECT_EQ(Occurrences(console.Text(), kMissingFont), 6u);
}

TEST_F(StyleMeasureTest, WithoutTheTextModuleTheMinMaxWidthsStayAsTheyWere)
{
    SetITextRendering(nullptr);
    GUIStyle style;
    // Recognisable start values: the call has to return without writing to either output, so
    // callers must initialise them themselves.
    float minWidth = 11, maxWidth = 22;
    ConsoleCapture console;
    CalcMinMaxWidth(state, style, Text("Hello"), minWidth, maxWidth);
    EXPECT_EQ(minWidth, 11);
    EXPECT_EQ(maxWidth, 22);
    EXPECT_EQ(CalcSize(state, style, Text("Hello")), Vector2f(0, 0));
    EXPECT_EQ(console.Text(), "") << "no font is looked for without the text module";
}
