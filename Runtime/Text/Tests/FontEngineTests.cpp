#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Text/FontStyle.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextRenderingModule.h"

namespace
{
// The transform FreeType will apply to the face's next glyph.
FT_Matrix TransformOf(FT_Face face)
{
    FT_Matrix matrix;
    FT_Vector delta;
    FT_Get_Transform(face, &matrix, &delta);
    return matrix;
}

// What the glyph of 'H' resolves and renders to for one font name and style.
struct Resolution
{
    std::string family;
    long styleFlags = 0;
    FT_Matrix transform{};
    float advance = 0;
};

Resolution Resolve(const std::string& name, int style)
{
    Font* font = NewDynamicFont({name}, 32);
    Resolution result;
    GlyphBitmap glyph;
    EXPECT_TRUE(RenderGlyph(*font, 'H', 0, style, glyph)) << name;
    FT_Face face = FindFaceForCharacter(font->GetFaceCache(), font->m_FontNames, font->m_FallbackFonts, style, 'H');
    if (face)
    {
        result.family = face->family_name;
        result.styleFlags = face->style_flags;
        result.transform = TransformOf(face);
    }
    result.advance = glyph.advance;
    DestroyFont(font);
    return result;
}

struct FaceCase
{
    const char* name;
    int style;
    const char* family;
    long styleFlags;  // of the face found
    FT_Fixed xx, xy;  // synthetic transform
};

// Cases print as their text (gtest would dump their bytes).
void PrintTo(const FaceCase& c, std::ostream* out)
{
    *out << c.name;
}

class FaceResolutionTest : public FontEngineTest, public ::testing::WithParamInterface<FaceCase>
{
};

TEST_P(FaceResolutionTest, FindsFamilyStyleAndSyntheticTransform)
{
    const FaceCase& c = GetParam();
    const Resolution r = Resolve(c.name, c.style);
    EXPECT_EQ(r.family, c.family);
    EXPECT_EQ(r.styleFlags, c.styleFlags);
    EXPECT_EQ(r.transform.xx, c.xx);
    EXPECT_EQ(r.transform.xy, c.xy);
    EXPECT_EQ(r.transform.yx, 0);
    EXPECT_EQ(r.transform.yy, 0x10000);
}

const long kBold = FT_STYLE_FLAG_BOLD;
const long kItalic = FT_STYLE_FLAG_ITALIC;
INSTANTIATE_TEST_SUITE_P(
    Names, FaceResolutionTest,
    ::testing::Values(
        // A suffix names the family with a style bit when no family has the full name.
        FaceCase{"DejaVu Sans Bold", 0, "DejaVu Sans", kBold, 0x10000, 0},
        FaceCase{"DejaVu Serif Italic", 0, "DejaVu Serif", kItalic, 0x10000, 0},
        FaceCase{"DejaVu Serif Bold Italic", 0, "DejaVu Serif", kBold | kItalic, 0x10000, 0},
        // A face that is bold or italic itself gets no transform for that bit.
        FaceCase{"DejaVu Sans", kFontStyleBold, "DejaVu Sans", kBold, 0x10000, 0},
        FaceCase{"DejaVu Serif", kFontStyleItalic, "DejaVu Serif", kItalic, 0x10000, 0},
        // A regular-only family: the regular face through the style-0 retry,
        // stretched by 1.25 for bold and sheared by 0.25 for italic.
        FaceCase{"DejaVu Math TeX Gyre", kFontStyleBold, "DejaVu Math TeX Gyre", 0, 0x14000, 0},
        FaceCase{"DejaVu Math TeX Gyre", kFontStyleItalic, "DejaVu Math TeX Gyre", 0, 0x10000, 0x4000},
        FaceCase{"DejaVu Math TeX Gyre", kFontStyleBoldAndItalic, "DejaVu Math TeX Gyre", 0, 0x14000, 0x4000}));

// One face renders every style in turn (a regular-only family): each glyph
// gets its own style's transform, and pixels, whatever came before it.
TEST_F(FontEngineTest, StylesInTurnOnOneFaceEachGetTheirOwnTransform)
{
    Font* font = NewDynamicFont({"DejaVu Math TeX Gyre"}, 32);
    FT_Face face = FindFaceForCharacter(font->GetFaceCache(), font->m_FontNames, font->m_FallbackFonts, 0, 'H');
    ASSERT_NE(face, nullptr);
    struct
    {
        int style;
        FT_Fixed xx, xy;
    } turns[] = {{0, 0x10000, 0},
                 {kFontStyleItalic, 0x10000, 0x4000},
                 {kFontStyleBold, 0x14000, 0},
                 {kFontStyleBold, 0x14000, 0},
                 {kFontStyleBoldAndItalic, 0x14000, 0x4000},
                 {kFontStyleItalic, 0x10000, 0x4000},
                 {0, 0x10000, 0}};
    std::vector<std::vector<unsigned char>> pixelsByStyle(4);
    for (const auto& turn : turns)
    {
        GlyphBitmap glyph;
        ASSERT_TRUE(RenderGlyph(*font, 'H', 0, turn.style, glyph)) << turn.style;
        EXPECT_EQ(TransformOf(face).xx, turn.xx) << turn.style;
        EXPECT_EQ(TransformOf(face).xy, turn.xy) << turn.style;
        std::vector<unsigned char> pixels(glyph.pixels, glyph.pixels + size_t(glyph.rows) * glyph.pitch);
        if (pixelsByStyle[turn.style].empty())
            pixelsByStyle[turn.style] = pixels;
        else
            EXPECT_EQ(pixels, pixelsByStyle[turn.style]) << turn.style;
    }
    EXPECT_NE(pixelsByStyle[0], pixelsByStyle[kFontStyleBold]);
    DestroyFont(font);
}

TEST_F(FontEngineTest, SyntheticBoldKeepsTheAdvance)
{
    EXPECT_EQ(Resolve("DejaVu Math TeX Gyre", kFontStyleBold).advance, Resolve("DejaVu Math TeX Gyre", 0).advance);
}

TEST_F(FontEngineTest, OSLookupsResolveOnceAndRememberFailures)
{
    FaceCache cache;
    EXPECT_EQ(LoadOSFace(cache, {"No Such Family", 0}), nullptr);
    ASSERT_NE(FindOSFontEntry({"No Such Family", 0}), nullptr);
    EXPECT_TRUE(FindOSFontEntry({"No Such Family", 0})->path.empty());
    EXPECT_FALSE(cache.Contains({"No Such Family", 0}));

    FT_Face face = LoadOSFace(cache, {"DejaVu Sans", 0});
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(FindOSFontEntry({"DejaVu Sans", 0})->path, kDejaVuSansPath);
    EXPECT_EQ(cache.Find({"DejaVu Sans", 0}), face);
}

// A twin is a second face of the same file or bytes: each glyph rasterises
// on it exactly as on its face, smooth, hinted and monochrome (through a
// conversion bitmap of its own), with synthetic styles.
TEST_F(FontEngineTest, ATwinRastersEveryGlyphAsItsFaceDoes)
{
    FaceCache deviceFaces;
    FT_Face deviceFace = LoadOSFace(deviceFaces, {"Liberation Sans", 0});
    Font* font = NewDynamicFont({}, 16, ReadFileBytes(kDejaVuSansPath));
    const struct
    {
        const char* what;
        FaceCache& cache;
        FT_Face face;
    } sources[] = {{"a device file", deviceFaces, deviceFace},
                   {"the font's own bytes", font->GetFaceCache(), font->GetFaceCache().Find({"DejaVu Sans", 0})}};
    for (const auto& source : sources)
    {
        ASSERT_NE(source.face, nullptr) << source.what;
        FT_Face twin = source.cache.Twin(source.face);
        ASSERT_NE(twin, nullptr) << source.what;
        EXPECT_NE(twin, source.face) << source.what;
        EXPECT_EQ(source.cache.Twin(source.face), twin) << source.what << ": opened once";
        ConversionBitmap twinConversion;
        for (int mode : {0, 1, 2})
            for (int style : {0, kFontStyleBold | kFontStyleItalic})
                for (unsigned code : {unsigned('g'), unsigned('W'), 0x416u})
                {
                    const GlyphRasterSettings settings{16, 12, mode};
                    const FT_UInt glyph = FT_Get_Char_Index(source.face, code);
                    GlyphBitmap onFace, onTwin;
                    ASSERT_TRUE(RasteriseGlyph(settings, source.face, glyph, 24, style, onFace));
                    const CopiedGlyph expected = CopyGlyph(onFace);
                    ASSERT_TRUE(RasteriseGlyph(settings, twin, glyph, 24, style, onTwin, &twinConversion));
                    ExpectSameGlyph(CopyGlyph(onTwin), expected,
                                    std::string(source.what) + ", mode " + std::to_string(mode) + ", style " +
                                        std::to_string(style) + ", code " + std::to_string(code));
                }
    }
    DestroyFont(font);
}

TEST_F(FontEngineTest, OnlyAFaceEnteredWithItsSourceHasATwin)
{
    FT_Library library = GetFreeTypeLibrary();
    FT_Face withoutSource = nullptr, withSource = nullptr, stranger = nullptr;
    ASSERT_EQ(FT_New_Face(library, kLiberationSansPath, 0, &withoutSource), 0);
    ASSERT_EQ(FT_New_Face(library, kLiberationSansPath, 0, &withSource), 0);
    ASSERT_EQ(FT_New_Face(library, kLiberationSansPath, 0, &stranger), 0);
    FaceCache cache;
    cache.Enter({"Liberation Sans", 0}, withoutSource);
    EXPECT_EQ(cache.Twin(withoutSource), nullptr);
    EXPECT_EQ(cache.Twin(stranger), nullptr) << "not the cache's";
    // Replacing the entry closes the old face; the new one has a twin.
    cache.Enter({"Liberation Sans", 0}, withSource, {kLiberationSansPath, nullptr, 0, 0});
    EXPECT_NE(cache.Twin(withSource), nullptr);
    FT_Done_Face(stranger);
}

// A staged device: every request answers one file under a family name of the test's choosing.
struct StagedAnswer
{
    static inline std::string path;
    static inline std::string family;
    static SystemFontInfo Find(const std::string&, bool, bool)
    {
        SystemFontInfo info;
        info.fontName = family;
        info.familyName = family;
        info.path = path;
        return info;
    }
};

TEST_F(FontEngineTest, SubstituteFamilyBecomesAnAlias)
{
    StagedAnswer::path = kLiberationSansPath;
    StagedAnswer::family = "Liberation Sans";
    FontHost host;
    host.findFont = StagedAnswer::Find;
    SetFontHost(host);

    FaceCache cache;
    FT_Face face = LoadOSFace(cache, {"Helvetica", 0});
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->family_name, "Liberation Sans");
    EXPECT_EQ(*FindOSFontEntry({"Helvetica", 0}), *FindOSFontEntry({"Liberation Sans", 0}));
}

TEST_F(FontEngineTest, SubstituteWithoutItsOwnEntryMakesBothKeysNegative)
{
    StagedAnswer::path = kLiberationSansPath;
    StagedAnswer::family = "Not The File's Family";
    FontHost host;
    host.findFont = StagedAnswer::Find;
    SetFontHost(host);

    FaceCache cache;
    EXPECT_EQ(LoadOSFace(cache, {"Helvetica", 0}), nullptr);
    EXPECT_TRUE(FindOSFontEntry({"Helvetica", 0})->path.empty());
    EXPECT_TRUE(FindOSFontEntry({"Not The File's Family", 0})->path.empty());
    // The file was scanned once: its own family is known, the request is not retried.
    EXPECT_EQ(FindOSFontEntry({"Liberation Sans", 0})->path, kLiberationSansPath);
    EXPECT_EQ(LoadOSFace(cache, {"Helvetica", 0}), nullptr);
}

std::vector<SystemFontInfo> StagedListing()
{
    auto record = [](const char* family, bool bold, bool italic) {
        SystemFontInfo info;
        info.familyName = family;
        info.path = std::string("/fonts/") + family;
        info.bold = bold;
        info.italic = italic;
        return info;
    };
    return {record("Beta", true, false), record("Alpha", false, false), record("Alpha", true, true),
            record("Alpha", false, true), record("Alpha", false, false), record("", false, false),
            record("Alphabet", false, false)};
}

TEST_F(FontEngineTest, OSFontNamesOncePerStyleInKeyOrder)
{
    FontHost host;
    host.listFonts = StagedListing;
    SetFontHost(host);
    std::vector<std::string> names;
    ListOSFontNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Alpha Italic", "Alpha Bold Italic", "Alphabet", "Beta Bold"}));
}

// Text drawn before the listing has looked faces up: the listing still holds
// every installed font, and not the names that no installed font answered.
TEST_F(FontEngineTest, OSFontNamesAfterFaceLookupsListTheInstalledFontsOnly)
{
    StagedAnswer::path = kLiberationSansPath;
    StagedAnswer::family = "Not The File's Family";
    FontHost host;
    host.findFont = StagedAnswer::Find;
    host.listFonts = StagedListing;
    SetFontHost(host);
    FaceCache cache;
    EXPECT_EQ(LoadOSFace(cache, {"Helvetica", 0}), nullptr);

    std::vector<std::string> names;
    ListOSFontNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Alpha Italic", "Alpha Bold Italic", "Alphabet", "Beta Bold",
                                               "Liberation Sans"}));
    std::vector<std::string> again;
    ListOSFontNames(again);
    EXPECT_EQ(again, names);
}

TEST_F(FontEngineTest, DefaultFallbackNamesEndWithTheHostsAndLastResort)
{
    const std::vector<std::string>& names = GetDefaultFallbackFontNames();
    ASSERT_EQ(names.size(), 6u + 7u + 1u);
    EXPECT_EQ(names.front(), "Arial");
    EXPECT_EQ(names[5], "MS Gothic");
    EXPECT_EQ(names[6], GetFallbackFontNames()[0]);
    EXPECT_EQ(names.back(), "LastResort");
}

// A Latin font's missing characters come from the first default fallback
// name whose face has them: the installed faces that stand in for the
// device's (Kits/HostOS), through the engine's own lookup.
TEST_F(FontEngineTest, CharactersTheFontLacksComeFromTheFirstFallbackFaceThatHasThem)
{
    const struct
    {
        unsigned code;
        const char* family;
        const char* via;  // the first fallback name that serves it
    } cases[] = {
        {'A', "Liberation Sans", "the font's own face"},
        {0x0628, "DejaVu Sans", "Microsoft Sans Serif"},        // Arabic beh
        {0x3042, "Droid Sans Fallback", "Arial Unicode MS"},    // hiragana a
        {0x5473, "Droid Sans Fallback", "Arial Unicode MS"},    // the ideograph of "taste"
        {0xD55C, "LexiGulim", "Gulim"},                         // hangul han: the widest face lacks it
        {0x0E20, "Loma", ".Sukhumvit Set UI"},                  // Thai pho samphao
        {0xA188, "Nuosu SIL", "Noto Sans Yi"},                  // a Yi syllable
    };
    Font* font = NewDynamicFont({"Liberation Sans"}, 16, ReadFileBytes(kLiberationSansPath));
    for (const auto& c : cases)
    {
        FT_Face face = FindFaceForCharacter(font->GetFaceCache(), font->m_FontNames, font->m_FallbackFonts, 0, c.code);
        ASSERT_NE(face, nullptr) << std::hex << c.code;
        EXPECT_STREQ(face->family_name, c.family) << std::hex << c.code << " through " << c.via;
        GlyphBitmap glyph;
        ASSERT_TRUE(RenderGlyph(*font, c.code, 0, 0, glyph)) << std::hex << c.code;
        EXPECT_NE(glyph.pixels, nullptr) << std::hex << c.code;
        EXPECT_GT(glyph.advance, 0.0f) << std::hex << c.code;
    }
    DestroyFont(font);
}

// Several fallback names answer one installed file (Gulim and AppleGothic
// both stand for one Korean face): a name asked after the file was scanned
// for another name, or for the same name in another style, still finds it.
TEST_F(FontEngineTest, AFileScannedForOneNameServesTheNextNameToo)
{
    Font* font = NewDynamicFont({"Liberation Sans"}, 16, ReadFileBytes(kLiberationSansPath));
    GlyphBitmap glyph;
    EXPECT_TRUE(RenderGlyph(*font, 0xD55C, 0, kFontStyleBold, glyph));
    EXPECT_TRUE(RenderGlyph(*font, 0xD55C, 0, 0, glyph));
    FaceCache cache;
    EXPECT_NE(LoadOSFace(cache, {"AppleGothic", 0}), nullptr);
    EXPECT_EQ(*FindOSFontEntry({"AppleGothic", 0}), *FindOSFontEntry({"Gulim", 0}));
    DestroyFont(font);
}

TEST_F(FontEngineTest, MonochromeModeGivesOnlyFullOrEmptyCoverage)
{
    Font* font = NewDynamicFont({"Liberation Sans"}, 24);
    font->m_FontRenderingMode = 2;
    GlyphBitmap glyph;
    ASSERT_TRUE(RenderGlyph(*font, 'g', 0, 0, glyph));
    ASSERT_NE(glyph.pixels, nullptr);
    const unsigned char* end = glyph.pixels + glyph.rows * glyph.pitch;
    EXPECT_TRUE(std::all_of(glyph.pixels, end, [](unsigned char b) { return b == 0 || b == 255; }));
    EXPECT_TRUE(std::count(glyph.pixels, end, 255) > 0);
    DestroyFont(font);
}

TEST_F(FontEngineTest, GlyphQuadSitsOnTheAscentLine)
{
    Font* font = NewDynamicFont({"Liberation Sans"}, 24);
    GlyphBitmap glyph;
    ASSERT_TRUE(RenderGlyph(*font, 'H', 0, 0, glyph));
    ASSERT_NE(glyph.pixels, nullptr);
    EXPECT_EQ(glyph.vertWidth, float(glyph.width));
    EXPECT_EQ(glyph.vertHeight, -float(glyph.rows));
    EXPECT_LT(glyph.vertY, 0.0f);  // the cap height is below the ascent
    EXPECT_EQ(glyph.advance, std::floor(glyph.advance));
    EXPECT_GT(font->m_Ascent, 0.0f);
    EXPECT_GT(font->m_LineSpacing, font->m_Ascent);
    DestroyFont(font);
}

TEST_F(FontEngineTest, SpaceHasAnAdvanceAndNoPixels)
{
    Font* font = NewDynamicFont({"Liberation Sans"}, 24);
    GlyphBitmap glyph;
    ASSERT_TRUE(RenderGlyph(*font, ' ', 0, 0, glyph));
    EXPECT_EQ(glyph.pixels, nullptr);
    EXPECT_EQ(glyph.width * glyph.rows, 0u);
    EXPECT_GT(glyph.advance, 0.0f);
    DestroyFont(font);
}

TEST_F(FontEngineTest, UnknownRenderingModeLogsAndUsesNoHinting)
{
    ErrorCapture errors;
    EXPECT_EQ(GetLoadFlagsForRenderingMode(7), FT_LOAD_NO_HINTING);
    EXPECT_TRUE(errors.Contains("Unknown font rendering mode."));
    EXPECT_EQ(GetLoadFlagsForRenderingMode(2), FT_LOAD_TARGET_MONO);
    EXPECT_EQ(GetLoadFlagsForRenderingMode(1), FT_LOAD_DEFAULT);
}

TEST_F(FontEngineTest, OwnFontDataComesFirstUnderItsFamily)
{
    Font* font = NewDynamicFont({"Arial"}, 16, ReadFileBytes(kLiberationSansPath));
    EXPECT_EQ(font->m_FontNames, (std::vector<std::string>{"Liberation Sans", "Arial"}));
    EXPECT_NE(font->GetFaceCache().Find({"Liberation Sans", 0}), nullptr);
    DestroyFont(font);
}

// A font file whose name table is hidden: FreeType opens it without a family name.
std::vector<char> FontWithoutNames()
{
    std::vector<char> bytes = ReadFileBytes(kLiberationSansPath);
    const int tableCount = (UInt8(bytes[4]) << 8) | UInt8(bytes[5]);
    for (int i = 0; i < tableCount; ++i)
    {
        char* tag = &bytes[12 + 16 * i];
        if (std::memcmp(tag, "name", 4) == 0)
            std::memcpy(tag, "nam_", 4);
    }
    return bytes;
}

SystemFontInfo ServeNothing(const std::string&, bool, bool)
{
    return SystemFontInfo();
}

TEST_F(FontEngineTest, BadFontDataFailsSoftly)
{
    // A device without fonts: nothing but the font's own data could draw.
    FontHost nothing;
    nothing.findFont = ServeNothing;
    SetFontHost(nothing);
    struct Case
    {
        const char* what;
        std::vector<char> data;
        const char* message;
    };
    std::vector<char> truncated = ReadFileBytes(kLiberationSansPath);
    truncated.resize(64);
    const Case cases[] = {{"not a font", std::vector<char>(300, 'x'), "Failed to load font from memory"},
                          {"truncated", truncated, "Failed to load font from memory"}};
    for (const Case& c : cases)
    {
        ErrorCapture errors;
        Font* font = NewDynamicFont({"No Such Family"}, 16, c.data);
        EXPECT_TRUE(errors.Contains(c.message)) << c.what;
        EXPECT_TRUE(font->GetFaceCache().Find({"No Such Family", 0}) == nullptr) << c.what;
        GlyphBitmap glyph;
        EXPECT_FALSE(RenderGlyph(*font, 'A', 0, 0, glyph)) << c.what;
        EXPECT_EQ(glyph.pixels, nullptr) << c.what;
        EXPECT_EQ(glyph.advance, 0.0f) << c.what;
        DestroyFont(font);
    }
}

TEST_F(FontEngineTest, FaceWithoutFamilyNameIsUnreadeable)
{
    Font* font = NewDynamicFont({"Arial"}, 16, FontWithoutNames());
    EXPECT_EQ(font->m_FontNames.front(), "Unreadeable font name.");
    DestroyFont(font);
}

TEST_F(FontEngineTest, CharacterNothingMapsGivesNoGlyph)
{
    Font* font = NewDynamicFont({"Liberation Sans"}, 16);
    GlyphBitmap glyph;
    // A private-use code point no installed face maps.
    EXPECT_FALSE(RenderGlyph(*font, 0xF8FF, 0, 0, glyph));
    EXPECT_EQ(glyph.pixels, nullptr);
    DestroyFont(font);
}

void* FailingAllocate(FT_Memory, long)
{
    return nullptr;
}

TEST_F(FontEngineTest, FreeTypeStartFailureLeavesTheEngineWithoutText)
{
    CleanupFontEngine();
    {
        ErrorCapture errors;
        InitializeFontEngineWithMemory({nullptr, FailingAllocate, FontEngineFree, FontEngineReallocate});
        EXPECT_TRUE(errors.Contains("Could not initialize FreeType"));
    }
    EXPECT_EQ(GetFreeTypeLibrary(), nullptr);
    Font* font = NewDynamicFont({"Liberation Sans"}, 16, ReadFileBytes(kLiberationSansPath));
    GlyphBitmap glyph;
    EXPECT_FALSE(RenderGlyph(*font, 'A', 0, 0, glyph));
    DestroyFont(font);
}

struct AllocationCount
{
    static inline int blocks = 0;
    static inline int misaligned = 0;
    static void* Allocate(FT_Memory memory, long size)
    {
        void* block = FontEngineAllocate(memory, size);
        ++blocks;
        misaligned += (reinterpret_cast<uintptr_t>(block) % 16) != 0;
        return block;
    }
};

TEST_F(FontEngineTest, FreeTypeMemoryComesFromTheEngineAllocatorAligned)
{
    CleanupFontEngine();
    AllocationCount::blocks = 0;
    InitializeFontEngineWithMemory({nullptr, AllocationCount::Allocate, FontEngineFree, FontEngineReallocate});
    const int afterStart = AllocationCount::blocks;
    Font* font = NewDynamicFont({"Liberation Sans"}, 16, ReadFileBytes(kLiberationSansPath));
    GlyphBitmap glyph;
    EXPECT_TRUE(RenderGlyph(*font, 'A', 0, 0, glyph));
    EXPECT_GT(afterStart, 0);
    EXPECT_GT(AllocationCount::blocks, afterStart);
    EXPECT_EQ(AllocationCount::misaligned, 0);
    DestroyFont(font);
}

TEST_F(FontEngineTest, FontOutlivingTheLibraryLeavesItsFreedFacesAlone)
{
    Font* font = NewDynamicFont({"Liberation Sans"}, 16, ReadFileBytes(kLiberationSansPath));
    ASSERT_FALSE(font->GetFaceCache().IsEmpty());
    CleanupFontEngine();  // frees every face the library opened
    DestroyFont(font);
    InitializeFontEngine();
}

// Registered with the engine's module lists, the module starts with the
// engine's module start-up and stops with its clean-up: its interface is
// there in between and null before and after.
TEST(TextRenderingModuleTest, StartsAndStopsWithTheEngineModules)
{
    ModuleLifecycleCallbacks& lists = GetModuleLifecycleCallbacks();
    RegisterTextRenderingModule();
    ASSERT_EQ(lists.registerClasses.GetCount(), 1u);
    EXPECT_EQ(lists.registerClasses[0], &RegisterTextRenderingClasses);
    EXPECT_EQ(lists.modules[kModuleTextRendering].initialize, &InitializeTextRenderingModule);
    EXPECT_EQ(lists.modules[kModuleTextRendering].cleanup, &CleanupTextRenderingModule);

    ASSERT_EQ(GetITextRendering(), nullptr);
    CallModuleInitializeCallbacks(lists);
    EXPECT_NE(GetITextRendering(), nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().slots[kHookFontHousekeeping], &PurgeUnusedGenerators);
    EXPECT_EQ(lists.afterInitialize.GetCount(), 1u);
    CallModuleCleanupCallbacks(lists);
    EXPECT_EQ(GetITextRendering(), nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().slots[kHookFontHousekeeping], nullptr);
}
}
