// Text layout over the block font (ascent 12, line spacing 16 at size 16):
// lines, tab stops, wrapping, alignment, heights, limits, kerning and the
// caret values of what the layout skips.
#include <cfloat>

#include "Runtime/Objects/Object.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Text/TextLayout.h"

namespace
{
// Advances: a and b 8, the space 10; A, V and their look-alikes above 255 8.
std::vector<char> LayoutBlocks()
{
    return MakeBlockFont({{'a', 6, 8, 8},
                          {'b', 6, 10, 8},
                          {' ', 0, 0, 10},
                          {'A', 6, 8, 8},
                          {'V', 6, 8, 8},
                          {0x0141, 6, 8, 8},
                          {0x0156, 6, 8, 8}});
}

std::vector<uint16_t> Units(const std::u16string& text)
{
    return std::vector<uint16_t>(text.begin(), text.end());
}

struct LayoutResult
{
    bool setup = false;
    bool fits = false;
    std::vector<Vector2f> carets;
    std::vector<float> widths;
    std::vector<float> heights;
    std::vector<int> lineStarts;
    std::vector<float> lineHeights;
    std::vector<UIVertex> vertices;
    int vertexCount = 0;
    std::vector<uint16_t> indices;  // of material 0
    Rectf bounds;
};

class TextLayoutTest : public TextFrameTest
{
protected:
    void SetUp() override
    {
        TextFrameTest::SetUp();
        font = NewTexturedFont(LayoutBlocks(), 16);
    }
    void TearDown() override
    {
        DestroyTexturedFont(font);
        TextFrameTest::TearDown();
    }
    LayoutResult Lay(const std::u16string& text, TextLayoutSettings settings = {})
    {
        const std::vector<uint16_t> units = Units(text);
        settings.text = units.data();
        settings.length = int(units.size());
        settings.font = font;
        if (settings.extentsHeight == 0)
            settings.extentsHeight = FLT_MAX;
        LayoutResult result;
        result.vertices.resize(4 * (units.size() + 1));
        TextLayoutBuilder builder(settings, result.vertices);
        result.setup = builder.Setup();
        result.fits = builder.Layout();
        result.carets = builder.GetCaretPositions();
        result.widths = builder.GetCharacterWidths();
        result.heights = builder.GetCharacterHeights();
        result.lineStarts = builder.GetLineStarts();
        result.lineHeights = builder.GetLineHeights();
        result.vertexCount = builder.GetVertexCount();
        result.indices = builder.GetIndices(0);
        result.bounds = builder.GetBounds();
        return result;
    }
    Font* font = nullptr;
};

struct LayoutCase
{
    const char* what;
    std::u16string text;
    float wrapWidth;
    int alignment;
    std::vector<int> lineStarts;
    std::vector<std::pair<int, Vector2f>> carets;  // (index, expected caret)
    Rectf bounds;
};

void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.what;
}

class LayoutTableTest : public TextLayoutTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(LayoutTableTest, LaysOut)
{
    const LayoutCase& c = GetParam();
    TextLayoutSettings settings;
    settings.extentsWidth = c.wrapWidth;
    settings.alignment = c.alignment;
    const LayoutResult result = Lay(c.text, settings);
    EXPECT_EQ(result.lineStarts, c.lineStarts);
    for (const auto& [index, caret] : c.carets)
    {
        EXPECT_EQ(result.carets[size_t(index)].x, caret.x) << "caret " << index;
        EXPECT_EQ(result.carets[size_t(index)].y, caret.y) << "caret " << index;
    }
    EXPECT_EQ(result.bounds, c.bounds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTableTest,
    ::testing::Values(
        LayoutCase{"empty text", u"", 0, 0, {0}, {{0, {0, 0}}}, {0, 0, 0, 16}},
        LayoutCase{"a line feed starts a second line", u"a\nb", 0, 0, {0, 2}, {{2, {0, 16}}}, {0, 0, 8, 32}},
        LayoutCase{"a tab at 0 goes to 40", u"\ta", 0, 0, {0}, {{1, {40, 0}}}, {0, 0, 48, 16}},
        LayoutCase{"a tab at 40 goes to 80", u"aaaaa\ta", 0, 0, {0}, {{6, {80, 0}}}, {0, 0, 88, 16}},
        LayoutCase{"a word longer than the wrap width breaks at the overflowing glyph",
                   u"aaaaaaaa", 30, 0, {0, 3, 6}, {{3, {0, 16}}, {6, {0, 32}}, {8, {16, 32}}}, {0, 0, 24, 48}},
        // The wrapped line aligns without its trailing spaces, while the
        // widest line counts them; each line ends at x = 0.
        LayoutCase{"trailing spaces with right alignment", u"aa  bb", 40, 2, {0, 4},
                   {{0, {-16, 0}}, {4, {-16, 16}}, {6, {0, 16}}}, {-36, 0, 36, 32}},
        LayoutCase{"a line closed by a line feed keeps its spaces when right aligned", u"aa  \nb", 0, 2, {0, 5},
                   {{0, {-36, 0}}, {5, {-8, 16}}}, {-36, 0, 36, 32}},
        LayoutCase{"centre alignment", u"aa", 0, 1, {0}, {{0, {-8, 0}}, {2, {8, 0}}}, {-8, 0, 16, 16}}));

TEST_F(TextLayoutTest, TheLineFeedHasNoWidthAndADegenerateQuad)
{
    const LayoutResult result = Lay(u"a\nb");
    EXPECT_EQ(result.widths[1], 0.0f);
    for (int v = 5; v < 8; ++v)
    {
        EXPECT_EQ(result.vertices[size_t(v)].position.x, result.vertices[4].position.x);
        EXPECT_EQ(result.vertices[size_t(v)].position.y, result.vertices[4].position.y);
    }
    EXPECT_EQ(result.vertexCount, 16);
}

// The end of the text has a quad of its own, so even an empty text gives
// one: degenerate, at the caret.
TEST_F(TextLayoutTest, TheEmptyTextIsOneDegenerateQuad)
{
    const LayoutResult result = Lay(u"");
    ASSERT_EQ(result.vertexCount, 4);
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_EQ(result.vertices[size_t(v)].position.x, 0.0f);
        EXPECT_EQ(result.vertices[size_t(v)].position.y, 0.0f);
    }
    EXPECT_EQ(result.lineHeights, (std::vector<float>{16.0f}));
}

TEST_F(TextLayoutTest, ExtentsLowerThanALineMakeSetupFail)
{
    TextLayoutSettings settings;
    settings.extentsHeight = 10;
    EXPECT_FALSE(Lay(u"a", settings).setup);
    settings.extentsHeight = 16;
    EXPECT_TRUE(Lay(u"a", settings).setup);
}

TEST_F(TextLayoutTest, ASizeTagOf700IsLaidOutWith500)
{
    TextLayoutSettings settings;
    settings.richText = true;
    const LayoutResult result = Lay(u"<size=700>a</size>", settings);
    EXPECT_EQ(result.heights[10], 500.0f);
    EXPECT_EQ(result.lineHeights, (std::vector<float>{500.0f}));
}

TEST_F(TextLayoutTest, ATextOf16383CharactersIsCutTo16382)
{
    ErrorCapture errors;
    const LayoutResult result = Lay(std::u16string(16383, u'a'));
    EXPECT_EQ(errors.texts, (std::vector<std::string>{"String too long for TextMeshGenerator. Cutting off characters."}));
    EXPECT_EQ(result.carets.size(), 16383u);
    EXPECT_EQ(result.vertexCount, 4 * 16383);
    EXPECT_EQ(result.carets.back().x, 16382.0f * 8);
}

// Kerning pairs match whole character codes: Ł and Ŗ share the low bytes of A and V.
TEST_F(TextLayoutTest, KerningMatchesWholeCharacterCodes)
{
    font->m_KerningValues[{'A', 'V'}] = -2;
    EXPECT_EQ(Lay(u"AV").carets[2].x, 14.0f);
    EXPECT_EQ(Lay(u"\u0141\u0156").carets[2].x, 16.0f);
}

// FreeType knows a kerning pair for A and V in Liberation Sans; the layout
// kerns only by the font's stored pairs.
TEST_F(TextLayoutTest, KerningComesFromTheStoredPairsAlone)
{
    Font* liberation = NewTexturedFont(ReadFileBytes(kLiberationSansPath), 32);
    FT_Face face = liberation->GetFaceCache().Find({"Liberation Sans", 0});
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(FT_HAS_KERNING(face));
    FT_Vector freeTypeKerning{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, 'A'), FT_Get_Char_Index(face, 'V'), FT_KERNING_UNSCALED,
                   &freeTypeKerning);
    ASSERT_NE(freeTypeKerning.x, 0);

    std::swap(font, liberation);
    const LayoutResult plain = Lay(u"AV");
    ASSERT_GT(plain.widths[0], 0.0f);
    EXPECT_EQ(plain.carets[2].x, plain.widths[0] + plain.widths[1]);
    font->m_KerningValues[{'A', 'V'}] = -3;
    EXPECT_EQ(Lay(u"AV").carets[2].x, plain.carets[2].x - 3);
    std::swap(font, liberation);
    DestroyTexturedFont(liberation);
}

// Crossed tags are no markup: all 24 characters are laid out as glyphs.
TEST_F(TextLayoutTest, CrossedTagsAreLaidOutAsPlainText)
{
    TextLayoutSettings settings;
    settings.richText = true;
    const std::u16string crossed = u"<size=20><b>x</size></b>";
    ASSERT_EQ(crossed.size(), 24u);
    const std::vector<uint16_t> units = Units(crossed);
    std::vector<UIVertex> vertices(4 * (units.size() + 1));
    settings.text = units.data();
    settings.length = int(units.size());
    settings.font = font;
    settings.extentsHeight = FLT_MAX;
    TextLayoutBuilder builder(settings, vertices);
    builder.Setup();
    builder.Layout();
    EXPECT_TRUE(builder.GetFormatChanges().empty());
    EXPECT_EQ(builder.GetIndices(0).size(), 6u * 24u);
    EXPECT_EQ(builder.GetLineHeights(), (std::vector<float>{16.0f}));
}

// An inline image takes the place of its tag: a quad of the ascent's height
// scaled by the image's size, as wide as its aspect, with its uv rectangle.
TEST_F(TextLayoutTest, AnImageTagBecomesAQuadOfItsRectangle)
{
    TextLayoutSettings settings;
    settings.richText = true;
    const std::u16string text = u"a<quad size=32 x=0.25 y=0.5 width=0.5 height=0.25>b";
    const LayoutResult result = Lay(text, settings);
    const int image = int(text.find(u'>'));  // the tag's last character carries the quad
    const UIVertex* quad = &result.vertices[size_t(4 * image)];
    // Ascent 12 at size 16: 24 high at size 32 and twice as wide, its bottom
    // on the baseline (y 12); the line, 24 high, then moves down by the
    // ascent's share of the extra height (12 x (24 / 16 - 1) = 6).
    EXPECT_EQ(quad[0].position.x, 8.0f);
    EXPECT_EQ(quad[0].position.y, -12.0f + 6.0f);
    EXPECT_EQ(quad[2].position.x, 8.0f + 48.0f);
    EXPECT_EQ(quad[2].position.y, 12.0f + 6.0f);
    EXPECT_EQ(quad[0].uv0.x, 0.25f);
    EXPECT_EQ(quad[0].uv0.y, 0.75f);
    EXPECT_EQ(quad[2].uv0.x, 0.75f);
    EXPECT_EQ(quad[2].uv0.y, 0.5f);
    // The next glyph follows the image.
    EXPECT_EQ(result.carets[text.size() - 1].x, 56.0f);
    EXPECT_EQ(result.lineHeights, (std::vector<float>{24.0f}));
}

// An image whose rectangle has no height (or an endless width) has no
// shape to scale: it takes no width, and the text after it stays in place.
TEST_F(TextLayoutTest, AnImageWithoutAShapeTakesNoWidth)
{
    TextLayoutSettings settings;
    settings.richText = true;
    for (const std::u16string text : {u"a<quad height=0>b", u"a<quad width=inf>b"})
    {
        const LayoutResult result = Lay(text, settings);
        EXPECT_EQ(result.carets[text.size() - 1].x, 8.0f);
        EXPECT_EQ(result.bounds, Rectf(0, 0, 16, 16));
    }
}

// A dynamic font made without a size of its own has no size to compare a
// line with: asked for text at 16 pixels, its lines sit where those of a
// 16-pixel font do (no baseline shift) instead of at an undefined height.
TEST_F(TextLayoutTest, ADynamicFontWithoutASizeStillPlacesItsLines)
{
    const LayoutResult expected = Lay(u"a\nb");
    Font* sizeless = NewTexturedFont(LayoutBlocks(), 0);
    const std::vector<uint16_t> units = Units(u"a\nb");
    TextLayoutSettings settings;
    settings.text = units.data();
    settings.length = int(units.size());
    settings.font = sizeless;
    settings.size = 16;
    settings.extentsHeight = FLT_MAX;
    std::vector<UIVertex> vertices(4 * (units.size() + 1));
    TextLayoutBuilder builder(settings, vertices);
    builder.Setup();
    builder.Layout();
    ASSERT_EQ(builder.GetVertexCount(), expected.vertexCount);
    for (int v = 0; v < expected.vertexCount; ++v)
    {
        EXPECT_EQ(vertices[size_t(v)].position.x, expected.vertices[size_t(v)].position.x) << "vertex " << v;
        EXPECT_EQ(vertices[size_t(v)].position.y, expected.vertices[size_t(v)].position.y) << "vertex " << v;
    }
    EXPECT_EQ(builder.GetBounds(), expected.bounds);
    DestroyTexturedFont(sizeless);
}

// A rebuilt texture notifies the text users while the layout requests its
// glyphs: no object may be destroyed at once meanwhile.
TEST_F(TextLayoutTest, GlyphRequestsForbidImmediateDestruction)
{
    static bool forbiddenDuringRebuild = false;
    std::vector<BlockGlyph> big;
    for (unsigned code = 0x100; code < 0x103; ++code)
        big.push_back({code, 200, 200, 201});
    Font* large = NewTexturedFont(MakeBlockFont(big), 32);
    SetFontTextureRebuiltHook([](Font&) { forbiddenDuringRebuild = IsDestroyImmediateForbidden(); });
    std::swap(font, large);
    Lay(u"\u0100\u0101\u0102");
    std::swap(font, large);
    SetFontTextureRebuiltHook(nullptr);
    EXPECT_TRUE(forbiddenDuringRebuild);
    EXPECT_FALSE(IsDestroyImmediateForbidden());
    DestroyTexturedFont(large);
}

TEST_F(TextLayoutTest, SkippedCharactersTakeTheNextCaretAndNoWidth)
{
    TextLayoutSettings settings;
    settings.richText = true;
    const LayoutResult tags = Lay(u"<b>a</b>", settings);
    for (int i : {0, 1, 2})
        EXPECT_EQ(tags.carets[size_t(i)].x, 0.0f);
    for (int i : {4, 5, 6, 7})
    {
        EXPECT_EQ(tags.carets[size_t(i)].x, 8.0f);
        EXPECT_EQ(tags.widths[size_t(i)], 0.0f);
    }
    // Layout stops at the second line: what follows takes the stop's caret.
    settings.richText = false;
    settings.extentsHeight = 40;
    const LayoutResult stopped = Lay(u"a\nb\nab", settings);
    EXPECT_FALSE(stopped.fits);
    for (int i : {4, 5, 6})
    {
        EXPECT_EQ(stopped.carets[size_t(i)].x, 8.0f);
        EXPECT_EQ(stopped.carets[size_t(i)].y, 32.0f);
        EXPECT_EQ(stopped.widths[size_t(i)], 0.0f);
    }
}

TEST_F(TextLayoutTest, TooHighTextStopsUnlessItContinuesPastTheHeight)
{
    TextLayoutSettings settings;
    settings.extentsHeight = 40;
    EXPECT_EQ(Lay(u"a\nb\nc", settings).lineStarts, (std::vector<int>{0, 2}));
    settings.continuePastHeight = true;
    const LayoutResult all = Lay(u"a\nb\nab", settings);
    EXPECT_FALSE(all.fits);
    EXPECT_EQ(all.lineStarts, (std::vector<int>{0, 2, 4}));
}

// "aa aa aa" wrapped at 40 and cut at 40 pixels: the second line keeps
// "aa a" and the last glyph, which would start a third line, is not drawn.
// The text still ends with a degenerate quad, as the UI's text and the
// visible character count expect, and no triangle points past the vertices.
TEST_F(TextLayoutTest, AWrappedTextCutByTheHeightEndsWithADegenerateQuad)
{
    TextLayoutSettings settings;
    settings.extentsWidth = 40;
    settings.extentsHeight = 40;
    const LayoutResult cut = Lay(u"aa aa aa", settings);
    EXPECT_FALSE(cut.fits);
    EXPECT_EQ(cut.lineStarts, (std::vector<int>{0, 3}));
    ASSERT_EQ(cut.vertexCount, 4 * 8);
    for (int v = 28; v < 32; ++v)
        EXPECT_EQ(cut.vertices[size_t(v)].position, cut.vertices[28].position) << "vertex " << v;
    EXPECT_EQ(cut.indices.size(), 6u * 5);  // the glyphs 0, 1, 3, 4 and 6
    for (uint16_t index : cut.indices)
        EXPECT_LT(int(index), cut.vertexCount);
    // The glyph at 6 keeps its quad on the second line.
    EXPECT_EQ(cut.vertices[4 * 6].position.x, 26.0f);
    EXPECT_EQ(cut.vertices[4 * 6].position.y, 20.0f);
}

TEST_F(TextLayoutTest, GlyphsTakeTheirCellAndTheColourOfTheirTag)
{
    TextLayoutSettings settings;
    settings.richText = true;
    settings.color = ColorRGBA32(1, 2, 3, 4);
    const LayoutResult result = Lay(u"a<color=#ff0000>b</color>", settings);
    EXPECT_EQ(result.vertices[0].color.GetPacked(), ColorRGBA32(1, 2, 3, 4).GetPacked());
    EXPECT_EQ(result.vertices[4 * 16].color.GetPacked(), ColorRGBA32(255, 0, 0, 255).GetPacked());
    // 'a': 6 x 8 from the baseline at the ascent (12) down.
    EXPECT_EQ(result.vertices[0].position.x, 0.0f);
    EXPECT_EQ(result.vertices[0].position.y, 4.0f);
    EXPECT_EQ(result.vertices[2].position.x, 6.0f);
    EXPECT_EQ(result.vertices[2].position.y, 12.0f);
}

TEST_F(TextLayoutTest, AMaterialIndexOf8IsRefused)
{
    TextLayoutSettings settings;
    settings.richText = true;
    ErrorCapture warnings;
    const std::vector<uint16_t> units = Units(u"<material=8>a</material><material=2>b</material>");
    std::vector<UIVertex> vertices(4 * (units.size() + 1));
    settings.text = units.data();
    settings.length = int(units.size());
    settings.font = font;
    settings.extentsHeight = FLT_MAX;
    TextLayoutBuilder builder(settings, vertices);
    builder.Setup();
    builder.Layout();
    EXPECT_TRUE(warnings.Contains("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(builder.GetMaterialCount(), 3);
    EXPECT_EQ(builder.GetIndices(0).size(), 6u);
    EXPECT_EQ(builder.GetIndices(2).size(), 6u);
}
}
