/*
 * Blends value arrays under masks in three ways: as a weighted sum of inputs, as layers put over
 * one another, and as differences taken or added. For the weighted sum, AccumulateValueArray runs
 * once per input and FinishValueArrayBlend once at the end; they share the sum, the weight sums
 * and the touched flags. Layers share the output and its unwritten flags from call to call.
 * Positions, scales and floats use the same linear templates, while rotations use quaternion
 * products and ints are chosen, not summed. Bool values are not handled here.
 */
#include "Runtime/Animation/Runtime/ValueBlend.h"

#include "Runtime/Animation/Runtime/Float4Math.h"

namespace torvane
{
using math::float4;

namespace
{
// Calls `action(i)` for every set flag of a mask array.
template<class Action>
void ForEachMasked(const OffsetPtrArray<bool>& mask, Action action)
{
    // The mask's size alone bounds the loop, so the value, weight and flag arrays used by an
    // action must be at least as long as the mask.
    const bool* flags = mask.data();
    const UInt32 count = mask.size();
    for (UInt32 i = 0; i < count; ++i)
        if (flags[i])
            action(i);
}

template<class T>
void AccumulateLinear(OffsetPtrArray<T>& sum, OffsetPtrArray<float>& sums, OffsetPtrArray<bool>& touched,
                      const OffsetPtrArray<T>& input, const OffsetPtrArray<bool>& inputMask, float w)
{
    ForEachMasked(inputMask, [&](UInt32 i) {
        // The first input to reach a value resets its sum and weight, so old contents do not
        // matter. Only the touched flags have to be cleared before a new blend.
        if (!touched[i])
        {
            touched[i] = true;
            sums[i] = 0.0f;
            sum[i] = T{};
        }
        sums[i] += w;
        sum[i] = sum[i] + w * input[i];
    });
}

template<class T>
void FinishLinear(OffsetPtrArray<T>& sum, const OffsetPtrArray<bool>& touched, const OffsetPtrArray<float>& sums,
                  const OffsetPtrArray<T>& defaults)
{
    ForEachMasked(touched, [&](UInt32 i) {
        // Missing weight is filled from the defaults: a weight sum of 0.75 adds 0.25 of the
        // default. At 1 or more the sum stays as it is, with no division by the weight.
        if (sums[i] < 1.0f)
            sum[i] = sum[i] + (1.0f - sums[i]) * defaults[i];
    });
}

// Additive adds w x layer; an override goes through `override`
// (OverrideLayerVector or OverrideLayerFloat).
template<class T, class Override>
void BlendLayerValues(const OffsetPtrArray<T>& defaults, const OffsetPtrArray<T>& layer,
                      const OffsetPtrArray<bool>& layerMask, bool additive, OffsetPtrArray<T>& output,
                      OffsetPtrArray<bool>& unwritten, float w, Override override)
{
    // Through plain pointers: the arrays' offsets are not read again per value.
    const T* defaultValues = defaults.data();
    const T* layerValues = layer.data();
    T* outputValues = output.data();
    bool* unwrittenFlags = unwritten.data();
    ForEachMasked(layerMask, [&](UInt32 i) {
        // The first layer to write a value starts from the default, later ones from the output so
        // far. With base 2, layer value 4 and w 0.5, an additive layer gives 2 + 0.5 * 4 = 4.
        const T base = unwrittenFlags[i] ? defaultValues[i] : outputValues[i];
        outputValues[i] = additive ? base + w * layerValues[i] : override(base, layerValues[i], w);
        // Cleared only after the base was chosen, so the next layer builds on this result instead
        // of the default.
        unwrittenFlags[i] = false;
    });
}

template<class T>
void SubtractLinear(const OffsetPtrArray<T>& reference, OffsetPtrArray<T>& values, const OffsetPtrArray<bool>& mask)
{
    ForEachMasked(mask, [&](UInt32 i) { values[i] = values[i] - reference[i]; });
}

template<class T>
void AddLinearDifference(const OffsetPtrArray<T>& a, const OffsetPtrArray<T>& b, OffsetPtrArray<T>& values,
                         const OffsetPtrArray<bool>& mask, float w)
{
    ForEachMasked(mask, [&](UInt32 i) { values[i] = values[i] + w * (a[i] - b[i]); });
}
} // namespace

void AccumulateValueArray(ValueArray& sum, ValueArrayWeights& weightSums, ValueArrayMask& touched,
                          const ValueArray& input, const ValueArrayMask& inputMask, float w)
{
    AccumulateLinear(sum.m_PositionValues, weightSums.m_PositionValues, touched.m_PositionValues,
                     input.m_PositionValues, inputMask.m_PositionValues, w);
    AccumulateLinear(sum.m_ScaleValues, weightSums.m_ScaleValues, touched.m_ScaleValues, input.m_ScaleValues,
                     inputMask.m_ScaleValues, w);
    AccumulateLinear(sum.m_FloatValues, weightSums.m_FloatValues, touched.m_FloatValues, input.m_FloatValues,
                     inputMask.m_FloatValues, w);

    // Same first-touch reset as the linear kinds, but starting from an all-zero quaternion, which
    // is not a rotation. The sum becomes usable as one only after FinishValueArrayBlend normalizes
    // it.
    ForEachMasked(inputMask.m_QuaternionValues, [&](UInt32 i) {
        if (!touched.m_QuaternionValues[i])
        {
            touched.m_QuaternionValues[i] = true;
            weightSums.m_QuaternionValues[i] = 0.0f;
            sum.m_QuaternionValues[i] = float4{};
        }
        weightSums.m_QuaternionValues[i] += w;
        float4& value = sum.m_QuaternionValues[i];
        // q and -q describe the same rotation, and adding them unaligned would cancel them out.
        // The input is therefore aligned to the running sum first.
        value = value + w * math::QuatAlign(input.m_QuaternionValues[i], value);
    });

    ForEachMasked(inputMask.m_IntValues, [&](UInt32 i) {
        if (!touched.m_IntValues[i])
        {
            touched.m_IntValues[i] = true;
            // Starting below zero lets an input with weight 0 still supply the value; starting at
            // 0 would leave the int at 0.
            weightSums.m_IntValues[i] = -1.0f;
            sum.m_IntValues[i] = 0;
        }
        // The int with the largest weight wins, since mixing ints would give values no input had.
        // Weights 0.3, 0.5, 0.5 pick the second input: the strict comparison keeps the earlier one
        // on a tie. Here the weight sum holds the largest weight, not a total.
        if (w > weightSums.m_IntValues[i])
        {
            weightSums.m_IntValues[i] = w;
            sum.m_IntValues[i] = input.m_IntValues[i];
        }
    });
}

void FinishValueArrayBlend(ValueArray& sum, const ValueArrayMask& touched, const ValueArrayWeights& weightSums,
                           const ValueArray* defaults)
{
    // Without defaults the linear sums stay as accumulated, even if their weights total less than
    // 1.
    if (defaults != nullptr)
    {
        FinishLinear(sum.m_PositionValues, touched.m_PositionValues, weightSums.m_PositionValues,
                     defaults->m_PositionValues);
        FinishLinear(sum.m_ScaleValues, touched.m_ScaleValues, weightSums.m_ScaleValues, defaults->m_ScaleValues);
        FinishLinear(sum.m_FloatValues, touched.m_FloatValues, weightSums.m_FloatValues, defaults->m_FloatValues);
    }
    ForEachMasked(touched.m_QuaternionValues, [&](UInt32 i) {
        float4& value = sum.m_QuaternionValues[i];
        const float weight = weightSums.m_QuaternionValues[i];
        if (defaults != nullptr && weight < 1.0f)
            value = value + (1.0f - weight) * math::QuatAlign(defaults->m_QuaternionValues[i], value);
        // Runs with or without defaults, because a weighted sum of quaternions is generally not of
        // unit length. Ints need no finishing step.
        value = math::QuatNormalize(value);
    });
}

// Call once per layer in order, bottom first, with the same output and unwritten mask. Values
// outside the layer's mask keep both their output and their unwritten flag, so a value no layer
// wrote can still be recognized afterwards.
void BlendValueArrayLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask,
                          bool additive, ValueArray& output, ValueArrayMask& unwritten, float w)
{
    BlendLayerValues(defaults.m_PositionValues, layer.m_PositionValues, layerMask.m_PositionValues, additive,
                     output.m_PositionValues, unwritten.m_PositionValues, w, OverrideLayerVector);
    BlendLayerValues(defaults.m_ScaleValues, layer.m_ScaleValues, layerMask.m_ScaleValues, additive,
                     output.m_ScaleValues, unwritten.m_ScaleValues, w, OverrideLayerVector);
    BlendLayerValues(defaults.m_FloatValues, layer.m_FloatValues, layerMask.m_FloatValues, additive,
                     output.m_FloatValues, unwritten.m_FloatValues, w, OverrideLayerFloat);

    const float4* defaultRotations = defaults.m_QuaternionValues.data();
    const float4* layerRotations = layer.m_QuaternionValues.data();
    float4* outputRotations = output.m_QuaternionValues.data();
    bool* unwrittenRotations = unwritten.m_QuaternionValues.data();
    ForEachMasked(layerMask.m_QuaternionValues, [&](UInt32 i) {
        // Copied by value, because the same output element is overwritten two lines further on.
        const float4 base = unwrittenRotations[i] ? defaultRotations[i] : outputRotations[i];
        const float4& value = layerRotations[i];
        // The additive rotation is multiplied on the right of the base, matching the order in
        // which SubtractValueArray forms its differences.
        outputRotations[i] = additive ? math::QuatMul(base, math::QuatWeight(value, w)) : OverrideLayerRotation(base, value, w);
        unwrittenRotations[i] = false;
    });

    ForEachMasked(layerMask.m_IntValues, [&](UInt32 i) {
        const SInt32 base = unwritten.m_IntValues[i] ? defaults.m_IntValues[i] : output.m_IntValues[i];
        // Ints take the override path even in an additive layer.
        output.m_IntValues[i] = OverrideLayerInt(base, layer.m_IntValues[i], w);
        unwritten.m_IntValues[i] = false;
    });
}

void SubtractValueArray(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    SubtractLinear(reference.m_PositionValues, values.m_PositionValues, mask.m_PositionValues);
    SubtractLinear(reference.m_ScaleValues, values.m_ScaleValues, mask.m_ScaleValues);
    SubtractLinear(reference.m_FloatValues, values.m_FloatValues, mask.m_FloatValues);
    ForEachMasked(mask.m_QuaternionValues, [&](UInt32 i) {
        float4& value = values.m_QuaternionValues[i];
        // For a unit reference the conjugate is its inverse, so the result is the rotation that,
        // multiplied on the right of the reference, gives the old value back. Normalizing removes
        // length drift from the product.
        value = math::QuatNormalize(math::QuatMul(math::QuatConj(reference.m_QuaternionValues[i]), value));
    });
}

// Adds w times the change from b to a. For floats a = 5, b = 3, w = 0.5, a value of 10 becomes 11.
// Int values are left unchanged.
void AddValueArrayDifference(const ValueArray& a, const ValueArray& b, ValueArray& values, const ValueArrayMask& mask,
                             float w)
{
    AddLinearDifference(a.m_PositionValues, b.m_PositionValues, values.m_PositionValues, mask.m_PositionValues, w);
    AddLinearDifference(a.m_ScaleValues, b.m_ScaleValues, values.m_ScaleValues, mask.m_ScaleValues, w);
    AddLinearDifference(a.m_FloatValues, b.m_FloatValues, values.m_FloatValues, mask.m_FloatValues, w);
    ForEachMasked(mask.m_QuaternionValues, [&](UInt32 i) {
        // The rotation leading from b to a, formed as in SubtractValueArray. It is weighted by w
        // and multiplied on the right of the value, so with w = 0 the value should stay as it was,
        // apart from normalization.
        const float4 difference = math::QuatMul(math::QuatConj(b.m_QuaternionValues[i]), a.m_QuaternionValues[i]);
        float4& value = values.m_QuaternionValues[i];
        value = math::QuatNormalize(math::QuatMul(value, math::QuatWeight(difference, w)));
    });
}
} // namespace torvane
