/*
 * Evaluates three blending nodes of the animation graph, each writing its result into the output
 * its caller passes in. The weighted mixer sums its inputs through one temporary output, the layer
 * mixer lays them over each other in port order, and the pose node replays a stored pose. The
 * layer mixer and the pose node need AllocateAnimationMemory before they have kept outputs or a
 * pose to work with, and both give that memory back on release or destruction. Layer outputs are
 * kept between evaluations so that they can be read afterwards, and a pose is captured during the
 * walk that precedes an evaluation.
 */
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"

#include "Runtime/Animation/Runtime/HumanPoseOperations.h"
#include "Runtime/Animation/Runtime/ValueBlend.h"

using namespace torvane;

namespace mixerplayable
{
// Used where no layer mask applies: the weighted sum and the pose copies. Layers choose their own
// mask through HumanPoseMaskOrFull.
const HumanPoseMask kFullHumanMask = FullHumanPoseMask();

// Applies `operation` to both human poses of an output and its source
// (the second only where both have one).
template<class Operation>
void ForBothHumanPoses(PlayableEvalOutput& output, const PlayableEvalOutput& source, Operation operation)
{
    // Callers that only clear or finish a pose pass the output as its own source, which reduces
    // this test to whether the output has the pose at all.
    if (output.humanPose && source.humanPose)
        operation(*output.humanPose, *source.humanPose);
    if (output.secondHumanPose && source.secondHumanPose)
        operation(*output.secondHumanPose, *source.secondHumanPose);
}
} // namespace mixerplayable

void AnimationMixerPlayable::ProcessAnimation(const AnimationEvaluationConstant& constant,
                                              const AnimationEvaluationInput& input, PlayableEvalOutput& output)
{
    // Counted first (no list is built every frame): a lone input at weight 1
    // is evaluated in place.
    int connected = 0;
    int firstPort = -1;
    // The count rises for each connected port, but firstPort is taken only while the count was
    // still 0. With ports null, A, B this gives connected 2 and firstPort 1.
    for (int port = 0; port < GetInputCount(); ++port)
        if (GetAnimationInput(port) != nullptr && connected++ == 0)
            firstPort = port;
    ClearAnimationOutput(constant, output);
    if (connected == 0)
        return;
    // The comparison is exact: a lone input at 0.5 goes through the sum below and is weighted
    // there. In place, the child writes straight to the caller's output and no temporary is
    // created.
    if (connected == 1 && GetInputWeight(firstPort) == 1.0f)
    {
        GetAnimationInput(firstPort)->ProcessAnimation(constant, input, output);
        return;
    }
    const bool withMotion = (constant.rootMotion || constant.humanoid) && output.motion;
    if (withMotion)
        ClearPlayableMotionOutputForBlend(*output.motion);
    if (constant.humanoid)
        mixerplayable::ForBothHumanPoses(output, output, [](HumanPose& sum, const HumanPose&) { ClearHumanPose(sum); });
    PlayableEvalOutput* temporary = CreateAnimationOutput(constant, m_Allocator);
    // Weights are held per value as well as in weightSum, because inputs may animate different
    // values. With A at 0.5 and B at 0.25, a value only A animates gathers 0.5, while weightSum
    // reaches 0.75.
    ValueArrayWeights* weights = CreateValueArrayWeights(*constant.values, m_Allocator);
    float weightSum = 0.0f;
    MotionTimeBlend motionTime;
    for (int port = firstPort; port < GetInputCount(); ++port)
    {
        AnimationPlayable* child = GetAnimationInput(port);
        if (child == nullptr)
            continue;
        const float weight = GetInputWeight(port);
        // The temporary is shared by every input, so it is cleared first; otherwise values of the
        // previous child could be summed again under this one's weight.
        ClearAnimationOutput(constant, *temporary);
        child->ProcessAnimation(constant, input, *temporary);
        AccumulateValueArray(*output.values, *weights, *output.mask, *temporary->values, *temporary->mask, weight);
        if (withMotion && temporary->motion)
        {
            AccumulatePlayableMotionOutput(*output.motion, *temporary->motion, constant.rootMotion, constant.humanoid,
                                           mixerplayable::kFullHumanMask, weight);
            motionTime.Add(*temporary->motion, weight);
        }
        if (constant.humanoid)
            mixerplayable::ForBothHumanPoses(output, *temporary, [w = weight](HumanPose& sum, const HumanPose& pose) {
                AccumulateHumanPose(sum, pose, w);
            });
        weightSum += weight;
    }
    if (constant.humanoid)
        mixerplayable::ForBothHumanPoses(output, output, [weightSum](HumanPose& sum, const HumanPose&) {
            FinishHumanPoseBlend(sum, weightSum);
        });
    FinishValueArrayBlend(*output.values, *output.mask, *weights, constant.defaultValues);
    if (withMotion)
    {
        NormalizePlayableMotionOutput(*output.motion, constant.rootMotion, constant.humanoid,
                                      mixerplayable::kFullHumanMask, weightSum);
        motionTime.ApplyTo(*output.motion);
    }
    DestroyValueArrayWeights(weights, m_Allocator);
    DestroyPlayableEvalOutput(temporary, m_Allocator);
}

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    FreeLayerOutputs();
}

void AnimationLayerMixerPlayable::FreeLayerOutputs()
{
    for (PlayableEvalOutput* output : m_LayerOutputs)
        DestroyPlayableEvalOutput(output, m_Allocator);
    m_LayerOutputs.clear();
    // A deferred record describes samples still owed to a kept output. With the outputs gone the
    // records must go too, while the layer settings in the same slot stay.
    for (LayerSlot& slot : m_Slots)
        slot.deferred = DeferredLayer{};
    // Lets the next AllocateAnimationMemory create the outputs again; it skips them while this is
    // set.
    m_MemoryAllocated = false;
}

void AnimationLayerMixerPlayable::ReleaseResources()
{
    FreeLayerOutputs();
    AnimationPlayable::ReleaseResources();
}

bool AnimationLayerMixerPlayable::SetInputConnection(Playable* value, int port)
{
    const bool connected = AnimationPlayable::SetInputConnection(value, port);
    // Existing layers keep their settings when the list grows. EvaluateLayer indexes the slots by
    // port without a check, so the list has to follow the input count.
    if (connected)
        m_Slots.resize(size_t(GetInputCount()));
    return connected;
}

void AnimationLayerMixerPlayable::AllocateAnimationMemory(const AnimationEvaluationConstant& constant)
{
    if (m_KeepLayerOutputs && !m_MemoryAllocated && constant.values)
        for (int layer = 0; layer < GetInputCount(); ++layer)
        {
            PlayableEvalOutput* output = CreateAnimationOutput(constant, m_Allocator);
            // A layer that is not evaluated, such as one at weight 0, then reads as the default
            // values rather than as a fresh output.
            if (constant.defaultValues)
                CopyValueArray(*constant.defaultValues, *output->values);
            m_LayerOutputs.push_back(output);
        }
    m_MemoryAllocated = true;
}

const PlayableEvalOutput* AnimationLayerMixerPlayable::GetLayerOutput(int layer) const
{
    return layer >= 0 && size_t(layer) < m_LayerOutputs.size() ? m_LayerOutputs[size_t(layer)] : nullptr;
}

void AnimationLayerMixerPlayable::EvaluateLayer(int layer, const AnimationEvaluationConstant& constant,
                                                const AnimationEvaluationInput& input, PlayableEvalOutput& output)
{
    const AnimationLayerInfo& info = m_Slots[size_t(layer)].info;
    ClearAnimationOutput(constant, output);
    if (AnimationPlayable* child = GetAnimationInput(layer))
        child->ProcessAnimation(constant, LayerInput(layer, input), output);
    // Masks are applied after the child has written, so the child needs no knowledge of them. A
    // value stays marked only if the child animated it and the layer's mask allows it.
    if (info.valueMask)
        AndValueArrayMask(*output.mask, *info.valueMask);
    if (constant.humanoid && info.humanMask && output.humanPose)
        MaskHumanPose(*output.humanPose, *info.humanMask);
}

void AnimationLayerMixerPlayable::ProcessAnimation(const AnimationEvaluationConstant& constant,
                                                   const AnimationEvaluationInput& input, PlayableEvalOutput& output)
{
    const int count = std::min(GetInputCount(), int(m_Slots.size()));
    // Reset before any path is chosen, so the walk below leaves it false: not known to be whole.
    m_LastMaskWhole = false;
    // Must run before EvaluateFlat with the same count, since it also sets the flatClip of each
    // layer.
    m_LastEvaluationFlat = FindFlatLayers(constant, input, output, count);
    if (m_LastEvaluationFlat)
    {
        EvaluateFlat(constant, input, output, count);
        return;
    }
    // Outputs are created once, at allocation. If inputs were added since, there are too few, and
    // the walk falls back to a temporary.
    const bool keep = m_KeepLayerOutputs && m_LayerOutputs.size() >= size_t(count);
    // The walk writes the kept output of every layer it evaluates.
    auto written = [this, keep](int layer) {
        if (keep && size_t(layer) < m_Slots.size())
            m_Slots[size_t(layer)].deferred.pending = false;
    };
    // The lone layer is evaluated even at weight 0. It writes to the caller's output, then is
    // copied so that GetLayerOutput still finds it.
    if (count == 1)
    {
        EvaluateLayer(0, constant, input, output);
        written(0);
        if (keep)
            CopyPlayableEvalOutput(*m_LayerOutputs[0], output, constant.rootMotion, constant.humanoid,
                                   HumanPoseMaskOrFull(m_Slots[0].info.humanMask));
        return;
    }
    // During the walk a set flag means unwritten, the reverse of the usual sense, until the
    // inversion at the end. If only the second of three values is written, 1 1 1 becomes 1 0 1 and
    // finally 0 1 0.
    SetValueArrayMask(*output.mask, true);  // every value unwritten
    if ((constant.rootMotion || constant.humanoid) && output.motion)
        InitPlayableMotionOutput(*output.motion);
    if (constant.humanoid)
        mixerplayable::ForBothHumanPoses(output, output, [](HumanPose& pose, const HumanPose&) { ResetHumanPose(pose); });
    PlayableEvalOutput* temporary = keep ? nullptr : CreateAnimationOutput(constant, m_Allocator);
    MotionTimeBlend motionTime;
    for (int layer = 0; layer < count; ++layer)
    {
        const AnimationLayerInfo& info = m_Slots[size_t(layer)].info;
        // Written as a negation so that a NaN weight is skipped along with zero and negative ones.
        // A skipped layer's kept output is left untouched.
        if (!(info.weight > 0.0f))
            continue;
        PlayableEvalOutput& layerOutput = keep ? *m_LayerOutputs[size_t(layer)] : *temporary;
        EvaluateLayer(layer, constant, input, layerOutput);
        written(layer);
        // Without default values, the output's own current values serve as the base.
        const ValueArray& defaults = constant.defaultValues ? *constant.defaultValues : *output.values;
        BlendValueArrayLayer(defaults, *layerOutput.values, *layerOutput.mask, info.additive, *output.values,
                             *output.mask, info.weight);
        // Additive layers contribute neither motion nor motion time. An override layer with
        // takeRootMotion off still blends its human motion and still counts towards the time.
        if (!info.additive && (constant.rootMotion || constant.humanoid) && output.motion && layerOutput.motion)
        {
            BlendPlayableMotionOutput(*output.motion, *layerOutput.motion, constant.rootMotion && info.takeRootMotion,
                                      constant.humanoid, HumanPoseMaskOrFull(info.humanMask), info.weight);
            motionTime.Add(*layerOutput.motion, info.weight);
        }
        if (constant.humanoid)
            mixerplayable::ForBothHumanPoses(output, layerOutput, [&info](HumanPose& pose, const HumanPose& layerPose) {
                if (info.additive)
                    AddHumanPoseLayer(pose, layerPose, HumanPoseMaskOrFull(info.humanMask), info.weight);
                else
                    BlendHumanPoseLayer(pose, layerPose, HumanPoseMaskOrFull(info.humanMask), info.weight);
            });
    }
    InvertValueArrayMask(*output.mask);  // written values are the animated ones
    if ((constant.rootMotion || constant.humanoid) && output.motion)
        output.motion->deltaTime = motionTime.Mean();
    DestroyPlayableEvalOutput(temporary, m_Allocator);
}

AnimationPosePlayable::~AnimationPosePlayable()
{
    FreePose();
}

void AnimationPosePlayable::FreePose()
{
    DestroyPlayableEvalOutput(m_Pose, m_Allocator);
    // Nulling the pointer keeps the destructor from freeing the pose a second time after
    // ReleaseResources, and lets allocation make a new one.
    m_Pose = nullptr;
    m_MemoryAllocated = false;
}

void AnimationPosePlayable::ReleaseResources()
{
    FreePose();
    AnimationPlayable::ReleaseResources();
}

void AnimationPosePlayable::AllocateAnimationMemory(const AnimationEvaluationConstant& constant)
{
    // Repeated calls keep the existing pose, so a captured one survives. The two flags are
    // remembered with it because the capture copies by them rather than by the walk's constant.
    if (m_Pose == nullptr && constant.values)
    {
        m_Pose = CreateAnimationOutput(constant, m_Allocator);
        m_RootMotion = constant.rootMotion;
        m_Humanoid = constant.humanoid;
    }
    m_MemoryAllocated = true;
}

void AnimationPosePlayable::WalkBeforeEvaluation(const AnimationEvaluationWalk& walk, const PlayableEvalOutput* reference,
                                                 float weight)
{
    // A request waits until a rebinding walk arrives with both a pose and a reference, then is
    // cleared, so one request gives one capture. The walk continues to the inputs either way.
    if (walk.constant != nullptr && m_CaptureRequested && m_Pose && reference)
    {
        CopyPlayableEvalOutput(*m_Pose, *reference, m_RootMotion, m_Humanoid, mixerplayable::kFullHumanMask);
        m_CaptureRequested = false;
    }
    AnimationPlayable::WalkBeforeEvaluation(walk, reference, weight);
}

void AnimationPosePlayable::ProcessAnimation(const AnimationEvaluationConstant& constant,
                                             const AnimationEvaluationInput&, PlayableEvalOutput& output)
{
    if (m_Pose == nullptr)
    {
        ClearAnimationOutput(constant, output);
        return;
    }
    CopyPlayableEvalOutput(output, *m_Pose, constant.rootMotion, constant.humanoid, mixerplayable::kFullHumanMask);
}
