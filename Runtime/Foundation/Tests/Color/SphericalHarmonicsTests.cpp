/*
 * Checks lighting stored as 27 spherical-harmonics coefficients, nine for each of red, green and
 * blue. The tests add ambient or directional light, or write coefficients directly, then compare
 * the stored numbers or the brightness that Evaluate gives for a direction. Conversion to gamma
 * changes the object in place, so values needed from before it are read first.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Color/SphericalHarmonicsL2.h"

namespace
{
// Unit vectors, three along axes and two oblique, so that errors in the mixed terms show as well.
const Vector3f kDirections[] = {Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1),
                                Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-1, -1, 0.5f))};
}

TEST(SphericalHarmonics, AmbientLightIsUniform)
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    sh.AddAmbientLight(ColorRGBAf(0.2f, 0.3f, 0.4f));
    for (int i = 0; i < 27; ++i)
    {
        // Indices 0, 9 and 18 are the constant terms of the three channels; uniform light leaves
        // the other 24 at zero.
        float expected = i == 0 ? 0.2f : i == 9 ? 0.3f : i == 18 ? 0.4f : 0.0f;
        EXPECT_EQ(sh.sh[i], expected) << i;
    }
    for (const Vector3f& n : kDirections)
    {
        EXPECT_FLOAT_EQ(sh.Evaluate(0, n), 0.2f);
        EXPECT_FLOAT_EQ(sh.Evaluate(1, n), 0.3f);
        EXPECT_FLOAT_EQ(sh.Evaluate(2, n), 0.4f);
    }
}

TEST(SphericalHarmonics, DirectionalLightGivesItsColourInItsDirection)
{
    for (const Vector3f& d : kDirections)
    {
        SphericalHarmonicsL2 sh;
        // No SetZero comes first: the expected values rely on a new object starting at zero.
        sh.AddDirectionalLight(d, ColorRGBAf(1, 0.5f, 2));
        // The constant term for intensity 1 is 4/17, about 0.235, whatever the direction.
        EXPECT_NEAR(sh.GetCoefficient(0, 0), 4.0f / 17.0f, 1e-6f);
        EXPECT_NEAR(sh.Evaluate(0, d), 1.0f, 1e-5f);
        EXPECT_NEAR(sh.Evaluate(1, d), 0.5f, 1e-5f);
        EXPECT_NEAR(sh.Evaluate(2, d), 2.0f, 1e-5f);
        // Opposite the light the truncated response is small but not negative-large.
        EXPECT_LT(sh.Evaluate(0, -d), 0.1f);
    }
}

TEST(SphericalHarmonics, LinearToGammaOfAConstant)
{
    // Only coefficient 0 set to t (a uniform light of t): the polynomial of
    // t, 2.3t - 2.05455t^2 + 0.754545t^3, so that white stays white.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 2.0f})
    {
        SphericalHarmonicsL2 sh;
        for (int channel = 0; channel < 3; ++channel)
            sh.GetCoefficient(channel, 0) = t;
        sh.ApproximateLinearToGamma();
        float expected = 2.3f * t - 2.05455f * t * t + 0.754545f * t * t * t;
        for (int channel = 0; channel < 3; ++channel)
        {
            // The tolerance grows with the cubic term: 2e-5 at t = 0, but 1.8e-4 at t = 2.
            EXPECT_NEAR(sh.GetCoefficient(channel, 0), expected, 2e-5f * (1 + t * t * t)) << t;
            for (int k = 1; k < 9; ++k)
                EXPECT_EQ(sh.GetCoefficient(channel, k), 0.0f);
        }
    }
    SphericalHarmonicsL2 one;
    one.GetCoefficient(0, 0) = 1.0f;
    one.ApproximateLinearToGamma();
    // The polynomial's factors add up to 2.3 - 2.05455 + 0.754545 = 0.999995, not exactly 1.
    EXPECT_NEAR(one.GetCoefficient(0, 0), 1.0f, 1e-5f);
    EXPECT_NEAR(one.Evaluate(0, Vector3f(0, 1, 0)), 1.0f, 1e-5f);
}

TEST(SphericalHarmonics, LinearToGammaBrightensADirectionalLight)
{
    // Gamma lighting of a dim light is brighter where it shines, and the
    // channels are converted independently.
    SphericalHarmonicsL2 sh;
    sh.AddAmbientLight(ColorRGBAf(0.1f, 0.1f, 0.0f));
    sh.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBAf(0.2f, 0.2f, 0.0f));
    float before = sh.Evaluate(0, Vector3f(0, 1, 0));
    sh.ApproximateLinearToGamma();
    EXPECT_GT(sh.Evaluate(0, Vector3f(0, 1, 0)), before);
    // Red and green received equal light and must stay equal; blue received none and must stay at
    // exactly zero.
    EXPECT_EQ(sh.GetCoefficient(0, 4), sh.GetCoefficient(1, 4));
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(sh.GetCoefficient(2, k), 0.0f);
}

TEST(SphericalHarmonics, AdditionWeightingAndL1)
{
    SphericalHarmonicsL2 a, b;
    for (int i = 0; i < 27; ++i)
    {
        a.sh[i] = float(i);
        b.sh[i] = 1.0f;
    }
    SphericalHarmonicsL2 unchanged = a;
    unchanged.AddWeighted(b, 0.0f);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(unchanged.sh[i], a.sh[i]);
    a += b;
    a.AddWeighted(b, 2.0f);
    // Element 5 began as 5, gained 1 from the addition and 2 * 1 from the weighted one.
    EXPECT_EQ(a.sh[5], 8.0f);
    a.SetZero();
    for (float v : a.sh)
        EXPECT_EQ(v, 0.0f);

    // A channel takes four numbers in the order constant, x, y, z, while the coefficients are
    // stored as constant, y, z, x. Red's x is probe[1] = 2, and at weight 0.5 it puts 1.0 in
    // coefficient 3; blue's z is probe[11] = 12 and gives 6.0.
    const float probe[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    SphericalHarmonicsL2 l1;
    l1.AddWeightedL1(probe, 0.5f);
    EXPECT_EQ(l1.GetCoefficient(0, 0), 0.5f); // constant
    EXPECT_EQ(l1.GetCoefficient(0, 3), 1.0f); // x
    EXPECT_EQ(l1.GetCoefficient(0, 1), 1.5f); // y
    EXPECT_EQ(l1.GetCoefficient(0, 2), 2.0f); // z
    EXPECT_EQ(l1.GetCoefficient(2, 2), 6.0f);
    // Four numbers per channel hold no quadratic terms, so coefficients from 4 on stay zero.
    EXPECT_EQ(l1.GetCoefficient(1, 4), 0.0f);
}
