// The layer mixer's flat evaluation: the same result as the walk over the
// mixers, clip playables and layer outputs, without the intermediate value
// arrays where no one reads them.
#include <algorithm>
#include <type_traits>
#include <vector>

#include <emmintrin.h>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"
#include "Runtime/Animation/Runtime/ClipSampling.h"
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

// One slot's curves of a layer, as the `read` of its kind makes a value of
// them: from the layer's samples...
template<class Read>
struct SampledCurves
{
    const UInt16* map;
    const float* samples;
    Read read;
    auto operator()(size_t slot) const { return read(samples + map[slot]); }
    // The slot's value in a register (a vector or rotation kind).
    __m128 Lanes(size_t slot) const { return math::Load((*this)(slot)); }
};

// ...or straight from its clip's two dense frames around the sample time,
// each curve interpolated as the sampling would have stored it (the same
// bits), so that the layer's curves are never stored and read back. Only
// the slot's `kComponents` curves are read, or with `kFourLanes` (where a
// float follows every slot's last curve in the sample array) three curves
// and the float after them, in one load.
template<UInt32 kComponents, bool kFourLanes>
__m128 LoadCurves(const float* curves)
{
    static_assert(kComponents == 1 || kComponents == 3 || kComponents == 4);
    if constexpr (kComponents == 1)
        return _mm_load_ss(curves);
    else if constexpr (kComponents == 3 && !kFourLanes)
        return _mm_movelh_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(curves))),
                             _mm_load_ss(curves + 2));
    else
        return _mm_loadu_ps(curves);
}

template<UInt32 kComponents, bool kFourLanes, class Read>
struct DenseCurves
{
    const UInt16* map;
    DenseFrames frames;
    Read read;
    auto operator()(size_t slot) const { return read(Lanes(slot)); }
    // The slot's interpolated curves, the lanes past its components as
    // they come (read makes the value of them).
    __m128 Lanes(size_t slot) const
    {
        const UInt32 curve = map[slot];
        const __m128 first = LoadCurves<kComponents, kFourLanes>(frames.first + curve);
        const __m128 second = LoadCurves<kComponents, kFourLanes>(frames.second + curve);
        return _mm_add_ps(first, _mm_mul_ps(_mm_set1_ps(frames.weight), _mm_sub_ps(second, first)));
    }
};

// A slot's curves as a value of its kind, from the samples or from a
// register of interpolated curves (its lanes past the kind's components
// unread).
// The fourth component is 0 for a position, 1 for a scale; known when
// compiled, so that a position's lanes are only masked.
template<bool kScale>
struct ReadVector3
{
    static constexpr float kW = kScale ? 1.0f : 0.0f;
    math::float4 operator()(const float* curve) const { return math::float4(curve[0], curve[1], curve[2], kW); }
    math::float4 operator()(__m128 curves) const
    {
        const __m128 xyz = _mm_and_ps(curves, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
        if constexpr (kScale)
            return math::Store(_mm_or_ps(xyz, _mm_setr_ps(0.0f, 0.0f, 0.0f, kW)));
        else
            return math::Store(xyz);
    }
};
struct ReadRotation
{
    math::float4 operator()(const float* curve) const { return math::float4(curve[0], curve[1], curve[2], curve[3]); }
    math::float4 operator()(__m128 curves) const { return math::Store(curves); }
};
struct ReadFloat
{
    float operator()(const float* curve) const { return curve[0]; }
    float operator()(__m128 curves) const { return _mm_cvtss_f32(curves); }
};

// A fully weighted layer and the one above it laid at once over an
// unwritten output, both clips sampling every slot: each slot is the upper
// layer's override of the lower one's value, as laying one and then the
// other gives, without storing and reading back the lower one's values.
// The upper weight is below 1, so the kind's blend is the override's blend
// alone. The slots' flags are the caller's to mark. One layer for each kind:
// pair(lower, upper, upperWeight, output).

// Slot by slot through the kind's blend.
template<class Blend>
struct PairBlend
{
    template<class Value, class Lower, class Upper>
    void operator()(Lower lower, Upper upper, float upperWeight, OffsetPtrArray<Value>& output) const
    {
        const UInt32 count = output.size();
        Value* values = output.data();
        for (size_t slot = 0; slot < count; ++slot)
            values[slot] = Blend()(lower(slot), upper(slot), upperWeight);
    }
};

// Positions or scales: BlendLayerVector on the curves' lanes as they come,
// and the fourth component made once, of the blend (a blend of two equal
// fourth components is that component: the same bits).
struct VectorPair
{
    template<class Lower, class Upper>
    void operator()(Lower lower, Upper upper, float upperWeight, OffsetPtrArray<math::float4>& output) const
    {
        const UInt32 count = output.size();
        math::float4* values = output.data();
        const __m128 weight = _mm_set1_ps(upperWeight);
#pragma GCC unroll 2
        for (UInt32 slot = 0; slot < count; ++slot)
        {
            const __m128 base = lower.Lanes(slot);
            values[slot] = lower.read(_mm_add_ps(base, _mm_mul_ps(_mm_sub_ps(upper.Lanes(slot), base), weight)));
        }
    }
};

// Rotations, four slots at a time (BlendLayerRotations), the rest one by
// one; inlined into its caller.
struct RotationPair
{
    template<class Lower, class Upper>
    [[gnu::always_inline]] void operator()(Lower lower, Upper upper, float upperWeight,
                                           OffsetPtrArray<math::float4>& output) const
    {
        const UInt32 count = output.size();
        math::float4* values = output.data();
        size_t slot = 0;
        for (; slot + 4 <= count; slot += 4)
        {
            const __m128 bases[4] = {lower.Lanes(slot), lower.Lanes(slot + 1), lower.Lanes(slot + 2),
                                     lower.Lanes(slot + 3)};
            const __m128 layers[4] = {upper.Lanes(slot), upper.Lanes(slot + 1), upper.Lanes(slot + 2),
                                      upper.Lanes(slot + 3)};
            BlendLayerRotations(bases, layers, upperWeight, values + slot);
        }
        for (; slot < count; ++slot)
            values[slot] = BlendLayerRotation(lower(slot), upper(slot), upperWeight);
    }
};

// Whether a pair of clips lays every kind of value with slots in one pass
// (both sample every slot of it).
inline bool PairLaysEveryKind(const AnimationClipPlayable::EverySlotSampled& lower,
                              const AnimationClipPlayable::EverySlotSampled& upper, const ValueArrayMask& mask)
{
    auto lays = [](const OffsetPtrArray<bool>& flags, bool lowerEvery, bool upperEvery) {
        return flags.size() == 0 || (lowerEvery && upperEvery);
    };
    return lays(mask.m_PositionValues, lower.positions, upper.positions) &&
           lays(mask.m_QuaternionValues, lower.rotations, upper.rotations) &&
           lays(mask.m_ScaleValues, lower.scales, upper.scales) && lays(mask.m_FloatValues, lower.floats, upper.floats) &&
           lays(mask.m_IntValues, lower.ints, upper.ints);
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
    // output kept (a capture may read them). Layers laid over each other
    // carry no object references: each clip's samples select objects of
    // its own, which only a clip's value write looks up.
    if (!m_FlatEvaluation || count < 1 || constant.humanoid || input.defaultValues != nullptr ||
        constant.defaultValues == nullptr || (count > 1 && constant.defaultValues->m_IntValues.size() != 0) ||
        output.values == nullptr || output.mask == nullptr ||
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

void AnimationLayerMixerPlayable::RecordFlatSamplePoint(int layer)
{
    AnimationClipPlayable& clip = *m_Slots[size_t(layer)].flatClip;
    DeferredLayer& deferred = m_Slots[size_t(layer)].deferred;
    deferred.curveCount = clip.GetSampledCurveCount();
    deferred.entry = clip.GetBoundEntry();
    deferred.writeDefaultValues = clip.GetParameters().writeDefaultValues;
    if (!clip.GetStatelessSamplePoint(deferred.point))
        deferred.point.clip = nullptr;
}

const float* AnimationLayerMixerPlayable::SampleFlatLayer(int layer, int scratch)
{
    DeferredLayer& deferred = m_Slots[size_t(layer)].deferred;
    if (deferred.point.clip != nullptr)
        return flatlayers::SampleAgain(deferred.point, deferred.curveCount, scratch);
    // Zero first: a sample buffer starts so, and curves past the ones the
    // clip samples read as 0.
    deferred.samples.assign(deferred.curveCount, 0.0f);
    m_Slots[size_t(layer)].flatClip->SampleCurves(deferred.samples.data());
    return deferred.samples.data();
}

void AnimationLayerMixerPlayable::WriteFlatLayer(int layer, const AnimationEvaluationConstant& constant,
                                                 const AnimationEvaluationInput& input, PlayableEvalOutput& target)
{
    LayerSlot& slot = m_Slots[size_t(layer)];
    const AnimationLayerInfo& info = slot.info;
    ClearAnimationOutput(constant, target);
    RecordFlatSamplePoint(layer);
    const float* samples = SampleFlatLayer(layer, 0);
    DeferredLayer& deferred = slot.deferred;
    deferred.pending = false;
    AnimationClipPlayable& clip = *slot.flatClip;
    WriteClipSampledValues(*deferred.entry, samples, deferred.curveCount, constant.defaultValues,
                           deferred.writeDefaultValues, target);
    clip.ComputeMotion(constant, samples, LayerInput(layer, input).additive, target);
    clip.ApplyStartAndStopValues(constant, LayerInput(layer, input), target);
    if (info.valueMask)
        AndValueArrayMask(*target.mask, *info.valueMask);
}

void AnimationLayerMixerPlayable::LayFlatOverrides(int first, bool paired, bool wholeMaskAfter,
                                                   const AnimationEvaluationConstant& constant, PlayableEvalOutput& output)
{
    using flatlayers::LayKind;
    using Every = AnimationClipPlayable::EverySlotSampled;
    const ValueArray& defaults = *constant.defaultValues;
    ValueArray& values = *output.values;
    ValueArrayMask& unwritten = *output.mask;
    // Per layer: its motion as the walk leaves it; its values and mask wait
    // as the point its clip was sampled at, or as samples (writing them out
    // sets every mask flag).
    struct Laid
    {
        flatlayers::LayerSamples samples;
        const AnimationClipSetEntry* entry;
        const ValueArrayMask* mask;
        const Every* every;
        DenseFrames frames;  // when the pair reads its clip's dense frames
        bool floatPastFrames;  // the sample array holds a float past the second frame's curves
    };
    Laid laid[2];
    const int layers = paired ? 2 : 1;
    for (int i = 0; i < layers; ++i)
    {
        LayerSlot& slot = m_Slots[size_t(first + i)];
        RecordFlatSamplePoint(first + i);
        slot.deferred.pending = true;
        // The entry from the clip rather than the record just written: read
        // back beside the sample point's fields, stored separately a moment
        // before, it would wait for those stores to reach the cache.
        laid[i] = {{nullptr, slot.deferred.curveCount, slot.deferred.writeDefaultValues, slot.info.weight},
                   slot.flatClip->GetBoundEntry(),
                   slot.info.valueMask,
                   &slot.flatClip->GetEverySlotSampled(),
                   {},
                   false};
    }
    // Whether the pair lays kind `every` in one pass (both clips sample
    // every slot of it).
    auto pairLays = [&](bool Every::*every) { return paired && laid[0].every->*every && laid[1].every->*every; };
    // A pair that lays every kind with slots in one pass, both clips
    // sampling only dense curves, reads the dense frames directly.
    auto readsDenseFrames = [&](const DeferredLayer& deferred, Laid& layer) {
        if (deferred.point.clip == nullptr || deferred.point.constantCount > 0)
            return false;
        const DenseClip& dense = deferred.point.clip->m_DenseClip;
        layer.frames = FindDenseFrames(dense, deferred.point.time);
        if (layer.frames.first == nullptr)
            return false;
        layer.floatPastFrames = layer.frames.second + dense.m_CurveCount < dense.m_SampleArray.end();
        return true;
    };
    const bool direct = paired &&
                        (wholeMaskAfter || flatlayers::PairLaysEveryKind(*laid[0].every, *laid[1].every, unwritten)) &&
                        readsDenseFrames(m_Slots[size_t(first)].deferred, laid[0]) &&
                        readsDenseFrames(m_Slots[size_t(first + 1)].deferred, laid[1]);
    // A slot's last curve is at most the clip's last dense one, so where a
    // float follows the second frame's curves a four-lane load at any slot
    // of either frame stays inside the sample array.
    const bool fourLanes = direct && laid[0].floatPastFrames && laid[1].floatPastFrames;
    for (int i = 0; i < layers; ++i)
    {
        if (!direct)
            laid[i].samples.sampled = SampleFlatLayer(first + i, i);
        // A flat evaluation is never humanoid: without root motion there is
        // no motion to compute, and the layer's output is not read.
        if (!constant.rootMotion)
            continue;
        PlayableEvalOutput& layerOutput = *m_LayerOutputs[size_t(first + i)];
        if (layerOutput.motion)
            InitPlayableMotionOutput(*layerOutput.motion);
        // Generic motion reads no samples.
        m_Slots[size_t(first + i)].flatClip->ComputeMotion(constant, laid[i].samples.sampled, false, layerOutput);
    }

    // One kind of value over the laid layers: in one pass where both
    // clips sample every slot, else layer by layer.
    // A pair's upper layer weighs below 1 (EvaluateFlat pairs no other).
    auto layKind = [&](UInt16* AnimationClipSetEntry::*map, auto components, bool Every::*every,
                       auto ValueArray::*kind, OffsetPtrArray<bool> ValueArrayMask::*flags, auto read, auto override,
                       auto layPair) {
        if ((unwritten.*flags).size() == 0)
            return;  // no slot of this kind
        if (pairLays(every))
        {
            const float weight = laid[1].samples.weight;
            auto layDense = [&]<bool kFourLanes>() {
                using Curves = flatlayers::DenseCurves<decltype(components)::value, kFourLanes, decltype(read)>;
                layPair(Curves{laid[0].entry->*map, laid[0].frames, read},
                        Curves{laid[1].entry->*map, laid[1].frames, read}, weight, values.*kind);
            };
            if (direct && fourLanes && decltype(components)::value == 3)
                layDense.template operator()<true>();
            else if (direct)
                layDense.template operator()<false>();
            else
                layPair(flatlayers::SampledCurves<decltype(read)>{laid[0].entry->*map, laid[0].samples.sampled, read},
                        flatlayers::SampledCurves<decltype(read)>{laid[1].entry->*map, laid[1].samples.sampled, read},
                        weight, values.*kind);
            if (!wholeMaskAfter)
                std::fill_n((unwritten.*flags).data(), (unwritten.*flags).size(), false);
            return;
        }
        for (int i = 0; i < layers; ++i)
            LayKind(laid[i].entry->*map, components(), laid[i].every->*every, laid[i].samples, defaults.*kind,
                    laid[i].mask ? &(laid[i].mask->*flags) : nullptr, values.*kind, unwritten.*flags, read, override);
    };
    using One = std::integral_constant<UInt32, 1>;
    using Three = std::integral_constant<UInt32, 3>;
    using Four = std::integral_constant<UInt32, 4>;
    layKind(&AnimationClipSetEntry::positionCurves, Three(), &Every::positions, &ValueArray::m_PositionValues,
            &ValueArrayMask::m_PositionValues, flatlayers::ReadVector3<false>(), flatlayers::OverrideWith<OverrideLayerVector>(),
            flatlayers::VectorPair());
    layKind(&AnimationClipSetEntry::scaleCurves, Three(), &Every::scales, &ValueArray::m_ScaleValues,
            &ValueArrayMask::m_ScaleValues, flatlayers::ReadVector3<true>(), flatlayers::OverrideWith<OverrideLayerVector>(),
            flatlayers::VectorPair());
    layKind(&AnimationClipSetEntry::floatCurves, One(), &Every::floats, &ValueArray::m_FloatValues,
            &ValueArrayMask::m_FloatValues, flatlayers::ReadFloat(),
            flatlayers::OverrideWith<OverrideLayerFloat>(),
            flatlayers::PairBlend<flatlayers::OverrideWith<BlendLayerFloat>>());
    layKind(&AnimationClipSetEntry::rotationCurves, Four(), &Every::rotations, &ValueArray::m_QuaternionValues,
            &ValueArrayMask::m_QuaternionValues, flatlayers::ReadRotation(),
            flatlayers::OverrideWith<OverrideLayerRotation>(), flatlayers::RotationPair());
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
    // Such a pair alone, laying every kind in one pass, writes every value:
    // the mask is then set whole once, not marked flag by flag and inverted.
    const bool pairWritesEveryValue =
        count == 2 && pairFirstTwo &&
        flatlayers::PairLaysEveryKind(lower.flatClip->GetEverySlotSampled(), upper.flatClip->GetEverySlotSampled(),
                                      *output.mask);
    if (!pairWritesEveryValue)
        SetValueArrayMask(*output.mask, true);  // every value unwritten
    MotionTimeBlend motionTime;
    for (int layer = 0; layer < count; ++layer)
    {
        LayerSlot& slot = m_Slots[size_t(layer)];
        const AnimationLayerInfo& info = slot.info;
        if (!(info.weight > 0.0f))
            continue;
        // The layer's output is read only where it is written or its motion
        // blended (its address one more record to fetch for each Animator).
        if (pairFirstTwo && layer < 2)
        {
            if (layer == 0)
                LayFlatOverrides(0, true, pairWritesEveryValue, constant, output);
        }
        else if (laysOver(layer))
            LayFlatOverrides(layer, false, false, constant, output);
        else
        {
            PlayableEvalOutput& layerOutput = *m_LayerOutputs[size_t(layer)];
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
        if (info.additive || !constant.rootMotion || !output.motion)
            continue;
        if (const PlayableMotionOutput* motion = m_LayerOutputs[size_t(layer)]->motion)
        {
            BlendPlayableMotionOutput(*output.motion, *motion, info.takeRootMotion, false,
                                      HumanPoseMaskOrFull(info.humanMask), info.weight);
            motionTime.Add(*motion, info.weight);
        }
    }
    if (constant.rootMotion && output.motion)
        output.motion->deltaTime = motionTime.Mean();
    m_LastMaskWhole = pairWritesEveryValue;
    if (pairWritesEveryValue)
        SetValueArrayMask(*output.mask, true);
    else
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
