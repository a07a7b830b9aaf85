/*
 * Hashes a byte range by mixing whole words into a running state, then the leftover bytes, then
 * scrambling the state once more. The two 32-bit variants share MixMurmur2 and differ in how tail
 * and length enter; the 64-bit one has its own loop. Words are built by shifts, so results do not
 * depend on the host's byte order.
 */
#include "Runtime/Foundation/Hash/MurmurHash.h"

#include <cstring>

namespace
{
const uint32_t kMurmur2Multiplier = 0x5BD1E995u;

// h is multiplied before the scrambled word is xored in, which makes the result depend on the
// order of the words.
inline void MixMurmur2(uint32_t& h, uint32_t k)
{
    k *= kMurmur2Multiplier;
    k ^= k >> 24;
    k *= kMurmur2Multiplier;
    h *= kMurmur2Multiplier;
    h ^= k;
}

// Words are read little-endian whatever the host; memcpy avoids unaligned loads.
inline uint32_t ReadLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint64_t ReadLE64(const unsigned char* p)
{
    return uint64_t(ReadLE32(p)) | uint64_t(ReadLE32(p + 4)) << 32;
}
}

uint32_t MurmurHash2(const void* bytes, size_t length, uint32_t seed)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    uint32_t h = seed ^ uint32_t(length);
    size_t remaining = length;
    for (; remaining >= 4; remaining -= 4, p += 4)
        MixMurmur2(h, ReadLE32(p));

    // Leftover bytes keep their little-endian places: 01 02 03 gives 0x030201. The multiply sits
    // in case 1, so a length divisible by 4 skips it.
    switch (remaining)
    {
        case 3: h ^= uint32_t(p[2]) << 16; [[fallthrough]];
        case 2: h ^= uint32_t(p[1]) << 8; [[fallthrough]];
        case 1: h ^= uint32_t(p[0]); h *= kMurmur2Multiplier;
    }

    h ^= h >> 13;
    h *= kMurmur2Multiplier;
    h ^= h >> 15;
    return h;
}

uint32_t MurmurHash2A(const void* bytes, size_t length, uint32_t seed)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    uint32_t h = seed;
    size_t remaining = length;
    for (; remaining >= 4; remaining -= 4, p += 4)
        MixMurmur2(h, ReadLE32(p));

    uint32_t tail = 0;
    switch (remaining)
    {
        case 3: tail ^= uint32_t(p[2]) << 16; [[fallthrough]];
        case 2: tail ^= uint32_t(p[1]) << 8; [[fallthrough]];
        case 1: tail ^= uint32_t(p[0]);
    }
    // Unlike in MurmurHash2, this mix runs even when no bytes are left and tail is 0.
    MixMurmur2(h, tail);
    MixMurmur2(h, uint32_t(length));

    h ^= h >> 13;
    h *= kMurmur2Multiplier;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* bytes, size_t length, uint64_t seed)
{
    const uint64_t m = 0xC6A4A7935BD1E995ull;
    const int r = 47;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    uint64_t h = seed ^ (uint64_t(length) * m);

    size_t words = length / 8;
    for (size_t i = 0; i < words; ++i, p += 8)
    {
        uint64_t k = ReadLE64(p);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    // For 20 bytes there are two whole words and length & 7 is 4, so bytes 16 to 19 enter from
    // case 4 down.
    switch (length & 7)
    {
        case 7: h ^= uint64_t(p[6]) << 48; [[fallthrough]];
        case 6: h ^= uint64_t(p[5]) << 40; [[fallthrough]];
        case 5: h ^= uint64_t(p[4]) << 32; [[fallthrough]];
        case 4: h ^= uint64_t(p[3]) << 24; [[fallthrough]];
        case 3: h ^= uint64_t(p[2]) << 16; [[fallthrough]];
        case 2: h ^= uint64_t(p[1]) << 8; [[fallthrough]];
        case 1:
            h ^= uint64_t(p[0]);
            h *= m;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
