/*
 * Gives Hash128 its text form, its computation through SpookyHash and its order as a map key.
 */
#include "Runtime/Foundation/Hash/Hash128.h"

#include "Runtime/Foundation/Hash/SpookyHash.h"

std::string Hash128ToString(const Hash128& hash)
{
    static const char kHexDigits[] = "0123456789abcdef";
    std::string text(32, '0');
    const unsigned char* b = hash.bytes();
    for (int i = 0; i < 16; ++i)
    {
        text[i * 2] = kHexDigits[b[i] >> 4];
        text[i * 2 + 1] = kHexDigits[b[i] & 0xF];
    }
    return text;
}

// A result left in `hash` seeds the next call and so chains two inputs; zero it first for an
// unseeded hash.
void ComputeHash128(const void* bytes, size_t length, Hash128& hash)
{
    SpookyHash::Hash128(bytes, length, &hash.u64[0], &hash.u64[1]);
}

namespace
{
// Eight bytes from `first` as an unsigned little-endian number, whatever the machine's order.
uint64_t LittleEndianWord(const unsigned char* first)
{
    uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = (word << 8) | first[i];
    return word;
}
}

// This is not the order of the text form, since byte 7 weighs most: a hash with only byte 0 set to
// 1 reads as 1 and sorts before one with only byte 7 set to 1.
bool Hash128::operator<(const Hash128& o) const
{
    const uint64_t high = LittleEndianWord(bytes()), otherHigh = LittleEndianWord(o.bytes());
    if (high != otherHigh)
        return high < otherHigh;
    return LittleEndianWord(bytes() + 8) < LittleEndianWord(o.bytes() + 8);
}
