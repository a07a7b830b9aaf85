#pragma once
// Style bits of text: bit 0 bold, bit 1 italic. FreeType's own style flags
// hold the two bits the other way round; the conversion swaps them.

enum FontStyle : int
{
    kFontStyleNormal = 0,
    kFontStyleBold = 1,
    kFontStyleItalic = 2,
    kFontStyleBoldAndItalic = 3,
};

// FreeType's style flags (bit 0 italic, bit 1 bold) as FontStyle bits, and back.
inline int FontStyleFromFreeTypeStyleFlags(long flags)
{
    return int(((flags & 1) << 1) | ((flags & 2) >> 1));
}
