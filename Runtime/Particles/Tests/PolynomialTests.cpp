/*
 * Checks the cubic solver and the two polynomial forms of animation curves against values worked
 * out by hand. Roots and Curve turn literals into sorted root lists and curves. The curve tests
 * build a form from a curve and a scale, evaluate it directly or integrate it in place, and
 * compare values and extremes. One test runs both forms on the same curve, so that each checks the
 * other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Particles/Polynomials.h"

namespace
{
// Coefficients go from the highest power down: 1, -6, 11, -6 is (x - 1)(x - 2)(x - 3). Sorting
// makes the checks independent of the order in which the solver writes its roots.
std::vector<float> Roots(double a, double b, double c, double d)
{
    float roots[3];
    const int count = SolveCubic(a, b, c, d, roots);
    std::vector<float> sorted(roots, roots + count);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

AnimationCurve Curve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    return curve;
}

TEST(SolveCubicTest, RootsOfTheDocumentedPolynomials)
{
    const std::vector<float> three = Roots(1, -6, 11, -6);
    ASSERT_EQ(3u, three.size());
    EXPECT_NEAR(1.0f, three[0], 1e-4f);
    EXPECT_NEAR(2.0f, three[1], 1e-4f);
    EXPECT_NEAR(3.0f, three[2], 1e-4f);

    // With a zero cubic term this is x^2 - 1, which has two roots.
    const std::vector<float> quadratic = Roots(0, 1, 0, -1);
    ASSERT_EQ(2u, quadratic.size());
    EXPECT_FLOAT_EQ(-1.0f, quadratic[0]);
    EXPECT_FLOAT_EQ(1.0f, quadratic[1]);

    EXPECT_EQ(std::vector<float>{-2.0f}, Roots(0, 0, 1, 2));  // linear
    EXPECT_TRUE(Roots(0, 0, 0, 1).empty());                    // constant
    EXPECT_TRUE(Roots(0, 1, 0, 1).empty());                    // no real root
}

// x^3 divides 0 by 0 in Cardano's formula, and double roots put the
// argument of acos a rounding error beyond 1: every root stays finite.
TEST(SolveCubicTest, DegenerateCubicsGiveFiniteRoots)
{
    struct Case
    {
        double a, b, c, d;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {1, 0, 0, 0, {0, 0, 0}},
        {2, 0, 0, 0, {0, 0, 0}},
        {1, -3, 3, -1, {1, 1, 1}},               // (x - 1)^3
        {1, 1, -5, 3, {-3, 1, 1}},               // (x - 1)^2 (x + 3)
        {1, -0.9, 0.15, -0.007, {0.1f, 0.1f, 0.7f}},  // (x - 0.1)^2 (x - 0.7)
        {1e-4, 0, 0, 0, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const std::vector<float> roots = Roots(c.a, c.b, c.c, c.d);
        for (float root : roots)
            EXPECT_TRUE(std::isfinite(root)) << c.a << " " << c.b << " " << c.c << " " << c.d;
        // Without this, a solver that found nothing would pass, since the loops over the roots
        // would not run.
        ASSERT_FALSE(roots.empty()) << c.b;
        // Every root found is a root; the repeated ones may come once.
        for (float root : roots)
        {
            // Each root is matched to the closest expected value, so order and count don't matter.
            // The tolerance is wide because repeated roots magnify rounding: an error of 1e-6 in a
            // coefficient can move a triple root by about its cube root, 1e-2.
            const float nearest = *std::min_element(c.expected.begin(), c.expected.end(), [root](float x, float y) {
                return std::fabs(x - root) < std::fabs(y - root);
            });
            EXPECT_NEAR(nearest, root, 2e-2f) << c.b;
        }
    }
}

TEST(TwoSegmentPolynomialTest, BuildsCurvesOfUpToThreeKeysSpanningTheUnitRange)
{
    TwoSegmentPolynomial form;
    // The last key may miss 1 by 0.00005, while a first key at 0.001 is refused below. The scale
    // multiplies the values: 2 * 3 = 6.
    EXPECT_TRUE(form.Build(Curve({{0.0f, 2.0f}, {1.00005f, 2.0f}}), 3.0f));
    EXPECT_FLOAT_EQ(6.0f, form.Evaluate(0.5f));
    EXPECT_FALSE(form.Build(Curve({{0.001f, 2.0f}, {1.0f, 2.0f}}), 1.0f));
    // Four keys make three segments, one more than this form holds.
    EXPECT_FALSE(form.Build(Curve({{0, 0}, {0.2f, 0}, {0.4f, 0}, {1, 0}}), 1.0f));
    EXPECT_FLOAT_EQ(6.0f, form.Evaluate(0.5f)) << "a failed build leaves the form";

    // A rise to 1 at 0.5 and back to 0: the second segment starts at the split.
    const AnimationCurve hat = Curve({{0, 0, 2, 2}, {0.5f, 1, 0, 0}, {1, 0, -2, -2}});
    ASSERT_TRUE(form.Build(hat, 1.0f));
    EXPECT_FLOAT_EQ(0.5f, form.split);
    for (float t : {0.0f, 0.2f, 0.5f, 0.7f, 1.0f})
        EXPECT_NEAR(hat.Evaluate(t), form.Evaluate(t), 1e-5f) << t;

    // A single key gives a constant wherever it lies, here 4 * 0.5 = 2; a curve without keys
    // builds too and evaluates to 0.
    EXPECT_TRUE(form.Build(Curve({{0.3f, 4.0f}}), 0.5f));
    EXPECT_FLOAT_EQ(2.0f, form.Evaluate(0.9f));
    EXPECT_TRUE(form.Build(AnimationCurve(), 1.0f));
    EXPECT_EQ(0.0f, form.Evaluate(0.5f));
}

TEST(TwoSegmentPolynomialTest, IntegralsOfAConstantOne)
{
    TwoSegmentPolynomial form;
    ASSERT_TRUE(form.Build(Curve({{0, 1}, {1, 1}}), 1.0f));
    // Integrate changes the form in place, so each kind of integral works on its own copy.
    TwoSegmentPolynomial integrated = form;
    integrated.Integrate();
    EXPECT_FLOAT_EQ(0.25f, integrated.EvaluateIntegrated(0.25f));
    float low, high;
    integrated.IntegratedMinMax(low, high);
    EXPECT_EQ(0.0f, low);
    EXPECT_FLOAT_EQ(1.0f, high);

    TwoSegmentPolynomial doubled = form;
    doubled.DoubleIntegrate();
    // Integrating 1 twice gives t^2 / 2: 0.125 at 0.5, and 0.5 at the end of the range.
    EXPECT_FLOAT_EQ(0.125f, doubled.EvaluateDoubleIntegrated(0.5f));
    doubled.DoubleIntegratedMinMax(low, high);
    EXPECT_EQ(0.0f, low);
    EXPECT_NEAR(0.5f, high, 1e-5f);
}

// The three-key hat through both forms: the curve never goes below 0, so
// the integral's maximum is its value at the end (7/12 of the scale), and
// both forms agree everywhere.
TEST(SegmentedPolynomialTest, AgreesWithTheTwoSegmentFormOnIntegrals)
{
    const AnimationCurve hat = Curve({{0, 0, 2, 2}, {0.5f, 1, 0, 0}, {1, 0, -2, -2}});
    TwoSegmentPolynomial two;
    ASSERT_TRUE(two.Build(hat, 2.0f));
    SegmentedPolynomial many;
    ASSERT_TRUE(many.Build(hat, 2.0f));
    EXPECT_EQ(2, many.segmentCount);
    TwoSegmentPolynomial twoDouble = two;
    SegmentedPolynomial manyDouble = many;
    two.Integrate();
    many.Integrate();
    twoDouble.DoubleIntegrate();
    manyDouble.DoubleIntegrate();
    for (float t : {0.0f, 0.1f, 0.5f, 0.75f, 1.0f})
    {
        EXPECT_NEAR(two.EvaluateIntegrated(t), many.EvaluateIntegrated(t), 1e-5f) << t;
        EXPECT_NEAR(twoDouble.EvaluateDoubleIntegrated(t), manyDouble.EvaluateDoubleIntegrated(t), 1e-5f) << t;
    }
    float low2, high2, lowN, highN;
    two.IntegratedMinMax(low2, high2);
    many.IntegratedMinMax(lowN, highN);
    EXPECT_EQ(0.0f, low2);
    EXPECT_NEAR(high2, highN, 1e-4f);
    // Each half of the hat has an area of 7/24, which makes 7/12 in all and 7/6 with the scale of
    // 2.
    EXPECT_NEAR(2.0f * 7.0f / 12.0f, high2, 1e-4f);
}

TEST(SegmentedPolynomialTest, KeysInsideTheRangeGetConstantEndsAndTheLastSegmentReachesPastOne)
{
    SegmentedPolynomial form;
    // The segments are a constant up to 0.25, the key pair up to 0.75 and a constant after it. The
    // last ends at 1.01, so t = 1 still falls inside it.
    ASSERT_TRUE(form.Build(Curve({{0.25f, 2.0f}, {0.75f, 2.0f}}), 1.0f));
    ASSERT_EQ(3, form.segmentCount);
    EXPECT_FLOAT_EQ(0.25f, form.endTimes[0]);
    EXPECT_FLOAT_EQ(0.75f, form.endTimes[1]);
    EXPECT_FLOAT_EQ(1.01f, form.endTimes[2]);
    form.Integrate();
    EXPECT_FLOAT_EQ(2.0f, form.EvaluateIntegrated(1.0f));
    // 1.5 lies past the last end time, where the result is a fixed 1 and not the 3 that carrying
    // on the constant 2 would give.
    EXPECT_EQ(1.0f, form.EvaluateIntegrated(1.5f)) << "beyond the last segment";

    std::vector<Keyframe> keys;
    // Nine keys from 0 to 1 make eight segments, which is still accepted. Moving the last key to
    // 0.99 leaves a gap before 1 that needs a ninth, and that is refused.
    for (int i = 0; i < 9; ++i)
        keys.emplace_back(float(i) / 8.0f, 1.0f);
    AnimationCurve long9;
    long9.Assign(keys.data(), keys.data() + keys.size());
    EXPECT_TRUE(SegmentedPolynomial::CanBeSegmented(long9));
    keys.back().time = 0.99f;
    long9.Assign(keys.data(), keys.data() + keys.size());
    EXPECT_FALSE(SegmentedPolynomial::CanBeSegmented(long9)) << "eight pairs and a trailing segment";
    EXPECT_FALSE(form.Build(long9, 1.0f));
    // Unlike the two-segment form, a refused Build here does not keep the earlier state: the count
    // drops from 3 to 1.
    EXPECT_EQ(1, form.segmentCount);
    EXPECT_TRUE(SegmentedPolynomial::CanBeSegmented(AnimationCurve()));
}
} // namespace
