// The scripts' text generator over the block font (a line is as tall as its
// size: line spacing 16 at size 16): the box and its scale, the sizes best
// fit tries, anchoring relative to the pivot, and what a failed call keeps.
#include <set>

#include "Runtime/Text/NativeTextGenerator.h"
#include "Runtime/Text/Tests/TextTestSupport.h"

namespace
{
class NativeTextGeneratorTest : public TextFrameTest
{
protected:
    void SetUp() override
    {
        TextFrameTest::SetUp();
        font = NewTexturedFont(MakeBlockFont({{'A', 6, 10, 7}, {'B', 6, 10, 7}, {' ', 0, 0, 4}}), 16);
    }
    void TearDown() override
    {
        DestroyTexturedFont(font);
        TextFrameTest::TearDown();
    }
    TextGenerationRequest Request(const char* text, float width, float height) const
    {
        TextGenerationRequest request;
        request.text = text;
        request.font = font;
        request.fontSize = 20;
        request.extents = Vector2f(width, height);
        return request;
    }
    // The sizes the font was asked for 'A' at, each layout pass asking once.
    std::set<int> SizesTried() const
    {
        std::set<int> sizes;
        for (const CharacterInfo& info : font->GetSortedCharacters())
            if (info.index == 'A')
                sizes.insert(info.size);
        return sizes;
    }
    Font* font = nullptr;
};

TEST_F(NativeTextGeneratorTest, AScaleFactorScalesTheSizeAndTheBox)
{
    TextGenerationRequest request = Request("AB", 100, 50);
    request.fontSize = 14;
    request.scaleFactor = 2;
    NativeTextGenerator generator;
    ASSERT_TRUE(generator.Populate(request));
    EXPECT_EQ(generator.GetFontSizeUsedForBestFit(), 28);
    EXPECT_EQ(SizesTried(), (std::set<int>{28}));
    EXPECT_FLOAT_EQ(generator.GetExtentsWidth(), 200.0001f);
    EXPECT_FLOAT_EQ(generator.GetExtentsHeight(), 100.0001f);
}

struct BestFitCase
{
    const char* what;
    float boxHeight;           // one line of size s is s tall
    std::set<int> triedSizes;  // start 20, range 10-40
    int usedSize;
};

void PrintTo(const BestFitCase& c, std::ostream* out) { *out << c.what; }

class BestFitTest : public NativeTextGeneratorTest, public ::testing::WithParamInterface<BestFitCase>
{
};

TEST_P(BestFitTest, TriesSizesBetweenTheLargestFitAndTheSmallestMiss)
{
    TextGenerationRequest request = Request("AB", 1000, GetParam().boxHeight);
    request.bestFit = true;
    request.minSize = 10;
    request.maxSize = 40;
    NativeTextGenerator generator;
    ASSERT_TRUE(generator.Populate(request));
    EXPECT_EQ(SizesTried(), GetParam().triedSizes);
    EXPECT_EQ(generator.GetFontSizeUsedForBestFit(), GetParam().usedSize);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BestFitTest,
    ::testing::Values(BestFitCase{"every size fits: the largest", 100, {20, 30, 35, 38, 39, 40}, 40},
                      BestFitCase{"up to 25 fits", 25.5f, {20, 30, 25, 27, 26}, 25},
                      // No tested size fits: the smallest allowed is tried and used.
                      BestFitCase{"only 10 or less fits", 10.5f, {20, 15, 12, 11, 10}, 10},
                      BestFitCase{"nothing fits", 5, {20, 15, 12, 11, 10}, 10}));

// Anchor 8 with the pivot at the box's centre: the text's right edge at
// w / 2, its bottom at -h / 2, give or take the rounding to whole pixels.
TEST_F(NativeTextGeneratorTest, ALowerRightTextSitsInTheBoxCornerRelativeToThePivot)
{
    TextGenerationRequest request = Request("AB", 200, 100);
    request.fontSize = 16;
    request.anchor = 8;
    request.pivot = Vector2f(0.5f, 0.5f);
    NativeTextGenerator generator;
    ASSERT_TRUE(generator.Populate(request));
    const std::vector<UICharInfo>& characters = generator.GetCharacters();
    ASSERT_EQ(characters.size(), 3u);
    EXPECT_NEAR(characters.back().cursorPos.x, 100.0f, 1.0f);  // the caret after the last character
    const float lineTop = characters.front().cursorPos.y;
    EXPECT_NEAR(lineTop - float(generator.GetLines().front().height), -50.0f, 1.0f);
    EXPECT_EQ(generator.GetLines().front().height, 16);
    // y points up: the glyph tops lie above their bottoms.
    const std::vector<UIVertex>& vertices = generator.GetVertices();
    EXPECT_GT(vertices[0].position.y, vertices[2].position.y);
}

// A line taller than the box cannot sit in the middle: it starts at the top.
TEST_F(NativeTextGeneratorTest, ALineTallerThanTheBoxIsPlacedAtTheTop)
{
    TextGenerationRequest request = Request("AB", 200, 10);
    request.fontSize = 16;
    request.anchor = 4;
    request.pivot = Vector2f(0, 0);
    NativeTextGenerator generator;
    ASSERT_TRUE(generator.Populate(request));
    // Upper centre: dy = -(1 - pivot y) x h, so the first caret is at y = 10.0001.
    EXPECT_FLOAT_EQ(generator.GetCharacters().front().cursorPos.y, 10.0001f);
}

TEST_F(NativeTextGeneratorTest, WithoutAFontTheCountsAreZeroAndTheListsStay)
{
    NativeTextGenerator generator;
    ASSERT_TRUE(generator.Populate(Request("AB", 200, 100)));
    EXPECT_EQ(generator.GetVertexCount(), 12);
    EXPECT_EQ(generator.GetCharacterCount(), 3);
    EXPECT_EQ(generator.GetLineCount(), 1);
    const std::vector<UIVertex> kept = generator.GetVertices();

    TextGenerationRequest withoutFont = Request("ABAB", 200, 100);
    withoutFont.font = nullptr;
    EXPECT_FALSE(generator.Populate(withoutFont));
    EXPECT_FALSE(generator.IsValid());
    EXPECT_EQ(generator.GetVertexCount(), 0);
    EXPECT_EQ(generator.GetCharacterCount(), 0);
    EXPECT_EQ(generator.GetLineCount(), 0);
    ASSERT_EQ(generator.GetVertices().size(), kept.size());
    EXPECT_EQ(generator.GetVertices()[4].position, kept[4].position);
}

// With overflow and updateBounds the box takes the text's own size.
TEST_F(NativeTextGeneratorTest, UpdatedBoundsReportTheTextsSizeWhereItOverflows)
{
    TextGenerationRequest request = Request("AB\nAB", 5, 5);
    request.fontSize = 16;
    request.verticalOverflow = 1;
    request.horizontalOverflow = 1;
    request.updateBounds = true;
    NativeTextGenerator generator;
    ASSERT_TRUE(generator.Populate(request));
    EXPECT_EQ(generator.GetLineCount(), 2);
    EXPECT_EQ(generator.GetExtentsWidth(), 14.0f);
    EXPECT_EQ(generator.GetExtentsHeight(), 32.0f);
}
}
