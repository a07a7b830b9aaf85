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
