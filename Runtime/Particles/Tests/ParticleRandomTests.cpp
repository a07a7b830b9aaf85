/*
 * Pins the particle random numbers bit for bit, from the state words of seed zero through the
 * reduction of a draw to a float or a byte to the seed counter, so a changed shift, mask or
 * rounding fails here.
 */
#include <gtest/gtest.h>

#include <bit>

#include "Runtime/Particles/ParticleRandom.h"

namespace
{
TEST(ParticleRandomTest, SeedZeroGivesTheDocumentedWords)
{
    XorShiftRandom random;
    EXPECT_EQ(0u, random.x);
    EXPECT_EQ(1u, random.y);
    // Each word after x is the one before times 1812433253 plus one, modulo 2^32: y = 1 gives
    // 1812433254, which is 0x6C078966.
    EXPECT_EQ(0x6C078966u, random.z);
    EXPECT_EQ(0x714ACB3Fu, random.w);
}

TEST(ParticleRandomTest, UnitValuesSpanZeroToOneInclusive)
{
    struct Case
    {
        uint32_t draw;
        float unit;
    };
    const Case cases[] = {
        {0x00000000u, 0.0f},
        {0xFF800000u, 0.0f},           // only the low 23 bits count
        {0x007FFFFFu, 1.0f},           // all low 23 bits set: exactly one
        {0xFFFFFFFFu, 1.0f},
        {0x00000001u, std::bit_cast<float>(0x34000001u)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.unit, RandomUnit(c.draw)) << std::hex << c.draw;
    // One float step above 2^-23. With 2^-23 itself the largest draw, 8388607, would stop just
    // short of one; with this scale the product rounds to 1.0f.
    EXPECT_EQ(0x34000001u, std::bit_cast<uint32_t>(kRandomUnitScale));
}

TEST(ParticleRandomTest, ColourBytesAreBits15To22)
{
    EXPECT_EQ(0xFF, RandomByte(0x007F8000u));
    EXPECT_EQ(0x00, RandomByte(0xFF807FFFu));
    // Only bits 22 and 15 are set, the two ends of the byte, so a shift by 15 leaves 0x81.
    EXPECT_EQ(0x81, RandomByte(0x00408000u));
}

// The folded form: u = seed + offset, v = 1790253981 u + 1900727103, the
// value ((v >> 19) ^ (u ^ u << 11) ^ v ^ ((u ^ u << 11) >> 8)) & 0x7FFFFF.
TEST(ParticleRandomTest, PerParticleValuesAreTheFirstDrawOfTheOffsetSeed)
{
    const uint32_t seeds[] = {0u, 1u, 0x12345678u, 0xFFFFFFFFu, 0x96AA4DE3u};
    const uint32_t offsets[] = {0u, 0x96AA4DE3u, 0x12460F3Bu, 0x6AED452Eu};
    for (uint32_t seed : seeds)
        for (uint32_t offset : offsets)
        {
            // The unsigned sum wraps: 0xFFFFFFFF + 0x96AA4DE3 is 0x96AA4DE2.
            const uint32_t u = seed + offset;
            // Three rounds of "times 1812433253 plus one" multiplied out, modulo 2^32.
            const uint32_t v = 1790253981u * u + 1900727103u;
            const uint32_t t = u ^ (u << 11);
            const uint32_t folded = ((v >> 19) ^ t ^ v ^ (t >> 8)) & 0x7FFFFFu;
            EXPECT_EQ(float(folded) * kRandomUnitScale, ParticleRandomValue(seed, offset)) << seed << " " << offset;
        }
}

TEST(ParticleRandomTest, TheSeedCounterHandsOutItsNextValues)
{
    SetAutomaticParticleSeedCounter(0x1337u);
    EXPECT_EQ(0x1338u, NextAutomaticParticleSeed());
    EXPECT_EQ(0x1339u, NextAutomaticParticleSeed());
    SetAutomaticParticleSeedCounter(0xFFFFFFFFu);
    // The counter steps before it returns, and zero is handed out after the wrap, not skipped.
    EXPECT_EQ(0u, NextAutomaticParticleSeed());
}
} // namespace
