#pragma once
// One character of a font's table: where its glyph lies in the texture, its
// quad relative to the pen and its advance. size, style and lastUsedFrame
// live only in memory; the stored record holds the rest.

#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Serialize/SerializeTypes.h"

struct CharacterInfo
{
    UInt32 index = 0;        // character code after case conversion and offset
    Rectf uv;                // texture coordinates of the glyph's cell
    Rectf vert;              // quad from the pen in pixels: top edge, height <= 0
    float width = 0;         // advance in pixels, before the font's kerning factor
    int size = 0;            // requested pixel size; 0 = the font's own size
    int style = 0;           // FontStyle bits
    UInt32 lastUsedFrame = 0;
    bool flipped = false;    // the glyph is stored turned in the texture

    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};
