// The module loops' evaluators: every path gives the same values as the
// curve itself, and the closed-form integrals agree with the values.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Particles/Modules/ModuleCurves.h"
#include "Runtime/Particles/Tests/Modules/ModuleTestSupport.h"

namespace
{
using namespace ModuleTests;
using namespace ParticleCurves;

// Checks the curve evaluators against CurveValue, the plain reading of a curve, and the integral
// forms against a numeric integration. CurveCases supplies one curve for each state and form; the
// tests build curves from it and hand them to a With... function, which picks an evaluator and
// passes it to a generic lambda because its type differs from state to state. Times and random
// factors come from shared tables or short lists that include the ends of their ranges.
struct CurveCase
{
    const char* name;
    std::function<void(MinMaxCurve&)> make;
};

// One curve per state, with and without a fast form.
const std::vector<CurveCase>& CurveCases()
{
    // The list is built once and shared. Its order matters: the last test takes entry 3 as the
    // curve that has keys only.
    static const std::vector<CurveCase> cases = {
        {"constant", [](MinMaxCurve& c) { c.SetScalar(-2.5f); }},
        {"two constants", [](MinMaxCurve& c) { MakeTwoScalars(c, -1.0f, 3.0f); }},
        {"curve, fast form",
         [](MinMaxCurve& c) { MakeCurve(c, {Keyframe(0.0f, 1.0f), Keyframe(0.4f, 3.0f), Keyframe(1.0f, -1.0f)}, 2.0f); }},
        {"curve, keys only",
         [](MinMaxCurve& c) {
             // Five keys make four segments, more than the two-segment fast form can hold.
             MakeCurve(c, {Keyframe(0.0f, 0.0f), Keyframe(0.2f, 1.0f), Keyframe(0.5f, 0.5f), Keyframe(0.8f, 2.0f),
                           Keyframe(1.0f, 1.0f)});
         }},
        {"two curves, fast form",
         [](MinMaxCurve& c) {
             MakeTwoCurves(c, {Keyframe(0.0f, -1.0f), Keyframe(1.0f, 0.0f)}, {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 4.0f)},
                           1.5f);
         }},
        {"two curves, keys only",
         [](MinMaxCurve& c) {
             MakeTwoCurves(c, {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)},
                           {Keyframe(0.0f, 1.0f), Keyframe(0.25f, 2.0f), Keyframe(0.5f, 0.0f), Keyframe(0.75f, 2.0f),
                            Keyframe(1.0f, 3.0f)});
         }},
    };
    return cases;
}

// 0.4 is the middle key of the fast curve and 0.41 lies just past it, so both sides of a segment
// change are read, along with both ends of the life.
const float kTimes[] = {0.0f, 0.1f, 0.4f, 0.41f, 0.77f, 1.0f};
const float kFactors[] = {0.0f, 0.3f, 1.0f};

TEST(ModuleCurvesTest, TheSingleCurveEvaluatorOfEveryStateGivesTheCurvesValue)
{
    for (const CurveCase& c : CurveCases())
    {
        MinMaxCurve curve;
        c.make(curve);
        WithCurveEvaluator(curve, [&](const auto& value) {
            // An evaluator must report a need for random factors exactly when the curve has two
            // values, since callers can use this to decide whether to draw them.
            EXPECT_EQ(curve.IsTwoValued(), value.UsesRandom()) << c.name;
            for (float t : kTimes)
                for (float r : kFactors)
                    EXPECT_FLOAT_EQ(CurveValue(curve, t, r), value(t, r)) << c.name << " t " << t << " r " << r;
        });
    }
}

TEST(ModuleCurvesTest, EveryTripleEvaluatorGivesEachComponentsValue)
{
    const std::vector<CurveCase>& cases = CurveCases();
    // Six states for x and z against six for y give 36 combinations, including those that mix fast
    // forms with keys only.
    for (size_t i = 0; i < cases.size(); ++i)
        for (size_t j = 0; j < cases.size(); ++j)
        {
            // x, y and z in every pair of states (and each state alone).
            MinMaxCurve x, y, z;
            cases[i].make(x);
            cases[j].make(y);
            cases[i].make(z);
            const std::string name = std::string(cases[i].name) + " / " + cases[j].name;
            WithTripleEvaluator(x, y, z, [&](const auto& value) {
                for (float t : kTimes)
                {
                    // The factors differ so that a component reading another one's factor gives a
                    // wrong value wherever the curve is two-valued.
                    const float r[3] = {0.2f, 0.7f, 0.9f};
                    const Vector3f v = value(t, r);
                    EXPECT_FLOAT_EQ(CurveValue(x, t, r[0]), v.x) << name;
                    EXPECT_FLOAT_EQ(CurveValue(y, t, r[1]), v.y) << name;
                    EXPECT_FLOAT_EQ(CurveValue(z, t, r[2]), v.z) << name;
                }
            });
        }
}

// The integrals of the values by the trapezoid rule, from 0 to t.
void NumericIntegrals(const MinMaxCurve& c, float t, float r, double& first, double& second)
{
    const int steps = 4000;
    const double h = double(t) / steps;
    first = second = 0.0;
    double previous = CurveValue(c, 0.0f, r);
    for (int k = 1; k <= steps; ++k)
    {
        const double value = CurveValue(c, float(k * h), r);
        // The second integral is the trapezoid rule applied to the running first one, so its value
        // before this step is needed as well as after. For the constant -2.5 up to t = 1 the
        // results are -2.5 and -1.25.
        const double before = first;
        first += 0.5 * h * (previous + value);
        second += 0.5 * h * (before + first);
        previous = value;
    }
}

TEST(ModuleCurvesTest, TheIntegralFormsOfEveryStateIntegrateItsValues)
{
    for (const CurveCase& c : CurveCases())
    {
        MinMaxCurve curve;
        c.make(curve);
        const MinMaxCurve* curves[1] = {&curve};
        WithIntegratedBounds(curves, 1, [&](const auto* bounds) {
            for (float t : {0.3f, 0.65f, 1.0f})
                for (float r : {0.0f, 0.6f})
                {
                    double first, second;
                    NumericIntegrals(curve, t, r, first, second);
                    // The tolerance covers the error of the numeric sums and float rounding. Times
                    // are fractions of a life, so these integrals still lack the lifetime factor.
                    EXPECT_NEAR(first, bounds[0].Integral(t, r), 2e-3) << c.name << " t " << t;
                    EXPECT_NEAR(second, bounds[0].DoubleIntegral(t, r), 2e-3) << c.name << " t " << t;
                }
        });
    }
}

TEST(ModuleCurvesTest, CurvesWithoutFastFormsMoveTheWholeCallToManySegments)
{
    MinMaxCurve fast, slow;
    MakeCurve(fast, {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 2.0f)});
    CurveCases()[3].make(slow);
    const MinMaxCurve* one[1] = {&fast};
    const MinMaxCurve* both[2] = {&fast, &slow};
    EXPECT_TRUE(AllHaveFastForms(one, 1));
    // One curve without a fast form is enough to turn the answer for the whole group, even though
    // the first curve has one.
    EXPECT_FALSE(AllHaveFastForms(both, 2));
    // Both forms of the fast curve integrate alike.
    IntegratedBounds<TwoSegmentPolynomial> twoSegments;
    IntegratedBounds<SegmentedPolynomial> manySegments;
    // The same curve is built in both representations, so switching a group to many segments must
    // not change what its fast members contribute.
    BuildIntegratedBounds(fast, twoSegments);
    BuildIntegratedBounds(fast, manySegments);
    for (float t : kTimes)
    {
        EXPECT_NEAR(twoSegments.Integral(t, 1.0f), manySegments.Integral(t, 1.0f), 1e-5f);
        EXPECT_NEAR(twoSegments.DoubleIntegral(t, 1.0f), manySegments.DoubleIntegral(t, 1.0f), 1e-5f);
    }
}
} // namespace
