#pragma once
// Shared fixtures of the text tests: the classes registered and the font
// engine started once per process; fonts that the package list installs;
// fonts made from code; a staged device font lookup.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"

// Liberation Sans (regular) and DejaVu families, installed by the package lists.
extern const char* const kLiberationSansPath;
extern const char* const kDejaVuSansPath;

std::vector<char> ReadFileBytes(const std::string& path);

// A font made from code (reset, woken with the "filled by code" mode).
Font* NewStaticFont();
// A dynamic font over the names and optional font file bytes, woken as loaded from a file.
Font* NewDynamicFont(const std::vector<std::string>& names, int size, const std::vector<char>& data = {});
void DestroyFont(Font* font);

// A bitmap font (BDF, family "Kyvex Blocks", 16 pixels) of solid glyphs of
// exact sizes: the fixture for placement and pixel checks.
struct BlockGlyph
{
    unsigned code;
    int width;    // pixels; 0 with rows 0 for a glyph without pixels
    int rows;     // pixels
    int advance;  // pixels
};
std::vector<char> MakeBlockFont(const std::vector<BlockGlyph>& glyphs);
// A dynamic font over font bytes with its own Alpha8 texture, woken as
// loaded: ascent 12 and line spacing 16 at `size`.
Font* NewTexturedFont(const std::vector<char>& data, int size, int padding = 0);
// Destroys the font and its texture.
void DestroyTexturedFont(Font* font);

// A rendered glyph with its pixels copied out (they belong to FreeType or a
// queue until the next render), in tight rows.
struct CopiedGlyph
{
    GlyphBitmap glyph;
    std::vector<UInt8> pixels;
};
CopiedGlyph CopyGlyph(const GlyphBitmap& glyph);
// Expects the same size, quad, advance and pixels; `what` names the glyph.
void ExpectSameGlyph(const CopiedGlyph& actual, const CopiedGlyph& expected, const std::string& what);

// Each test starts from a fresh engine: no device-face table, the real lookup.
class FontEngineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// A fresh engine with a time manager at frame 1, for frame-stamped tables and caches.
class TimeManager;
class TextFrameTest : public FontEngineTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    void SetFrame(int frame);

private:
    TimeManager* m_Time = nullptr;
    Object* m_SavedTime = nullptr;
};

// Every error and warning logged while alive, and the plain log messages too
// when asked.
class ErrorCapture
{
public:
    explicit ErrorCapture(bool withPlainLogs = false);
    ~ErrorCapture();
    bool Contains(const std::string& text) const;
    std::vector<std::string> texts;
};
