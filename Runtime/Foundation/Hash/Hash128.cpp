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

void ComputeHash128(const void* bytes, size_t length, Hash128& hash)
{
    SpookyHash::Hash128(bytes, length, &hash.u64[0], &hash.u64[1]);
}
