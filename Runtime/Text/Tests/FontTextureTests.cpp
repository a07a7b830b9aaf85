// The dynamic font texture without a device: placement in the Alpha8 atlas
// (the texture's CPU image stands in for the device when updates go through
// the CPU copy), growth, the size limit, rebuilds within a frame and markup.
#include <set>
#include <tuple>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/TextureUpdateCaps.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Platform/ProcessorCount.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/Tests/TextTestSupport.h"

namespace
{
const unsigned kWide = 'W';   // 12 x 8
const unsigned kTall = 'T';   // 6 x 10
const unsigned kSpace = ' ';  // no pixels, advance 4

std::vector<char> SmallBlocks()
{
    return MakeBlockFont({{kWide, 12, 8, 13}, {kTall, 6, 10, 7}, {kSpace, 0, 0, 4}});
}

std::vector<UInt16> Units(const std::string& text)
{
    return std::vector<UInt16>(text.begin(), text.end());
}

bool Request(Font& font, const std::string& text, int size = 0, int style = 0)
{
    const std::vector<UInt16> units = Units(text);
    return font.RequestCharacters(units.data(), int(units.size()), size, style, {});
}

struct Quad
{
    Rectf vert, uv;
    bool flipped = false;
};

Quad QuadOf(const Font& font, unsigned code, int size = 0, int style = 0)
{
    Quad quad;
    font.GetCharacterQuad(code, size, style, quad.vert, quad.uv, quad.flipped);
    return quad;
}

// The cell of a quad's uv rectangle in texels: x, y of its top-left, width, height.
std::tuple<int, int, int, int> TexelCell(const Font& font, const Quad& quad)
{
    const float w = float(font.GetTextureWidth());
    const float h = float(font.GetTextureHeight());
    const int height = int(-quad.uv.height * h + 0.5f);
    return {int(quad.uv.x * w + 0.5f), int(quad.uv.y * h + 0.5f) - height, int(quad.uv.width * w + 0.5f), height};
}

class FontTextureTest : public TextFrameTest
{
protected:
    void TearDown() override
    {
        SetTextureUpdatesGoThroughCPUCopy(false);
        GetGpuCaps().maxTextureSize = 4096;
        TextFrameTest::TearDown();
    }
};

struct PlacementCase
{
    const char* what;
    int padding;
    std::string requested;  // in this order
    unsigned code;          // the character checked
    std::tuple<int, int, int, int> cell;  // its uv cell in texels
    bool flipped;
};

void PrintTo(const PlacementCase& c, std::ostream* out)
{
    *out << c.what;
}

class AtlasPlacementTest : public FontTextureTest, public ::testing::WithParamInterface<PlacementCase>
{
};

TEST_P(AtlasPlacementTest, PlacesTheCell)
{
    const PlacementCase& c = GetParam();
    Font* font = NewTexturedFont(SmallBlocks(), 16, c.padding);
    EXPECT_TRUE(Request(*font, c.requested));
    const Quad quad = QuadOf(*font, c.code);
    EXPECT_EQ(TexelCell(*font, quad), c.cell);
    EXPECT_EQ(quad.flipped, c.flipped);
    DestroyTexturedFont(font);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AtlasPlacementTest,
    ::testing::Values(
        PlacementCase{"the first glyph lands at the top-left", 0, "T", kTall, {0, 0, 6, 10}, false},
        PlacementCase{"a 12 x 8 glyph is stored turned, 8 x 12", 0, "W", kWide, {0, 0, 8, 12}, true},
        // The space takes a 1 x 1 cell (spacing 1, no padding); the next glyph
        // takes the corner below it and cannot slide onto y = 0.
        PlacementCase{"a space takes a cell of the spacing", 0, " T", kTall, {0, 1, 6, 10}, false},
        PlacementCase{"a space with padding 2 takes spacing + 4", 2, " T", kTall, {0, 5, 10, 14}, false},
        PlacementCase{"padding 2 widens the uv cell by 2 texels a side", 2, "T", kTall, {0, 0, 10, 14}, false}));

TEST_F(FontTextureTest, ANewFontOfSize16Starts256SquareWith128TexelBlocks)
{
    Font* font = NewTexturedFont(SmallBlocks(), 16);
    EXPECT_EQ(font->GetTextureWidth(), 256);
    EXPECT_EQ(font->GetTextureHeight(), 256);
    EXPECT_EQ(font->GetBlockSize(), 128);
    Texture2D* texture = static_cast<Texture2D*>(font->m_Texture.Resolve());
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(texture->GetDataWidth(), 256);
    DestroyTexturedFont(font);
}

TEST_F(FontTextureTest, TheSpaceKeepsItsAdvanceAndTheQuadItsPadding)
{
    Font* font = NewTexturedFont(SmallBlocks(), 16, 2);
    EXPECT_TRUE(Request(*font, " T"));
    EXPECT_EQ(font->GetCharacterAdvance(kSpace, 0, 0), 4.0f);
    // The vertex rectangle grows by the padding on every side.
    const Quad quad = QuadOf(*font, kTall);
    EXPECT_EQ(quad.vert.width, 6.0f + 4.0f);
    EXPECT_EQ(quad.vert.height, -10.0f - 4.0f);
    DestroyTexturedFont(font);
}

// Without spacing or padding a glyph without pixels takes a cell of no size,
// and that point still keeps a later cell from covering it. The glyphs are
// all distinct (each is packed once) and come in four sizes: 6 x 10, 12 x 8
// (stored 8 x 12), 2 x 11 and empty. In this order the empty cell placed at
// (8, 1) turns the last 6 x 10 cell away from (8, 0), where nothing with an
// area is in its way.
TEST_F(FontTextureTest, ACellOfNoSizeStillBlocksTheCellsThatWouldCoverIt)
{
    const std::string order = "iTTTT WT WW WW TTWTT TTTT   TWWW T";
    std::vector<BlockGlyph> glyphs;
    std::vector<UInt16> units;
    for (char kind : order)
    {
        const unsigned code = 0x100 + unsigned(units.size());
        const int width = kind == 'T' ? 6 : kind == 'W' ? 12 : kind == 'i' ? 2 : 0;
        const int rows = kind == 'T' ? 10 : kind == 'W' ? 8 : kind == 'i' ? 11 : 0;
        glyphs.push_back({code, width, rows, width + 1});
        units.push_back(UInt16(code));
    }
    Font* font = NewTexturedFont(MakeBlockFont(glyphs), 16);
    font->m_CharacterSpacing = 0;
    ASSERT_TRUE(font->RequestCharacters(units.data(), int(units.size()), 0, 0, {}));
    EXPECT_EQ(TexelCell(*font, QuadOf(*font, units.back())), std::make_tuple(48, 1, 6, 10));
    DestroyTexturedFont(font);
}

// Through the CPU copy the glyph's texels start `padding` texels inside its
// cell, as the device's sub-rectangle upload puts them.
TEST_F(FontTextureTest, PaddedGlyphTexelsStartInsideTheCellThroughTheCPUCopy)
{
    SetTextureUpdatesGoThroughCPUCopy(true);
    Font* font = NewTexturedFont(SmallBlocks(), 16, 2);
    EXPECT_TRUE(Request(*font, "T"));
    EXPECT_EQ(TexelCell(*font, QuadOf(*font, kTall)), std::make_tuple(0, 0, 10, 14));
    Texture2D* texture = static_cast<Texture2D*>(font->m_Texture.Resolve());
    ASSERT_TRUE(texture->IsReadable());
    ImageRef image;
    ASSERT_TRUE(texture->GetWritableImageRef(image, 0, 0));
    auto texel = [&](int x, int y) { return image.GetRowPtr(y)[x]; };
    EXPECT_EQ(texel(1, 5), 0);
    EXPECT_EQ(texel(2, 5), 255);
    EXPECT_EQ(texel(7, 5), 255);
    EXPECT_EQ(texel(8, 5), 0);
    EXPECT_EQ(texel(4, 1), 0);
    EXPECT_EQ(texel(4, 2), 255);
    EXPECT_EQ(texel(4, 11), 255);
    EXPECT_EQ(texel(4, 12), 0);
    DestroyTexturedFont(font);
}

// One glyph of 200 x 200 fills a block of 256 (font size 32): each new
// character needs one more block, so each rebuild grows the texture once.
class TextureGrowthTest : public FontTextureTest
{
protected:
    void SetUp() override
    {
        FontTextureTest::SetUp();
        std::vector<BlockGlyph> glyphs;
        for (unsigned code = 0x100; code < 0x100 + 300; ++code)
            glyphs.push_back({code, 200, 200, 201});
        font = NewTexturedFont(MakeBlockFont(glyphs), 32);
    }
    void TearDown() override
    {
        DestroyTexturedFont(font);
        FontTextureTest::TearDown();
    }
    bool RequestCode(unsigned code)
    {
        const UInt16 unit = UInt16(code);
        return font->RequestCharacters(&unit, 1, 0, 0, {});
    }
    Font* font = nullptr;
};

TEST_F(TextureGrowthTest, GrowsInHeightFirstThenWidthUpToTheDeviceLimit)
{
    std::vector<std::pair<int, int>> sizes;
    unsigned code = 0x100;
    for (; code < 0x100 + 256; ++code)
    {
        ASSERT_TRUE(RequestCode(code));
        const std::pair<int, int> size{font->GetTextureWidth(), font->GetTextureHeight()};
        if (sizes.empty() || sizes.back() != size)
            sizes.push_back(size);
    }
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{256, 256},
                                                       {256, 512},
                                                       {512, 512},
                                                       {512, 1024},
                                                       {1024, 1024},
                                                       {1024, 2048},
                                                       {2048, 2048},
                                                       {2048, 4096},
                                                       {4096, 4096}}));
    // The next character would need 4096 x 8192.
    ErrorCapture errors;
    EXPECT_FALSE(RequestCode(code));
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_EQ(errors.texts[0],
              "Failed to update dynamic font () texture; all the needed characters do not fit onto a single texture "
              "(max size 4096). Try using less text or a smaller font size.");
    for (unsigned asked : {0x100u, code})
    {
        const Quad quad = QuadOf(*font, asked);
        EXPECT_EQ(quad.uv, Rectf());
        EXPECT_EQ(quad.vert, Rectf());
        EXPECT_EQ(font->GetCharacterAdvance(asked, 0, 0), 0.0f);
    }
}

TEST_F(TextureGrowthTest, ADeviceLimitBelowTheUsualStopsGrowthThere)
{
    GetGpuCaps().maxTextureSize = 512;
    for (unsigned code = 0x100; code < 0x100 + 4; ++code)
        ASSERT_TRUE(RequestCode(code));
    ErrorCapture errors;
    EXPECT_FALSE(RequestCode(0x104));
    EXPECT_TRUE(errors.Contains("(max size 512)"));
    EXPECT_EQ(font->GetTextureWidth(), 512);
    EXPECT_EQ(font->GetTextureHeight(), 512);
}

TEST_F(TextureGrowthTest, ASecondRequestOfTheFrameKeepsTheFirstOnesCharacters)
{
    ASSERT_TRUE(RequestCode(0x100));  // an earlier frame: not kept
    SetFrame(2);
    ASSERT_TRUE(RequestCode(0x101));  // the texture is full: rebuilt with 0x101 alone
    ASSERT_TRUE(RequestCode(0x102));  // rebuilt again, keeping 0x101
    EXPECT_EQ(font->GetCharacterAdvance(0x100, 0, 0), 0.0f);
    EXPECT_EQ(font->GetCharacterAdvance(0x101, 0, 0), 201.0f);
    EXPECT_EQ(font->GetCharacterAdvance(0x102, 0, 0), 201.0f);
}

TEST_F(FontTextureTest, MarkupIsSkippedAndTheCharactersAfterATagTakeItsStyleAndSize)
{
    Font* font = NewTexturedFont(SmallBlocks(), 16);
    const std::vector<UInt16> text = Units("<b>T</b><size=20>W</size>T");
    std::vector<TextFormatChange> changes;
    ParseRichText(text.data(), int(text.size()), changes);
    ASSERT_EQ(changes.size(), 4u);
    ASSERT_TRUE(font->RequestCharacters(text.data(), int(text.size()), 0, 0, changes));
    std::set<std::tuple<UInt32, int, int>> packed;
    for (const CharacterInfo& info : font->m_CharacterRects)
        packed.insert({info.index, info.size, info.style});
    EXPECT_EQ(packed, (std::set<std::tuple<UInt32, int, int>>{{kTall, 0, 1}, {kWide, 20, 0}, {kTall, 0, 0}}));
    DestroyTexturedFont(font);
}

TEST_F(FontTextureTest, AFontWithoutTextureRequestsNothing)
{
    Font* font = NewDynamicFont({"Kyvex Blocks"}, 16, SmallBlocks());
    EXPECT_FALSE(Request(*font, "T"));
    EXPECT_TRUE(font->m_CharacterRects.empty());
    DestroyFont(font);
}

TEST_F(FontTextureTest, AStaticFontAnswersTrueAtOnce)
{
    Font* font = NewStaticFont();
    EXPECT_TRUE(Request(*font, "abc"));
    DestroyFont(font);
}

TEST_F(FontTextureTest, TheIndexAtAWidthCountsAdvances)
{
    Font* font = NewTexturedFont(SmallBlocks(), 16);
    const std::vector<UInt16> text = Units("TTW");  // advances 7, 7, 13
    EXPECT_EQ(font->GetCharacterIndexAtWidth(text.data(), 3, 0, 0, 10), 1);
    EXPECT_EQ(font->GetCharacterIndexAtWidth(text.data(), 3, 0, 0, 100), 3);
    const std::vector<UInt16> unknown = {UInt16(kTall), 0xFFFF};  // no face draws U+FFFF: no advance
    EXPECT_EQ(font->GetCharacterIndexAtWidth(unknown.data(), 2, 0, 0, 100), -1);
    // Another size and style are measured with glyphs of that size and style.
    const float bigT = font->GetCharacterAdvance('T', 32, kFontStyleBold);
    EXPECT_EQ(bigT, 0.0f);  // not made yet
    EXPECT_EQ(font->GetCharacterIndexAtWidth(text.data(), 3, 32, kFontStyleBold, 1000), 3);
    const float madeT = font->GetCharacterAdvance('T', 32, kFontStyleBold);
    EXPECT_GT(madeT, 0.0f);
    EXPECT_EQ(font->GetCharacterIndexAtWidth(text.data(), 3, 32, kFontStyleBold, madeT + 1), 1);
    DestroyTexturedFont(font);
}
}

namespace
{
int gRebuiltCalls = 0;

class RebuiltHookTest : public FontTextureTest
{
protected:
    void SetUp() override
    {
        FontTextureTest::SetUp();
        gRebuiltCalls = 0;
        SetFontTextureRebuiltHook([](Font&) { ++gRebuiltCalls; });
    }
    void TearDown() override
    {
        SetFontTextureRebuiltHook(nullptr);
        FontTextureTest::TearDown();
    }
};

TEST_F(RebuiltHookTest, ALoadedDynamicFontClearsItsTextureAndTellsTheScripts)
{
    Font* font = NewTexturedFont(SmallBlocks(), 16);
    EXPECT_EQ(gRebuiltCalls, 1);
    EXPECT_TRUE(font->m_CharacterRects.empty());
    const Texture2D* texture = static_cast<Texture2D*>(font->m_Texture.Resolve());
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(texture->GetDataHeight(), 256);
    DestroyTexturedFont(font);
}

TEST_F(RebuiltHookTest, ARebuildWithinARequestTellsTheScriptsOnce)
{
    std::vector<BlockGlyph> glyphs;
    for (unsigned code = 0x100; code < 0x103; ++code)
        glyphs.push_back({code, 200, 200, 201});
    Font* font = NewTexturedFont(MakeBlockFont(glyphs), 32);
    gRebuiltCalls = 0;
    const std::vector<UInt16> codes = {0x100, 0x101, 0x102};  // two rebuilds
    EXPECT_TRUE(font->RequestCharacters(codes.data(), 3, 0, 0, {}));
    EXPECT_EQ(gRebuiltCalls, 1);
    EXPECT_EQ(font->GetTextureHeight(), 512);
    EXPECT_EQ(font->GetTextureWidth(), 512);
    DestroyTexturedFont(font);
}

TEST_F(RebuiltHookTest, AFontMadeFromCodeHasItsOwnTextureAndMaterial)
{
    Font* font = CreateDynamicFont({"Liberation Sans", "Arial"}, 700);
    EXPECT_STREQ(font->GetName(), "Liberation Sans");
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->m_FontSize, 500);
    EXPECT_GT(font->m_Ascent, 0.0f);
    Texture2D* texture = static_cast<Texture2D*>(font->m_Texture.Resolve());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(font->GetTexture(), texture);
    Kyvex::Material* material = font->m_DefaultMaterial.Resolve();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetTexture(FastPropertyName("_MainTex").index), texture);
    EXPECT_STREQ(texture->GetName(), "Liberation Sans");
    EXPECT_STREQ(material->GetName(), "Liberation Sans");
    EXPECT_EQ(gRebuiltCalls, 0);  // it awoke as a plain font, before it was made dynamic
    EXPECT_TRUE(Request(*font, "Hi"));
    EXPECT_GT(font->GetCharacterAdvance('H', 0, 0), 0.0f);
    DestroyTexturedFont(font);
    DestroyObjectByInstanceID(material->GetInstanceID());
}
}

// A realistic glyph set packed through the CPU copy: every character's quad
// and every texel of the atlas are fingerprinted, and the fingerprints were
// taken from the packer as it first shipped, so that a faster packer places
// and stores every glyph exactly where it did. The set is Latin, Greek and
// Cyrillic at two sizes and two paddings: it grows the texture, rebuilds it,
// turns the wide glyphs and fills several blocks.
class AtlasFingerprintTest : public FontTextureTest
{
protected:
    // 64-bit FNV-1a over bytes.
    static void Mix(UInt64& hash, const void* data, size_t size)
    {
        for (const UInt8* at = static_cast<const UInt8*>(data); size > 0; --size, ++at)
            hash = (hash ^ *at) * 0x100000001b3ull;
    }

    static std::vector<UInt16> Codes()
    {
        std::vector<UInt16> codes;
        const std::pair<unsigned, unsigned> ranges[] = {{33, 126}, {161, 383}, {0x391, 0x3C9}, {0x400, 0x45F}};
        for (const auto& [first, last] : ranges)
            for (unsigned code = first; code <= last; ++code)
                codes.push_back(UInt16(code));
        return codes;
    }

    struct Fingerprint
    {
        UInt64 quads = 0xcbf29ce484222325ull, atlas = 0xcbf29ce484222325ull;
        int width = 0, height = 0;
    };

    static Fingerprint Pack(int padding)
    {
        SetTextureUpdatesGoThroughCPUCopy(true);
        Font* font = NewTexturedFont(ReadFileBytes(kLiberationSansPath), 32, padding);
        const std::vector<UInt16> codes = Codes();
        EXPECT_TRUE(font->RequestCharacters(codes.data(), int(codes.size()), 0, 0, {}));
        EXPECT_TRUE(font->RequestCharacters(codes.data(), int(codes.size()), 13, 0, {}));
        Fingerprint print;
        for (int size : {0, 13})
            for (UInt16 code : codes)
            {
                const Quad quad = QuadOf(*font, code, size);
                Mix(print.quads, &quad.vert, sizeof quad.vert);
                Mix(print.quads, &quad.uv, sizeof quad.uv);
                Mix(print.quads, &quad.flipped, sizeof quad.flipped);
            }
        print.width = font->GetTextureWidth();
        print.height = font->GetTextureHeight();
        Texture2D* texture = static_cast<Texture2D*>(font->m_Texture.Resolve());
        ImageRef image;
        EXPECT_TRUE(texture->GetWritableImageRef(image, 0, 0));
        for (int y = 0; y < image.GetHeight(); ++y)
            Mix(print.atlas, image.GetRowPtr(y), size_t(image.GetWidth()));
        DestroyTexturedFont(font);
        return print;
    }
};

TEST_F(AtlasFingerprintTest, EveryGlyphIsPlacedAndStoredAsTheFirstPackerDid)
{
    struct
    {
        int padding;
        int width, height;
        UInt64 quads, atlas;
    } cases[] = {
        {0, 512, 1024, 0xc11ba47f6fae956full, 0xbb6ce42566ed43a2ull},
        {2, 512, 1024, 0xf50abf968e7c17cfull, 0x94e9c345da0bae86ull},
    };
    for (const auto& expected : cases)
    {
        const Fingerprint print = Pack(expected.padding);
        EXPECT_EQ(print.width, expected.width) << "padding " << expected.padding;
        EXPECT_EQ(print.height, expected.height) << "padding " << expected.padding;
        EXPECT_EQ(print.quads, expected.quads) << std::hex << "padding " << expected.padding;
        EXPECT_EQ(print.atlas, expected.atlas) << std::hex << "padding " << expected.padding;
    }
}

// The same set with its glyphs rendered ahead by a job worker (with twin
// faces) and by the caller whenever its next glyph is not ready, while the
// font packs the ones before: the same atlas and the same quads.
TEST_F(AtlasFingerprintTest, RenderingAheadOnAWorkerPlacesAndStoresTheSame)
{
    if (GetProcessorCountOfThisThread() < 2)
        GTEST_SKIP() << "rendering ahead needs a second processor";
    CreateJobScheduler(1);
    const Fingerprint sequential[] = {{0xc11ba47f6fae956full, 0xbb6ce42566ed43a2ull, 512, 1024},
                                      {0xf50abf968e7c17cfull, 0x94e9c345da0bae86ull, 512, 1024}};
    for (int padding : {0, 2})
    {
        const Fingerprint print = Pack(padding);
        const Fingerprint& expected = sequential[padding / 2];
        EXPECT_EQ(print.width, expected.width) << "padding " << padding;
        EXPECT_EQ(print.height, expected.height) << "padding " << padding;
        EXPECT_EQ(print.quads, expected.quads) << std::hex << "padding " << padding;
        EXPECT_EQ(print.atlas, expected.atlas) << std::hex << "padding " << padding;
    }
    DestroyJobScheduler();
}
