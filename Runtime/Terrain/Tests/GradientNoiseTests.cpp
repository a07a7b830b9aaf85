/*
 * Checks the terrain's gradient noise in three ways: its permutation table, its symmetries, and
 * its values against a second version in double precision. ReferenceNoise reads the same table as
 * the tested code, so a wrong table would pass the comparison; the table test covers that.
 */
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "Runtime/Terrain/GradientNoise.h"

namespace
{
// The same algorithm written again in double precision, straight from its
// definition (Perlin's improved noise on z = 0, mirrored about both axes).
double ReferenceNoise(double x, double y)
{
    const uint8_t* p = GradientNoisePermutation();
    x = std::fabs(x);
    y = std::fabs(y);
    const double ix = std::floor(x), iy = std::floor(y);
    const double fx = x - ix, fy = y - iy;
    auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    auto lerp = [](double t, double a, double b) { return a + t * (b - a); };
    // The low four hash bits pick the direction. Terms in z are 0 here: h = 12 gives b + a, and h
    // = 9 gives just -b.
    auto grad = [](int hash, double a, double b) {
        const int h = hash & 15;
        const double first = h < 8 ? a : b;
        const double second = h < 4 ? b : (h == 12 || h == 14 ? a : 0.0);
        return ((h & 1) == 0 ? first : -first) + ((h & 2) == 0 ? second : -second);
    };
    // X and Y stay within 0..255, so A + 1 is at most 255 + 255 + 1 = 511. That is the last entry
    // of the doubled table, and no further wrap is needed.
    const int X = int(std::fmod(ix, 256.0)), Y = int(std::fmod(iy, 256.0));
    const int A = p[X] + Y, B = p[X + 1] + Y;
    const double u = fade(fx), v = fade(fy);
    return lerp(v, lerp(u, grad(p[p[A]], fx, fy), grad(p[p[B]], fx - 1, fy)),
                lerp(u, grad(p[p[A + 1]], fx, fy - 1), grad(p[p[B + 1]], fx - 1, fy - 1)));
}
} // namespace

TEST(GradientNoise, TheTableIsThePublishedPermutationTwice)
{
    const uint8_t* p = GradientNoisePermutation();
    std::vector<int> sorted(p, p + 256);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(sorted[size_t(i)], i);
    EXPECT_EQ(int(p[0]), 151);
    EXPECT_EQ(int(p[1]), 160);
    EXPECT_EQ(int(p[255]), 180);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(p[i], p[i + 256]);
}

TEST(GradientNoise, MirroredZeroOnTheLatticeAndRepeatingEvery256)
{
    const float points[][2] = {{0.3f, 0.7f}, {12.25f, 3.5f}, {100.9f, 250.1f}, {0.01f, 7.99f}, {3.5f, 0.0f}};
    for (const auto& q : points)
    {
        const float value = GradientNoise2D(q[0], q[1]);
        // Dropping a sign is exact, so equality is required; adding 256 rounds the float's
        // fraction, so the period below gets a tolerance.
        EXPECT_EQ(GradientNoise2D(-q[0], q[1]), value);
        EXPECT_EQ(GradientNoise2D(q[0], -q[1]), value);
        EXPECT_NEAR(GradientNoise2D(q[0] + 256.0f, q[1]), value, 1e-4f) << q[0];
        EXPECT_NEAR(GradientNoise2D(q[0], q[1] + 256.0f), value, 1e-4f) << q[1];
    }
    for (int x = -3; x <= 300; x += 7)
        for (int y = -2; y <= 9; ++y)
            ASSERT_EQ(GradientNoise2D(float(x), float(y)), 0.0f) << x << " " << y;
    EXPECT_NE(GradientNoise2D(0.3f, 0.7f), 0.0f);
}

TEST(GradientNoise, MatchesTheDoublePrecisionReferenceOverASeededGrid)
{
    uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        // 24 bits fit a float exactly, giving values from 0 to just below 1.
        return float(state >> 8) / float(1 << 24);
    };
    double largest = 0.0;
    for (int i = 0; i < 4000; ++i)
    {
        // Spans -300 to 300, past a full period on both sides of zero.
        const float x = (next() - 0.5f) * 600.0f, y = (next() - 0.5f) * 600.0f;
        const double difference = std::fabs(double(GradientNoise2D(x, y)) - ReferenceNoise(x, y));
        largest = std::max(largest, difference);
        ASSERT_LT(difference, 1e-6) << x << " " << y;
    }
    // Some rounding difference must show, or the two sides would not be separate calculations.
    EXPECT_GT(largest, 0.0);
}

