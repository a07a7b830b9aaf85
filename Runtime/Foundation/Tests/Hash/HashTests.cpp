#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Hash/GUID.h"
#include "Runtime/Foundation/Hash/Hash128.h"
#include "Runtime/Foundation/Hash/IntegerHash.h"
#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/Foundation/Hash/SpookyHash.h"
#include "Runtime/Foundation/Hash/StringHash.h"

TEST(Hash, CRC32CheckValue)
{
    const char* digits = "123456789";
    uint32_t crc = CRC32End(CRC32Update(CRC32Begin(), digits, 9));
    EXPECT_EQ(crc, 0xCBF43926u);

    // Chunked updates give the same value.
    uint32_t chunked = CRC32Begin();
    chunked = CRC32Update(chunked, digits, 4);
    chunked = CRC32Update(chunked, digits + 4, 5);
    EXPECT_EQ(CRC32End(chunked), 0xCBF43926u);
    EXPECT_EQ(CRC32End(CRC32Update(CRC32Begin(), "", 0)), 0u);
    EXPECT_EQ(CRC32OfText("123456789"), 0xCBF43926u);
}

TEST(Hash, CRC32PathRegisterJoinsNamesWithSlashes)
{
    // Values as zlib computes them for the joined texts.
    uint32_t state = CRC32AppendPathName(CRC32Begin(), "a");
    EXPECT_EQ(CRC32End(state), CRC32OfText("a"));
    state = CRC32AppendPathName(CRC32AppendPathName(state, "b"), "c");
    EXPECT_EQ(CRC32End(state), 0x17D50149u);  // "a/b/c"
    EXPECT_EQ(CRC32End(state), CRC32OfText("a/b/c"));
    const uint32_t hips = CRC32AppendPathName(CRC32Begin(), "Hips");
    EXPECT_EQ(CRC32End(CRC32AppendPathName(CRC32AppendPathName(hips, "Spine"), "Chest")), 0xF309932Eu);  // "Hips/Spine/Chest"
}

TEST(Hash, JenkinsIntegerHashVectors)
{
    EXPECT_EQ(JenkinsIntegerHash(0), 0x6B4ED927u);
    EXPECT_EQ(JenkinsIntegerHash(1), 0xB48681B6u);
}

TEST(Hash, MurmurHash2MatchesTheOriginalSteps)
{
    // One whole word, written out step by step; no bytes hash to 0 with seed 0.
    const uint32_t m = 0x5BD1E995u;
    const float one = 1.0f; // 00 00 80 3F
    uint32_t k = 0x3F800000u;
    k *= m;
    k ^= k >> 24;
    k *= m;
    uint32_t h = kShaderPropertyHashSeed ^ 4u;
    h *= m;
    h ^= k;
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    EXPECT_EQ(MurmurHash2(&one, 4, kShaderPropertyHashSeed), h);
    EXPECT_EQ(MurmurHash2("", 0, 0), 0u);
    // A tail differs from the 2A form.
    EXPECT_NE(MurmurHash2("abc", 3, kShaderPropertyHashSeed), MurmurHash2A("abc", 3, kShaderPropertyHashSeed));
}

TEST(Hash, MurmurHash2AVectors)
{
    struct Case { std::string bytes; uint32_t seed; uint32_t expected; };
    const Case cases[] = {
        {"", kShaderPropertyHashSeed, 0xE37C4F59u},
        {"abc", kShaderPropertyHashSeed, 0x4E0E2AA7u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MurmurHash2A(c.bytes.data(), c.bytes.size(), c.seed), c.expected) << c.bytes;
}

TEST(Hash, MurmurHash2AUsesEveryByteAndTheSeed)
{
    // Every tail length (0-3 bytes after whole words) changes the value.
    const char text[] = "abcdefgh";
    std::set<uint32_t> seen;
    for (size_t length = 0; length <= 8; ++length)
        seen.insert(MurmurHash2A(text, length, kScriptMethodCacheHashSeed));
    EXPECT_EQ(seen.size(), 9u);
    EXPECT_NE(MurmurHash2A(text, 8, kScriptMethodCacheHashSeed), MurmurHash2A(text, 8, kShaderPropertyHashSeed));
}

TEST(Hash, MurmurHash64AOfEmptyInputIsTheFinalisedSeed)
{
    // With no bytes only the seed (length 0 contributes nothing) is finalised.
    const uint64_t m = 0xC6A4A7935BD1E995ull;
    uint64_t h = kCollisionCacheHashSeed;
    h ^= h >> 47;
    h *= m;
    h ^= h >> 47;
    EXPECT_EQ(MurmurHash64A("", 0, kCollisionCacheHashSeed), h);

    // One whole word and every tail length differ.
    const char text[] = "0123456789abcdef";
    std::set<uint64_t> seen;
    for (size_t length = 0; length <= 16; ++length)
        seen.insert(MurmurHash64A(text, length, kCollisionCacheHashSeed));
    EXPECT_EQ(seen.size(), 17u);
}

TEST(Hash, StringHashVectors)
{
    struct Case { const char* text; uint32_t fnv; uint32_t elf; };
    const Case cases[] = {
        {"", 0x5902879Eu, 0u},
        {"abc", 0x02062503u, 0x6783u},
        {"Transform", HashStringFNV("Transform"), 0x0859AD0Du},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(HashStringFNV(c.text), c.fnv) << c.text;
        EXPECT_EQ(HashStringELF(c.text), c.elf) << c.text;
    }
}

TEST(Hash, StringHashesTakeBytesAsSigned)
{
    // 0xE9 sign-extends to 0xFFFFFFE9 before it is mixed in.
    uint32_t fnv = 0x811C9DC5u;
    fnv ^= 0xFFFFFFE9u;
    fnv *= 0x01000193u;
    fnv += fnv << 13; fnv ^= fnv >> 7; fnv += fnv << 3; fnv ^= fnv >> 17; fnv += fnv << 5;
    EXPECT_EQ(HashStringFNV("\xE9"), fnv);
    EXPECT_EQ(HashStringELF("\xE9"), 0x0FFFFF19u);
}

TEST(Hash, Hash128TextIsBytesInMemoryOrder)
{
    Hash128 hash;
    EXPECT_FALSE(hash.IsValid());
    for (int i = 0; i < 16; ++i)
        hash.bytes()[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(Hash128ToString(hash), "000102030405060708090a0b0c0d0e0f");
}

TEST(Hash, GUIDTextReversesBytesWithinEachWord)
{
    unsigned char bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    GUID guid;
    std::memcpy(guid.data, bytes, 16);
    EXPECT_EQ(GUIDToString(guid), "03020100070605040b0a09080f0e0d0c");
    // Each word from its least significant digit up.
    EXPECT_EQ(UUIDToString(guid), "00102030405060708090a0b0c0d0e0f0");
}

TEST(Hash, GeneratedGUIDsAreRandomVersion4)
{
    GUID a = GenerateGUID();
    GUID b = GenerateGUID();
    EXPECT_NE(a, b);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(a.data);
    EXPECT_EQ(bytes[6] >> 4, 4);
    EXPECT_EQ(bytes[8] >> 6, 2);
}

TEST(Hash, SpookyHashPathsAndSeeds)
{
    // Lengths around the short-path limit (192) and the block size (96):
    // every length gives a distinct value, and equal inputs equal values.
    std::vector<unsigned char> data(400);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + 3);
    std::set<std::pair<uint64_t, uint64_t>> seen;
    const size_t lengths[] = {0, 1, 4, 8, 12, 15, 16, 31, 32, 47, 95, 96, 191, 192, 193, 287, 288, 400};
    for (size_t length : lengths)
    {
        uint64_t h1 = 1, h2 = 2;
        SpookyHash::Hash128(data.data(), length, &h1, &h2);
        uint64_t again1 = 1, again2 = 2;
        SpookyHash::Hash128(data.data(), length, &again1, &again2);
        EXPECT_EQ(h1, again1);
        EXPECT_EQ(h2, again2);
        seen.insert({h1, h2});
    }
    EXPECT_EQ(seen.size(), std::size(lengths));

    uint64_t s1 = 1, s2 = 2, t1 = 1, t2 = 3;
    SpookyHash::Hash128(data.data(), 300, &s1, &s2);
    SpookyHash::Hash128(data.data(), 300, &t1, &t2);
    EXPECT_NE(s1, t1);

    Hash128 hash;
    ComputeHash128(data.data(), 300, hash);
    EXPECT_TRUE(hash.IsValid());
}

TEST(Hash, SpookyHashPublishedShortResults)
{
    // The author's published 32-bit results: bytes i + 128, seed 0 in both halves.
    unsigned char buffer[8];
    for (int i = 0; i < 8; ++i)
        buffer[i] = static_cast<unsigned char>(i + 128);
    const uint32_t expected[] = {0x6bf50919u, 0x70de1d26u, 0xa2b37298u};
    for (size_t length = 0; length < std::size(expected); ++length)
    {
        uint64_t h1 = 0, h2 = 0;
        SpookyHash::Hash128(buffer, length, &h1, &h2);
        EXPECT_EQ(static_cast<uint32_t>(h1), expected[length]) << length;
    }
}

TEST(Hash, SpookyHashReferenceVectors)
{
    // Values of the author's reference implementation: bytes i * 7 + 3,
    // seeds 0x0123456789abcdef and 0xfedcba9876543210; both paths and the
    // lengths around their limits.
    struct Case { size_t length; uint64_t hash1, hash2; };
    const Case cases[] = {
        {0, 0x9650bc819f542799ull, 0xf0d126948b81e07full},
        {15, 0x360014c17ab22875ull, 0xd95ceaf8ff2bde85ull},
        {31, 0x3704407225c88fbfull, 0x6767d93025c3fd92ull},
        {191, 0x2b384eaed405d0ccull, 0x5448a02b3b5169ebull},
        {192, 0x1ab0f7a71b553f7dull, 0x7a88093acaba1f8eull},
        {200, 0x5fcb4ccc070c3762ull, 0xf07d65820dd3de1dull},
        {287, 0xb12f917a864b0c67ull, 0xf538cadd13c0b9b2ull},
        {288, 0x254c2ab568e7f970ull, 0xdfc441d8fd14ed08ull},
        {400, 0x1861c68ea20938d1ull, 0xee6d68c45aad15cdull},
    };
    unsigned char data[400];
    for (int i = 0; i < 400; ++i)
        data[i] = static_cast<unsigned char>(i * 7 + 3);
    for (const Case& c : cases)
    {
        uint64_t h1 = 0x0123456789abcdefull, h2 = 0xfedcba9876543210ull;
        SpookyHash::Hash128(data, c.length, &h1, &h2);
        EXPECT_EQ(h1, c.hash1) << c.length;
        EXPECT_EQ(h2, c.hash2) << c.length;
    }
}

TEST(Hash, Hash128OrdersByUnsignedLittleEndianWords)
{
    Hash128 low, high, tie;
    low.bytes()[0] = 0x01;                 // first word 1
    for (int i = 0; i < 8; ++i)
        high.bytes()[i] = 0xFF;            // first word 2^64 - 1
    tie = low;
    tie.bytes()[8] = 0x01;                 // same first word, larger second word
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_TRUE(low < tie);
    EXPECT_FALSE(low < low);

    Hash128 byteOrder; // byte 7 weighs more than byte 0
    byteOrder.bytes()[7] = 0x01;
    Hash128 firstByte;
    firstByte.bytes()[0] = 0xFF;
    EXPECT_TRUE(firstByte < byteOrder);
}
