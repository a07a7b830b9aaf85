#pragma once
// How the over-life modules evaluate their MinMaxCurves over many particles.
// A module picks one evaluator per call from its curves' states and fast
// forms (constants, one polynomial, two polynomials, the curves' keys) and
// runs one loop with it, so that the loop carries no state branches. Every
// evaluator gives CurveValue: MinMaxCurve::Evaluate with the particle's
// random factor for the two-valued states and 1 for the others.
//
// The closed-form paths use the integrals of the same values: constant
// states integrate their constants, curve states their fast forms (two
// segments when every curve of the call has them, else many segments).
//
// Per-particle random factors of a module with salt k: the first draws of
// the generator seeded with the particle's seed + k, as factors in [0, 1].
//
// Plain values built per call on the caller's thread; no allocation.

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemModule.h"

namespace ParticleCurves
{
// The value every evaluator gives for curve c at t with random factor r.
inline float CurveValue(const MinMaxCurve& c, float t, float r)
{
    return c.Evaluate(t, c.IsTwoValued() ? r : 1.0f);
}

// The first three factors of a particle with that seed and salt.
inline void DrawFactors(uint32_t seed, uint32_t salt, float r[3])
{
    XorShiftRandom random(seed + salt);
    r[0] = RandomUnit(random.Get());
    r[1] = RandomUnit(random.Get());
    r[2] = RandomUnit(random.Get());
}

// A curve whose value is one of its two polynomials mixed by the factor
// (a constant state as constant polynomials); the factor is 1 for a
// one-valued curve.
struct PolynomialBounds
{
    TwoSegmentPolynomial lower;
    TwoSegmentPolynomial upper;
    bool twoValued = false;

    float operator()(float t, float r) const
    {
        const float f = twoValued ? r : 1.0f;
        return (1.0f - f) * lower.Evaluate(t) + f * upper.Evaluate(t);
    }
};
// False when a curve state has no fast form.
bool GetPolynomialBounds(const MinMaxCurve& c, PolynomialBounds& out);

// Single-curve evaluators: value(t, r) and whether the factor is used.
struct ConstantEvaluator
{
    float value;
    bool UsesRandom() const { return false; }
    float operator()(float, float) const { return value; }
};
struct PolynomialEvaluator
{
    TwoSegmentPolynomial polynomial;
    bool UsesRandom() const { return false; }
    float operator()(float t, float) const { return polynomial.Evaluate(t); }
};
struct TwoPolynomialEvaluator
{
    TwoSegmentPolynomial lower;
    TwoSegmentPolynomial upper;
    bool UsesRandom() const { return true; }
    float operator()(float t, float r) const { return (1.0f - r) * lower.Evaluate(t) + r * upper.Evaluate(t); }
};
struct KeyEvaluator
{
    const MinMaxCurve* curve;
    bool UsesRandom() const { return curve->IsTwoValued(); }
    float operator()(float t, float r) const { return CurveValue(*curve, t, r); }
};

// Calls visit once with the evaluator for c.
template<class Visit>
void WithCurveEvaluator(const MinMaxCurve& c, Visit&& visit)
{
    PolynomialBounds bounds;
    if (c.minMaxState == kMinMaxScalar)
        visit(ConstantEvaluator{c.scalar});
    else if (!GetPolynomialBounds(c, bounds))
        visit(KeyEvaluator{&c});
    else if (bounds.twoValued)
        visit(TwoPolynomialEvaluator{bounds.lower, bounds.upper});
    else
        visit(PolynomialEvaluator{bounds.upper});
}

// Three-curve evaluators (x, y, z with factors r[0..2]).
struct ConstantTriple
{
    Vector3f value;
    bool UsesRandom() const { return false; }
    Vector3f operator()(float, const float*) const { return value; }
};
struct TwoPolynomialTriple
{
    PolynomialBounds c[3];
    bool UsesRandom() const { return true; }
    Vector3f operator()(float t, const float* r) const
    {
        auto mix = [t](const PolynomialBounds& b, float f) {
            return (1.0f - f) * b.lower.Evaluate(t) + f * b.upper.Evaluate(t);
        };
        return Vector3f(mix(c[0], r[0]), mix(c[1], r[1]), mix(c[2], r[2]));
    }
};
struct PolynomialTriple
{
    PolynomialBounds c[3];
    bool UsesRandom() const { return c[0].twoValued || c[1].twoValued || c[2].twoValued; }
    Vector3f operator()(float t, const float* r) const { return Vector3f(c[0](t, r[0]), c[1](t, r[1]), c[2](t, r[2])); }
};
struct KeyTriple
{
    const MinMaxCurve* c[3];
    bool UsesRandom() const { return c[0]->IsTwoValued() || c[1]->IsTwoValued() || c[2]->IsTwoValued(); }
    Vector3f operator()(float t, const float* r) const
    {
        return Vector3f(CurveValue(*c[0], t, r[0]), CurveValue(*c[1], t, r[1]), CurveValue(*c[2], t, r[2]));
    }
};

// Calls visit once with the evaluator for (x, y, z): three constants; all
// with fast forms and all two-valued; all with fast forms; otherwise keys.
template<class Visit>
void WithTripleEvaluator(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, Visit&& visit)
{
    if (x.minMaxState == kMinMaxScalar && y.minMaxState == kMinMaxScalar && z.minMaxState == kMinMaxScalar)
    {
        visit(ConstantTriple{Vector3f(x.scalar, y.scalar, z.scalar)});
        return;
    }
    PolynomialTriple triple;
    if (!GetPolynomialBounds(x, triple.c[0]) || !GetPolynomialBounds(y, triple.c[1]) ||
        !GetPolynomialBounds(z, triple.c[2]))
    {
        visit(KeyTriple{{&x, &y, &z}});
        return;
    }
    if (triple.c[0].twoValued && triple.c[1].twoValued && triple.c[2].twoValued)
        visit(TwoPolynomialTriple{{triple.c[0], triple.c[1], triple.c[2]}});
    else
        visit(triple);
}

// The factors a triple evaluator needs for a particle: drawn when it uses
// them, else 1.
template<class Evaluator>
inline void FactorsFor(const Evaluator& evaluator, uint32_t seed, uint32_t salt, float r[3])
{
    if (evaluator.UsesRandom())
        DrawFactors(seed, salt, r);
    else
        r[0] = r[1] = r[2] = 1.0f;
}

// The integrals of one curve's lower and upper bounds for the closed-form
// paths, in the fast two-segment form or the many-segment form.
template<class Form>
struct IntegratedBounds
{
    Form lower1, upper1;  // first integrals
    Form lower2, upper2;  // double integrals
    bool twoValued = false;

    float Integral(float t, float r) const
    {
        const float f = twoValued ? r : 1.0f;
        return (1.0f - f) * lower1.EvaluateIntegrated(t) + f * upper1.EvaluateIntegrated(t);
    }
    float DoubleIntegral(float t, float r) const
    {
        const float f = twoValued ? r : 1.0f;
        return (1.0f - f) * lower2.EvaluateDoubleIntegrated(t) + f * upper2.EvaluateDoubleIntegrated(t);
    }
    // The range of the double integral of both bounds over [0, 1], 0 included.
    void DoubleIntegralRange(float& minimum, float& maximum) const;
};
void BuildIntegratedBounds(const MinMaxCurve& c, IntegratedBounds<TwoSegmentPolynomial>& out);
void BuildIntegratedBounds(const MinMaxCurve& c, IntegratedBounds<SegmentedPolynomial>& out);

// Whether every curve state has the fast two-segment form.
bool AllHaveFastForms(const MinMaxCurve* const* curves, int count);

// Calls visit with the integrated bounds of the curves, all in one form:
// two segments when every curve has it, else many segments.
template<class Visit>
void WithIntegratedBounds(const MinMaxCurve* const* curves, int count, Visit&& visit)
{
    auto run = [&](auto tag) {
        using Form = decltype(tag);
        IntegratedBounds<Form> bounds[3];
        for (int i = 0; i < count; ++i)
            BuildIntegratedBounds(*curves[i], bounds[i]);
        visit(bounds);
    };
    if (AllHaveFastForms(curves, count))
        run(TwoSegmentPolynomial());
    else
        run(SegmentedPolynomial());
}

// The smallest and largest value of c over all times and factors.
void GetValueRange(const MinMaxCurve& c, float& minimum, float& maximum);

// x within [0, 1]; NaN gives 0.
inline float Clamp01(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// A particle's speed (of its total velocity) as a curve time in [0, 1].
inline float SpeedParameter(const SpeedMapping& mapping, const Vector3f& velocity, const Vector3f& animated)
{
    return Clamp01(Magnitude(velocity + animated) * mapping.scale + mapping.offset);
}

// The curve time of particle i: its normalized age, or its speed within a range.
struct AgeParameter
{
    const float* agePercent;
    explicit AgeParameter(const ParticleBuffer& buffer) : agePercent(buffer.agePercent.data()) {}
    float operator()(size_t i) const { return agePercent[i] * 0.01f; }
};
struct SpeedRangeParameter
{
    SpeedMapping mapping;
    const Vector3f* velocity;
    const Vector3f* animated;
    SpeedRangeParameter(const ParticleBuffer& buffer, const Vector2f& range)
        : mapping(SpeedRangeToScaleOffset(range)), velocity(buffer.velocity.data()),
          animated(buffer.animatedVelocity.data())
    {
    }
    float operator()(size_t i) const { return SpeedParameter(mapping, velocity[i], animated[i]); }
};
} // namespace ParticleCurves
