#pragma once
// A rendered glyph in the form the dynamic font texture stores it: tight
// rows of coverage bytes, never wider than tall (a wide glyph is turned a
// quarter, its bottom row first), with the quad and advance from the pen.
//
// Threading: plain data; the helpers touch only what they are given.

#include <cstddef>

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

// Whether the bitmap already is in the stored form (so its own pixels can
// be stored as they are).
bool IsStoredAsRendered(const GlyphBitmap& glyph);
// The bytes of the stored form's pixels (0 when the glyph has none).
size_t UprightByteCount(const GlyphBitmap& glyph);
// Writes the bitmap's pixels in the stored form to `destination`
// (UprightByteCount bytes) and describes the result over them.
UprightGlyph CopyUpright(const GlyphBitmap& glyph, UInt8* destination);
// Describes the bitmap over its own pixels; IsStoredAsRendered must hold.
UprightGlyph DescribeAsRendered(const GlyphBitmap& glyph);
