// Glyphs rendered ahead on a job worker: what Take hands out is what
// rendering on the calling thread gives, in the order the glyphs were added,
// and whatever the worker cannot render, or is asked out of order, is left
// to the caller.
#include <string>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Platform/ProcessorCount.h"
#include "Runtime/Text/GlyphRenderQueue.h"
#include "Runtime/Text/Tests/TextTestSupport.h"

namespace
{
// No face maps this code (a noncharacter).
const unsigned kUnmapped = 0xFFFF;

// A taken glyph with its pixels copied out of the queue, in tight rows.
struct Taken
{
    GlyphBitmap glyph;
    std::vector<UInt8> pixels;
};

Taken Copy(const GlyphBitmap& glyph)
{
    Taken taken{glyph, {}};
    if (glyph.pixels)
        for (unsigned row = 0; row < glyph.rows; ++row)
            taken.pixels.insert(taken.pixels.end(), glyph.pixels + size_t(row) * glyph.pitch,
                                glyph.pixels + size_t(row) * glyph.pitch + glyph.width);
    return taken;
}

// The same glyph rendered on this thread.
Taken RenderHere(Font& font, unsigned code, int size)
{
    GlyphBitmap bitmap;
    RenderGlyph(font, code, size, 0, bitmap);
    return Copy(bitmap);
}

void ExpectSame(const Taken& taken, const Taken& expected, unsigned code)
{
    EXPECT_EQ(taken.glyph.width, expected.glyph.width) << code;
    EXPECT_EQ(taken.glyph.rows, expected.glyph.rows) << code;
    EXPECT_EQ(taken.glyph.pitch, taken.glyph.width) << code;
    EXPECT_EQ(taken.glyph.vertX, expected.glyph.vertX) << code;
    EXPECT_EQ(taken.glyph.vertY, expected.glyph.vertY) << code;
    EXPECT_EQ(taken.glyph.vertWidth, expected.glyph.vertWidth) << code;
    EXPECT_EQ(taken.glyph.vertHeight, expected.glyph.vertHeight) << code;
    EXPECT_EQ(taken.glyph.advance, expected.glyph.advance) << code;
    EXPECT_EQ(taken.pixels, expected.pixels) << code;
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
    void AddAll(const std::vector<unsigned>& codes)
    {
        m_Queue.Begin();
        for (unsigned code : codes)
            m_Queue.Add(code, 32, 0, 0);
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

TEST_F(GlyphRenderQueueTest, HandsOutEachGlyphAsRenderingItHereWould)
{
    const std::vector<unsigned> codes = Letters();
    AddAll(codes);
    ASSERT_TRUE(m_Queue.Start(*m_Font));
    std::vector<Taken> taken;
    for (unsigned code : codes)
    {
        GlyphBitmap glyph;
        ASSERT_TRUE(m_Queue.Take(code, 32, 0, glyph)) << code;
        taken.push_back(Copy(glyph));
    }
    m_Queue.Close(true);
    for (size_t i = 0; i < codes.size(); ++i)
        ExpectSame(taken[i], RenderHere(*m_Font, codes[i], 32), codes[i]);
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
    // The caller renders that one itself once the worker has let go; what
    // the worker rendered meanwhile is still handed out, in order.
    m_Queue.Close(false);
    EXPECT_FALSE(m_Queue.IsOpen());
    ASSERT_TRUE(m_Queue.Take('D', 32, 0, glyph));
    const Taken d = Copy(glyph);
    EXPECT_FALSE(m_Queue.Take('A', 32, 0, glyph)) << "the second 'A' is no entry of its own";
    ExpectSame(d, RenderHere(*m_Font, 'D', 32), 'D');
}

TEST_F(GlyphRenderQueueTest, AFewGlyphsAreLeftToTheCaller)
{
    AddAll({'A', 'B', 'C'});
    EXPECT_FALSE(m_Queue.Start(*m_Font));
    GlyphBitmap glyph;
    EXPECT_FALSE(m_Queue.Take('A', 32, 0, glyph));
}
}  // namespace
