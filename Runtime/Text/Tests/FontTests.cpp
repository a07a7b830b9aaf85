/*
 * Looks characters up in fonts whose tables are filled by hand, and compares advances, quads and
 * reported errors with fixed numbers. Static fonts get their entries written straight into the
 * field, followed by a lookup rebuild, while the dynamic font is filled through AddCharacterInfo.
 * The legacy case instead sets the raw fields first and lets the load step convert them. Where a
 * message is expected, an ErrorCapture is created before the call that logs it.
 */
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
CharacterInfo Entry(UInt32 index, float advance, int size = 0, int style = 0)
{
    CharacterInfo info;
    info.index = index;
    info.width = advance;
    info.size = size;
    info.style = style;
    // The height of -4 marks a found entry: the table test expects it in the quad on a hit and 0
    // on a miss.
    info.vert = Rectf{1, 2, 3, -4};
    return info;
}

struct TableCase
{
    const char* what;
    int convertCase;
    int asciiStartOffset;
    int fontSize;
    std::vector<CharacterInfo> entries;
    unsigned code;
    int size;
    int style;
    // Since 0 also means a miss, an entry that should be found needs a nonzero advance.
    float advance;  // of the entry found; 0 when none
};

// Cases print as their text (gtest would dump their bytes).
void PrintTo(const TableCase& c, std::ostream* out)
{
    *out << c.what;
}

class CharacterTableTest : public FontEngineTest, public ::testing::WithParamInterface<TableCase>
{
};

TEST_P(CharacterTableTest, LooksTheCharacterUp)
{
    const TableCase& c = GetParam();
    Font* font = NewStaticFont();
    font->m_ConvertCase = c.convertCase;
    font->m_AsciiStartOffset = c.asciiStartOffset;
    font->m_FontSize = c.fontSize;
    // Kerning is a factor on the advance, so an entry of 7 must read as 14.
    font->m_Kerning = 2;
    font->m_CharacterRects = c.entries;
    font->RebuildCharacterLookup();

    EXPECT_EQ(font->GetCharacterAdvance(c.code, c.size, c.style), c.advance * 2) << c.what;
    EXPECT_EQ(font->MarkCharacterUsed(c.code, c.size, c.style), c.advance != 0) << c.what;
    Rectf vert, uv;
    // Starts as true so that the check below proves the call writes it, on a miss as well.
    bool flipped = true;
    font->GetCharacterQuad(c.code, c.size, c.style, vert, uv, flipped);
    EXPECT_EQ(vert.height, c.advance != 0 ? -4.0f : 0.0f) << c.what;
    EXPECT_FALSE(flipped);
    DestroyFont(font);
}

// The start offset is subtracted from the code without sign: with 32, ' ' becomes 0 and code 0
// wraps to 0xFFFFFFFF - 31. For 0x0141 the low byte is 0x41, 'A', which lowers to 'a'. An entry
// with index 0xFFFFFFFF at position 1 answers to code 1. Duplicates resolve differently by table:
// the later entry wins for 'q', the earlier one for 300.
INSTANTIATE_TEST_SUITE_P(
    StaticFonts, CharacterTableTest,
    ::testing::Values(
        TableCase{"upper case: 'a' draws 'A'", 1, 0, 0, {Entry('A', 7)}, 'a', 0, 0, 7},
        TableCase{"lower case by the low byte: 0x0141 draws 'a'", 2, 0, 0, {Entry('a', 5)}, 0x0141, 0, 0, 5},
        TableCase{"no conversion", 0, 0, 0, {Entry('A', 7)}, 'a', 0, 0, 0},
        TableCase{"start offset 32: ' ' is index 0", 0, 32, 0, {Entry(0, 3)}, ' ', 0, 0, 3},
        TableCase{"below the start offset: far in the sorted table", 0, 32, 0, {Entry(0xFFFFFFFF - 31, 4)}, 0, 0, 0, 4},
        TableCase{"code 256 and up: sorted table", 0, 0, 0, {Entry(0x4E2D, 9)}, 0x4E2D, 0, 0, 9},
        TableCase{"the font's own size is size 0", 0, 0, 14, {Entry('x', 6)}, 'x', 14, 0, 6},
        TableCase{"same direct index twice: the later one", 0, 0, 0, {Entry('q', 1), Entry('q', 2)}, 'q', 0, 0, 2},
        TableCase{"same sorted key twice: the earlier one", 0, 0, 0, {Entry(300, 1), Entry(300, 2)}, 300, 0, 0, 1},
        TableCase{"unassigned index takes its position", 0, 0, 0, {Entry(0, 1), Entry(0xFFFFFFFF, 8)}, 1, 0, 0, 8}));

// The override is reported but not fatal: size 30 and style 1 are dropped, and the plain entry
// still answers with 4.
TEST_F(FontEngineTest, StaticFontRefusesSizeAndStyleOverrides)
{
    Font* font = NewStaticFont();
    font->m_CharacterRects = {Entry('k', 4)};
    font->RebuildCharacterLookup();
    ErrorCapture errors;
    EXPECT_EQ(font->GetCharacterAdvance('k', 30, 1), 4.0f);
    EXPECT_TRUE(errors.Contains("Font size and style overrides are only supported for dynamic fonts."));
    DestroyFont(font);
}

// Size and style are both part of the key. Size 16 and size 0 meet in one entry because 16 is the
// font's own size, while a style that was not added gives 0 instead of falling back to the plain
// glyph.
TEST_F(FontEngineTest, DynamicFontSizesAndStyles)
{
    Font* font = NewDynamicFont({"Liberation Sans"}, 16);
    font->AddCharacterInfo('a', Rectf(), Rectf{0, 0, 1, -1}, false, 16, 0, 5);
    font->AddCharacterInfo('a', Rectf(), Rectf{0, 0, 1, -1}, false, 500, 0, 30);
    font->AddCharacterInfo('a', Rectf(), Rectf{0, 0, 1, -1}, false, 16, kFontStyleBold, 6);
    EXPECT_EQ(font->m_CharacterRects[0].size, 0);  // stored at the font's own size as 0
    EXPECT_EQ(font->GetCharacterAdvance('a', 0, 0), 5.0f);
    EXPECT_EQ(font->GetCharacterAdvance('a', 16, 0), 5.0f);
    EXPECT_EQ(font->GetCharacterAdvance('a', 600, 0), 30.0f);  // sizes above 500 read as 500
    EXPECT_EQ(font->GetCharacterAdvance('a', 0, kFontStyleBold), 6.0f);
    EXPECT_EQ(font->GetCharacterAdvance('a', 0, kFontStyleItalic), 0.0f);
    DestroyFont(font);
}

// The answer depends on the code, not on the faces: 31 is refused and 32, the space, is accepted.
TEST_F(FontEngineTest, DynamicFontHasEveryPrintableCharacter)
{
    Font* font = NewDynamicFont({"Liberation Sans"}, 16);
    EXPECT_TRUE(font->HasCharacter(0xF8FF, 0, 0));  // no face draws it
    EXPECT_TRUE(font->HasCharacter(' ', 0, 0));
    EXPECT_FALSE(font->HasCharacter(31, 0, 0));
    EXPECT_FALSE(font->HasCharacter(0, 0, 0));
    DestroyFont(font);
}

TEST_F(FontEngineTest, FontNames)
{
    ErrorCapture errors;
    Font* font = NewDynamicFont({}, 16);
    EXPECT_TRUE(errors.Contains("Font does not contain font names!"));
    // An empty name list is reported and then replaced by a default, so the font still has a name
    // to work with.
    EXPECT_EQ(font->m_FontNames, std::vector<std::string>{"Arial"});
    font->SetFontNames({"DejaVu Sans", "Liberation Sans"});
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(font->m_FontNames, (std::vector<std::string>{"DejaVu Sans", "Liberation Sans"}));
    DestroyFont(font);

    Font* staticFont = NewStaticFont();
    staticFont->SetFontNames({"DejaVu Sans"});
    EXPECT_TRUE(errors.Contains("Font.names can only be set for dynamic fonts."));
    EXPECT_TRUE(staticFont->m_FontNames.empty());
    DestroyFont(staticFont);
}

TEST_F(FontEngineTest, LegacyPixelScaleBecomesTexels)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatAlpha8, 0));
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    font->ResetToDefaults();
    font->m_Texture = texture;
    font->m_PixelScale = -16;
    font->m_LineSpacing = 1;
    font->m_CharacterRects = {Entry('A', 1)};
    // The conversion reads the texture, scale, spacing and entries, so they must be set before
    // this call. It also leaves the lookup ready, as 'A' is found below without a rebuild.
    font->AwakeAfterLoad(kDidLoadFromFile);

    EXPECT_FLOAT_EQ(font->m_PixelScale, 0.0625f);
    EXPECT_FLOAT_EQ(font->m_LineSpacing, 16.0f);
    Rectf vert, uv;
    bool flipped;
    font->GetCharacterQuad('A', 0, 0, vert, uv, flipped);
    // The entry's own 3 x -4 rectangle is replaced by one of 16 x -16, and its advance of 1
    // becomes 16.
    EXPECT_FLOAT_EQ(vert.width, 16.0f);
    EXPECT_FLOAT_EQ(vert.height, -16.0f);
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('A', 0, 0), 16.0f);
    DestroyFont(font);
    // The test created the texture itself, so it destroys it separately, after the font that
    // refers to it.
    DestroyObjectByInstanceID(texture->GetInstanceID());
}
}
