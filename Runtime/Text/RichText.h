#pragma once
// Rich-text markup: tags written inline in UTF-16 text (<b>, <i>,
// <color=...>, <size=...>, <material=...> and the inline image <quad ...>),
// parsed into format changes at their positions, and the format stack that
// layout applies them to. Tags stay in the text; layout skips them. Markup
// that is not properly nested yields no changes, so every tag shows as text.
// Pure; threading: any, one caller per object.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"

struct TextFormat
{
    int style = 0;                      // FontStyle bits
    ColorRGBA32 color{255, 255, 255, 255};
    int size = 0;                       // pixels; 0 = the layout's font size
    int material = 0;                   // sub-mesh 0 to 7
    float imageX = 0, imageY = 0, imageWidth = 1, imageHeight = 1;  // an inline image's UV rectangle
};

enum TextFormatFlags : int
{
    kFormatBold = 1,
    kFormatItalic = 2,
    kFormatColor = 4,
    kFormatSize = 8,
    kFormatMaterial = 16,
    kFormatImage = 32,
    kFormatClosing = 0x8000,
};

struct TextFormatChange
{
    int start = 0;   // index of the tag's "<"
    int length = 0;  // characters the tag occupies; 0 for an image's own closing record
    TextFormat format;
    int flags = 0;   // TextFormatFlags
};

// Fills `changes` in text order; empties it when the markup is invalid.
void ParseRichText(const uint16_t* text, int length, std::vector<TextFormatChange>& changes);

class TextFormatStack
{
public:
    explicit TextFormatStack(const TextFormat& base) : m_Formats{base} {}
    // A closing change pops; any other pushes a copy of the top with the change applied.
    void Apply(const TextFormatChange& change);
    const TextFormat& Top() const { return m_Formats.back(); }
    size_t Depth() const { return m_Formats.size(); }

private:
    std::vector<TextFormat> m_Formats;  // bottom: the layout's own settings
};
