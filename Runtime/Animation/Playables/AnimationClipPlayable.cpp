/*
 * Plays one animation clip as a node of a playable graph. PrepareFrame moves the clip time, and
 * AllocateAnimationMemory binds the clip to its entry in the clip set, whose maps say which
 * sampled floats feed which value slot. ProcessAnimation then samples the curves into a flat float
 * buffer, spreads it over the typed slots, derives the motion and finally applies the additive and
 * loop corrections; an unbound playable writes defaults instead. The pair of previous and current
 * clip time is shared state: root motion and the event window are both computed from it.
 */
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Runtime/AvatarEvaluation.h"
#include "Runtime/Animation/Runtime/ClipRootMotion.h"
#include "Runtime/Animation/Runtime/ClipSampling.h"
#include "Runtime/Animation/Runtime/GenericBindings.h"
#include "Runtime/Animation/Runtime/HumanClipMotion.h"
#include "Runtime/Animation/Runtime/HumanPoseOperations.h"
#include "Runtime/Animation/Runtime/ValueBlend.h"

using namespace torvane;

namespace clipplayable
{
// What one evaluation writes a value slot from: the sampled curves, the
// defaults for what the clip does not animate, and the mask value those
// defaults get.
struct CurveSource
{
    const float* sampled = nullptr;
    // Zero whenever `sampled` is null, which makes Has fail for every slot, so the null pointer is
    // not read.
    UInt32 sampledCount = 0;
    const ValueArray* defaults = nullptr;
    bool unanimatedMask = false;

    // A map entry is the index of a slot's first float, and all its components must lie inside the
    // buffer: a rotation mapped to 6 reads floats 6 to 9 and needs a sampledCount of at least 10.
    // The slot itself is not checked against the map's length, so a non-null map must cover every
    // slot asked for.
    bool Has(const UInt16* map, UInt32 slot, UInt32 components) const
    {
        return map != nullptr && map[slot] != kNoClipCurve && UInt32(map[slot]) + components <= sampledCount;
    }
};

// Fills all slots of one value kind. A slot with a curve gets the sample and a true flag; one
// without gets its default, if there is one, and the flag that `source` prescribes. `read` turns
// `components` consecutive floats into the slot's type.
template<class Value, class Read>
void WriteKind(const UInt16* map, OffsetPtrArray<Value>& values, OffsetPtrArray<bool>& mask,
               const OffsetPtrArray<Value>* defaults, const CurveSource& source, UInt32 components, Read read)
{
    // Through plain pointers: the arrays' offsets are not read again per slot.
    const UInt32 count = std::min(values.size(), mask.size());
    Value* written = values.data();
    bool* flags = mask.data();
    const Value* defaultValues = defaults ? defaults->data() : nullptr;
    const UInt32 defaultCount = defaults ? defaults->size() : 0;
    for (UInt32 slot = 0; slot < count; ++slot)
    {
        if (source.Has(map, slot, components))
        {
            written[slot] = read(source.sampled + map[slot]);
            flags[slot] = true;
            continue;
        }
        // A slot beyond the defaults keeps the value it already held, yet its flag is still
        // written below.
        if (slot < defaultCount)
            written[slot] = defaultValues[slot];
        flags[slot] = source.unanimatedMask;
    }
}

// The object an object-reference curve's sample selects: the instance ID
// of that entry of the clip's referenced objects, 0 (no object) for a
// sample that names no entry.
SInt32 ObjectReferenceAt(const dynamic_array<PPtr<Object>>* references, float sample)
{
    // Written as a negated range test so that a NaN sample, which fails both comparisons, also
    // selects no object.
    if (references == nullptr || !(sample >= 0.0f && sample < float(references->size())))
        return 0;
    // The fraction is cut off, so a sample of 2.9 selects entry 2.
    const size_t index = size_t(sample);
    return index < references->size() ? (*references)[index].GetInstanceID() : 0;
}

void WriteSampledValues(const AnimationClipSetEntry& entry, const CurveSource& source, PlayableEvalOutput& output)
{
    // Values and mask are both dereferenced without a test, so the caller must supply them.
    ValueArray& values = *output.values;
    ValueArrayMask& mask = *output.mask;
    const ValueArray* defaults = source.defaults;
    WriteKind(entry.floatCurves, values.m_FloatValues, mask.m_FloatValues, defaults ? &defaults->m_FloatValues : nullptr,
              source, 1, [](const float* curve) { return curve[0]; });
    // The entry holds the list as an untyped pointer; this cast has to agree with the type it was
    // stored from.
    const auto* references = static_cast<const dynamic_array<PPtr<Object>>*>(entry.objectReferenceMapping);
    // Integer slots receive instance IDs, not the sampled number: a sample of 2 writes the ID of
    // the third referenced object. With a null list the slot gets 0 and still counts as animated.
    WriteKind(entry.intCurves, values.m_IntValues, mask.m_IntValues, defaults ? &defaults->m_IntValues : nullptr,
              source, 1, [references](const float* curve) { return ObjectReferenceAt(references, curve[0]); });
    WriteKind(entry.positionCurves, values.m_PositionValues, mask.m_PositionValues,
              defaults ? &defaults->m_PositionValues : nullptr, source, 3,
              [](const float* curve) { return math::float4(curve[0], curve[1], curve[2], 0.0f); });
    WriteKind(entry.rotationCurves, values.m_QuaternionValues, mask.m_QuaternionValues,
              defaults ? &defaults->m_QuaternionValues : nullptr, source, 4,
              [](const float* curve) { return math::float4(curve[0], curve[1], curve[2], curve[3]); });
    // Scales fill the unused fourth lane with 1, whereas positions fill it with 0.
    WriteKind(entry.scaleCurves, values.m_ScaleValues, mask.m_ScaleValues,
              defaults ? &defaults->m_ScaleValues : nullptr, source, 3,
              [](const float* curve) { return math::float4(curve[0], curve[1], curve[2], 1.0f); });
}
// Whether `map` has slots (`slots`; null for none) and each takes a curve
// whose `components` floats all lie below `sampledCount`.
bool EverySlotSampled(const UInt16* map, UInt32 slots, UInt32 components, UInt32 sampledCount)
{
    // A kind without slots reports false, so true guarantees that there is at least one slot and
    // that its map exists.
    if (map == nullptr || slots == 0)
        return false;
    // This is the same bound that CurveSource::Has applies, so after a true result Has succeeds
    // for each of these slots as long as the sampled count is the same.
    for (UInt32 slot = 0; slot < slots; ++slot)
        if (map[slot] == kNoClipCurve || map[slot] + components > sampledCount)
            return false;
    return true;
}

// Per kind, whether `entry`'s map samples every one of the clip set's
// slots of that kind.
AnimationClipPlayable::EverySlotSampled EverySlotSampled(const AnimationClipSet& set, const AnimationClipSetEntry& entry,
                                                         UInt32 sampledCount)
{
    UInt32 positions = 0, rotations = 0, scales = 0, floats = 0, ints = 0;
    // Without a value list the counts stay 0 and every flag comes out false.
    if (set.values != nullptr)
        for (const ValueConstant& value : set.values->m_ValueArray)
        {
            // Each comparison adds 0 or 1, so one pass counts the five kinds, and a value of
            // another type adds to none of them.
            positions += value.m_Type == kPositionType;
            rotations += value.m_Type == kQuaternionType;
            scales += value.m_Type == kScaleType;
            floats += value.m_Type == kFloatType;
            ints += value.m_Type == kInt32Type;
        }
    AnimationClipPlayable::EverySlotSampled every;
    // The component counts here must match those in WriteSampledValues, or a flag would promise
    // floats that the write then rejects.
    every.positions = EverySlotSampled(entry.positionCurves, positions, 3, sampledCount);
    every.rotations = EverySlotSampled(entry.rotationCurves, rotations, 4, sampledCount);
    every.scales = EverySlotSampled(entry.scaleCurves, scales, 3, sampledCount);
    every.floats = EverySlotSampled(entry.floatCurves, floats, 1, sampledCount);
    every.ints = EverySlotSampled(entry.intCurves, ints, 1, sampledCount);
    return every;
}

// Seconds from the muscle clip's start to its stop; 0 without one.
inline float Length(const ClipMuscleConstant* constant)
{
    // A clip running from 0.5 to 2.0 is 1.5 seconds long. The result can be 0, so callers test it
    // before they divide.
    return constant ? constant->m_StopTime - constant->m_StartTime : 0.0f;
}
} // namespace clipplayable

void WriteClipSampledValues(const AnimationClipSetEntry& entry, const float* sampled, UInt32 sampledCount,
                            const ValueArray* defaults, bool writeDefaultValues, PlayableEvalOutput& output)
{
    clipplayable::CurveSource source;
    source.sampled = sampled;
    // The count is dropped along with a null buffer, which sends every slot to its default.
    source.sampledCount = sampled ? sampledCount : 0;
    source.defaults = defaults;
    // With default writing on, slots without a curve carry a default but a false flag; with it
    // off, they are flagged true like the sampled ones.
    source.unanimatedMask = !writeDefaultValues;
    clipplayable::WriteSampledValues(entry, source, output);
}

AnimationClipPlayable::AnimationClipPlayable()
{
    SetKind(kAnimationClipPlayableKind);
    m_Parameters.speed = 1.0f;
    m_Parameters.writeDefaultValues = true;
}

AnimationClipPlayable::~AnimationClipPlayable()
{
    // Runs whether or not anything was allocated, so the sampling state passed on for destruction
    // may be null.
    FreeClipMemory();
}

void AnimationClipPlayable::SetClip(AnimationClip* clip)
{
    // Only the pointer changes. The clip set entry and sampling state remain those of the earlier
    // binding until FreeClipMemory has run and AllocateAnimationMemory binds again.
    m_Parameters.clip = clip;
}

void AnimationClipPlayable::PrepareFrame(FrameData& frame, Playable*)
{
    // The frame ID makes a second visit within one frame a no-op; without it, a node reached twice
    // would advance twice. A paused playable leaves both of its times as they are.
    if (GetPlayState() == kPaused || frame.frameID == m_LastFrameID)
        return;
    // The old time has to be saved before the step, because the two together form the interval
    // that motion and events are computed over. At a multiplier of 2, a frame of 0.02 seconds
    // moves the clip by 0.04.
    m_Parameters.previousClipTime = m_Parameters.clipTime;
    m_Parameters.clipTime += m_TimeMultiplier * float(frame.time - frame.lastTime);
    m_LastFrameID = frame.frameID;
}

void AnimationClipPlayable::SetTime(double time)
{
    // A jump also leaves an interval behind: at 0.4, SetTime(1.0) gives 0.4 to 1.0, and repeating
    // the call gives the empty interval 1.0 to 1.0.
    m_Parameters.previousClipTime = m_Parameters.clipTime;
    m_Parameters.clipTime = float(time);
}

const ClipMuscleConstant* AnimationClipPlayable::GetMuscleClip() const
{
    return m_Parameters.clip ? m_Parameters.clip->GetRuntimeMuscleClip() : nullptr;
}

float AnimationClipPlayable::GetClipLength() const
{
    return clipplayable::Length(GetMuscleClip());
}

float AnimationClipPlayable::MapNormalizedTime(float normalized) const
{
    return MapNormalizedTime(GetMuscleClip(), normalized);
}

// Works on the normalised scale, with 0 and 1 as the clip's ends. Looping comes from the clip, and
// the clip's own cycle offset is added to the playable's. A null constant counts as a clip that
// neither loops nor has an offset.
float AnimationClipPlayable::MapNormalizedTime(const ClipMuscleConstant* constant, float normalized) const
{
    const bool loop = constant && constant->m_LoopTime;
    const float clipOffset = constant ? constant->m_CycleOffset : 0.0f;
    float mapped = 0.0f;
    float whole = 0.0f;
    // A negative time is flagged separately through the fourth argument. The second output,
    // `whole`, is not used here.
    ComputeClipTime(loop, mapped, whole, normalized < 0.0f, normalized, 0.0f, 1.0f, clipOffset + m_Parameters.cycleOffset,
                    m_Parameters.speed);
    return mapped;
}

float AnimationClipPlayable::GetClipLocalTime() const
{
    const ClipMuscleConstant* constant = GetMuscleClip();
    if (constant == nullptr)
        return 0.0f;
    const float length = clipplayable::Length(constant);
    // A clip of zero length stays at normalised time 0 instead of dividing by zero.
    const float normalized = length != 0.0f ? m_Parameters.clipTime / length : 0.0f;
    // Scales the mapped time back to seconds on the clip's own time line: for a clip from 1.0 to
    // 3.0, a mapped time of 0.25 gives 1.0 + 0.25 * 2 = 1.5.
    return constant->m_StartTime + MapNormalizedTime(constant, normalized) * length;
}

void AnimationClipPlayable::FreeClipMemory()
{
    // Only the sampling state is owned and destroyed. The constant and the bindings point into the
    // clip and the clip set, so they are merely dropped.
    DestroyClipSamplingState(m_ClipMemory, m_Allocator);
    m_ClipMemory = nullptr;
    m_ClipConstant = nullptr;
    m_ClipBindings = nullptr;
    m_EverySlotSampled = {};
    // Lets the next AllocateAnimationMemory search the clip set afresh.
    m_MemoryAllocated = false;
}

void AnimationClipPlayable::ReleaseResources()
{
    // The clip's own memory goes first, then the base class releases its share.
    FreeClipMemory();
    AnimationPlayable::ReleaseResources();
}

void AnimationClipPlayable::DeallocateAnimationMemory()
{
    FreeClipMemory();
}

void AnimationClipPlayable::AllocateAnimationMemory(const AnimationEvaluationConstant& constant)
{
    // Repeated calls keep the existing binding, even if the clip or the clip set has changed
    // since.
    if (m_MemoryAllocated)
        return;
    const ClipMuscleConstant* muscle = m_Parameters.clip ? m_Parameters.clip->GetRuntimeMuscleClip() : nullptr;
    if (muscle != nullptr && constant.clipSet != nullptr)
        for (UInt32 i = 0; i < constant.clipSet->clipCount; ++i)
        {
            const AnimationClipSetEntry& entry = constant.clipSet->entries[i];
            // Entries are matched by clip pointer, and the first match ends the search.
            if (entry.clip != m_Parameters.clip)
                continue;
            // The entry's address is kept, so the clip set has to outlive this binding.
            m_ClipBindings = &entry;
            // An entry count of 0 means that the count is taken from the muscle clip.
            // GetSampledCurveCount repeats this rule, and the two must agree because the sampling
            // state and the sample buffer are both sized by it.
            const UInt32 curves = entry.curveCount != 0 ? entry.curveCount : ClipMuscleConstantCurveCount(*muscle);
            m_ClipConstant = muscle;
            m_ClipMemory = CreateClipSamplingState(*muscle->m_Clip, curves, m_Allocator);
            m_EverySlotSampled = clipplayable::EverySlotSampled(*constant.clipSet, entry, curves);
            break;
        }
    // Set even when no entry matched, so that the search is not repeated on each call.
    m_MemoryAllocated = true;
}

void AnimationClipPlayable::WriteUnanimated(const AnimationEvaluationConstant& constant,
                                            const AnimationEvaluationInput& input, PlayableEvalOutput& output) const
{
    // The constant's defaults are used unless default writing is off and the input brings its own
    // values.
    const bool fromConstant = m_Parameters.writeDefaultValues || input.defaultValues == nullptr;
    const ValueArray* defaults = fromConstant ? constant.defaultValues : input.defaultValues;
    clipplayable::CurveSource source;
    source.defaults = defaults;
    source.unanimatedMask = !m_Parameters.writeDefaultValues;
    // Stands for a clip without curves. As the source's sampledCount is left alone too, no slot
    // passes Has and all of them take the default path.
    static const AnimationClipSetEntry kNoCurves;
    clipplayable::WriteSampledValues(kNoCurves, source, output);
    ValueArrayMask* mask = output.mask;
    output.mask = nullptr;  // the mask is the clip's to decide, not cleared
    ClearAnimationOutput(constant, output);
    // The record belongs to the caller, so its mask pointer must be back in place before
    // returning.
    output.mask = mask;
}

UInt32 AnimationClipPlayable::GetSampledCurveCount() const
{
    // Valid only while bound, since both pointers are dereferenced without a test.
    return m_ClipBindings->curveCount != 0 ? m_ClipBindings->curveCount : ClipMuscleConstantCurveCount(*m_ClipConstant);
}

void AnimationClipPlayable::SampleCurves(float* values)
{
    // The buffer record merely wraps the caller's array, which needs room for
    // GetSampledCurveCount() floats.
    ClipSampleBuffer buffer;
    buffer.values = values;
    SampleClip(*m_ClipConstant->m_Clip, GetClipLocalTime(), *m_ClipMemory, buffer);
}

bool AnimationClipPlayable::GetStatelessSamplePoint(SamplePoint& point) const
{
    const Clip* clip = m_ClipConstant->m_Clip.Get();
    // A clip with streamed curves is refused; it has to go through SampleCurves, which uses the
    // playable's own sampling state.
    if (clip == nullptr || clip->m_StreamedClip.curveCount != 0)
        return false;
    point.clip = clip;
    point.time = GetClipLocalTime();
    // As the sampling state holds it, without reading that record (one per
    // playable) each frame.
    point.constantCount = SampledConstantCurveCount(*clip, GetSampledCurveCount());
    return true;
}

void AnimationClipPlayable::SampleCurvesAt(const SamplePoint& point, float* values)
{
    // The state is built on the stack from the point alone, and no member of the playable is read.
    // The clip behind the point must still be alive.
    ClipSamplingState state;
    state.constantCount = point.constantCount;
    ClipSampleBuffer buffer;
    buffer.values = values;
    SampleClip(*point.clip, point.time, state, buffer);
}

void AnimationClipPlayable::ComputeMotion(const AnimationEvaluationConstant& constant, const float* sampled,
                                          bool additive, PlayableEvalOutput& output)
{
    // Human motion needs a pose to write into; without one, a humanoid only continues if the
    // constant asks for root motion, and then takes the generic branch.
    const bool human = constant.humanoid && output.humanPose != nullptr;
    // The constant first: without motion the output record is not read.
    if (!(human || constant.rootMotion) || output.motion == nullptr)
        return;
    const float length = GetClipLength();
    ClipEvaluationInput clipInput;
    // These times are passed on unwrapped, so 2.5 seconds into a clip of 2 seconds gives 1.25.
    // Offset, speed and mirroring travel beside them for the evaluation to apply.
    clipInput.normalizedTime = length != 0.0f ? m_Parameters.clipTime / length : 0.0f;
    clipInput.previousNormalizedTime = length != 0.0f ? m_Parameters.previousClipTime / length : 0.0f;
    clipInput.cycleOffset = m_Parameters.cycleOffset;
    clipInput.speed = m_Parameters.speed;
    clipInput.mirror = m_Parameters.mirror;
    if (human)
    {
        // Both calls share the motion record and the sampling state, and the one for the previous
        // time comes first. The additive step has to follow them, since it replaces the root they
        // produced, and to precede the copy, so that the second pose becomes additive too.
        SampleHumanMotionAtPrevious(*m_ClipConstant, clipInput, *output.motion, *m_ClipMemory);
        EvaluateHumanClipMotion(*m_ClipConstant, clipInput, sampled, *output.motion, *output.humanPose, *m_ClipMemory);
        if (additive)
            MakeHumanPoseAdditive(sampled, *output.humanPose, *output.motion);
        // The second pose is what the layers blend into the base pose that
        // places the body (the IK base): it is the clip's pose as well.
        if (output.secondHumanPose != nullptr)
            CopyHumanPose(*output.secondHumanPose, *output.humanPose, false);
    }
    else
        ComputeGenericRootMotion(*m_ClipConstant, clipInput, *output.motion, *m_ClipMemory);
    // Written last because the additive path initialises the motion record again, which would
    // discard a weight stored earlier.
    output.motion->verticalBakeWeight = GravityWeight(constant, sampled, human);
}

void AnimationClipPlayable::MakeHumanPoseAdditive(const float* sampled, HumanPose& pose,
                                                  PlayableMotionOutput& motion) const
{
    // Laid over a base pose, the body moves by what the clip moves it from
    // its first frame: a clip that holds the body still adds no move, where
    // its whole body transform would lift the base off the ground.
    HumanPose start, current;
    HumanPoseFromDeltaStarts(*m_ClipConstant, start);
    HumanPoseFromValues(*m_ClipConstant, sampled, current);
    // Expresses the current root relative to the first frame's. With no rotation and unit scale, a
    // body at height 1.0 in the first frame and 1.2 now yields a move of 0.2.
    pose.m_RootX = math::XformInvMul(start.m_RootX, current.m_RootX);
    // Scale is forced to 1 so that the additive root carries only a move and a turn.
    pose.m_RootX.s = math::float4{1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t goal = 0; goal < pose.m_GoalArray.size(); ++goal)
        pose.m_GoalArray[goal].m_X = math::xform();
    // Starts the motion record anew, so what the clip's evaluation put there does not reach the
    // layer below.
    InitPlayableMotionOutput(motion);
}

float AnimationClipPlayable::GravityWeight(const AnimationEvaluationConstant& constant, const float* sampled,
                                           bool human) const
{
    const torvane::AnimationClipSet* set = constant.clipSet;
    // A sampled curve takes precedence over the clip's setting. A negative index means that the
    // set has no such slot.
    if (sampled != nullptr && set != nullptr && set->gravityWeightIndex >= 0 && m_ClipBindings->floatCurves != nullptr)
    {
        const UInt16 curve = m_ClipBindings->floatCurves[set->gravityWeightIndex];
        // A slot this clip does not animate, or whose curve lies beyond the sampled count, falls
        // through to the rules below.
        if (curve != torvane::kNoClipCurve && curve < GetSampledCurveCount())
            return sampled[curve];
    }
    // Without a curve, a human clip or one with a root motion node gets 1 or 0 from its own flag;
    // everything else gets the full weight.
    if (human || constant.rootMotionNode)
        return m_ClipConstant->m_LoopBlendPositionY ? 1.0f : 0.0f;
    return 1.0f;
}

void AnimationClipPlayable::ProcessAnimation(const AnimationEvaluationConstant& constant,
                                             const AnimationEvaluationInput& input, PlayableEvalOutput& output)
{
    if (!IsBound())
    {
        WriteUnanimated(constant, input, output);
        return;
    }
    const UInt32 curveCount = GetSampledCurveCount();
    memory::TorvaneAllocator temporary(kMemTempAlloc);
    ClipSampleBuffer* buffer = AllocateClipSampleBuffer(curveCount, temporary);
    if (buffer != nullptr)
        SampleCurves(buffer->values);
    // A failed allocation leaves this null, and the value slots then take their defaults.
    const float* sampled = buffer ? buffer->values : nullptr;
    const bool fromConstant = m_Parameters.writeDefaultValues || input.defaultValues == nullptr;
    // Picks the defaults by the same rule as WriteUnanimated, so bound and unbound playables fall
    // back to the same values.
    WriteClipSampledValues(*m_ClipBindings, sampled, curveCount, fromConstant ? constant.defaultValues : input.defaultValues,
                           m_Parameters.writeDefaultValues, output);
    ComputeMotion(constant, sampled, input.additive, output);
    // The buffer can only go once ComputeMotion has read it.
    DestroyClipSampleBuffer(buffer, temporary);
    // Comes last because it corrects the values and reads the mask that the steps above have
    // written.
    ApplyStartAndStopValues(constant, input, output);
}

bool AnimationClipPlayable::HasStartAndStopValues(const AnimationEvaluationInput& input) const
{
    // Needs a bound clip unless the input is additive, as the constant is read without a test.
    return input.additive || (m_ClipConstant->m_LoopTime && m_ClipConstant->m_LoopBlend);
}

void AnimationClipPlayable::ApplyStartAndStopValues(const AnimationEvaluationConstant& constant,
                                                    const AnimationEvaluationInput& input,
                                                    PlayableEvalOutput& output) const
{
    if (!HasStartAndStopValues(input) || constant.values == nullptr)
        return;
    const bool loopPose = m_ClipConstant->m_LoopTime && m_ClipConstant->m_LoopBlend;
    // The clip's first and last values in the slots it animates; the other
    // slots as sampled, so that they cancel out.
    memory::TorvaneAllocator temporary(kMemTempAlloc);
    PlayableEvalOutput* start = CreateAnimationOutput(constant, temporary);
    PlayableEvalOutput* stop = CreateAnimationOutput(constant, temporary);
    CopyValueArray(*output.values, *start->values);
    CopyValueArray(*output.values, *stop->values);
    ClipStartStopValues(*m_ClipConstant, *m_ClipBindings, *output.mask, *start->values, *stop->values);
    // Turns the pose into its offset from the first frame: a slot sampled at 7 that starts at 5 is
    // left with 2.
    if (input.additive)
        SubtractValueArray(*start->values, *output.values, *output.mask);
    if (loopPose)
    {
        // This `constant` hides the parameter of the same name; inside the block it is the muscle
        // clip.
        const ClipMuscleConstant* constant = GetMuscleClip();
        const float length = clipplayable::Length(constant);
        const float u = MapNormalizedTime(constant, length != 0.0f ? m_Parameters.clipTime / length : 0.0f);
        // Spreads the gap between the last and first values over the cycle, weighted by u: at u =
        // 0 nothing is added, at 0.25 a quarter of the gap, so the end meets the start.
        AddValueArrayDifference(*start->values, *stop->values, *output.values, *output.mask, u);
    }
    DestroyPlayableEvalOutput(stop, temporary);
    DestroyPlayableEvalOutput(start, temporary);
}

void AnimationClipPlayable::CollectAnimationClips(std::vector<const AnimationClip*>& clips)
{
    if (m_Parameters.clip)
        clips.push_back(m_Parameters.clip);
    AnimationPlayable::CollectAnimationClips(clips);
}

bool AnimationClipPlayable::HasEvents() const
{
    return m_Parameters.clip && !m_Parameters.clip->m_Events.empty();
}

// Needs a clip, because its instance ID is read without a test; WalkBeforeEvaluation ensures this
// by asking HasEvents first.
void AnimationClipPlayable::AppendEvents(std::vector<AnimationClipEventInfo>& events, float weight) const
{
    const ClipMuscleConstant* constant = GetMuscleClip();
    // A zero length is replaced by 1 so that the divisions below are defined, and the event record
    // reports that 1 as well.
    const float length = clipplayable::Length(constant) != 0.0f ? clipplayable::Length(constant) : 1.0f;
    AnimationClipEventInfo info;
    info.clip = m_Parameters.clip;
    info.stateNameHash = m_Parameters.stateNameHash;
    info.statePathHash = m_Parameters.statePathHash;
    info.stateFullPathHash = m_Parameters.stateFullPathHash;
    info.stateTagHash = m_Parameters.stateTagHash;
    info.stateDuration = m_Parameters.stateDuration;
    info.speedMultiplier = m_Parameters.speedMultiplier;
    info.stateLoops = m_Parameters.loop;
    info.clipInstanceID = m_Parameters.clip->GetInstanceID();
    info.weight = weight;
    // A multiplier of 0 counts as 1 here: speed 1.5 stays 1.5, while a multiplier of 2 makes it 3.
    // The record's own speedMultiplier keeps the raw value.
    info.speed = m_Parameters.speed * (m_Parameters.speedMultiplier != 0.0f ? m_Parameters.speedMultiplier : 1.0f);
    info.startTime = constant ? constant->m_StartTime : 0.0f;
    info.length = length;
    info.time = MapNormalizedTime(constant, m_Parameters.clipTime / length);
    // Each end is mapped on its own, so after a loop the previous time can be the larger one:
    // going from 1.9 to 2.1 seconds in a looping clip of 2 seconds, without offsets at speed 1,
    // gives about 0.95 and 0.05.
    info.previousTime = MapNormalizedTime(constant, m_Parameters.previousClipTime / length);
    // The branches exclude one another, so at most one adjustment is made to the window. The order
    // matters: with the flag set, the later cases are not looked at even if neither end was hit.
    if (m_EventFlags != kEventFlagsUnset && (m_EventFlags & kEventFlagEnds) != 0)
    {
        // Events on the clip's first and last frames fire once when the
        // time reaches an end: the previous time moves just past it.
        if (info.time == 0.0f || info.previousTime == 0.0f)
            info.previousTime = -1e-6f;
        else if (info.time == 1.0f || info.previousTime == 1.0f)
            info.previousTime = 1.000001f;
    }
    else if (info.previousTime == 0.0f && info.time > 0.0f)
    {
        // Leaving the clip's first frame (a state starting, a loop that
        // landed on it): its events are crossed too, else an event at 0
        // of a clip that does not loop would never fire.
        info.previousTime = -1e-6f;
    }
    else if (m_Parameters.previousClipTime < 0.0f && m_Parameters.clipTime >= 0.0f)
    {
        // Playing forward from before the clip's start (a state entered
        // this frame): nothing before the first frame was played, so the
        // window opens there. Mapped through a loop the previous time
        // would lie near the end and fire the last events at the start.
        info.previousTime = info.time > 0.0f ? -1e-6f : info.time;
    }
    events.push_back(info);
}

void AnimationClipPlayable::WalkBeforeEvaluation(const AnimationEvaluationWalk& walk, const PlayableEvalOutput* reference,
                                                 float weight)
{
    // Events are gathered only when the walk brings a list, and they are appended before the base
    // class continues the walk.
    if (walk.events != nullptr && HasEvents())
        AppendEvents(*walk.events, weight);
    AnimationPlayable::WalkBeforeEvaluation(walk, reference, weight);
}

Object* AnimationClipPlayable::GetAsset() const
{
    return m_Parameters.clip;
}
