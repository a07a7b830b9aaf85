// The generator cache and the text module's interface: hits and misses,
// the per-frame purge, anchors and alignment, static fonts, caret queries,
// the meshes and the flushes the module registers.
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceEventLists.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextRenderingModule.h"

namespace
{
const ColorRGBA32 kWhite(255, 255, 255, 255);

// Gives each test a 16-pixel block font in which 'a' and 'b' both advance 8, so "ab" is 16 wide
// and its carets lie at 0, 8 and 16.
class GeneratorCacheTest : public TextFrameTest
{
protected:
    void SetUp() override
    {
        TextFrameTest::SetUp();
        font = NewTexturedFont(MakeBlockFont({{'a', 6, 8, 8}, {'b', 6, 10, 8}, {' ', 0, 0, 10}}), 16);
    }
    void TearDown() override
    {
        // The cache goes before the font, so that no generator made with the font is left when it
        // is destroyed.
        FlushGeneratorCache();
        DestroyTexturedFont(font);
        TextFrameTest::TearDown();
    }
    // Fixes the arguments these tests do not vary. Size 0 leaves the font at its own 16 pixels,
    // and a null font means the fixture's.
    TextMeshGenerator* Get(const char* text, int anchor = 0, int alignment = 0, ColorRGBA32 color = kWhite,
                           int size = 0, Font* with = nullptr)
    {
        return GetGenerator(UTF16String(text), with ? with : font, anchor, alignment, false, false, color, size, 0, 0,
                            4, 1, 1);
    }
    Font* font = nullptr;
};

// The repeated "ab" adds nothing; the alpha of 254 and the text "aa" each add one, which makes
// three.
TEST_F(GeneratorCacheTest, EqualInputsInAFrameShareAGeneratorAndOneColourByteMakesASecond)
{
    TextMeshGenerator* first = Get("ab");
    EXPECT_EQ(Get("ab"), first);
    EXPECT_NE(Get("ab", 0, 0, ColorRGBA32(255, 255, 255, 254)), first);
    EXPECT_NE(Get("aa"), first);
    EXPECT_EQ(GetGeneratorCount(), 3u);
}

// The last use is in frame 10. At frame 15 the generator is 5 frames old and stays; at 16 it is 6
// frames old and goes. Purging does not count as a use, and the loop must not call Get, which
// would.
TEST_F(GeneratorCacheTest, AGeneratorUnusedForMoreThanFiveFramesIsDestroyed)
{
    SetFrame(10);
    Get("ab");
    for (int frame = 11; frame <= 15; ++frame)
    {
        SetFrame(frame);
        PurgeUnusedGenerators();
        EXPECT_EQ(GetGeneratorCount(), 1u) << "frame " << frame;
    }
    SetFrame(16);
    PurgeUnusedGenerators();
    EXPECT_EQ(GetGeneratorCount(), 0u);
}

// One generator is made with the first pair and then asked for with the second; `same` tells
// whether the same pointer must come back.
struct AnchorCase
{
    const char* what;
    int anchor, alignment;            // made with
    int askedAnchor, askedAlignment;  // asked for
    bool same;
    int storedAlignment;
};

void PrintTo(const AnchorCase& c, std::ostream* out)
{
    *out << c.what;
}

class AnchorMatchTest : public GeneratorCacheTest, public ::testing::WithParamInterface<AnchorCase>
{
};

TEST_P(AnchorMatchTest, MatchesByAnchorAndAlignment)
{
    const AnchorCase& c = GetParam();
    TextMeshGenerator* made = Get("ab", c.anchor, c.alignment);
    EXPECT_EQ(made->alignment, c.storedAlignment);
    EXPECT_EQ(Get("ab", c.askedAnchor, c.askedAlignment) == made, c.same);
}

// Anchors 0 to 8 run row by row through a 3 x 3 grid, so the column is anchor % 3: anchor 5 gives
// 2, the right. Alignment 3 is replaced by that column both when stored and when looked up. Anchor
// 9 lies outside the grid and matches whatever was made, here even with alignment 0 asked against
// a stored 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorMatchTest,
    ::testing::Values(AnchorCase{"anchor 9 matches any anchor and alignment", 4, 1, 9, 0, true, 1},
                      AnchorCase{"alignment 3 with anchor 5 is stored as 2", 5, 3, 5, 2, true, 2},
                      AnchorCase{"alignment 3 is matched as the anchor's column", 5, 2, 5, 3, true, 2},
                      AnchorCase{"another anchor is another generator", 4, 1, 3, 1, false, 1}));

// The size is dropped to 0 before the lookup, so 30 and 0 find the same generator. The second
// request with 30 adds no further warning.
TEST_F(GeneratorCacheTest, AStaticFontIgnoresSizeWithOneWarning)
{
    Font* still = NewStaticFont();
    ErrorCapture warnings;
    TextMeshGenerator* sized = Get("ab", 0, 0, kWhite, 30, still);
    EXPECT_EQ(Get("ab", 0, 0, kWhite, 0, still), sized);
    EXPECT_EQ(Get("ab", 0, 0, kWhite, 30, still), sized);
    EXPECT_EQ(warnings.texts,
              (std::vector<std::string>{"Font size and style overrides are only supported for dynamic fonts."}));
    EXPECT_EQ(sized->size, 0);
    // The fixture flushes only in TearDown, after this font is gone, so the test empties the cache
    // itself first.
    FlushGeneratorCache();
    DestroyFont(still);
}

// This is the same limit that the layout puts on size tags.
TEST_F(GeneratorCacheTest, ADynamicFontKeysSizesAbove500As500)
{
    EXPECT_EQ(Get("a", 0, 0, kWhite, 700), Get("a", 0, 0, kWhite, 500));
}

// Index -5 is taken as 0, the rectangle's upper left corner, and 99 as 2, the end of the text: 100
// + 8 + 8 = 116.
TEST_F(GeneratorCacheTest, CaretPositionsAreClampedToTheText)
{
    TextMeshGenerator* generator = Get("ab");
    const Rectf rect(100, 50, 200, 100);
    const Vector2f first = GetCursorPosition(*generator, rect, -5);
    EXPECT_EQ(first.x, 100.0f);
    EXPECT_EQ(first.y, 50.0f);
    const Vector2f end = GetCursorPosition(*generator, rect, 99);
    EXPECT_EQ(end.x, 116.0f);
    EXPECT_EQ(end.y, 50.0f);
}

// The line is chosen by y first, then the nearest caret on it by x: 5 is 3 away from the caret at
// 8 and 5 away from the one at 0, so it gives index 1. Far to the right, the first line answers 2,
// the caret before the line feed, and not 3, which starts the second line at index 3.
TEST_F(GeneratorCacheTest, TheIndexAtAPositionIsTheNearestCaretOfItsLine)
{
    TextMeshGenerator* generator = Get("ab\nab");  // carets x 0, 8, 16 on lines y 0 and 16
    const Rectf rect(0, 0, 100, 100);
    EXPECT_EQ(GetCursorIndexAtPosition(*generator, rect, Vector2f(-20, 5)), 0);
    EXPECT_EQ(GetCursorIndexAtPosition(*generator, rect, Vector2f(5, 5)), 1);
    EXPECT_EQ(GetCursorIndexAtPosition(*generator, rect, Vector2f(90, 5)), 2);
    EXPECT_EQ(GetCursorIndexAtPosition(*generator, rect, Vector2f(3, 20)), 3);
    EXPECT_EQ(GetCursorIndexAtPosition(*generator, rect, Vector2f(90, 20)), 5);
}

// Two glyphs and the end of the text make three quads, hence 12 vertices. The end's quad, vertices
// 8 to 11, gets no triangles, so the indices stop at 7. The box is the layout's rectangle as
// centre and half size: x from -8 to 8 gives centre 0 and extent 8.
TEST_F(GeneratorCacheTest, TheMeshHoldsTheQuadsTrianglesAndBounds)
{
    TextMeshGenerator* generator = Get("ab", 0, 1);  // centred: bounds (-8, 0, 16, 16)
    ASSERT_NE(generator->mesh, nullptr);
    EXPECT_EQ(generator->mesh->GetVertexCount(), 12u);
    EXPECT_EQ(generator->mesh->GetSubMeshCount(), 1u);
    std::vector<UInt32> indices;
    generator->mesh->GetIndices(indices, 0);
    EXPECT_EQ(indices, (std::vector<UInt32>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    EXPECT_EQ(generator->bounds, Rectf(-8, 0, 16, 16));
    const AABB& bounds = generator->mesh->GetBounds();
    EXPECT_EQ(bounds.m_Center.x, 0.0f);
    EXPECT_EQ(bounds.m_Center.y, 8.0f);
    EXPECT_EQ(bounds.m_Extent.x, 8.0f);
    EXPECT_EQ(bounds.m_Extent.y, 8.0f);
    EXPECT_TRUE(generator->mesh->GetMeshFlags() & Mesh::kSecondBufferHint);
}

// The module's start-up takes its slots and gives them back at shut-down.
class TextModuleTest : public GeneratorCacheTest
{
protected:
    void SetUp() override
    {
        GeneratorCacheTest::SetUp();
        InitializeTextRenderingModule();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, so the module is shut down while the fixture's font still
        // exists.
        CleanupTextRenderingModule();
        GeneratorCacheTest::TearDown();
    }
};

// The counts of 1 and 0 show that the module registers one callback for each event and leaves none
// behind.
TEST_F(TextModuleTest, InstallsItsInterfaceAndHooksAndTakesThemBack)
{
    ASSERT_NE(GetITextRendering(), nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().slots[kHookFontHousekeeping], &PurgeUnusedGenerators);
    EXPECT_EQ(GlobalCallbacks::Get().lists[GlobalCallbacks::kAfterLevelLoaded].GetCount(), 1u);
    EXPECT_EQ(GetGfxDeviceEventLists().first[0], &FlushGeneratorCache);
    EXPECT_EQ(GetGfxDeviceEventLists().second[0], &ResetAllDynamicFonts);
    CleanupTextRenderingModule();
    EXPECT_EQ(GetITextRendering(), nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().slots[kHookFontHousekeeping], nullptr);
    EXPECT_EQ(GlobalCallbacks::Get().lists[GlobalCallbacks::kAfterLevelLoaded].GetCount(), 0u);
    EXPECT_EQ(GetGfxDeviceEventLists().first.GetCount(), 0u);
    EXPECT_EQ(GetGfxDeviceEventLists().second.GetCount(), 0u);
    // Starts the module again so that TearDown's clean-up has one to shut down.
    InitializeTextRenderingModule();
}

TEST_F(TextModuleTest, ASceneLoadFlushesTheCache)
{
    Get("ab");
    RunGlobalCallbacks(GlobalCallbacks::kAfterLevelLoaded);
    EXPECT_EQ(GetGeneratorCount(), 0u);
}

// The engine lets the module release its data before it deletes every object
// at shutdown: the cached texts and their meshes go then, not after.
TEST_F(TextModuleTest, ReleasingTheModulesDataDestroysTheCachedTextsAndTheirMeshes)
{
    TextMeshGenerator* generator = GetITextRendering()->GetGenerator(
        UTF16String("ab"), font, 0, 0, false, false, ColorRGBA32(255, 255, 255, 255), 16, 0, 0, 4, 1, 1);
    ASSERT_NE(generator->mesh, nullptr);
    // The id is kept because the generator must not be read once ReleaseData has destroyed it.
    const int mesh = generator->mesh->GetInstanceID();
    GetITextRendering()->ReleaseData();
    EXPECT_EQ(GetGeneratorCount(), 0u);
    EXPECT_EQ(FindLoadedObject(mesh), nullptr);
}

// The first list empties the cache, so the text is made again to give the second something to
// clear. Resetting the fonts drops their character rectangles and also the generators laid out
// with them.
TEST_F(TextModuleTest, DeviceEventsFlushTheCacheAndClearTheFontTextures)
{
    Get("ab");
    GetGfxDeviceEventLists().first.Invoke();
    EXPECT_EQ(GetGeneratorCount(), 0u);
    Get("ab");
    EXPECT_FALSE(font->m_CharacterRects.empty());
    GetGfxDeviceEventLists().second.Invoke();
    EXPECT_TRUE(font->m_CharacterRects.empty());
    EXPECT_EQ(GetGeneratorCount(), 0u);
}

// Alignment 3 with the middle-centre anchor 4 is stored as 4 % 3 = 1. The origin comes from 101 /
// 2 = 50.5 and (51 - 16) / 2 = 17.5, both rounded up. The caret after "ab" is half the text's 16
// pixels to the right of it, at 59, and asking for the index there leads back to 2.
TEST_F(TextModuleTest, AnswersCaretQueriesThroughTheCache)
{
    ITextRendering& text = *GetITextRendering();
    TextMeshGenerator* generator =
        text.GetGenerator(UTF16String("ab"), font, 4, 3, false, true, kWhite, 0, 0, 0, 4, 1, 1);
    EXPECT_EQ(generator->alignment, 1);
    const Rectf rect(0, 0, 101, 51);
    // Centred in the middle row, on whole pixels: origin (51, 18).
    const Vector2f caret = text.GetCursorPosition(*generator, rect, 2);
    EXPECT_EQ(caret.x, 51.0f + 8.0f);
    EXPECT_EQ(caret.y, 18.0f);
    EXPECT_EQ(text.GetCursorIndexAtPosition(*generator, rect, caret), 2);
    // Two glyphs take 16 pixels and three take 24, so a width of 20 gives index 2.
    EXPECT_EQ(text.GetCharacterIndexAtWidth(*font, UTF16String("aab"), 0, 0, 20), 2);
    text.FlushGeneratorCache();
    EXPECT_EQ(GetGeneratorCount(), 0u);
}
}
