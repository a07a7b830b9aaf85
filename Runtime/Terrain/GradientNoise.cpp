/*
 * Computes the noise by hashing the four corners of the lattice cell around a point through a
 * constant table, dotting each corner's gradient with the offset to the point, and blending the
 * results along x and then y. Nothing is written after compile time, so calls do not affect each
 * other.
 */
#include "Runtime/Terrain/GradientNoise.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gradient_noise
{
constexpr uint8_t kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

constexpr std::array<uint8_t, 512> MakeTable()
{
    // Doubling spares the lookups a wrap. The largest index is 255 + 255 + 1 = 511, from a hash of
    // 255, a row of 255 and the step to the next corner.
    std::array<uint8_t, 512> table{};
    for (int i = 0; i < 512; ++i)
        table[size_t(i)] = kPermutation[i & 255];
    return table;
}

constexpr std::array<uint8_t, 512> kTable = MakeTable();

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, so neighbouring cells join
// without a crease.
inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
inline float Lerp(float t, float a, float b) { return a + t * (b - a); }

// The gradient of lattice hash `h` dotted with the offset (a, b) on z = 0.
inline float Grad(int h, float a, float b)
{
    // The low four bits choose the gradient: 0 gives a + b, 1 gives -a + b, and 4 gives a alone,
    // as its second term would lie along z.
    const int low = h & 15;
    const float first = low < 8 ? a : b;
    const float second = low < 4 ? b : ((h & 13) == 12 ? a : 0.0f);
    return ((h & 1) ? -first : first) + ((h & 2) ? -second : second);
}

// The whole part of a non-negative coordinate as a lattice index; huge
// values and NaN are clamped before the conversion.
inline int64_t LatticeIndex(float value)
{
    // The limit stays below 2^63, the first value int64_t cannot hold.
    return value == value ? int64_t(std::min(value, 9.0e18f)) : 0;
}
} // namespace gradient_noise

float GradientNoise2D(float x, float y)
{
    using namespace gradient_noise;
    // After mirroring, truncation equals rounding down: -2.3 becomes cell 2 with fraction 0.3.
    x = std::fabs(x);
    y = std::fabs(y);
    const int64_t ix = LatticeIndex(x), iy = LatticeIndex(y);
    // The cap holds the fraction at 1 where the index was clamped. NaN passes through to the
    // result, but with index 0 the table reads stay in range.
    const float fx = std::min(x - float(ix), 1.0f), fy = std::min(y - float(iy), 1.0f);
    const float u = Fade(fx), v = Fade(fy);
    // The period of 256 comes from this mask: 300.25 reads cell 44 with fraction 0.25.
    const int X = int(ix & 255), Y = int(iy & 255);
    const int A = kTable[size_t(X)] + Y, B = kTable[size_t(X + 1)] + Y;
    const int AA = kTable[size_t(A)], AB = kTable[size_t(A + 1)];
    const int BA = kTable[size_t(B)], BB = kTable[size_t(B + 1)];
    return Lerp(v, Lerp(u, Grad(kTable[size_t(AA)], fx, fy), Grad(kTable[size_t(BA)], fx - 1.0f, fy)),
                Lerp(u, Grad(kTable[size_t(AB)], fx, fy - 1.0f), Grad(kTable[size_t(BB)], fx - 1.0f, fy - 1.0f)));
}

const uint8_t* GradientNoisePermutation() { return gradient_noise::kTable.data(); }
