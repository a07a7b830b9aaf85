#pragma once
// The random numbers of the particle code. XorShiftRandom is the xorshift-128
// generator the modules draw from; a per-particle value derives from the
// particle's stored seed and a constant offset per property, so it needs no
// storage and stays the same for the particle's whole life. Systems whose
// random seed is 0 take their seeds from a process-wide counter.
//
// Threading: a generator belongs to one module of one system (one thread at
// a time); the seed counter is atomic.

#include <bit>
#include <cstdint>

struct XorShiftRandom
{
    uint32_t x, y, z, w;

    // Seeded with 0: (0, 1, 0x6C078966, 0x714ACB3F).
    XorShiftRandom() { Seed(0); }
    explicit XorShiftRandom(uint32_t seed) { Seed(seed); }

    // x = seed, then each word = previous x 1812433253 + 1 (modulo 2^32).
    void Seed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    // One step; the draw is the new w.
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    float GetFloat();
};

// The float nearest to 1/8388607 (bits 0x34000001): a draw's low 23 bits
// times it lie in [0, 1], both ends included.
inline constexpr float kRandomUnitScale = std::bit_cast<float>(0x34000001u);

// A draw as a factor in [0, 1].
inline float RandomUnit(uint32_t draw)
{
    return float(draw & 0x7FFFFFu) * kRandomUnitScale;
}
// A draw as a colour factor 0..255 (bits 15 to 22).
inline uint8_t RandomByte(uint32_t draw)
{
    return uint8_t((draw >> 15) & 0xFFu);
}

inline float XorShiftRandom::GetFloat()
{
    return RandomUnit(Get());
}

// The first draw of a generator seeded with seed + offset (32-bit wrap).
inline uint32_t ParticleRandomDraw(uint32_t seed, uint32_t offset)
{
    XorShiftRandom random(seed + offset);
    return random.Get();
}
// That draw as a factor in [0, 1]: the particle's random value of the
// property with that offset.
inline float ParticleRandomValue(uint32_t seed, uint32_t offset)
{
    return RandomUnit(ParticleRandomDraw(seed, offset));
}

// The next automatic seed: the counter (0x1337 at process start) plus 1,
// which becomes the counter's value.
uint32_t NextAutomaticParticleSeed();
// Sets the counter, so that tests can name the seeds that follow.
void SetAutomaticParticleSeedCounter(uint32_t value);
