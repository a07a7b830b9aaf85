/*
 * Two text hashes that take one byte at a time up to the terminator, so the text must not be null.
 */
#include "Runtime/Foundation/Hash/StringHash.h"

uint32_t HashStringFNV(const char* text)
{
    uint32_t h = 0x811C9DC5u;
    for (const char* c = text; *c != 0; ++c)
    {
        // Byte 0x80 enters as 0xFFFFFF80 and so flips the upper bits too.
        h ^= uint32_t(int32_t(static_cast<signed char>(*c)));
        h *= 0x01000193u;
    }
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}

uint32_t HashStringELF(const char* text)
{
    uint32_t h = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(*c)));
        // The top four bits are folded into bits 4 to 7 and then cleared, so the result stays
        // below 2^28 and the next shift loses nothing.
        uint32_t g = h & 0xF0000000u;
        h ^= g >> 24;
        h &= ~g;
    }
    return h;
}
