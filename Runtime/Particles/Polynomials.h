#pragma once
// Fast forms of a curve on [0, 1] for the particle modules. A
// TwoSegmentPolynomial holds a curve of at most three keys as two cubics
// split at the middle key, so that evaluation is a few multiply-adds with no
// key search; a SegmentedPolynomial holds up to eight cubics and exists only
// to integrate a curve (the closed-form paths of procedural systems and
// their bounds). Both can be turned into their first or double integral in
// place. SolveCubic finds the real roots of a cubic.
//
// A cubic (a, b, c, d) has the value ((a x + b) x + c) x + d, x measured from
// the start of its segment. Plain value types; no thread rules.

#include "Runtime/Foundation/Curves/AnimationCurve.h"

struct PolynomialSegment
{
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;

    float Evaluate(float x) const { return ((a * x + b) * x + c) * x + d; }
    void Scale(float factor);
};

// The cubic of the curve's segment between keys left and right, from the left key.
PolynomialSegment CurveSegmentCubic(const AnimationCurve& curve, int left, int right);

class TwoSegmentPolynomial
{
public:
    PolynomialSegment segment0;
    PolynomialSegment segment1;
    float split = 1.0f;                 // end of segment 0, start of segment 1
    float firstIntegralAtSplit = 0.0f;  // set by DoubleIntegrate

    // The curve as two cubics, times scale: possible with at most 3 keys of
    // which the first lies within 1e-4 of 0 and the last within 1e-4 of 1
    // (or fewer than 2 keys). False leaves the form as it was.
    bool Build(const AnimationCurve& curve, float scale);
    // Segment 1 at t - split beyond the split, else segment 0 at t.
    float Evaluate(float t) const
    {
        return t > split ? segment1.Evaluate(t - split) : segment0.Evaluate(t);
    }

    // The coefficients become those of the integral (a/4, b/3, c/2, d).
    void Integrate();
    // The coefficients become those of the double integral (a/20, b/12, c/6,
    // d/2), keeping segment 0's first integral at the split.
    void DoubleIntegrate();
    // After Integrate: the integral from 0 to t.
    float EvaluateIntegrated(float t) const;
    // After DoubleIntegrate: the double integral from 0 to t.
    float EvaluateDoubleIntegrated(float t) const;
    // After Integrate: the range of the integral over [0, 1], 0 included.
    void IntegratedMinMax(float& minimum, float& maximum) const;
    // After DoubleIntegrate: the range of the double integral sampled at
    // t = 0.05, 0.10, ..., 1.0, 0 included.
    void DoubleIntegratedMinMax(float& minimum, float& maximum) const;
};

class SegmentedPolynomial
{
public:
    static constexpr int kMaxSegments = 8;

    PolynomialSegment segments[kMaxSegments];
    float integrals[kMaxSegments] = {};        // first integral at each segment start
    float doubleIntegrals[kMaxSegments] = {};  // double integral at each segment start
    float endTimes[kMaxSegments] = {};
    int segmentCount = 0;

    // The curve's segment count: a segment per key pair, one more before a
    // first key after 0 and one after a last key before 1; it fits when that
    // is at most 8 (a curve without keys fits).
    static bool CanBeSegmented(const AnimationCurve& curve);
    // The curve times scale as cubics over [0, 1], the last one reaching to
    // 1.01. A curve that does not fit gives false and one zero segment.
    bool Build(const AnimationCurve& curve, float scale);

    void Integrate();
    void DoubleIntegrate();
    // The first segment whose end time is >= t is used; beyond the last, 1.0.
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    void IntegratedMinMax(float& minimum, float& maximum) const;
    void DoubleIntegratedMinMax(float& minimum, float& maximum) const;

private:
    float SegmentStart(int segment) const { return segment == 0 ? 0.0f : endTimes[segment - 1]; }
    // The segment holding t, or -1 beyond the last.
    int FindSegment(float t) const;
    // The first integrals at the segment starts, from the coefficients of
    // the integral (a/4, b/3, c/2, d).
    void AccumulateIntegrals();
};

// The real roots of a x^3 + b x^2 + c x + d (|a| < 1e-4 is solved as a
// quadratic) into roots; the count (0 to 3). Roots that are not finite are
// dropped.
int SolveCubic(double a, double b, double c, double d, float roots[3]);
