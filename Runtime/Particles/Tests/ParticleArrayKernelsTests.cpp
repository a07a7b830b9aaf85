/*
 * Holds three array passes (adding one vector, integrating positions, ageing) to the exact bits of
 * a scalar loop written out in the test. Both start from equal copies of awkward inputs, the loop
 * changes one copy and the pass the other, and the results are compared as integers.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Particles/ParticleArrayKernels.h"

namespace
{
// Values whose sums and products show a changed operation order or a lost
// sign of zero: signed zeros, a denormal, infinities, NaN, mixed magnitudes.
float Sample(size_t k)
{
    static const float values[] = {-0.0f, 0.0f, 1.5f, -3.25f, 1e-40f, 1e30f, -1e-7f,
                                   std::numeric_limits<float>::infinity(), 7.0f / 3.0f,
                                   std::numeric_limits<float>::quiet_NaN(), -2.0f, 0.1f, 1e8f};
    return values[k % (sizeof(values) / sizeof(values[0]))];
}

std::vector<Vector3f> Vectors(size_t n, size_t salt)
{
    std::vector<Vector3f> v(n);
    // Thirteen values and a stride of 3 share no factor, so with 13 particles each axis meets all
    // of them; the salt shifts where the sequence starts.
    for (size_t i = 0; i < n; ++i)
        v[i] = Vector3f(Sample(3 * i + salt), Sample(3 * i + salt + 5), Sample(3 * i + salt + 11));
    return v;
}

void ExpectSameBits(const std::vector<Vector3f>& expected, const std::vector<Vector3f>& actual, const char* what,
                    size_t n)
{
    // Compared as floats, -0.0 would equal 0.0 and NaN would differ from itself; comparing the
    // bits avoids both.
    for (size_t i = 0; i < n; ++i)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(std::bit_cast<uint32_t>(expected[i][axis]), std::bit_cast<uint32_t>(actual[i][axis]))
                << what << " n " << n << " particle " << i << " axis " << axis;
}

// Every count around the four-particle blocks, against the particle-by-particle loops.
TEST(ParticleArrayKernelsTest, EachPassGivesTheBitsOfTheParticleByParticleLoop)
{
    for (size_t n : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 13u})
    {
        const float dt = 0.02f;
        // Adding -0.0 keeps a negative zero, where adding +0.0 would turn it positive; 1e-38 is a
        // denormal, lost if those are flushed to zero.
        const Vector3f step(-0.0f, -0.1962f, 1e-38f);
        std::vector<Vector3f> expected = Vectors(n, 0), actual = expected;
        for (Vector3f& v : expected)
            v += step;
        AddToEachVector(actual.data(), n, step);
        ExpectSameBits(expected, actual, "gravity", n);

        const std::vector<Vector3f> velocity = Vectors(n, 1), animated = Vectors(n, 2);
        for (bool atRest : {false, true})
        {
            expected = actual = Vectors(n, 3);
            // At rest the loop still adds zero, because -0.0 + 0.0 is +0.0: the null array passed
            // below must match that addition, not its omission.
            for (size_t i = 0; i < n; ++i)
                expected[i] += (velocity[i] + (atRest ? Vector3f::zero : animated[i])) * dt;
            IntegratePositions(actual.data(), velocity.data(), atRest ? nullptr : animated.data(), n, dt);
            ExpectSameBits(expected, actual, atRest ? "integration at rest" : "integration", n);
        }

        std::vector<float> age(n), inverse(n);
        for (size_t i = 0; i < n; ++i)
        {
            age[i] = Sample(i + 4);
            inverse[i] = Sample(i + 9);
        }
        std::vector<float> aged = age;
        for (size_t i = 0; i < n; ++i)
            age[i] += 2.0f * inverse[i];
        AgeParticles(aged.data(), inverse.data(), n, 2.0f);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(age[i]), std::bit_cast<uint32_t>(aged[i])) << "age n " << n << " " << i;
    }
}
} // namespace
