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
// The layer mixer's flat evaluation (see FindFlatLayers): the layers that
// play one bound clip in place (a settled clip state) are sampled and,
// when they override, laid straight into the output, each such layer's
// own output left as its samples until a capture asks for it
// (WriteDeferredLayerOutputs); additive layers and clips with start and
// stop values are written out as the walk writes them; any other layer is
// walked on its own. The result is the walk's to the bit; what the rule
// refuses takes the walk.
//
// Threading: as AnimationPlayable; ProcessAnimation in the evaluation job.
#include <cstddef>

#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationPlayable.h"

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    AnimationMixerPlayable()
    {
        SetKind(kAnimationMixerPlayableKind);
        SetPreparesNothing();
    }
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
    AnimationLayerMixerPlayable()
    {
        SetKind(kAnimationLayerMixerPlayableKind);
        SetPreparesNothing();
    }
    ~AnimationLayerMixerPlayable() override;

    void ReleaseResources() override;
    // On success the layer list follows the input count; new layers are zero.
    bool SetInputConnection(Playable* value, int port) override;
    void AllocateAnimationMemory(const AnimationEvaluationConstant& constant) override;
    void ProcessAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                          torvane::PlayableEvalOutput& output) override;

    const AnimationLayerInfo& GetLayer(int layer) const { return m_Slots[size_t(layer)].info; }
    AnimationLayerInfo& GetLayer(int layer) { return m_Slots[size_t(layer)].info; }
    int GetLayerCount() const { return int(m_Slots.size()); }
    // The output layer `layer` produced in the last evaluation; null before
    // memory is allocated.
    const torvane::PlayableEvalOutput* GetLayerOutput(int layer) const;
    // Before GetLayerOutput is read: the layer outputs the last flat
    // evaluation left as samples, written out as the walk would have.
    void WriteDeferredLayerOutputs(const AnimationEvaluationConstant& constant);
    // On by default; off, every evaluation walks the inputs (tests compare).
    void SetFlatEvaluation(bool enabled) { m_FlatEvaluation = enabled; }
    // Whether the last evaluation took the flat path.
    bool WasLastEvaluationFlat() const { return m_LastEvaluationFlat; }
    // Whether the last evaluation left every flag of its output's mask set
    // (every value written), so that no unanimated value is left for the
    // defaults to fill. False where that is not known without reading the
    // flags.
    bool LeftMaskWhole() const { return m_LastMaskWhole; }

    void OnGraphBelowChanged() override { m_GraphBelow.current = false; }
    // On by default; off, the graph below is read node by node every
    // frame (tests compare).
    void SetDescribesGraphBelow(bool enabled)
    {
        m_GraphBelow.enabled = enabled;
        m_GraphBelow.current = false;
    }
    // The rebinding and event walk below the mixer (the mixer's own step
    // is its owner's), read from the graph's description rather than node
    // by node: each clip's events at its path's weight, `weight` times the
    // input weight of the owner's port `port` above the mixer. False, with
    // nothing done, where the walk must go node by node (anything but
    // mixers and clips below, a connections-changed mark not yet cleared,
    // a walk without a rebinding step).
    bool WalkBelowFromDescription(const AnimationEvaluationWalk& walk, const Playable& owner, int port, float weight);
    // After the owner's node-by-node rebinding walk below the mixer: every
    // connections-changed mark below is clear.
    void MarkWalkedBelow() { m_GraphBelow.marksClear = m_GraphBelow.current; }

private:
    // What a flat evaluation keeps of a layer in place of its output: the
    // point a clip without streamed curves was sampled at (a few bytes
    // rather than every curve, which the frame would otherwise write per
    // Animator), or else the samples themselves.
    struct DeferredLayer
    {
        AnimationClipPlayable::SamplePoint point;  // its clip null when the samples are kept
        const torvane::AnimationClipSetEntry* entry = nullptr;
        UInt32 curveCount = 0;  // the curves sampled
        bool writeDefaultValues = true;
        bool pending = false;  // the layer output is still to be written from the samples
        std::vector<float> samples;  // the clip's curves, as sampled, for a streamed clip
    };
    // Everything the mixer keeps per layer, in one record so that an
    // evaluation reads one run of lines rather than an array per field;
    // each on lines of its own, what a frame reads of it (all but the
    // streamed samples at its end) in its first.
    struct alignas(64) LayerSlot
    {
        AnimationLayerInfo info;
        AnimationClipPlayable* flatClip = nullptr;  // of the evaluation in progress: see FindFlatLayers
        DeferredLayer deferred;  // meaningful for layers with a kept output only
    };
    static_assert(offsetof(LayerSlot, deferred) + offsetof(DeferredLayer, samples) <= 64,
                  "a frame reads one line of a layer's slot");

    void FreeLayerOutputs();
    // What a layer's input is evaluated with: the caller's, additive as the layer is.
    AnimationEvaluationInput LayerInput(int layer, const AnimationEvaluationInput& input) const
    {
        AnimationEvaluationInput layerInput = input;
        layerInput.additive = m_Slots[size_t(layer)].info.additive;
        return layerInput;
    }
    void EvaluateLayer(int layer, const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                       torvane::PlayableEvalOutput& output);
    // The rule of the flat path, in one place: sets each layer's flatClip
    // (null for a layer not evaluated or walked) and answers whether
    // the flat path gives the walk's result.
    bool FindFlatLayers(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                        const torvane::PlayableEvalOutput& output, int count);
    void EvaluateFlat(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                      torvane::PlayableEvalOutput& output, int count);
    // The layer's clip into `target` as EvaluateLayer writes it.
    void WriteFlatLayer(int layer, const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                        torvane::PlayableEvalOutput& target);
    // Records in the layer's deferred record what gives its clip's samples
    // again (for a clip without streamed curves, the point it samples).
    void RecordFlatSamplePoint(int layer);
    // Samples the layer's clip as recorded; the samples stay valid until
    // the next call with the same `scratch` (0 or 1).
    const float* SampleFlatLayer(int layer, int scratch);
    // Override layers `first` and, with `paired`, the next one, their
    // samples laid straight over the output. A pair (the first at full
    // weight over the unwritten output, the second below it, neither
    // masked) blends each kind both clips sample in every slot in one pass,
    // from the clips' dense frames when that is all they sample. With
    // `wholeMaskAfter` (a pair laying every kind so, its caller then setting
    // the whole mask) the pair leaves the mask's flags as they are.
    void LayFlatOverrides(int first, bool paired, bool wholeMaskAfter, const AnimationEvaluationConstant& constant,
                          torvane::PlayableEvalOutput& output);

    // What the graph below looks like while nothing there changes (see
    // OnGraphBelowChanged): made again on first use after a change. Kept in
    // the mixer's own lines (the usual controller's graph fits): a graph
    // with more clips or layers, or deeper, is read node by node.
    struct GraphBelow
    {
        static constexpr int kMaxClips = 4;
        static constexpr int kMaxLayers = 4;
        static constexpr int kMaxEdges = 4;  // from the mixer down to a clip
        static constexpr uint8_t kNoClip = 0xFF;
        // The clip playables the walk before an evaluation reaches, in walk
        // order, each with the input ports on its path from the mixer down.
        AnimationClipPlayable* clips[kMaxClips] = {};
        uint8_t ports[kMaxClips][kMaxEdges] = {};
        uint8_t edges[kMaxClips] = {};
        // Per layer, the clip it plays in place (see FindFlatLayers), bound
        // or not: an index into `clips`, or kNoClip.
        uint8_t inPlaceClips[kMaxLayers] = {};
        uint8_t clipCount = 0;
        uint8_t layerCount = 0;
        bool enabled = true;       // see SetDescribesGraphBelow
        bool current = false;      // false: made again before it is read
        bool described = false;    // only mixers and clips below, each fed into its parent alone
        bool marksClear = false;   // no connections-changed mark below (made after a rebinding walk)

        AnimationClipPlayable* InPlaceClip(int layer) const
        {
            return inPlaceClips[layer] == kNoClip ? nullptr : clips[inPlaceClips[layer]];
        }
    };
    // The description, made again when not current.
    const GraphBelow& DescribeGraphBelow();
    // The clip playable a node plays in place, bound or not: through mixers
    // that each have one connected input at weight exactly 1 (which
    // AnimationMixerPlayable evaluates in place) down to a clip playable.
    // Null for anything else.
    static AnimationClipPlayable* InPlaceClipBelow(AnimationPlayable* node);

    std::vector<LayerSlot> m_Slots;                          // one per input
    std::vector<torvane::PlayableEvalOutput*> m_LayerOutputs;  // kept outputs, once memory is allocated
    bool m_KeepLayerOutputs = true;
    bool m_FlatEvaluation = true;
    bool m_LastEvaluationFlat = false;
    bool m_LastMaskWhole = false;
    GraphBelow m_GraphBelow;
};

class AnimationPosePlayable : public AnimationPlayable
{
public:
    ~AnimationPosePlayable() override;

    void RequestCapture() { m_CaptureRequested = true; }
    void ReleaseResources() override;
    void AllocateAnimationMemory(const AnimationEvaluationConstant& constant) override;
    // A rebinding step captures the reference into the pose when a capture
    // is requested.
    void WalkBeforeEvaluation(const AnimationEvaluationWalk& walk, const torvane::PlayableEvalOutput* reference,
                              float weight) override;
    void ProcessAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                          torvane::PlayableEvalOutput& output) override;

private:
    void FreePose();

    torvane::PlayableEvalOutput* m_Pose = nullptr;
    bool m_RootMotion = false;
    bool m_Humanoid = false;
};
