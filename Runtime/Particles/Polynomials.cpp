/*
 * Turns animation curves into piecewise cubics and evaluates their first or double integral in
 * closed form. Build writes the scaled coefficients, Integrate or DoubleIntegrate then rewrites
 * them in place, and the evaluation and range methods read the result. The coefficients carry no
 * mark of their state, so callers must apply one integration once and use the matching evaluator.
 * Ranges of the first integral come from derivative roots found by SolveCubic, those of the double
 * integral from samples.
 */
#include "Runtime/Particles/Polynomials.h"

#include <algorithm>
#include <cmath>

void PolynomialSegment::Scale(float factor)
{
    a *= factor;
    b *= factor;
    c *= factor;
    d *= factor;
}

PolynomialSegment CurveSegmentCubic(const AnimationCurve& curve, int left, int right)
{
    AnimationCurveCache<float> cache;
    curve.CalculateCacheData(cache, left, right, 0.0f);
    return PolynomialSegment{cache.coefficients[0], cache.coefficients[1], cache.coefficients[2],
                             cache.coefficients[3]};
}

namespace
{
// The integral's coefficients: (a/4, b/3, c/2, d).
void IntegrateSegment(PolynomialSegment& s)
{
    // d stays as it is because IntegralOf multiplies the whole sum by x. A constant 2 keeps d = 2
    // and gives 1 at x = 0.5.
    s.a /= 4.0f;
    s.b /= 3.0f;
    s.c /= 2.0f;
}

// The double integral's coefficients: (a/20, b/12, c/6, d/2).
void DoubleIntegrateSegment(PolynomialSegment& s)
{
    // Integrating a x^3 twice gives a x^5 / 20; DoubleIntegralOf supplies the common factor x^2. A
    // constant 2 becomes d = 1 and gives 0.25 at x = 0.5.
    s.a /= 20.0f;
    s.b /= 12.0f;
    s.c /= 6.0f;
    s.d /= 2.0f;
}

// x (d + x (c + x (b + x a))): an integrated segment from 0 to x.
float IntegralOf(const PolynomialSegment& s, float x)
{
    return x * (s.d + x * (s.c + x * (s.b + x * s.a)));
}

// x^2 (d + x (c + x (b + x a))): a double-integrated segment from 0 to x.
float DoubleIntegralOf(const PolynomialSegment& s, float x)
{
    return x * x * (s.d + x * (s.c + x * (s.b + x * s.a)));
}

void Include(float value, float& minimum, float& maximum)
{
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
}

// Where an integrated segment [start, end) has a zero derivative (the roots
// of the cubic it was integrated from), the integral there joins the range,
// and so does its end. The range is that over [0, 1]: the last segment of a
// many-segment form reaches to 1.01 only so that t = 1 lies inside it.
template<class Evaluate>
void IncludeTurningPoints(const PolynomialSegment& integrated, float start, float end, Evaluate evaluate,
                          float& minimum, float& maximum)
{
    end = std::min(end, 1.0f);
    float roots[3];
    // The factors 4, 3 and 2 undo the divisions of IntegrateSegment, so the roots are those of the
    // original cubic, measured from the segment's start.
    const int count = SolveCubic(4.0 * integrated.a, 3.0 * integrated.b, 2.0 * integrated.c, integrated.d, roots);
    for (int i = 0; i < count; ++i)
        if (roots[i] >= 0.0f && start + roots[i] < end)
            Include(evaluate(start + roots[i]), minimum, maximum);
    Include(evaluate(end), minimum, maximum);
}

// The double integral at t = 0.05, 0.10, ..., 1.0 (t advanced by adding 0.05).
template<class Evaluate>
void IncludeSamples(Evaluate evaluate, float& minimum, float& maximum)
{
    // A turning point of the double integral is a root of a quartic, beyond SolveCubic, so an
    // extreme between two samples is missed by a little. Repeated addition can carry the last t
    // slightly past 1, which the 1.01 end of a segmented form absorbs.
    float t = 0.05f;
    for (int i = 0; i < 20; ++i, t += 0.05f)
        Include(evaluate(t), minimum, maximum);
}
} // namespace

bool TwoSegmentPolynomial::Build(const AnimationCurve& curve, float scale)
{
    const int keys = curve.GetKeyCount();
    if (keys > 3)
        return false;
    // With fewer than two keys the test passes without reading a key, so an empty curve builds as
    // constant zero.
    const bool spansUnitRange = keys < 2 || (std::fabs(curve.GetKey(0).time) <= 1e-4f &&
                                             std::fabs(curve.GetKey(keys - 1).time - 1.0f) <= 1e-4f);
    if (!spansUnitRange)
        return false;

    segment0 = segment1 = PolynomialSegment();
    split = 1.0f;
    if (keys == 1)
    {
        // Both segments get the constant, so evaluation past the split at 1 still returns it.
        segment0.d = segment1.d = curve.GetKey(0).value;
    }
    else if (keys >= 2)
    {
        segment0 = CurveSegmentCubic(curve, 0, 1);
        if (keys == 3)
        {
            segment1 = CurveSegmentCubic(curve, 1, 2);
            split = curve.GetKey(1).time;
        }
        else
        {
            // With the split at 1, segment 1 has zero length inside [0, 1] and adds nothing to the
            // integrals there.
            segment1 = segment0;
        }
    }
    segment0.Scale(scale);
    segment1.Scale(scale);
    return true;
}

void TwoSegmentPolynomial::Integrate()
{
    IntegrateSegment(segment0);
    IntegrateSegment(segment1);
}

void TwoSegmentPolynomial::DoubleIntegrate()
{
    PolynomialSegment integrated = segment0;
    IntegrateSegment(integrated);
    // Taken from a copy integrated once, before segment 0 is overwritten with double-integral
    // coefficients from which this value is no longer read directly.
    firstIntegralAtSplit = IntegralOf(integrated, split);
    DoubleIntegrateSegment(segment0);
    DoubleIntegrateSegment(segment1);
}

float TwoSegmentPolynomial::EvaluateIntegrated(float t) const
{
    // Up to the split x1 is 0 and the second term vanishes; beyond it segment 0 contributes its
    // full integral.
    const float x1 = std::max(t - split, 0.0f);
    return IntegralOf(segment0, std::min(t, split)) + IntegralOf(segment1, x1);
}

float TwoSegmentPolynomial::EvaluateDoubleIntegrated(float t) const
{
    const float x1 = std::max(t - split, 0.0f);
    // Past the split the first integral starts from firstIntegralAtSplit, which adds a term linear
    // in x1. For a constant 2 split at 0.5, t = 1 gives 0.5 * 1 + 0.25 + 0.25 = 1, the expected 2
    // * 1^2 / 2.
    return x1 * firstIntegralAtSplit + DoubleIntegralOf(segment0, std::min(t, split)) + DoubleIntegralOf(segment1, x1);
}

void TwoSegmentPolynomial::IntegratedMinMax(float& minimum, float& maximum) const
{
    minimum = maximum = 0.0f;
    auto evaluate = [this](float t) { return EvaluateIntegrated(t); };
    IncludeTurningPoints(segment0, 0.0f, split, evaluate, minimum, maximum);
    IncludeTurningPoints(segment1, split, 1.0f, evaluate, minimum, maximum);
}

void TwoSegmentPolynomial::DoubleIntegratedMinMax(float& minimum, float& maximum) const
{
    minimum = maximum = 0.0f;
    IncludeSamples([this](float t) { return EvaluateDoubleIntegrated(t); }, minimum, maximum);
}

bool SegmentedPolynomial::CanBeSegmented(const AnimationCurve& curve)
{
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return true;
    // Here the key times are compared exactly, without the 1e-4 tolerance of the two-segment form.
    // Keys at 0.2, 0.5 and 1 need 2 + 1 + 0 = 3 segments. Build relies on this count to stay
    // within its arrays.
    const int count = keys - 1 + (curve.GetKey(0).time != 0.0f ? 1 : 0) + (curve.GetKey(keys - 1).time != 1.0f ? 1 : 0);
    return count <= kMaxSegments;
}

bool SegmentedPolynomial::Build(const AnimationCurve& curve, float scale)
{
    *this = SegmentedPolynomial();
    // Set before the fit test, so that a rejected curve still leaves one zero segment that can be
    // integrated and evaluated.
    segmentCount = 1;
    endTimes[0] = 1.01f;
    const int keys = curve.GetKeyCount();
    if (!CanBeSegmented(curve))
        return false;
    if (keys == 0)
        return true;
    if (keys == 1)
    {
        segments[0].d = curve.GetKey(0).value * scale;
        return true;
    }

    int count = 0;
    const Keyframe& first = curve.GetKey(0);
    const Keyframe& last = curve.GetKey(keys - 1);
    if (first.time != 0.0f)
    {
        // Before its first key the curve holds that key's value. Keys at 0.2 and 0.7 give segments
        // ending at 0.2, 0.7 and 1.01, the outer two constant.
        segments[count].d = first.value;
        endTimes[count++] = first.time;
    }
    for (int i = 0; i + 1 < keys; ++i)
    {
        segments[count] = CurveSegmentCubic(curve, i, i + 1);
        endTimes[count++] = curve.GetKey(i + 1).time;
    }
    if (last.time != 1.0f)
        segments[count++].d = last.value;
    // Replaces the end of whichever segment came last, so that a t rounded just above 1 still
    // finds a segment.
    endTimes[count - 1] = 1.01f;
    segmentCount = count;
    for (int i = 0; i < count; ++i)
        segments[i].Scale(scale);
    return true;
}

void SegmentedPolynomial::AccumulateIntegrals()
{
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        // Stored before adding, so each entry is the integral up to the segment's start and the
        // first is 0. The segments must already hold integrated coefficients.
        integrals[i] = sum;
        sum += IntegralOf(segments[i], endTimes[i] - SegmentStart(i));
    }
}

void SegmentedPolynomial::Integrate()
{
    for (int i = 0; i < segmentCount; ++i)
        IntegrateSegment(segments[i]);
    AccumulateIntegrals();
}

void SegmentedPolynomial::DoubleIntegrate()
{
    // Does the first integration itself, so calling Integrate beforehand would divide the
    // coefficients twice.
    Integrate();
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        // From the integral's coefficients to the double integral's:
        // (a/4, b/3, c/2, d) to (a/20, b/12, c/6, d/2).
        PolynomialSegment& s = segments[i];
        s.a /= 5.0f;
        s.b /= 4.0f;
        s.c /= 3.0f;
        s.d /= 2.0f;
        doubleIntegrals[i] = sum;
        const float length = std::max(endTimes[i] - SegmentStart(i), 0.0f);
        // Over the segment the integral gathered so far acts as a constant, adding length times
        // its value to the double integral.
        sum += length * integrals[i] + DoubleIntegralOf(s, length);
    }
}

int SegmentedPolynomial::FindSegment(float t) const
{
    // A t exactly on a boundary belongs to the earlier segment.
    for (int i = 0; i < segmentCount; ++i)
        if (endTimes[i] >= t)
            return i;
    return -1;
}

float SegmentedPolynomial::EvaluateIntegrated(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    return integrals[i] + IntegralOf(segments[i], t - SegmentStart(i));
}

float SegmentedPolynomial::EvaluateDoubleIntegrated(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float x = t - SegmentStart(i);
    return doubleIntegrals[i] + x * integrals[i] + DoubleIntegralOf(segments[i], x);
}

void SegmentedPolynomial::IntegratedMinMax(float& minimum, float& maximum) const
{
    minimum = maximum = 0.0f;
    auto evaluate = [this](float t) { return EvaluateIntegrated(t); };
    for (int i = 0; i < segmentCount; ++i)
        IncludeTurningPoints(segments[i], SegmentStart(i), endTimes[i], evaluate, minimum, maximum);
}

void SegmentedPolynomial::DoubleIntegratedMinMax(float& minimum, float& maximum) const
{
    minimum = maximum = 0.0f;
    IncludeSamples([this](float t) { return EvaluateDoubleIntegrated(t); }, minimum, maximum);
}

// Finds one real root by Cardano's formula, divides it out and solves the remaining quadratic.
// Roots come unsorted, and a repeated root appears more than once: x^3 gives 0 three times.
int SolveCubic(double a, double b, double c, double d, float roots[3])
{
    int count = 0;
    auto add = [&](double root) {
        if (std::isfinite(root))
            roots[count++] = float(root);
    };
    // Dividing by such a small a below would magnify rounding errors, so the cubic term is
    // dropped.
    if (std::fabs(a) < 1e-4)
    {
        // The quadratic b x^2 + c x + d.
        if (std::fabs(b) < 1e-5)
        {
            // Without a linear term the polynomial counts as constant and reports no roots, even
            // when it is zero everywhere.
            if (std::fabs(c) > 1e-5)
                add(-d / c);
            return count;
        }
        const double discriminant = c * c - 4.0 * b * d;
        if (discriminant < 0.0)
            return count;
        const double root = std::sqrt(discriminant);
        add((root - c) / (2.0 * b));
        add((-root - c) / (2.0 * b));
        return count;
    }

    // Cardano: with x = y - f the cubic becomes y^3 + 3 g y + 2 q = 0.
    const double f = b / (3.0 * a);
    const double g = c / (3.0 * a) - f * f;
    const double h = g * g * g;
    const double q = d / (2.0 * a) + f * f * f - (c / a) * f / 2.0;
    const double discriminant = h + q * q;
    double root;
    if (discriminant >= 0.0)
    {
        // A discriminant of 0 or more means one real root, or repeated ones, and a real square
        // root.
        const double s = std::sqrt(discriminant) - q;
        // s = 0 means g = 0 as well: y^3 = -2 q (g / cbrt(s) would be 0 / 0).
        root = s == 0.0 ? std::cbrt(-2.0 * q) - f : std::cbrt(s) - f - g / std::cbrt(s);
    }
    else
    {
        // Three distinct real roots. h is below -q^2 here, so -h is positive, and m3 - g / m3
        // equals 2 sqrt(-g). For x^3 - 3x, g = -1 and q = 0 give phi = pi / 2 and the root 2
        // cos(pi / 6), about 1.732.
        const double m = std::sqrt(-h);
        // Rounding can carry the argument just past +-1.
        const double phi = std::acos(std::clamp(-q / m, -1.0, 1.0));
        const double m3 = std::cbrt(m);
        root = (m3 - g / m3) * std::cos(phi / 3.0) - f;
    }
    if (!std::isfinite(root))
        return 0;
    roots[count++] = float(root);

    // Dividing the root out leaves A x^2 + B x + C.
    const float r = float(root);
    const float A = float(a);
    // Synthetic division by x - r; the small remainder left by rounding is ignored. With x^3 - 3x
    // and r = 1.732, B is 1.732 and C about 0, which leads to the other roots 0 and -1.732.
    const float B = r * A + float(b);
    const float C = r * float(b) + float(c) + r * r * A;
    if (std::fabs(A) < 1e-5f)
    {
        if (std::fabs(B) > 1e-5f)
            add(-C / B);
        return count;
    }
    const float discriminant2 = B * B - 4.0f * A * C;
    // The other two roots are complex, so the first one stands alone.
    if (discriminant2 < 0.0f)
        return count;
    const float s = std::sqrt(discriminant2);
    add((s - B) / (2.0f * A));
    add((-s - B) / (2.0f * A));
    return count;
}
