#pragma once
// Blending of value arrays, as the animation playables combine their
// inputs: the mixer takes a weighted average (AccumulateValueArray per
// input into a sum whose mask marks what some input touched, then
// FinishValueArrayBlend with the controller's defaults), the layer mixer
// lays layers over each other (BlendValueArrayLayer, override or additive,
// with a mask of what no layer wrote yet), and the clip playable makes
// additive clips relative (SubtractValueArray) and corrects looping clips
// (AddValueArrayDifference).
//
// Every array passed to one call is made from the same ValueArrayConstant
// (same counts); each routine touches a value only where the named mask is
// set. Bool values are never blended. Quaternions are summed and
// interpolated in the hemisphere of what they join, and a rotation too
// short to normalise becomes the identity.
//
// Threading: no state and no locks; the records belong to the caller.
// No allocation.
#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/ValueArray.h"

namespace torvane
{
// One value of an override layer of weight w laid over `base` (what
// BlendValueArrayLayer does per value): w >= 1 takes the layer, below it
// goes w of the way; a rotation in the base's hemisphere, normalised; an
// int takes the layer only when w is above 0.5. Shared by every evaluation
// that lays layers, so that they agree to the bit.
// The Blend forms are the overrides for a w known to be below 1, for loops
// that test the weight once rather than per value.
inline math::float4 BlendLayerVector(const math::float4& base, const math::float4& value, float w)
{
    return base + w * (value - base);
}
inline float BlendLayerFloat(float base, float value, float w)
{
    return w * value + (1.0f - w) * base;
}
inline math::float4 BlendLayerRotation(const math::float4& base, const math::float4& value, float w)
{
    return math::QuatNormalize(base + w * (math::QuatAlign(value, base) - base));
}
// BlendLayerRotation of four rotations at once, `out[i]` from `base[i]`
// and `value[i]`, the same bits as four calls: the hemisphere tests, the
// lengths and their reciprocal square roots are worked out for all four
// in one register each. Always inlined: called, the eight registers would
// go through memory.
[[gnu::always_inline]] inline void BlendLayerRotations(const __m128 (&base)[4], const __m128 (&value)[4], float w,
                                                       math::float4* out)
{
    const __m128 weight = _mm_set1_ps(w);
    const int otherHemisphere = _mm_movemask_ps(_mm_cmplt_ps(math::Dots(value, base), _mm_setzero_ps()));
    __m128 blended[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
    {
        const __m128 aligned = (otherHemisphere >> i & 1) != 0 ? _mm_sub_ps(_mm_setzero_ps(), value[i]) : value[i];
        blended[i] = _mm_add_ps(base[i], _mm_mul_ps(_mm_sub_ps(aligned, base[i]), weight));
    }
    const __m128 lengthsSquared = math::Dots(blended, blended);
    const int normalizable = _mm_movemask_ps(_mm_cmpge_ps(lengthsSquared, _mm_set1_ps(math::kQuatNormalizeEpsilon)));
    const __m128 scales = math::ReciprocalSqrt(lengthsSquared);
    const __m128 scale[4] = {math::BroadcastLane<0>(scales), math::BroadcastLane<1>(scales),
                             math::BroadcastLane<2>(scales), math::BroadcastLane<3>(scales)};
    if (normalizable == 0xf)
    {
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i)
            _mm_store_ps(&out[i].x, _mm_mul_ps(blended[i], scale[i]));
        return;
    }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        out[i] = (normalizable >> i & 1) != 0 ? math::Store(_mm_mul_ps(blended[i], scale[i])) : math::QuatIdentity();
}
inline math::float4 OverrideLayerVector(const math::float4& base, const math::float4& value, float w)
{
    return w < 1.0f ? BlendLayerVector(base, value, w) : value;
}
inline float OverrideLayerFloat(float base, float value, float w)
{
    return w < 1.0f ? BlendLayerFloat(base, value, w) : value;
}
inline math::float4 OverrideLayerRotation(const math::float4& base, const math::float4& value, float w)
{
    return w < 1.0f ? BlendLayerRotation(base, value, w) : value;
}
inline SInt32 OverrideLayerInt(SInt32 base, SInt32 value, float w)
{
    return w > 0.5f ? value : base;
}

// For every value set in `inputMask`: the first touch starts the sum from
// nothing (weight 0 and value 0; an int's weight -1); floats, positions and
// scales add w x input, quaternions w x input aligned to the sum, and the
// int of the heaviest input wins (the earliest among equal weights).
void AccumulateValueArray(ValueArray& sum, ValueArrayWeights& weightSums, ValueArrayMask& touched,
                          const ValueArray& input, const ValueArrayMask& inputMask, float w);
// For every touched value: with defaults and a weight sum below 1 the rest
// of the weight goes to the default (not for ints); every touched
// quaternion is normalised. Untouched values stay as they are.
void FinishValueArrayBlend(ValueArray& sum, const ValueArrayMask& touched, const ValueArrayWeights& weightSums,
                           const ValueArray* defaults);
// For every value set in `layerMask`, from the base (the default while
// `unwritten` is set, else the output): additive adds w x layer (rotations
// compose with the layer weighted by w), override interpolates w of the way
// to the layer (w >= 1 takes the layer); an int takes the layer only when w
// is above 0.5. The value is then marked written.
void BlendValueArrayLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask,
                          bool additive, ValueArray& output, ValueArrayMask& unwritten, float w);
// Masked values made relative to the reference: value - reference,
// rotations conj(reference) x value. Ints are left.
void SubtractValueArray(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
// Masked values plus w times the difference a - b; rotations
// value x weighted(conj(b) x a, w). Ints are left.
void AddValueArrayDifference(const ValueArray& a, const ValueArray& b, ValueArray& values, const ValueArrayMask& mask,
                             float w);
} // namespace torvane
