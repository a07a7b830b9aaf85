#pragma once
// MinMaxCurve: an animatable float of the particle modules. By
// `minMaxState` it is a constant (`scalar`), a curve over normalized time
// (`maxCurve` x `scalar`), a random value between two curves, or a random
// value between two constants (the first keys of `minCurve` and `maxCurve`,
// times `scalar`). A random factor r in [0, 1] picks between the bounds: 0
// the lower (min), 1 the upper (max).
//
// Curves of at most three keys spanning [0, 1] are kept in a fast
// two-segment cubic form (`maxPolynomial`, `minPolynomial`), rebuilt after
// every read; code that changes `scalar`, the curves or the state calls
// BuildOptimized again. Evaluation of a curve that has no fast form goes
// through the curve and writes its cache: one thread at a time per curve.

#include <algorithm>

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Particles/Polynomials.h"
#include "Runtime/Serialize/SerializeTypes.h"

enum MinMaxState : SInt16
{
    kMinMaxScalar = 0,
    kMinMaxCurve = 1,
    kMinMaxTwoCurves = 2,
    kMinMaxTwoScalars = 3,
};

class MinMaxCurve
{
public:
    TwoSegmentPolynomial maxPolynomial;
    TwoSegmentPolynomial minPolynomial;
    float scalar = 1.0f;
    SInt16 minMaxState = kMinMaxScalar;
    bool isOptimized = false;
    AnimationCurve maxCurve;  // keys (0, 1) and (1, 1)
    AnimationCurve minCurve;  // keys (0, 0) and (1, 0)

    // A constant 1 whose fast forms hold 1 (max) and 0 (min).
    MinMaxCurve();

    // The value at normalized time t with random factor r.
    float Evaluate(float t, float r) const
    {
        switch (minMaxState)
        {
            case kMinMaxScalar:
                return scalar;
            case kMinMaxTwoScalars:
                return (1.0f - r) * (FirstKeyValue(minCurve) * scalar) + r * (scalar * FirstKeyValue(maxCurve));
            default:
                if (isOptimized)
                    return (1.0f - r) * minPolynomial.Evaluate(t) + r * maxPolynomial.Evaluate(t);
                return EvaluateCurves(t, r);
        }
    }
    // The largest value: r = 1.
    float EvaluateMax(float t) const { return Evaluate(t, 1.0f); }

    // The range of `maxCurve`, and of `minCurve` too for two-valued states,
    // times `scalar` (over the curves in every state); (0, 0) without keys.
    void GetMinMax(float& minimum, float& maximum) const;
    float GetMax() const
    {
        float minimum, maximum;
        GetMinMax(minimum, maximum);
        return maximum;
    }

    // Builds both fast forms times scale (the min form from `minCurve` in
    // the two-valued states, from `maxCurve` otherwise); true when both fit.
    bool BuildOptimized(float scale);
    // Sets `scalar` and rebuilds the fast forms with it.
    void SetScalar(float value);
    bool IsTwoValued() const { return minMaxState == kMinMaxTwoCurves || minMaxState == kMinMaxTwoScalars; }
    // Every curve the state uses fits a SegmentedPolynomial.
    bool CanBeSegmented() const;
    void BuildSegmentedPair(SegmentedPolynomial& maximum, SegmentedPolynomial& minimum, float scale) const;
    // Ranges over [0, 1] of the integral and of the double integral of the
    // two bounds together.
    void GetIntegratedMinMax(float& minimum, float& maximum) const;
    void GetDoubleIntegratedMinMax(float& minimum, float& maximum) const;

    static const char* GetTypeString() { return "MinMaxCurve"; }
    // "scalar", "maxCurve", "minCurve", "minMaxState", aligned. Reads clamp
    // the state to 0..3 and rebuild the fast forms.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    static float FirstKeyValue(const AnimationCurve& curve)
    {
        return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
    }
    float EvaluateCurves(float t, float r) const;
};

template<class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(maxCurve, "maxCurve");
    transfer.Transfer(minCurve, "minCurve");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if (transfer.IsReading())
    {
        minMaxState = std::clamp<SInt16>(minMaxState, kMinMaxScalar, kMinMaxTwoScalars);
        isOptimized = BuildOptimized(scalar);
    }
}

// The range of one curve's values: the first key, the turning points of
// each segment and each segment's end.
void GetCurveMinMax(const AnimationCurve& curve, float& minimum, float& maximum);
