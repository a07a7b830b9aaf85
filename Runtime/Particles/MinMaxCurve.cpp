/*
 * Evaluates a value bounded by two animation curves and finds its range, plain or integrated. The
 * constructor and SetScalar build the scale into a pair of polynomials and record in isOptimized
 * whether both builds succeeded. The integral queries use that pair when it is valid and otherwise
 * build SegmentedPolynomials on the spot, while GetMinMax works from the curve keys. Where there
 * is a single value, the maximum curve serves as both bounds.
 */
#include "Runtime/Particles/MinMaxCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
void SetTwoKeys(AnimationCurve& curve, float value)
{
    const Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.Assign(keys, keys + 2);
    curve.SetPreInfinity(kCurveWrapClamp);
    curve.SetPostInfinity(kCurveWrapClamp);
}

void Include(float value, float& minimum, float& maximum)
{
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
}
} // namespace

MinMaxCurve::MinMaxCurve() : maxCurve(kMemDynamicArray), minCurve(kMemDynamicArray)
{
    SetTwoKeys(maxCurve, 1.0f);
    SetTwoKeys(minCurve, 0.0f);
    isOptimized = maxPolynomial.Build(maxCurve, 1.0f) && minPolynomial.Build(minCurve, 1.0f);
}

float MinMaxCurve::EvaluateCurves(float t, float r) const
{
    float v = maxCurve.Evaluate(t) * scalar;
    // r = 1 gives the maximum, r = 0 the minimum. With scalar 2, curves at 3 and 1 and r = 0.25
    // this is 0.25 * 6 + 0.75 * 1 * 2 = 3. Other states ignore r.
    if (minMaxState == kMinMaxTwoCurves)
        v = r * v + (1.0f - r) * minCurve.Evaluate(t) * scalar;
    return v;
}

void GetCurveMinMax(const AnimationCurve& curve, float& minimum, float& maximum)
{
    // Widens the range passed in rather than starting a new one, so callers seed it and can chain
    // curves; a curve without keys changes nothing.
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return;
    Include(curve.GetKey(0).value, minimum, maximum);
    for (int i = 0; i + 1 < keys; ++i)
    {
        const PolynomialSegment s = CurveSegmentCubic(curve, i, i + 1);
        const float start = curve.GetKey(i).time;
        const float end = curve.GetKey(i + 1).time;
        // The derivative 3 a h^2 + 2 b h + c.
        float roots[2];
        int count = 0;
        const float qa = 3.0f * s.a, qb = 2.0f * s.b, qc = s.c;
        // A derivative with almost no square term is solved as a line, which avoids dividing by
        // nearly zero. If qb is tiny as well, no turning point is looked for.
        if (std::fabs(qa) < 1e-5f)
        {
            if (std::fabs(qb) > 1e-5f)
                roots[count++] = -qc / qb;
        }
        else
        {
            const float discriminant = qb * qb - 4.0f * qa * qc;
            if (discriminant >= 0.0f)
            {
                const float root = std::sqrt(discriminant);
                // For a = -2, b = 3, c = 0 the coefficients are -6, 6 and 0, root is 6 and the
                // extremes lie at h = 0 and h = 1.
                roots[count++] = (root - qb) / (2.0f * qa);
                roots[count++] = (-root - qb) / (2.0f * qa);
            }
        }
        // Roots count from the segment's start, and those outside the segment are skipped. One
        // exactly at the end is covered by the evaluation after this loop.
        for (int k = 0; k < count; ++k)
            if (roots[k] >= 0.0f && start + roots[k] < end)
                Include(s.Evaluate(roots[k]), minimum, maximum);
        Include(s.Evaluate(end - start), minimum, maximum);
    }
}

void MinMaxCurve::GetMinMax(float& minimum, float& maximum) const
{
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    GetCurveMinMax(maxCurve, low, high);
    if (IsTwoValued())
        GetCurveMinMax(minCurve, low, high);
    // Still inverted means that no curve looked at had a key.
    if (low > high)
    {
        minimum = maximum = 0.0f;
        return;
    }
    // A negative scalar turns the range over.
    minimum = std::min(low * scalar, high * scalar);
    maximum = std::max(low * scalar, high * scalar);
}

bool MinMaxCurve::BuildOptimized(float scale)
{
    // Both builds run before the results are joined, so a failed maximum does not leave the
    // minimum polynomial out of date.
    const bool builtMax = maxPolynomial.Build(maxCurve, scale);
    const bool builtMin = minPolynomial.Build(IsTwoValued() ? minCurve : maxCurve, scale);
    return builtMax && builtMin;
}

void MinMaxCurve::SetScalar(float value)
{
    // The scale is part of the polynomials, so a new scalar without a rebuild would leave the
    // integrated ranges at the old scale.
    scalar = value;
    isOptimized = BuildOptimized(scalar);
}

bool MinMaxCurve::CanBeSegmented() const
{
    return SegmentedPolynomial::CanBeSegmented(maxCurve) &&
           (!IsTwoValued() || SegmentedPolynomial::CanBeSegmented(minCurve));
}

void MinMaxCurve::BuildSegmentedPair(SegmentedPolynomial& maximum, SegmentedPolynomial& minimum, float scale) const
{
    maximum.Build(maxCurve, scale);
    minimum.Build(IsTwoValued() ? minCurve : maxCurve, scale);
}

namespace
{
// The range of both bounds' integrals (Integrate and IntegratedMinMax, or
// the double-integral pair) together.
template<class Form, class Range>
void CombinedRange(Form upper, Form lower, Range range, float& minimum, float& maximum)
{
    // upper and lower are copies because range integrates them in place; the stored polynomials
    // must stay unintegrated for the next query.
    float upperMin, upperMax, lowerMin, lowerMax;
    range(upper, upperMin, upperMax);
    range(lower, lowerMin, lowerMax);
    minimum = std::min(upperMin, lowerMin);
    maximum = std::max(upperMax, lowerMax);
}

template<class Form>
void IntegratedRange(Form& form, float& minimum, float& maximum)
{
    form.Integrate();
    form.IntegratedMinMax(minimum, maximum);
}

template<class Form>
void DoubleIntegratedRange(Form& form, float& minimum, float& maximum)
{
    form.DoubleIntegrate();
    form.DoubleIntegratedMinMax(minimum, maximum);
}
} // namespace

void MinMaxCurve::GetIntegratedMinMax(float& minimum, float& maximum) const
{
    if (isOptimized)
    {
        CombinedRange(maxPolynomial, minPolynomial, IntegratedRange<TwoSegmentPolynomial>, minimum, maximum);
        return;
    }
    SegmentedPolynomial upper, lower;
    BuildSegmentedPair(upper, lower, scalar);
    CombinedRange(upper, lower, IntegratedRange<SegmentedPolynomial>, minimum, maximum);
}

void MinMaxCurve::GetDoubleIntegratedMinMax(float& minimum, float& maximum) const
{
    // isOptimized is false as soon as either polynomial failed, so both bounds come from the same
    // kind of form.
    if (isOptimized)
    {
        CombinedRange(maxPolynomial, minPolynomial, DoubleIntegratedRange<TwoSegmentPolynomial>, minimum, maximum);
        return;
    }
    SegmentedPolynomial upper, lower;
    BuildSegmentedPair(upper, lower, scalar);
    CombinedRange(upper, lower, DoubleIntegratedRange<SegmentedPolynomial>, minimum, maximum);
}
