/*
 * Turns MinMaxCurves into polynomial bounds, their integrals and value ranges for the module
 * loops. Constant states become polynomials with only a constant term, so one evaluation path
 * serves constants and curves alike. GetPolynomialBounds tells by its result whether its output
 * may be used, and AllHaveFastForms decides which integrated form a call builds.
 */
#include "Runtime/Particles/Modules/ModuleCurves.h"

#include <algorithm>

namespace ParticleCurves
{
namespace
{
float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

void SetConstant(TwoSegmentPolynomial& form, float value)
{
    form = TwoSegmentPolynomial();
    form.segment0.d = form.segment1.d = value;
}

void SetConstant(SegmentedPolynomial& form, float value)
{
    form = SegmentedPolynomial();
    form.segmentCount = 1;
    // Lies just past 1, so that normalized time 1 still falls within the only segment.
    form.endTimes[0] = 1.01f;
    form.segments[0].d = value;
}

// The two bounds of c as forms of one kind (constants for constant states).
void BuildForms(const MinMaxCurve& c, TwoSegmentPolynomial& lower, TwoSegmentPolynomial& upper)
{
    lower = c.minPolynomial;
    upper = c.maxPolynomial;
}

void BuildForms(const MinMaxCurve& c, SegmentedPolynomial& lower, SegmentedPolynomial& upper)
{
    // BuildSegmentedPair takes the upper form first, the reverse of this function's order.
    c.BuildSegmentedPair(upper, lower, c.scalar);
}

template<class Form>
void BuildBounds(const MinMaxCurve& c, IntegratedBounds<Form>& out)
{
    Form lower, upper;
    switch (c.minMaxState)
    {
        case kMinMaxScalar:
            SetConstant(lower, c.scalar);
            SetConstant(upper, c.scalar);
            break;
        case kMinMaxTwoScalars:
            // The keys are factors of the scalar: with scalar 5 and first keys 0.2 and 1, the
            // bounds are 1 and 5.
            SetConstant(lower, FirstKeyValue(c.minCurve) * c.scalar);
            SetConstant(upper, c.scalar * FirstKeyValue(c.maxCurve));
            break;
        default:
            BuildForms(c, lower, upper);
            break;
    }
    out.twoValued = c.IsTwoValued();
    // Integration works in place, so each integral needs its own copy; the double integral starts
    // from the plain form, not from the first integral.
    out.lower1 = out.lower2 = lower;
    out.upper1 = out.upper2 = upper;
    out.lower1.Integrate();
    out.upper1.Integrate();
    out.lower2.DoubleIntegrate();
    out.upper2.DoubleIntegrate();
}
} // namespace

bool GetPolynomialBounds(const MinMaxCurve& c, PolynomialBounds& out)
{
    out.twoValued = c.IsTwoValued();
    switch (c.minMaxState)
    {
        case kMinMaxScalar:
            SetConstant(out.lower, c.scalar);
            SetConstant(out.upper, c.scalar);
            return true;
        case kMinMaxTwoScalars:
            SetConstant(out.lower, FirstKeyValue(c.minCurve) * c.scalar);
            SetConstant(out.upper, c.scalar * FirstKeyValue(c.maxCurve));
            return true;
        default:
            out.lower = c.minPolynomial;
            out.upper = c.maxPolynomial;
            // On false the polynomials above must not be evaluated; the evaluator pickers then
            // fall back to the curve's keys.
            return c.isOptimized;
    }
}

bool AllHaveFastForms(const MinMaxCurve* const* curves, int count)
{
    // Constants pass without the flag because their forms are built on demand. An empty list gives
    // true.
    for (int i = 0; i < count; ++i)
    {
        const MinMaxCurve& c = *curves[i];
        const bool constant = c.minMaxState == kMinMaxScalar || c.minMaxState == kMinMaxTwoScalars;
        if (!constant && !c.isOptimized)
            return false;
    }
    return true;
}

void BuildIntegratedBounds(const MinMaxCurve& c, IntegratedBounds<TwoSegmentPolynomial>& out)
{
    BuildBounds(c, out);
}

void BuildIntegratedBounds(const MinMaxCurve& c, IntegratedBounds<SegmentedPolynomial>& out)
{
    BuildBounds(c, out);
}

template<class Form>
void IntegratedBounds<Form>::DoubleIntegralRange(float& minimum, float& maximum) const
{
    float lowerMin, lowerMax, upperMin, upperMax;
    lower2.DoubleIntegratedMinMax(lowerMin, lowerMax);
    upper2.DoubleIntegratedMinMax(upperMin, upperMax);
    minimum = std::min(lowerMin, upperMin);
    maximum = std::max(lowerMax, upperMax);
}
// The member's body is visible only in this source file, so both forms are instantiated here for
// other callers to link.
template struct IntegratedBounds<TwoSegmentPolynomial>;
template struct IntegratedBounds<SegmentedPolynomial>;

void GetValueRange(const MinMaxCurve& c, float& minimum, float& maximum)
{
    if (c.minMaxState == kMinMaxScalar)
    {
        minimum = maximum = c.scalar;
        return;
    }
    if (c.minMaxState == kMinMaxTwoScalars)
    {
        const float a = FirstKeyValue(c.minCurve) * c.scalar;
        const float b = c.scalar * FirstKeyValue(c.maxCurve);
        // A negative scalar swaps the bounds: scalar -2 with keys 0.5 and 1 gives -1 and -2, hence
        // the range -2 to -1.
        minimum = std::min(a, b);
        maximum = std::max(a, b);
        return;
    }
    c.GetMinMax(minimum, maximum);
}
} // namespace ParticleCurves
