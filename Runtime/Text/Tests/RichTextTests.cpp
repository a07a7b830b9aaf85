/*
 * Feeds markup strings to ParseRichText and checks the change records it returns, then replays
 * such records on a TextFormatStack. The Parse helper is the common entry: the table test compares
 * where each record lies and what it sets, the value tests read the parsed format, and the stack
 * test applies the records in text order. Markup that is crossed, unclosed or unknown is expected
 * to give no records, so it stays plain text.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Text/RichText.h"

namespace
{
// Widens each char to one UTF-16 unit, so record positions equal the offsets in the literal. This
// holds for ASCII only, which is what the tests pass.
std::vector<TextFormatChange> Parse(const std::string& text)
{
    const std::u16string wide(text.begin(), text.end());
    std::vector<TextFormatChange> changes;
    ParseRichText(reinterpret_cast<const uint16_t*>(wide.data()), int(wide.size()), changes);
    return changes;
}

// The part of a record that the table compares. The length covers the whole tag with its brackets:
// in "<b>bold</b>" the closing tag starts at 7 and is 4 long.
struct Record
{
    int start;
    int length;
    int flags;
};

struct MarkupCase
{
    const char* text;
    std::vector<Record> records;  // empty: plain text
};

// Cases print as their text (gtest would dump their bytes).
void PrintTo(const MarkupCase& c, std::ostream* out)
{
    *out << c.text;
}

class MarkupTest : public ::testing::TestWithParam<MarkupCase>
{
};

// The size is asserted first because the loop indexes both lists by the same i.
TEST_P(MarkupTest, ParsesTheTags)
{
    const MarkupCase& c = GetParam();
    const std::vector<TextFormatChange> changes = Parse(c.text);
    ASSERT_EQ(changes.size(), c.records.size()) << c.text;
    for (size_t i = 0; i < changes.size(); ++i)
    {
        EXPECT_EQ(changes[i].start, c.records[i].start) << c.text << " #" << i;
        EXPECT_EQ(changes[i].length, c.records[i].length) << c.text << " #" << i;
        EXPECT_EQ(changes[i].flags, c.records[i].flags) << c.text << " #" << i;
    }
}

const int kClose = kFormatClosing;
// A closing record repeats the flags of its opening one plus kClose. An image gives two records
// from one tag, the second with length 0. In "<b=1>x</b>" the opening record covers only the 3
// characters "<b=", so "1>" is left as text and the closing tag starts at 6.
INSTANTIATE_TEST_SUITE_P(
    Texts, MarkupTest,
    ::testing::Values(
        MarkupCase{"<b>bold</b>", {{0, 3, kFormatBold}, {7, 4, kClose | kFormatBold}}},
        MarkupCase{"<COLOR=red>x</color>", {{0, 11, kFormatColor}, {12, 8, kClose | kFormatColor}}},
        MarkupCase{"<i><b>x</b></i>", {{0, 3, 2}, {3, 3, 1}, {7, 4, kClose | 1}, {11, 4, kClose | 2}}},
        MarkupCase{"<size=20><b>x</size></b>", {}},  // crossed
        MarkupCase{"<quad material=1 size=40 x=0.5 y=0 width=0.5 height=0.5>",
                   {{0, 56, kFormatImage | kFormatSize | kFormatMaterial},
                    {0, 0, kClose | kFormatImage | kFormatSize | kFormatMaterial}}},
        MarkupCase{"<quad size=10></quad>", {}},  // the image closes itself
        MarkupCase{"a < b", {}},
        MarkupCase{"<bold>x", {}},           // "o" follows the name "b"
        MarkupCase{"<b=1>x</b>", {{0, 3, 1}, {6, 4, kClose | 1}}},  // the tag ends at "="
        MarkupCase{"<b>never closed", {}},
        MarkupCase{"x</b>", {}},
        MarkupCase{"<width=3>x</width>", {}},  // attribute names are no tags
        MarkupCase{"<", {}},
        MarkupCase{"<b>x</i>", {}},
        MarkupCase{"<color>x</color>", {{0, 7, kFormatColor}, {8, 8, kClose | kFormatColor}}}));  // no value

// EXPECT does not end the function, so an empty result must still return some colour instead of
// reading element 0.
ColorRGBA32 ColorOf(const std::string& text)
{
    const std::vector<TextFormatChange> changes = Parse(text);
    EXPECT_FALSE(changes.empty()) << text;
    return changes.empty() ? ColorRGBA32() : changes[0].format.color;
}

// Names match in either case, and values may be bare or in single or double quotes. A value that
// is unknown or absent gives opaque white, yet the tag still counts as markup.
TEST(RichTextValuesTest, Colours)
{
    EXPECT_EQ(ColorOf("<COLOR=red>x</color>"), ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(ColorOf("<color=\"#0000ff\">x</color>"), ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(ColorOf("<color='blue'>x</color>"), ColorRGBA32(0, 0, 255, 255));
    // The short form doubles each digit: #0f0 reads as #00ff00.
    EXPECT_EQ(ColorOf("<color=#0f0>x</color>"), ColorOf("<color=#00ff00>x</color>"));
    EXPECT_EQ(ColorOf("<color=#0f0>x</color>"), ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(ColorOf("<color=nonsense>x</color>"), ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(ColorOf("<color>x</color>"), ColorRGBA32(255, 255, 255, 255));
}

// A size that is no number, or is absent, parses as 0, and the tag is still recorded over its full
// length of 6.
TEST(RichTextValuesTest, SizesMaterialsAndImageRectangles)
{
    EXPECT_EQ(Parse("<size=20>x</size>")[0].format.size, 20);
    EXPECT_EQ(Parse("<size=big>x</size>")[0].format.size, 0);
    EXPECT_EQ(Parse("<size>x</size>")[0].format.size, 0);
    EXPECT_EQ(Parse("<size>x</size>")[0].length, 6);
    EXPECT_EQ(Parse("<material=3>x</material>")[0].format.material, 3);

    const TextFormatChange image = Parse("<quad material=1 size=40 x=0.5 y=0 width=0.5 height=0.25 color=red>")[0];
    EXPECT_EQ(image.format.material, 1);
    EXPECT_EQ(image.format.size, 40);
    EXPECT_EQ(image.format.imageX, 0.5f);
    EXPECT_EQ(image.format.imageY, 0.0f);
    EXPECT_EQ(image.format.imageWidth, 0.5f);
    EXPECT_EQ(image.format.imageHeight, 0.25f);
    EXPECT_EQ(image.format.color, ColorRGBA32(255, 0, 0, 255));
    // The rectangle's attributes set no flag of their own; only size, material and color add to
    // the image's.
    EXPECT_EQ(image.flags, kFormatImage | kFormatSize | kFormatMaterial | kFormatColor);

    // An unreadable x becomes 0, and a width that is not given is 1.
    const TextFormatChange unparsed = Parse("<quad x=abc>")[0];
    EXPECT_EQ(unparsed.format.imageX, 0.0f);
    EXPECT_EQ(unparsed.format.imageWidth, 1.0f);
}

// Each opening record adds to the format below it, so after four of them the top holds bold, red,
// size 30 and material 2 together. The four closing records come in reverse order and leave only
// the base, at depth 1.
TEST(TextFormatStackTest, PushesAndPopsFormats)
{
    TextFormat base;
    base.size = 14;
    base.color = ColorRGBA32(10, 20, 30, 255);
    TextFormatStack stack(base);
    const std::vector<TextFormatChange> changes = Parse("<b><color=red><size=30><material=2>x</material></size></color></b>");
    ASSERT_EQ(changes.size(), 8u);
    for (int i = 0; i < 4; ++i)
        stack.Apply(changes[i]);
    EXPECT_EQ(stack.Top().style, 1);
    EXPECT_EQ(stack.Top().color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(stack.Top().size, 30);
    EXPECT_EQ(stack.Top().material, 2);
    for (int i = 4; i < 8; ++i)
        stack.Apply(changes[i]);
    EXPECT_EQ(stack.Depth(), 1u);
    EXPECT_EQ(stack.Top().size, 14);
    EXPECT_EQ(stack.Top().color, base.color);
}
}
