#pragma once
// Plays a RuntimeAnimatorController inside a playable graph. It owns the
// controller's run-time memory (state machines, layer weights, parameter
// values), builds a fixed sub-graph below itself (one layer mixer, one
// mixer per layer whose two inputs the state machine evaluation fills with
// the current and the next state), advances the state machines once per
// frame in PrepareFrame, sets the layer weights, and answers the parameter,
// state and layer queries the Animator forwards to it.
//
// Parameter operations return status words (AnimatorParameterStatus).
// Warnings go out under the controller's instance ID.
//
// Threading: main thread, except that the director may run PrepareFrame
// in a job when CanPrepareInJob says the update touches only this
// playable's memory and sub-graph; the per-layer mixers are then evaluated
// in the owner's evaluation job.
#include <span>
#include <vector>

#include "Runtime/Animation/Director/PlayableTraverser.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"
#include "Runtime/Animation/Playables/StateMachineBehaviourMessages.h"
#include "Runtime/Animation/Playables/SubGraphArena.h"
#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Animation/Runtime/AnimationMemory.h"
#include "Runtime/Animation/Runtime/StateMachineRecords.h"
#include "Runtime/Animation/Runtime/StatePlayables.h"

class RuntimeAnimatorController;

// What a state query answers.
struct AnimatorStateQuery
{
    UInt32 nameHash = 0;
    UInt32 pathHash = 0;
    UInt32 fullPathHash = 0;
    UInt32 tagHash = 0;
    float speed = 0.0f;
    bool loop = false;
    float normalizedTime = 0.0f;
    float duration = 0.0f;
    float speedModifier = 0.0f;
};

class AnimatorControllerPlayable : public AnimationPlayable,
                                   public IStateMachineBehaviourSender,
                                   public torvane::StateMachineMessageSender
{
public:
    enum StateInfoKind
    {
        kCurrentState = 0,
        kNextState = 1,
        kInterruptedState = 2,
    };

    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    // When different: stores it and rebuilds memory and sub-graph.
    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const { return m_Controller; }

    // True without a controller, or when the update would send no
    // behaviour message, rebuild nothing and only read the controller
    // (RuntimeAnimatorController::CanBeReadInJobs).
    bool CanPrepareInJob() const override;
    void PrepareFrame(FrameData& frame, Playable* parent) override;
    // The prepare walk below reads its description while the sub-graph
    // holds still (see PlayableTraverser).
    PlayableWalkBelow* GetPrepareWalkBelow() override { return &m_PrepareWalkBelow; }
    void OnGraphBelowChanged() override
    {
        m_PrepareWalkBelow.current = false;
        m_StateGraph.ForgetInputs();
        m_FirstInput = GetAnimationInput(0);
        m_SettledGraphHolds = false;
        m_LayerMixerWeightsGiven = false;
    }
    // On by default; off, the prepare walk reads every node (tests compare).
    void SetDescribesPrepareWalk(bool enabled)
    {
        m_PrepareWalkBelow.enabled = enabled;
        m_PrepareWalkBelow.current = false;
    }
    // On by default: a layer's weight is written to the layer mixer only
    // when it changes. Off, every update writes every layer's weight
    // (tests compare).
    void SetKeepsLayerMixerWeights(bool enabled)
    {
        m_KeepsLayerMixerWeights = enabled;
        m_LayerMixerWeightsGiven = false;
    }
    void ReleaseResources() override;
    void CollectAnimationClips(std::vector<const AnimationClip*>& clips) override;
    // Appends itself to the controller playables (with events to collect).
    // Its rebinding step (with a controller and its layer mixer) writes the
    // deferred layer outputs a pose capture waits for, and each layer's
    // mixer is walked with that layer's output as its reference; without
    // them the walk only collects events.
    void WalkBeforeEvaluation(const AnimationEvaluationWalk& walk, const torvane::PlayableEvalOutput* reference,
                              float weight) override;
    void CollectControllerPlayables(std::vector<AnimatorControllerPlayable*>& playables) override;
    Object* GetAsset() const override;
    void RegisterUsers(ObjectUserList& users) override;
    // The sub-graph below goes back to the arena it came from; the playable
    // itself to `allocator`.
    void DestroyTree(torvane::memory::Allocator& allocator) override;
    void DestroyWithAllocator(torvane::memory::Allocator& allocator) override;

    UInt32 SetFloat(UInt32 id, float value) override;
    UInt32 GetFloat(UInt32 id, float& value) override;
    UInt32 SetInteger(UInt32 id, SInt32 value) override;
    UInt32 GetInteger(UInt32 id, SInt32& value) override;
    UInt32 SetBool(UInt32 id, bool value) override;
    UInt32 GetBool(UInt32 id, bool& value) override;
    UInt32 ResetTrigger(UInt32 id) override;
    UInt32 SetTrigger(UInt32 id) override;

    // Per controller: the behaviours shared between animators themselves,
    // clones of the others (hide flags 61); `owner` is the Animator.
    void CreateStateMachineBehaviours(Object* owner) override;
    // Destroys the clones: at once, or delayed while a callback runs.
    void DestroyStateMachineBehaviours() override;

    // Whether the controller memory exists (messages can still be sent).
    bool IsValid() const override { return m_Memory != nullptr; }
    bool IsControllerValid() const override { return IsValid(); }
    bool HasStateMachineBehaviours() const override { return m_HasBehaviourInstances; }
    const std::vector<int>& GetStateMachineBehaviours() const override { return m_BehaviourInstances; }
    const StateMachineBehaviourVectorDescription* GetBehaviourDescription() const override;
    // The record state and state machine messages go out through; the owner
    // sets the Animator and the playable's script object.
    StateMachineBehaviourDispatcher& GetBehaviourDispatcher() { return m_Dispatcher; }
    // State machine messages (entry and exit of sub-state machines).
    void SendStateMachineMessage(UInt32 fullPathID, SInt32 layerIndex, SInt32 message) override;

    // False without a message when not valid; else a warning "Invalid Layer
    // Index '%d'" for a layer out of range.
    bool ValidateLayerIndex(int layer) const;
    int GetLayerCount() const;
    bool IsInTransition(int layer) const;
    bool GetStateInfo(int layer, StateInfoKind which, AnimatorStateQuery& out) const;
    torvane::StateMachineMemory* GetLayerStateMachineMemory(int layer) const;
    // Requests a state change the next update carries out. A normalised
    // time of -infinity means "no time given": a goto to the playing state
    // then does nothing, any other state starts at 0.
    void GotoState(int layer, UInt32 stateHash, float normalizedTime, float transitionDuration, float transitionTime);
    // The recorder's side: the memory laid out as one block, and a
    // recorded copy restored into it (in place when it fits), played back:
    // updates stop advancing it, and the state playables are torn down so
    // the next evaluation rebuilds them from the restored state. False when
    // no block could be had (the playable is then not valid).
    void CompactMemory();
    bool RestoreMemory(torvane::ControllerMemory& recorded);
    bool IsMemoryOneBlock() const { return m_MemoryIsBlob; }
    const torvane::ControllerMemory* GetControllerMemory() const { return m_Memory; }
    torvane::ControllerMemory* GetControllerMemory() { return m_Memory; }
    // The state machines' outputs of the last update; null before memory.
    const torvane::ControllerEvalWorkspace* GetEvalWorkspace() const { return m_Workspace; }
    const torvane::ControllerConstant* GetControllerConstant() const { return m_Constant; }
    // Advances the state machines outside the director's prepare walk (the
    // owner's forced updates).
    void UpdateStateMachines(float deltaTime);
    // Cache hints for the prepare pass, asked one binding before this
    // playable's update (on the preparing thread, from its own claim): the
    // workspace lines a settled update reads first (the record and the
    // machines' outputs) and the memory.
    void PrefetchForUpdate() const;
    // After an evaluation by the owner: the evaluation counter 1 becomes 2.
    void MarkEvaluated();
    AnimationLayerMixerPlayable* GetLayerMixer() const
    {
        AnimationPlayable* input = m_FirstInput;
        return input && input->GetKind() == kAnimationLayerMixerPlayableKind
                   ? static_cast<AnimationLayerMixerPlayable*>(input)
                   : nullptr;
    }
    const torvane::GotoStateRequest& GetGotoRequest(int layer) const { return m_Workspace->gotoRequests[size_t(layer)]; }

private:
    // The state machine evaluation's view of the sub-graph: handles are
    // AnimationPlayable pointers; its wiring never asks the owner to rebind.
    // It keeps the last few inputs it was asked for (each frame's state
    // machines ask again for their mixers' states) while no change below
    // the owner says otherwise; in one line of its own, read each frame in
    // place of the mixers' lines.
    class alignas(64) StateGraph : public torvane::StatePlayableGraph
    {
    public:
        explicit StateGraph(AnimatorControllerPlayable& owner) : m_Owner(owner) {}
        // Something below the owner changed: no kept input holds.
        void ForgetInputs()
        {
            for (SInt16& port : m_KeptPorts)
                port = -1;
        }

        SInt32 GetInputCount(torvane::PlayableHandle playable) const override;
        torvane::PlayableHandle GetInput(torvane::PlayableHandle playable, SInt32 input) const override;
        float GetInputWeight(torvane::PlayableHandle playable, SInt32 input) const override;
        void SetInputWeight(torvane::PlayableHandle playable, SInt32 input, float weight) override;
        void Connect(torvane::PlayableHandle source, torvane::PlayableHandle destination, SInt32 input) override;
        void Disconnect(torvane::PlayableHandle destination, SInt32 input) override;
        void DestroyTree(torvane::PlayableHandle playable, torvane::memory::Allocator& allocator) override;
        torvane::PlayableHandle CreateMixer(torvane::memory::Allocator& allocator) override;
        torvane::PlayableHandle CreateClipPlayable(AnimationClip* clip, torvane::memory::Allocator& allocator) override;
        torvane::PlayableHandle CreateCapturePose(torvane::memory::Allocator& allocator) override;
        void SetPlayState(torvane::PlayableHandle playable, SInt32 state) override;
        torvane::StateClipParameters* GetClipParameters(torvane::PlayableHandle playable) override;

    private:
        static constexpr int kKeptInputs = 2;
        AnimatorControllerPlayable& m_Owner;
        // Input m_KeptPorts[i] (-1: none) of m_KeptNodes[i] was m_KeptInputs[i].
        mutable torvane::PlayableHandle m_KeptNodes[kKeptInputs] = {};
        mutable torvane::PlayableHandle m_KeptInputs[kKeptInputs] = {};
        mutable SInt16 m_KeptPorts[kKeptInputs] = {-1, -1};
        mutable UInt8 m_NextKept = 0;  // the entry the next answer replaces
    };
    static_assert(sizeof(StateGraph) == 64, "the state graph is one line");

    // The update's two ways: every machine run advanced from its settled
    // state (false, changing nothing, unless all of them hold one), or the
    // full evaluation of each (false when the controller became invalid on
    // the way: nothing more may be touched).
    bool AdvanceSettledMachines(float deltaTime);
    bool EvaluateStateMachines(float deltaTime);
    // Motion sets [first, first + count)'s weights for the state durations.
    void FillMotionSetWeights(UInt32 firstMotionSet, UInt32 count, float* weights) const;
    // After a full evaluation: whether every settled state captured plays
    // on the nodes it was captured on (SettledGraphHolds) and a change to
    // any of them is told to this playable (OnGraphBelowChanged), so that
    // until then the settled frames need not read the graph.
    bool SettledGraphsAsCaptured();
    // The layer mixer's layer weights and blending modes. They are this
    // playable's to set: once given, a layer's slot is written again only
    // when its weight changes (bit for bit), until a change below (another
    // layer mixer, another layer count) asks for every layer again.
    void SetLayerMixerWeights();
    float LayerMixerWeight(UInt32 layer) const;
    void Rebuild();
    void FreeMemory();
    // Every input disconnected and destroyed (the sub-graph goes back to the arena).
    void DestroySubGraph();
    void BuildGraph();
    // The parameter's value constant, or null with the status to answer.
    const torvane::ValueConstant* FindParameter(UInt32 id, UInt32& status) const;
    UInt32 SetParameter(UInt32 id, bool (*typeMatches)(UInt32), float value);
    // Writes the default value on every failure.
    template<class Value, class Read>
    UInt32 GetParameter(UInt32 id, Value& value, bool (*typeMatches)(UInt32), Read read) const;
    bool IsDrivenByCurve(const torvane::ValueConstant& parameter) const;
    void Warn(const char* message) const;

    // What every frame's prepare and evaluation read: together in the line
    // after the base classes' (their message senders' tables).
    RuntimeAnimatorController* m_Controller = nullptr;
    const torvane::ControllerConstant* m_Constant = nullptr;
    torvane::ControllerMemory* m_Memory = nullptr;
    // The state machines' records, the goto requests, the state mixers and
    // the motion-set weights.
    torvane::ControllerEvalWorkspace* m_Workspace = nullptr;
    // Whether m_BehaviourInstances has entries (the job check and the
    // root-motion read-back ask every frame); set wherever it changes.
    bool m_HasBehaviourInstances = false;
    // A pose playable waits to capture its layer's output at the next
    // rebinding call: the layer outputs must then be written out.
    bool m_CapturePending = false;
    // Nothing below changed since a full evaluation found the settled
    // states' graphs as captured (SettledGraphsAsCaptured): cleared by
    // every change below, it stands in for reading those nodes each frame.
    bool m_SettledGraphHolds = false;
    // The layer mixer holds the weights in the workspace's
    // givenLayerWeights and the layers' blending modes (see
    // SetLayerMixerWeights); cleared by every change below.
    bool m_LayerMixerWeightsGiven = false;
    bool m_KeepsLayerMixerWeights = true;  // see SetKeepsLayerMixerWeights
    // The animation input at port 0 (the layer mixer, usually), as
    // GetAnimationInput(0) answers: set again at every change of the
    // inputs, so a frame does not read the node for it.
    AnimationPlayable* m_FirstInput = nullptr;

    // Read only when the memory or the sub-graph changes, or a message goes out.
    std::vector<int> m_BehaviourInstances;  // instance IDs
    UInt64 m_MemoryBlockSize = 0;  // bytes, of the one block when m_MemoryIsBlob
    // Bytes from the workspace's start to the end of its machines' outputs
    // (what PrefetchForUpdate asks for; kept, so that the hint does not read
    // the record it asks for); 0 without a workspace.
    UInt32 m_WorkspaceUpdateBytes = 0;
    bool m_MemoryIsBlob = false;   // compacted or restored into one block
    // Serves the workspace and its records, contiguously; freed as a whole
    // with the memory.
    static constexpr uint64_t kWorkspaceBlockSize = 1024;  // bytes; the usual controller's workspace fits
    torvane::memory::ChainedAllocator m_WorkspaceAllocator{kWorkspaceBlockSize};
    StateMachineBehaviourDispatcher m_Dispatcher;
    // Every playable below this one (layer mixer, layer mixers, state
    // playables) with its node, made and destroyed only through it (the
    // destructor tears the sub-graph down before any member goes).
    SubGraphArena m_SubGraph;
    PlayableWalkBelow m_PrepareWalkBelow;
    StateGraph m_StateGraph{*this};

public:
    // The motion-set weights the last update gave state machine `machine`.
    std::span<const float> GetMotionSetWeights(UInt32 machine) const;
};

// The node first, then its inputs; each allocates once until released.
void AllocateAnimationMemoryRecursive(AnimationPlayable* playable, const AnimationEvaluationConstant& constant);
// The inputs first, then the node.
void ReleaseResourcesRecursive(AnimationPlayable* playable);
