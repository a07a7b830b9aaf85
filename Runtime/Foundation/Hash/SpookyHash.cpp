/*
 * Computes a 128-bit hash in one call, keeping no state between calls. Messages under 192 bytes go
 * through Short, which works on four words in 32-byte steps. Longer ones spread the seeds over
 * twelve words, feed 96-byte blocks to Mix and finish with a padded block in End. Both paths
 * replace the caller's two seeds with the result.
 */
#include "Runtime/Foundation/Hash/SpookyHash.h"

#include <cstring>

namespace
{
const uint64_t kConst = 0xDEADBEEFDEADBEEFull;
const size_t kNumVars = 12;
const size_t kBlockSize = kNumVars * 8; // 96
const size_t kBufferSize = 2 * kBlockSize; // 192: the short-path limit

// k must be 1 to 63; 0 would shift right by 64, which is undefined.
inline uint64_t Rot64(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// memcpy allows a pointer of any alignment; the bytes are taken in the machine's own order.
inline uint64_t Load64(const unsigned char* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint32_t Load32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Adds one block to the state, a word per step. The indexes turn modulo 12: step 0 changes words
// 0, 2 and 11, step 1 words 1, 3 and 0. Each step uses what earlier ones left, so their order is
// part of the hash.
void Mix(const uint64_t* data, uint64_t* s)
{
    // One mixing step per state word: (word, xor target, rotation).
    static const int kRotations[12] = {11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46};
    for (int i = 0; i < 12; ++i)
    {
        s[i] += data[i];
        s[(i + 2) % 12] ^= s[(i + 10) % 12];
        s[(i + 11) % 12] ^= s[i];
        s[i] = Rot64(s[i], kRotations[i]);
        s[(i + 11) % 12] += s[(i + 1) % 12];
    }
}

// One pass without input; End repeats it three times to spread the last block through the state.
void EndPartial(uint64_t* h)
{
    static const int kRotations[12] = {44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54};
    for (int i = 0; i < 12; ++i)
    {
        h[(i + 11) % 12] += h[(i + 1) % 12];
        h[(i + 2) % 12] ^= h[(i + 11) % 12];
        h[(i + 1) % 12] = Rot64(h[(i + 1) % 12], kRotations[i]);
    }
}

void End(const uint64_t* data, uint64_t* h)
{
    for (size_t i = 0; i < kNumVars; ++i)
        h[i] += data[i];
    EndPartial(h);
    EndPartial(h);
    EndPartial(h);
}

void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = Rot64(h2, 50); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 52); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 30); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 41); h1 += h2; h3 ^= h1;
    h2 = Rot64(h2, 54); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 48); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 38); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 37); h1 += h2; h3 ^= h1;
    h2 = Rot64(h2, 62); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 34); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 5);  h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 36); h1 += h2; h3 ^= h1;
}

void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2; h2 = Rot64(h2, 15); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 52); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 26); h1 += h0;
    h2 ^= h1; h1 = Rot64(h1, 51); h2 += h1;
    h3 ^= h2; h2 = Rot64(h2, 28); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 9);  h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 47); h1 += h0;
    h2 ^= h1; h1 = Rot64(h1, 54); h2 += h1;
    h3 ^= h2; h2 = Rot64(h2, 32); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 25); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 63); h1 += h0;
}

void Short(const unsigned char* p, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    size_t remainder = length % 32;
    uint64_t a = *hash1, b = *hash2, c = kConst, d = kConst;

    // Below 16 bytes the switch handles the whole message. From 16 to 31 bytes the loop runs zero
    // times and the half step after it takes the first 16.
    if (length > 15)
    {
        const unsigned char* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            a += Load64(p + 16);
            b += Load64(p + 24);
        }
        // For 60 bytes, the loop takes 32, this step 16 of the remaining 28, and the switch gets
        // 12.
        if (remainder >= 16)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The length, below 192 here, fits the top byte of d; tail bytes reach no higher than bit 55,
    // so the two do not overlap.
    d += uint64_t(length) << 56;
    switch (remainder)
    {
        case 15: d += uint64_t(p[14]) << 48; [[fallthrough]];
        case 14: d += uint64_t(p[13]) << 40; [[fallthrough]];
        case 13: d += uint64_t(p[12]) << 32; [[fallthrough]];
        case 12:
            d += Load32(p + 8);
            c += Load64(p);
            break;
        case 11: d += uint64_t(p[10]) << 16; [[fallthrough]];
        case 10: d += uint64_t(p[9]) << 8; [[fallthrough]];
        case 9: d += uint64_t(p[8]); [[fallthrough]];
        case 8:
            c += Load64(p);
            break;
        case 7: c += uint64_t(p[6]) << 48; [[fallthrough]];
        case 6: c += uint64_t(p[5]) << 40; [[fallthrough]];
        case 5: c += uint64_t(p[4]) << 32; [[fallthrough]];
        case 4:
            c += Load32(p);
            break;
        case 3: c += uint64_t(p[2]) << 16; [[fallthrough]];
        case 2: c += uint64_t(p[1]) << 8; [[fallthrough]];
        case 1:
            c += uint64_t(p[0]);
            break;
        // p is not read here, so an empty message touches no memory.
        case 0:
            c += kConst;
            d += kConst;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}
}

void SpookyHash::Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const unsigned char* p = static_cast<const unsigned char*>(message);
    if (length < kBufferSize)
    {
        Short(p, length, hash1, hash2);
        return;
    }

    uint64_t h[kNumVars];
    h[0] = h[3] = h[6] = h[9] = *hash1;
    h[1] = h[4] = h[7] = h[10] = *hash2;
    h[2] = h[5] = h[8] = h[11] = kConst;

    uint64_t block[kNumVars];
    size_t wholeBlocks = length / kBlockSize;
    for (size_t i = 0; i < wholeBlocks; ++i, p += kBlockSize)
    {
        std::memcpy(block, p, kBlockSize);
        Mix(block, h);
    }

    // A closing block is added even when nothing is left over. Its last byte holds the remainder,
    // 0 to 95, and never covers message data: 200 bytes make two whole blocks, then one with 8
    // bytes, zeros and the value 8 in byte 95.
    size_t remainder = length - wholeBlocks * kBlockSize;
    unsigned char last[kBlockSize] = {};
    std::memcpy(last, p, remainder);
    last[kBlockSize - 1] = static_cast<unsigned char>(remainder);
    std::memcpy(block, last, kBlockSize);
    End(block, h);
    *hash1 = h[0];
    *hash2 = h[1];
}
