#pragma once
// The playable that samples one AnimationClip. Its time advances in
// PrepareFrame by the graph's frame step (once per frame ID, never while
// paused), or is set by its owner: the controller's state evaluation
// writes the clip's time, speed, mirroring, cycle offset and the state's
// identity straight into its parameter record (GetParameters). Evaluation
// maps the time into the clip (looping, cycle offsets, playing backwards),
// samples the clip's curves and writes them into the output's value slots
// through the clip's entry of the bound clip set.
//
// Threading: as AnimationPlayable; ProcessAnimation in the evaluation job.
#include "Runtime/Animation/Playables/AnimationPlayable.h"
#include "Runtime/Animation/Runtime/StatePlayables.h"

namespace torvane
{
struct ClipMuscleConstant;
struct ClipSamplingState;
}

// A clip's sampled curves (`sampled`, `sampledCount` floats) written into
// the output's value slots through its entry of the clip set, every slot
// marked: curves the clip has take their sample, the others `defaults`
// (null: left as they are), marked animated unless the state writes
// default values.
void WriteClipSampledValues(const torvane::AnimationClipSetEntry& entry, const float* sampled, UInt32 sampledCount,
                            const torvane::ValueArray* defaults, bool writeDefaultValues,
                            torvane::PlayableEvalOutput& output);

class AnimationClipPlayable : public AnimationPlayable
{
public:
    // Event flags: 0x80 until an owner sets them; bit 0 keeps events at the
    // clip's ends, bit 1 follows the owner state's time on looping clips.
    static constexpr UInt32 kEventFlagsUnset = 0x80;
    static constexpr UInt32 kEventFlagEnds = 1;
    static constexpr UInt32 kEventFlagStateTime = 2;

    AnimationClipPlayable();
    ~AnimationClipPlayable() override;

    void SetClip(AnimationClip* clip);
    AnimationClip* GetClip() const { return m_Parameters.clip; }

    void PrepareFrame(FrameData& frame, Playable* parent) override;
    // Preparing moves only the clip's own time.
    bool PreparesItselfAlone() const override { return CanPrepareInJob(); }
    void SetTime(double time) override;
    double GetTime() const override { return m_Parameters.clipTime; }
    void ReleaseResources() override;

    void AllocateAnimationMemory(const AnimationEvaluationConstant& constant) override;
    void DeallocateAnimationMemory() override;
    void ProcessAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                          torvane::PlayableEvalOutput& output) override;
    void CollectAnimationClips(std::vector<const AnimationClip*>& clips) override;
    // Appends the clip's events (with events to collect), then walks on.
    void WalkBeforeEvaluation(const AnimationEvaluationWalk& walk, const torvane::PlayableEvalOutput* reference,
                              float weight) override;
    // Whether the clip has events for a walk to collect.
    bool HasEvents() const;
    // The clip's events at `weight`, as the walk before an evaluation
    // appends them; only when HasEvents.
    void AppendEvents(std::vector<AnimationClipEventInfo>& events, float weight) const;
    Object* GetAsset() const override;
    void SetEventFlags(UInt32 flags) override { m_EventFlags = flags; }

    // The normalised time n (time / clip length) mapped into the clip: the
    // fraction of n plus both cycle offsets when looping (1 added when the
    // fraction is negative, so the time never falls before the clip's
    // start), else n clamped to 0..1; mirrored (1 - u) for a negative speed.
    float MapNormalizedTime(float normalized) const;
    // Seconds in the clip's own time line for the current time.
    float GetClipLocalTime() const;
    float GetClipLength() const;  // 0 without a muscle clip

    // The record the state evaluation drives: time and previous time in
    // seconds, speed, mirror, cycle offset, the unanimated-values mode
    // (writeDefaultValues) and the owner state's identity.
    torvane::StateClipParameters& GetParameters() { return m_Parameters; }
    float GetPreviousTime() const { return m_Parameters.previousClipTime; }
    void SetSpeed(float speed) { m_Parameters.speed = speed; }

    // The steps of ProcessAnimation, for evaluations that keep the samples
    // themselves. Bound: the clip has memory and an entry in the clip set
    // (else an evaluation writes only unanimated values).
    bool IsBound() const { return m_ClipConstant != nullptr && m_ClipMemory != nullptr && m_ClipBindings != nullptr; }
    const torvane::AnimationClipSetEntry* GetBoundEntry() const { return m_ClipBindings; }
    UInt32 GetSampledCurveCount() const;  // bound only
    // Every curve at the current time into `values` (GetSampledCurveCount
    // floats); bound only.
    void SampleCurves(float* values);
    // What a clip without streamed curves samples from: the clip, the clip
    // time and the constant curves copied. Such samples depend on nothing
    // the playable keeps (a streamed clip's read position is the
    // playable's), so SampleCurvesAt gives them again later, while the
    // clip's constant lives.
    struct SamplePoint
    {
        const torvane::Clip* clip = nullptr;
        float time = 0.0f;  // seconds in the clip
        SInt32 constantCount = 0;
    };
    // The current time's point; false for a clip with streamed curves.
    // Bound only.
    bool GetStatelessSamplePoint(SamplePoint& point) const;
    // Every curve at `point` into `values`, as SampleCurves writes them.
    static void SampleCurvesAt(const SamplePoint& point, float* values);
    // Per value kind, whether the bound entry has value slots of the kind
    // and each takes a curve among the GetSampledCurveCount sampled ones
    // (so that an evaluation reads every slot from the samples, with no test
    // a slot). Worked out on binding; all false unbound.
    struct EverySlotSampled
    {
        bool positions = false, rotations = false, scales = false, floats = false, ints = false;
    };
    const EverySlotSampled& GetEverySlotSampled() const { return m_EverySlotSampled; }
    // The root motion (or the human motion and pose) of the current time
    // into the output, from the curves SampleCurves gave; bound only. For an
    // additive layer a humanoid's body transform is its change since the
    // clip's start, and the pose carries no goals and no motion.
    void ComputeMotion(const AnimationEvaluationConstant& constant, const float* sampled, bool additive,
                       torvane::PlayableEvalOutput& output);
    void MakeHumanPoseAdditive(const float* sampled, torvane::HumanPose& pose,
                               torvane::PlayableMotionOutput& motion) const;
    // The share of the vertical motion that the motion leaves to gravity:
    // the clip's curve of the bound gravity weight when it has one; else,
    // for a humanoid or an avatar's root-motion node, 1 when the clip bakes
    // its height into the pose and 0 when its motion carries it; else 1.
    float GravityWeight(const AnimationEvaluationConstant& constant, const float* sampled, bool human) const;
    // Whether ApplyStartAndStopValues changes anything for this input.
    bool HasStartAndStopValues(const AnimationEvaluationInput& input) const;
    // Additive inputs: the values become differences from the clip's first
    // frame. Looping clips with loop-pose correction: the difference between
    // the first and last frame is spread over the loop. Bound only.
    void ApplyStartAndStopValues(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                 torvane::PlayableEvalOutput& output) const;
    void SetCycleOffset(float offset) { m_Parameters.cycleOffset = offset; }
    void SetTimeMultiplier(float multiplier) { m_TimeMultiplier = multiplier; }

private:
    // The clip's muscle clip, null without one: each time computation looks
    // it up once and passes it on.
    const torvane::ClipMuscleConstant* GetMuscleClip() const;
    float MapNormalizedTime(const torvane::ClipMuscleConstant* constant, float normalized) const;
    void FreeClipMemory();
    void WriteUnanimated(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                         torvane::PlayableEvalOutput& output) const;

    // First, so that the flags take the base's tail padding.
    EverySlotSampled m_EverySlotSampled;
    torvane::StateClipParameters m_Parameters;
    UInt32 m_EventFlags = kEventFlagsUnset;
    float m_TimeMultiplier = 1.0f;
    UInt32 m_LastFrameID = 0xFFFFFFFFu;
    const torvane::ClipMuscleConstant* m_ClipConstant = nullptr;
    const torvane::AnimationClipSetEntry* m_ClipBindings = nullptr;
    torvane::ClipSamplingState* m_ClipMemory = nullptr;
};
