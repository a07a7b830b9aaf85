// Glyphs rendered ahead by a job worker and the caller at once: what Take
// hands out is what rendering on the calling thread gives, in the order the
// glyphs were added, and whatever the queue cannot render, or is asked out
// of order, is left to the caller.
#include <string>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Platform/ProcessorCount.h"
#include "Runtime/Text/FontStyle.h"
#include "Runtime/Text/GlyphRenderQueue.h"
#include "Runtime/Text/Tests/TextTestSupport.h"

namespace
{
// No face maps this code (a noncharacter).
const unsigned kUnmapped = 0xFFFF;

// The same glyph rendered on this thread.
CopiedGlyph RenderHere(Font& font, unsigned code, int size, int style)
{
    GlyphBitmap bitmap;
    RenderGlyph(font, code, size, style, bitmap);
    return CopyGlyph(bitmap);
}

void ExpectSame(const CopiedGlyph& taken, const CopiedGlyph& expected, unsigned code)
{
    EXPECT_EQ(taken.glyph.pitch, taken.glyph.width) << code;
    ExpectSameGlyph(taken, expected, "code " + std::to_string(code));
}

class GlyphRenderQueueTest : public FontEngineTest
{
protected:
    void SetUp() override
    {
        FontEngineTest::SetUp();
        if (GetProcessorCountOfThisThread() < 2)
            GTEST_SKIP() << "rendering ahead needs a second processor";
        CreateJobScheduler(1);
        m_Font = NewDynamicFont({"Liberation Sans"}, 32);
        ASSERT_TRUE(GlyphRenderQueue::CanRenderAhead(*m_Font));
    }
    void TearDown() override
    {
        m_Queue.Close(true);
        if (m_Font)
            DestroyFont(m_Font);
        if (IsJobSchedulerCreated())
            DestroyJobScheduler();
        FontEngineTest::TearDown();
    }

    // Begins a pass and adds the codes at the font's size.
    void AddAll(const std::vector<unsigned>& codes, int style = 0)
    {
        m_Queue.Begin();
        for (unsigned code : codes)
            m_Queue.Add(code, 32, style, style);
    }

    Font* m_Font = nullptr;
    GlyphRenderQueue m_Queue;
};

std::vector<unsigned> Letters()
{
    std::vector<unsigned> codes;
    for (unsigned code = 'A'; code <= 'Z'; ++code)
        codes.push_back(code);
    codes.push_back('-');
    codes.push_back('.');
    return codes;
}

// Whichever thread renders a glyph (the worker with its twin faces and
// conversion bitmap, or the caller instead of waiting), it is the glyph
// rendering it here gives: smooth, hinted and monochrome (converted), with
// synthetic styles.
TEST_F(GlyphRenderQueueTest, HandsOutEachGlyphAsRenderingItHereWould)
{
    const struct
    {
        int renderingMode;
        int style;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {0, kFontStyleBold | kFontStyleItalic}, {2, kFontStyleItalic}};
    const std::vector<unsigned> codes = Letters();
    for (const auto& c : cases)
    {
        m_Font->m_FontRenderingMode = c.renderingMode;
        AddAll(codes, c.style);
        ASSERT_TRUE(m_Queue.Start(*m_Font));
        std::vector<CopiedGlyph> taken;
        for (unsigned code : codes)
        {
            GlyphBitmap glyph;
            ASSERT_TRUE(m_Queue.Take(code, 32, c.style, glyph)) << code;
            taken.push_back(CopyGlyph(glyph));
        }
        m_Queue.Close(true);
        SCOPED_TRACE("rendering mode " + std::to_string(c.renderingMode) + ", style " + std::to_string(c.style));
        for (size_t i = 0; i < codes.size(); ++i)
            ExpectSame(taken[i], RenderHere(*m_Font, codes[i], 32, c.style), codes[i]);
    }
}

TEST_F(GlyphRenderQueueTest, LeavesToTheCallerWhatItCannotRenderOrWasNotAskedInOrder)
{
    std::vector<unsigned> codes = Letters();
    codes.insert(codes.begin() + 3, kUnmapped);
    codes.insert(codes.begin() + 5, 'A');  // added already: one entry
    AddAll(codes);
    ASSERT_TRUE(m_Queue.Start(*m_Font));
    GlyphBitmap glyph;
    EXPECT_TRUE(m_Queue.Take('A', 32, 0, glyph));
    EXPECT_FALSE(m_Queue.Take('C', 32, 0, glyph)) << "out of order";
    EXPECT_FALSE(m_Queue.Take('B', 16, 0, glyph)) << "another size";
    EXPECT_TRUE(m_Queue.Take('B', 32, 0, glyph));
    EXPECT_TRUE(m_Queue.Take('C', 32, 0, glyph));
    EXPECT_FALSE(m_Queue.Take(kUnmapped, 32, 0, glyph)) << "no face has it";
    // The caller renders that one itself once the worker has let go; the
    // queue renders every glyph still missing first, so the rest is still
    // handed out, in order, however far the worker had come.
    m_Queue.Close(false);
    EXPECT_FALSE(m_Queue.IsOpen());
    ASSERT_TRUE(m_Queue.Take('D', 32, 0, glyph));
    ExpectSame(CopyGlyph(glyph), RenderHere(*m_Font, 'D', 32, 0), 'D');
    EXPECT_FALSE(m_Queue.Take('A', 32, 0, glyph)) << "the second 'A' is no entry of its own";
    for (unsigned code = 'E'; code <= 'Z'; ++code)
        EXPECT_TRUE(m_Queue.Take(code, 32, 0, glyph)) << code;
}

TEST_F(GlyphRenderQueueTest, AFewGlyphsAreLeftToTheCaller)
{
    AddAll({'A', 'B', 'C'});
    EXPECT_FALSE(m_Queue.Start(*m_Font));
    GlyphBitmap glyph;
    EXPECT_FALSE(m_Queue.Take('A', 32, 0, glyph));
}
// A face the worker has no twin of (one entered without its source) leaves
// the whole pass to the caller.
TEST_F(GlyphRenderQueueTest, AFaceWithoutATwinLeavesThePassToTheCaller)
{
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(GetFreeTypeLibrary(), kLiberationSansPath, 0, &face), 0);
    m_Font->GetFaceCache().Enter({"Liberation Sans", 0}, face);
    AddAll(Letters());
    EXPECT_FALSE(m_Queue.Start(*m_Font));
    GlyphBitmap glyph;
    EXPECT_FALSE(m_Queue.Take('A', 32, 0, glyph));
}
}  // namespace
