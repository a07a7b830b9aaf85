// The layer mixer's flat evaluation: the same result as the walk over the
// mixers, clip playables and layer outputs, without the intermediate value
// arrays where no one reads them.
#include <algorithm>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"
#include "Runtime/Animation/Runtime/HumanPoseOperations.h"
#include "Runtime/Animation/Runtime/PlayableMotionOutput.h"
#include "Runtime/Animation/Runtime/ValueBlend.h"

using namespace torvane;

namespace flatlayers
{
bool SameCounts(const ValueArray& a, const ValueArray& b)
{
    return a.m_IntValues.size() == b.m_IntValues.size() && a.m_FloatValues.size() == b.m_FloatValues.size() &&
           a.m_PositionValues.size() == b.m_PositionValues.size() &&
           a.m_QuaternionValues.size() == b.m_QuaternionValues.size() &&
           a.m_ScaleValues.size() == b.m_ScaleValues.size() && a.m_BoolValues.size() == b.m_BoolValues.size();
}

bool MaskFits(const ValueArrayMask& mask, const ValueArray& values)
{
    return mask.m_IntValues.size() == values.m_IntValues.size() &&
           mask.m_FloatValues.size() == values.m_FloatValues.size() &&
           mask.m_PositionValues.size() == values.m_PositionValues.size() &&
           mask.m_QuaternionValues.size() == values.m_QuaternionValues.size() &&
           mask.m_ScaleValues.size() == values.m_ScaleValues.size();
}

// What one kind of value of an override layer is laid from.
struct LayerSamples
{
    const float* sampled = nullptr;
    UInt32 sampledCount = 0;
    bool writeDefaultValues = true;
    float weight = 0.0f;
};

// Per slot what the clip's value write, the layer mask and the layer blend
// do in turn: a slot the layer leaves unmasked is skipped; the layer's value
// is the sample, or the default where the clip has no curve; it is laid
// over the base (the default while the slot is unwritten) by `override`.
// At a weight of 1 or more every override gives the layer's value, so the
// base is not read: a fully weighted first layer then leaves the defaults
// (a value per slot, per Animator) out of the frame's working set. When the
// clip samples every slot (`everySlotSampled`, from binding) and no mask
// applies, the slots are laid without a test each.
template<class Value, class Read, class Override>
void LayKind(const UInt16* map, UInt32 components, bool everySlotSampled, const LayerSamples& layer,
             const OffsetPtrArray<Value>& defaults, const OffsetPtrArray<bool>* valueMask, OffsetPtrArray<Value>& output,
             OffsetPtrArray<bool>& unwritten, Read read, Override override)
{
    const UInt32 count = unwritten.size();
    Value* values = output.data();
    bool* flags = unwritten.data();
    const bool* kept = valueMask ? valueMask->data() : nullptr;
    const UInt32 keptCount = valueMask ? valueMask->size() : 0;
    // The layer's fields in locals: the stores into the output would
    // otherwise have them read again for every slot.
    const float* sampledValues = layer.sampled;
    const UInt32 sampledCount = layer.sampledCount;
    const bool writeDefaultValues = layer.writeDefaultValues;
    const float weight = layer.weight;
    if (map == nullptr && writeDefaultValues)
        return;  // no slot of this kind is sampled or written
    // One loop per case, chosen once per layer.
    auto lay = [&]<bool replaces, bool masked, bool everySampled>() {
        for (UInt32 slot = 0; slot < count; ++slot)
        {
            const UInt32 curve = everySampled || map != nullptr ? map[slot] : kNoClipCurve;
            const bool sampled = everySampled || (curve != kNoClipCurve && curve + components <= sampledCount);
            if (!sampled && writeDefaultValues)
                continue;
            if constexpr (masked)
                if (slot < keptCount && !kept[slot])
                    continue;
            // The defaults (a record per Animator) only where a slot takes one.
            const Value value = sampled ? read(sampledValues + curve) : defaults[slot];
            if constexpr (replaces)
                values[slot] = value;
            else
                values[slot] = override(flags[slot] ? defaults[slot] : values[slot], value, weight);
            flags[slot] = false;
        }
    };
    if (kept == nullptr && everySlotSampled)
    {
        if (weight >= 1.0f)
            lay.template operator()<true, false, true>();
        else
            lay.template operator()<false, false, true>();
    }
    else if (weight >= 1.0f)
    {
        if (kept != nullptr)
            lay.template operator()<true, true, false>();
        else
            lay.template operator()<true, false, false>();
    }
    else if (kept != nullptr)
        lay.template operator()<false, true, false>();
    else
        lay.template operator()<false, false, false>();
}

// A fully weighted layer and the one above it laid at once over an
// unwritten output, both clips sampling every slot: each slot is the upper
// layer's override of the lower one's sample, as laying one and then the
// other gives, without storing and reading back the lower one's values.
// The upper weight is below 1, so `blend` is the override's blend alone.
template<class Value, class Read, class Blend>
void LayKindPair(const UInt16* lowerMap, const float* lowerSamples, const UInt16* upperMap, const float* upperSamples,
                 float upperWeight, OffsetPtrArray<Value>& output, OffsetPtrArray<bool>& unwritten, Read read,
                 Blend blend)
{
    const UInt32 count = unwritten.size();
    Value* values = output.data();
    bool* flags = unwritten.data();
    for (UInt32 slot = 0; slot < count; ++slot)
    {
        values[slot] = blend(read(lowerSamples + lowerMap[slot]), read(upperSamples + upperMap[slot]), upperWeight);
        flags[slot] = false;
    }
}

// The override of one kind of value as a type of its own, so that each
// instantiation of LayKind calls it directly (and inlines it).
template<auto Override>
struct OverrideWith
{
    template<class Value>
    Value operator()(const Value& base, const Value& value, float weight) const
    {
        return Override(base, value, weight);
    }
};

// Whether the entry's clip still has the compiled curves a sample point
// was taken from (a reloaded clip has new ones, the old gone with it).
bool StillCompiled(const AnimationClipSetEntry& entry, const Clip* clip)
{
    const ClipMuscleConstant* constant = entry.clip != nullptr ? entry.clip->GetRuntimeMuscleClip() : nullptr;
    return constant != nullptr && constant->m_Clip.Get() == clip;
}

// The curves of a stateless sample point in one of this thread's two
// scratch buffers, valid until the thread's next call with the same
// `buffer`. As in a fresh sample buffer, curves the clip does not sample
// read as 0: the sampling writes the dense curves and the constants it
// holds, so only the curves past those are zeroed (the buffer is sized for
// at least what the sampling writes).
const float* SampleAgain(const AnimationClipPlayable::SamplePoint& point, UInt32 curveCount, int buffer = 0)
{
    thread_local std::vector<float> scratch[2];
    std::vector<float>& samples = scratch[buffer];
    const Clip& clip = *point.clip;
    const UInt32 constants =
        point.constantCount > 0 ? std::min(UInt32(point.constantCount), clip.m_ConstantClip.data.size()) : 0u;
    const UInt32 written = clip.m_DenseClip.m_CurveCount + constants;
    samples.resize(std::max(curveCount, written));
    std::fill(samples.begin() + std::min(written, curveCount), samples.begin() + curveCount, 0.0f);
    AnimationClipPlayable::SampleCurvesAt(point, samples.data());
    return samples.data();
}
} // namespace flatlayers

bool AnimationLayerMixerPlayable::FindFlatLayers(const AnimationEvaluationConstant& constant,
                                                 const AnimationEvaluationInput& input, const PlayableEvalOutput& output,
                                                 int count)
{
    // The walk's evaluation is reproduced for generic outputs whose
    // unanimated values come from the constant's defaults, with every layer
    // output kept (a capture may read them).
    if (!m_FlatEvaluation || count < 1 || constant.humanoid || input.defaultValues != nullptr ||
        constant.defaultValues == nullptr || output.values == nullptr || output.mask == nullptr ||
        !m_KeepLayerOutputs || m_LayerOutputs.size() < size_t(count) ||
        (!constant.outputsShapedAsDefaults && !flatlayers::SameCounts(*constant.defaultValues, *output.values)) ||
        !flatlayers::MaskFits(*output.mask, *output.values))
        return false;
    // A single layer is evaluated whatever its weight, and flat only when it
    // plays one clip in place. Of several, those above weight 0 are: each
    // that plays one clip flat, any other by the walk (EvaluateFlat), as
    // long as one is flat.
    // Which clip a layer plays in place comes from the graph's description
    // while it holds; else the layer's nodes are read.
    const GraphBelow& below = DescribeGraphBelow();
    bool anyFlat = false;
    for (int layer = 0; layer < count; ++layer)
    {
        LayerSlot& slot = m_Slots[size_t(layer)];
        AnimationClipPlayable* clip = nullptr;
        if (count == 1 || slot.info.weight > 0.0f)
            clip = below.described ? below.InPlaceClip(layer) : InPlaceClipBelow(GetAnimationInput(layer));
        slot.flatClip = clip != nullptr && clip->IsBound() ? clip : nullptr;
        anyFlat = anyFlat || slot.flatClip != nullptr;
    }
    return anyFlat;
}

const float* AnimationLayerMixerPlayable::SampleFlatLayer(int layer, int scratch)
{
    AnimationClipPlayable& clip = *m_Slots[size_t(layer)].flatClip;
    DeferredLayer& deferred = m_Slots[size_t(layer)].deferred;
    deferred.curveCount = clip.GetSampledCurveCount();
    deferred.entry = clip.GetBoundEntry();
    deferred.writeDefaultValues = clip.GetParameters().writeDefaultValues;
    if (clip.GetStatelessSamplePoint(deferred.point))
        return flatlayers::SampleAgain(deferred.point, deferred.curveCount, scratch);
    deferred.point.clip = nullptr;
    // Zero first: a sample buffer starts so, and curves past the ones the
    // clip samples read as 0.
    deferred.samples.assign(deferred.curveCount, 0.0f);
    clip.SampleCurves(deferred.samples.data());
    return deferred.samples.data();
}

void AnimationLayerMixerPlayable::WriteFlatLayer(int layer, const AnimationEvaluationConstant& constant,
                                                 const AnimationEvaluationInput& input, PlayableEvalOutput& target)
{
    LayerSlot& slot = m_Slots[size_t(layer)];
    const AnimationLayerInfo& info = slot.info;
    ClearAnimationOutput(constant, target);
    const float* samples = SampleFlatLayer(layer, 0);
    DeferredLayer& deferred = slot.deferred;
    deferred.pending = false;
    AnimationClipPlayable& clip = *slot.flatClip;
    WriteClipSampledValues(*deferred.entry, samples, deferred.curveCount, constant.defaultValues,
                           deferred.writeDefaultValues, target);
    clip.ComputeMotion(constant, samples, target);
    clip.ApplyStartAndStopValues(constant, LayerInput(layer, input), target);
    if (info.valueMask)
        AndValueArrayMask(*target.mask, *info.valueMask);
}

void AnimationLayerMixerPlayable::LayFlatOverrides(int first, bool paired, const AnimationEvaluationConstant& constant,
                                                   PlayableEvalOutput& output)
{
    using flatlayers::LayKind;
    using flatlayers::LayKindPair;
    using Every = AnimationClipPlayable::EverySlotSampled;
    // Per layer: its motion as the walk leaves it; its values and mask wait
    // as samples (writing them out sets every mask flag).
    struct Laid
    {
        flatlayers::LayerSamples samples;
        const AnimationClipSetEntry* entry;
        const ValueArrayMask* mask;
        const Every* every;
    };
    Laid laid[2];
    const int layers = paired ? 2 : 1;
    for (int i = 0; i < layers; ++i)
    {
        LayerSlot& slot = m_Slots[size_t(first + i)];
        PlayableEvalOutput& layerOutput = *m_LayerOutputs[size_t(first + i)];
        if (constant.rootMotion && layerOutput.motion)
            InitPlayableMotionOutput(*layerOutput.motion);
        const float* sampled = SampleFlatLayer(first + i, i);
        DeferredLayer& deferred = slot.deferred;
        deferred.pending = true;
        slot.flatClip->ComputeMotion(constant, sampled, layerOutput);
        laid[i] = {{sampled, deferred.curveCount, deferred.writeDefaultValues, slot.info.weight},
                   deferred.entry,
                   slot.info.valueMask,
                   &slot.flatClip->GetEverySlotSampled()};
    }

    const ValueArray& defaults = *constant.defaultValues;
    ValueArray& values = *output.values;
    ValueArrayMask& unwritten = *output.mask;
    // One kind of value over the laid layers: in one pass where both
    // clips sample every slot, else layer by layer.
    // A pair's upper layer weighs below 1 (EvaluateFlat pairs no other).
    auto layKind = [&](UInt16* AnimationClipSetEntry::*map, UInt32 components, bool Every::*every,
                       auto ValueArray::*kind, OffsetPtrArray<bool> ValueArrayMask::*flags, auto read, auto override,
                       auto blend) {
        if (paired && laid[0].every->*every && laid[1].every->*every)
        {
            LayKindPair(laid[0].entry->*map, laid[0].samples.sampled, laid[1].entry->*map, laid[1].samples.sampled,
                        laid[1].samples.weight, values.*kind, unwritten.*flags, read, blend);
            return;
        }
        for (int i = 0; i < layers; ++i)
            LayKind(laid[i].entry->*map, components, laid[i].every->*every, laid[i].samples, defaults.*kind,
                    laid[i].mask ? &(laid[i].mask->*flags) : nullptr, values.*kind, unwritten.*flags, read, override);
    };
    auto vector3 = [](float w) {
        return [w](const float* curve) { return math::float4(curve[0], curve[1], curve[2], w); };
    };
    layKind(&AnimationClipSetEntry::positionCurves, 3, &Every::positions, &ValueArray::m_PositionValues,
            &ValueArrayMask::m_PositionValues, vector3(0.0f), flatlayers::OverrideWith<OverrideLayerVector>(),
            flatlayers::OverrideWith<BlendLayerVector>());
    layKind(&AnimationClipSetEntry::scaleCurves, 3, &Every::scales, &ValueArray::m_ScaleValues,
            &ValueArrayMask::m_ScaleValues, vector3(1.0f), flatlayers::OverrideWith<OverrideLayerVector>(),
            flatlayers::OverrideWith<BlendLayerVector>());
    layKind(&AnimationClipSetEntry::floatCurves, 1, &Every::floats, &ValueArray::m_FloatValues,
            &ValueArrayMask::m_FloatValues, [](const float* curve) { return curve[0]; },
            flatlayers::OverrideWith<OverrideLayerFloat>(), flatlayers::OverrideWith<BlendLayerFloat>());
    layKind(&AnimationClipSetEntry::rotationCurves, 4, &Every::rotations, &ValueArray::m_QuaternionValues,
            &ValueArrayMask::m_QuaternionValues,
            [](const float* curve) { return math::float4(curve[0], curve[1], curve[2], curve[3]); },
            flatlayers::OverrideWith<OverrideLayerRotation>(), flatlayers::OverrideWith<BlendLayerRotation>());
    layKind(&AnimationClipSetEntry::intCurves, 1, &Every::ints, &ValueArray::m_IntValues, &ValueArrayMask::m_IntValues,
            [](const float* curve) { return SInt32(curve[0]); }, flatlayers::OverrideWith<OverrideLayerInt>(),
            flatlayers::OverrideWith<OverrideLayerInt>());
}

void AnimationLayerMixerPlayable::EvaluateFlat(const AnimationEvaluationConstant& constant,
                                               const AnimationEvaluationInput& input, PlayableEvalOutput& output,
                                               int count)
{
    if (count == 1)
    {
        WriteFlatLayer(0, constant, input, output);
        const AnimationLayerInfo& info = m_Slots[0].info;
        CopyPlayableEvalOutput(*m_LayerOutputs[0], output, constant.rootMotion, false,
                               HumanPoseMaskOrFull(info.humanMask));
        return;
    }
    SetValueArrayMask(*output.mask, true);  // every value unwritten
    if (constant.rootMotion && output.motion)
        InitPlayableMotionOutput(*output.motion);
    // Whether a layer's clip is laid straight over the output.
    auto laysOver = [&](int layer) {
        const LayerSlot& slot = m_Slots[size_t(layer)];
        return slot.flatClip != nullptr && !slot.info.additive &&
               !slot.flatClip->HasStartAndStopValues(LayerInput(layer, input));
    };
    // The first two layers in one pass: the lower fully weighted (so that
    // it replaces every slot it samples), the upper weighted below 1.
    const LayerSlot& lower = m_Slots[0];
    const LayerSlot& upper = m_Slots[1];
    const bool pairFirstTwo = lower.info.weight >= 1.0f && upper.info.weight > 0.0f && upper.info.weight < 1.0f &&
                              lower.info.valueMask == nullptr && upper.info.valueMask == nullptr && laysOver(0) &&
                              laysOver(1);
    for (int layer = 0; layer < count; ++layer)
    {
        LayerSlot& slot = m_Slots[size_t(layer)];
        const AnimationLayerInfo& info = slot.info;
        if (!(info.weight > 0.0f))
            continue;
        PlayableEvalOutput& layerOutput = *m_LayerOutputs[size_t(layer)];
        if (pairFirstTwo && layer < 2)
        {
            if (layer == 0)
                LayFlatOverrides(0, true, constant, output);
        }
        else if (laysOver(layer))
            LayFlatOverrides(layer, false, constant, output);
        else
        {
            if (slot.flatClip != nullptr)
                WriteFlatLayer(layer, constant, input, layerOutput);
            else
            {
                EvaluateLayer(layer, constant, input, layerOutput);  // the walk's own
                slot.deferred.pending = false;
            }
            BlendValueArrayLayer(*constant.defaultValues, *layerOutput.values, *layerOutput.mask, info.additive,
                                 *output.values, *output.mask, info.weight);
        }
        if (!info.additive && constant.rootMotion && output.motion && layerOutput.motion)
            BlendPlayableMotionOutput(*output.motion, *layerOutput.motion, info.takeRootMotion, false,
                                      HumanPoseMaskOrFull(info.humanMask), info.weight);
    }
    InvertValueArrayMask(*output.mask);  // written values are the animated ones
}

void AnimationLayerMixerPlayable::WriteDeferredLayerOutputs(const AnimationEvaluationConstant& constant)
{
    for (size_t layer = 0; layer < m_Slots.size() && layer < m_LayerOutputs.size(); ++layer)
    {
        DeferredLayer& deferred = m_Slots[layer].deferred;
        if (!deferred.pending)
            continue;
        deferred.pending = false;
        const bool resample = deferred.point.clip != nullptr;
        if (resample && !flatlayers::StillCompiled(*deferred.entry, deferred.point.clip))
            continue;  // nothing left to sample again: the output keeps what it had
        PlayableEvalOutput& target = *m_LayerOutputs[layer];
        const float* samples =
            resample ? flatlayers::SampleAgain(deferred.point, deferred.curveCount) : deferred.samples.data();
        WriteClipSampledValues(*deferred.entry, samples, deferred.curveCount, constant.defaultValues,
                               deferred.writeDefaultValues, target);
        if (const ValueArrayMask* mask = m_Slots[layer].info.valueMask)
            AndValueArrayMask(*target.mask, *mask);
    }
}
