#pragma once
// The blending playables. AnimationMixerPlayable takes the weighted sum of
// its inputs (weights are not normalised; motion is finished against their
// sum); a single input at weight exactly 1 is evaluated in place.
// AnimationLayerMixerPlayable lays its inputs over each other as layers
// (override or additive, by weight, under optional masks); a single layer
// is evaluated in place and its weight is not applied; a layer of weight 0
// is not evaluated. AnimationPosePlayable plays a pose captured from its
// layer's output at the last rebinding.
//
// Threading: as AnimationPlayable; ProcessAnimation in the evaluation job.
#include "Runtime/Animation/Playables/AnimationPlayable.h"

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    void ProcessAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                          torvane::PlayableEvalOutput& output) override;
};

struct AnimationLayerInfo
{
    float weight = 0.0f;
    bool takeRootMotion = false;
    bool additive = false;
    const torvane::ValueArrayMask* valueMask = nullptr;  // null: no mask
    const torvane::HumanPoseMask* humanMask = nullptr;   // null: the input's default
};

class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    AnimationLayerMixerPlayable() { SetKind(kAnimationLayerMixerPlayableKind); }
    ~AnimationLayerMixerPlayable() override;

    void ReleaseResources() override;
    // On success the layer list follows the input count; new layers are zero.
    bool SetInputConnection(Playable* value, int port) override;
    void AllocateAnimationMemory(const AnimationEvaluationConstant& constant) override;
    void ProcessAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                          torvane::PlayableEvalOutput& output) override;

    const AnimationLayerInfo& GetLayer(int layer) const { return m_Layers[size_t(layer)]; }
    AnimationLayerInfo& GetLayer(int layer) { return m_Layers[size_t(layer)]; }
    int GetLayerCount() const { return int(m_Layers.size()); }
    // The output layer `layer` produced in the last evaluation; null before
    // memory is allocated.
    const torvane::PlayableEvalOutput* GetLayerOutput(int layer) const;

private:
    void FreeLayerOutputs();
    void EvaluateLayer(int layer, const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                       torvane::PlayableEvalOutput& output);

    std::vector<torvane::PlayableEvalOutput*> m_LayerOutputs;
    std::vector<AnimationLayerInfo> m_Layers;
    bool m_KeepLayerOutputs = true;
};

class AnimationPosePlayable : public AnimationPlayable
{
public:
    ~AnimationPosePlayable() override;

    void RequestCapture() { m_CaptureRequested = true; }
    void ReleaseResources() override;
    void AllocateAnimationMemory(const AnimationEvaluationConstant& constant) override;
    // Captures the reference into the pose when a capture is requested.
    void OnBindingsRebuilt(const AnimationEvaluationConstant& constant,
                           const torvane::PlayableEvalOutput* reference) override;
    void ProcessAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                          torvane::PlayableEvalOutput& output) override;

private:
    void FreePose();

    torvane::PlayableEvalOutput* m_Pose = nullptr;
    bool m_RootMotion = false;
    bool m_Humanoid = false;
};
