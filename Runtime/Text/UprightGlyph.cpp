/*
 * Converts a rendered bitmap into the texture's storage layout, copying pixels only when their
 * arrangement has to change. ToStoredForm picks one of three routes (reuse, turn, tighten), and
 * Describe fills in the result for each.
 */
#include "Runtime/Text/UprightGlyph.h"

#include <algorithm>

namespace
{
UprightGlyph Describe(const GlyphBitmap& glyph, const UInt8* pixels)
{
    UprightGlyph upright;
    upright.pixels = pixels;
    // Must agree with the turning test in ToStoredForm; a square glyph is not turned.
    upright.flipped = glyph.width > glyph.rows;
    upright.width = int(upright.flipped ? glyph.rows : glyph.width);
    upright.rows = int(upright.flipped ? glyph.width : glyph.rows);
    upright.vertX = glyph.vertX;
    upright.vertY = glyph.vertY;
    upright.vertWidth = glyph.vertWidth;
    upright.vertHeight = glyph.vertHeight;
    upright.advance = glyph.advance;
    return upright;
}
}

UprightGlyph ToStoredForm(const GlyphBitmap& glyph, std::vector<UInt8>& scratch)
{
    // A glyph without pixels still keeps its quad and advance.
    if (!glyph.pixels)
        return Describe(glyph, nullptr);
    if (glyph.width <= glyph.rows && glyph.pitch == glyph.width)
        return Describe(glyph, glyph.pixels);
    scratch.resize(size_t(glyph.width) * glyph.rows);
    UInt8* stored = scratch.data();
    if (glyph.width > glyph.rows)
    {
        // Turned row r holds source column width - 1 - r, bottom row first.
        UInt8* turned = stored;
        for (unsigned r = 0; r < glyph.width; ++r)
        {
            // A bitmap with rows abc and def becomes fc, eb, da: each pass starts in the bottom
            // row and climbs one column.
            const UInt8* source = glyph.pixels + size_t(glyph.rows - 1) * glyph.pitch + (glyph.width - 1 - r);
            for (unsigned c = 0; c < glyph.rows; ++c, source -= glyph.pitch)
                *turned++ = *source;
        }
    }
    else
        for (unsigned y = 0; y < glyph.rows; ++y)
            std::copy_n(glyph.pixels + size_t(y) * glyph.pitch, glyph.width, stored + size_t(y) * glyph.width);
    return Describe(glyph, stored);
}
