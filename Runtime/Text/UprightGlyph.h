#pragma once
// A rendered glyph in the form the dynamic font texture stores it: tight
// rows of coverage bytes, never wider than tall (a wide glyph is turned a
// quarter, its bottom row first), with the quad and advance from the pen.
//
// Threading: plain data; ToStoredForm touches only what it is given.

#include <vector>

#include "Runtime/Serialize/SerializeTypes.h"
#include "Runtime/Text/FontEngine.h"

struct UprightGlyph
{
    const UInt8* pixels = nullptr;  // rows x width bytes; null when the glyph has no pixels
    int width = 0;                  // texels, <= rows
    int rows = 0;                   // texels
    bool flipped = false;           // turned: width and rows are the bitmap's rows and width
    float vertX = 0, vertY = 0, vertWidth = 0, vertHeight = 0;  // quad from the pen, y up, height <= 0
    float advance = 0;              // whole pixels
};

// The glyph in stored form: over its own pixels when they already are in
// it (tight rows, not wider than tall), else turned or tightened into
// `scratch` (valid until scratch is next written).
UprightGlyph ToStoredForm(const GlyphBitmap& glyph, std::vector<UInt8>& scratch);
