#include "Runtime/Foundation/Types/UnicodeConversion.h"

namespace
{
// Decodes one code point at text[i]; advances i. False on invalid input.
bool DecodeUTF8(const unsigned char* text, size_t length, size_t& i, uint32_t& codePoint)
{
    unsigned char lead = text[i];
    int continuation;
    uint32_t minimum;
    if (lead < 0x80)
    {
        codePoint = lead;
        ++i;
        return true;
    }
    else if ((lead & 0xE0) == 0xC0) { codePoint = lead & 0x1F; continuation = 1; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { codePoint = lead & 0x0F; continuation = 2; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { codePoint = lead & 0x07; continuation = 3; minimum = 0x10000; }
    else
        return false;

    if (length - i <= size_t(continuation))
        return false;
    for (int k = 1; k <= continuation; ++k)
    {
        unsigned char c = text[i + k];
        if ((c & 0xC0) != 0x80)
            return false;
        codePoint = (codePoint << 6) | (c & 0x3F);
    }
    i += continuation + 1;
    return codePoint >= minimum && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
}
}

bool ConvertUTF8toUTF16(const char* text, size_t byteLength, uint16_t* out, size_t& outUnitCount)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t units = 0;
    size_t i = 0;
    while (i < byteLength)
    {
        uint32_t codePoint;
        if (!DecodeUTF8(bytes, byteLength, i, codePoint))
        {
            outUnitCount = 0;
            return false;
        }
        if (codePoint >= 0x10000)
        {
            codePoint -= 0x10000;
            out[units++] = uint16_t(0xD800 + (codePoint >> 10));
            out[units++] = uint16_t(0xDC00 + (codePoint & 0x3FF));
        }
        else
        {
            out[units++] = uint16_t(codePoint);
        }
    }
    outUnitCount = units;
    return true;
}
