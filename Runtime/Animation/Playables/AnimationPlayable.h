#pragma once
// The native playables an animated character's graph is built from: the
// shared base AnimationPlayable adds the animation operations (memory,
// evaluation, clip and event collection, the controller parameters, the
// state machine behaviours) to Playable and forwards each one through the
// graph. Evaluation writes into a PlayableEvalOutput (values, value mask,
// motion) made for the evaluation constant of the owner.
//
// Wiring: a connection made through Playable's operations from outside
// marks the node "connections changed", which asks the owner to rebind;
// the runtime's own wiring goes through AnimationPlayable::Connect and
// Disconnect, which leave the flag clear.
//
// Ownership: playables are made with CreateAnimationPlayable from an
// allocator and given back with DestroyTree / DestroyWithAllocator.
// Threading: everything on the main thread except ProcessAnimation and the
// walk before it (WalkBeforeEvaluation), which run in the owner's
// evaluation job, one graph per job, and PrepareFrame, which the director
// may run in a job per graph: it touches only the node and the sub-graph
// below it (a node that cannot promises so through CanPrepareInJob).
#include <new>
#include <vector>

#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"

class AnimationClip;
class AnimationPlayable;
class AnimatorControllerPlayable;
class Object;
class ObjectUserList;

// What every playable of one owner's graph is evaluated against: the bound
// clips, the value slots and their defaults, and the kind of output.
struct AnimationEvaluationConstant
{
    const torvane::AnimationClipSet* clipSet = nullptr;        // bound clips; null while nothing is bound
    const torvane::ValueArrayConstant* values = nullptr;       // every value slot
    const torvane::ValueArray* defaultValues = nullptr;        // the bound properties' values at binding
    // Set by an owner that makes every output, as the defaults, from
    // `values`: their counts then match without being compared (a frame
    // need not read the defaults' record where every value is animated).
    bool outputsShapedAsDefaults = false;
    bool rootMotion = false;
    bool humanoid = false;
    bool rootMotionNode = false;  // the avatar names the node whose motion is the root motion
    SInt32 reserved[2] = {-1, -1};
};

// Per evaluation call: the caller's defaults and the layer settings.
struct AnimationEvaluationInput
{
    const torvane::ValueArray* defaultValues = nullptr;  // null: the constant's
    bool additive = false;                               // set below additive layers
    float weight = 1.0f;                                 // the motion's weight sum
    bool keepMotionUnnormalized = false;                 // leaves the motion deltas undivided
};

// One clip's contribution to the events of an evaluation.
struct AnimationClipEventInfo
{
    const AnimationClip* clip = nullptr;
    UInt32 stateNameHash = 0;
    UInt32 statePathHash = 0;
    UInt32 stateFullPathHash = 0;
    UInt32 stateTagHash = 0;
    float stateDuration = 0.0f;   // seconds at the state's present speed
    float speedMultiplier = 0.0f; // the state's speed parameter's value
    bool stateLoops = false;
    SInt32 clipInstanceID = 0;
    float weight = 0.0f;
    float speed = 1.0f;
    float time = 0.0f;          // normalised, mapped into the clip
    float previousTime = 0.0f;  // normalised, mapped into the clip
    float startTime = 0.0f;     // seconds: where the clip's normalised time 0 is
    float length = 1.0f;        // seconds from start to stop, > 0
    // The clip's events are timed in seconds: a normalised time there.
    float ClipSeconds(float normalised) const { return startTime + normalised * length; }
};

// What one walk before an evaluation does at every node it reaches (every
// connected animation input, in port order): with `constant`, the node's
// rebinding step (its connections-changed mark cleared, a requested pose
// captured from the reference output, a controller's deferred layer outputs
// written); with `events`, a clip's events appended at its path's weight
// and, with `controllers` too, each controller playable met appended. The
// evaluation asks for both in one walk; either alone is the walk of
// OnBindingsRebuilt or CollectAnimationEvents.
struct AnimationEvaluationWalk
{
    const AnimationEvaluationConstant* constant = nullptr;           // null: no rebinding step
    std::vector<AnimationClipEventInfo>* events = nullptr;           // null: no events
    std::vector<AnimatorControllerPlayable*>* controllers = nullptr; // read only with `events`
};

// Parameter status bits, ORed through a graph.
enum AnimatorParameterStatus : UInt32
{
    kParameterSucceeded = 1,
    kParameterTypeMismatch = 2,
    kParameterNotFound = 4,
    kParameterControllerInvalid = 8,
    kParameterDrivenByCurve = 16,
    kParameterNoRootPlayable = 64,  // added by the Animator: nothing to forward to
};

// The animation family's node kinds (Playable::GetKind): every animation
// playable carries one, the types the runtime looks for by kind their own.
enum AnimationPlayableKind : uint8_t
{
    kAnimationPlayableKind = 1,  // any other animation playable
    kAnimationClipPlayableKind,
    kAnimationLayerMixerPlayableKind,
    kAnimationMixerPlayableKind,
    kLastAnimationPlayableKind = kAnimationMixerPlayableKind,
};

class AnimationPlayable : public Playable
{
public:
    AnimationPlayable() { SetKind(kAnimationPlayableKind); }

    void ReleaseResources() override;
    bool SetInputConnection(Playable* value, int port) override;

    virtual void AllocateAnimationMemory(const AnimationEvaluationConstant& constant);
    // Base: every connected input into the same output, in port order.
    virtual void ProcessAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                  torvane::PlayableEvalOutput& output);
    virtual void CollectAnimationClips(std::vector<const AnimationClip*>& clips);
    // The walk before an evaluation from this node, at `weight` (the
    // product of the input weights above it); `reference` is the output a
    // requested pose capture copies.
    virtual void WalkBeforeEvaluation(const AnimationEvaluationWalk& walk, const torvane::PlayableEvalOutput* reference,
                                      float weight);
    // The rebinding steps alone.
    void OnBindingsRebuilt(const AnimationEvaluationConstant& constant, const torvane::PlayableEvalOutput* reference);
    // The events of the clips below, each at its path's weight; with
    // `controllers`, the controller playables met are appended as
    // CollectControllerPlayables would, so that one walk gives both.
    void CollectAnimationEvents(std::vector<AnimationClipEventInfo>& events, float weight,
                                std::vector<AnimatorControllerPlayable*>* controllers = nullptr);
    virtual void CollectControllerPlayables(std::vector<AnimatorControllerPlayable*>& playables);
    virtual void CreateStateMachineBehaviours(Object* owner);
    virtual void DestroyStateMachineBehaviours();
    virtual bool NeedsBindingRebuild() const;
    virtual void DeallocateAnimationMemory();
    // Links the assets the graph plays with the owner's user list, so the
    // owner hears when they change.
    virtual void RegisterUsers(ObjectUserList& users);

    virtual UInt32 SetFloat(UInt32 id, float value);
    virtual UInt32 GetFloat(UInt32 id, float& value);
    virtual UInt32 SetInteger(UInt32 id, SInt32 value);
    virtual UInt32 GetInteger(UInt32 id, SInt32& value);
    virtual UInt32 SetBool(UInt32 id, bool value);
    virtual UInt32 GetBool(UInt32 id, bool& value);
    virtual UInt32 ResetTrigger(UInt32 id);
    virtual UInt32 SetTrigger(UInt32 id);

    virtual Object* GetAsset() const { return nullptr; }
    virtual void SetEventFlags(UInt32) {}

    // DestroyTree on every input, then DestroyWithAllocator on itself (a
    // node type whose inputs live elsewhere destroys them from there).
    virtual void DestroyTree(torvane::memory::Allocator& allocator);
    // Runs the destructor and gives the memory back to `allocator`.
    virtual void DestroyWithAllocator(torvane::memory::Allocator& allocator);

    bool ConnectionsChanged() const { return m_ConnectionsChanged; }
    // Stores only when set: called on every playable each frame, and an
    // unchanged flag leaves the playable's line clean.
    void ClearConnectionsChanged()
    {
        if (m_ConnectionsChanged)
            m_ConnectionsChanged = false;
    }
    bool IsMemoryAllocated() const { return m_MemoryAllocated; }

    // The runtime's own wiring: as ConnectPlayables / DisconnectInput but
    // without asking the owner to rebind.
    static bool Connect(AnimationPlayable* source, AnimationPlayable* target, int sourceOutputPort,
                        int targetInputPort);
    static void Disconnect(AnimationPlayable* target, int port);

    // The connected input at `port` as an animation playable (told by its
    // kind), or null.
    AnimationPlayable* GetAnimationInput(int port) const;

protected:
    template<class Operation>
    UInt32 ForwardParameter(Operation operation);
    // The walk before an evaluation on into every connected input.
    void WalkInputsBeforeEvaluation(const AnimationEvaluationWalk& walk, const torvane::PlayableEvalOutput* reference,
                                    float weight);

    torvane::memory::TorvaneAllocator m_Allocator{kMemAnimation};  // everything the playable allocates
    bool m_ConnectionsChanged = false;
    bool m_MemoryAllocated = false;
    bool m_CaptureRequested = false;  // pose playables: capture at the next rebinding
};

inline AnimationPlayable* AnimationPlayable::GetAnimationInput(int port) const
{
    Playable* input = GetInput(port);
    if (!IsRealPlayable(input))
        return nullptr;
    const uint8_t kind = input->GetKind();
    return kind >= kAnimationPlayableKind && kind <= kLastAnimationPlayableKind ? static_cast<AnimationPlayable*>(input)
                                                                                : nullptr;
}

// A default-constructed playable of type T from `allocator`, in one record
// with its node: the playable from the record's first line, the node from
// the first line after it, so a walk reads the two together rather than
// from two places in the heap. The record goes back with the playable
// (DestroyWithAllocator). Null when the allocator gives nothing.
template<class T>
T* CreateAnimationPlayable(torvane::memory::Allocator& allocator)
{
    constexpr size_t kNodeAlignment = alignof(PlayableNode);
    constexpr size_t kNodeOffset = (sizeof(T) + kNodeAlignment - 1) / kNodeAlignment * kNodeAlignment;
    static_assert(alignof(T) <= kNodeAlignment);
    void* memory = allocator.Allocate(kNodeOffset + sizeof(PlayableNode), kNodeAlignment);
    if (memory == nullptr)
        return nullptr;
    T* playable = new (memory) T();
    playable->MoveToKeptNode(PlayableNodePool::MakeKeptNode(static_cast<char*>(memory) + kNodeOffset));
    return playable;
}

// Every mask entry 0; the motion reset with root motion or humanoid.
void ClearAnimationOutput(const AnimationEvaluationConstant& constant, torvane::PlayableEvalOutput& output);
// Unanimated values take the constant's defaults; with root motion the
// motion deltas are divided by the input's weight (zero for weight 0)
// unless the input keeps them.
void FinishAnimationOutput(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                           torvane::PlayableEvalOutput& output);
// Allocates an output record sized for the constant.
torvane::PlayableEvalOutput* CreateAnimationOutput(const AnimationEvaluationConstant& constant,
                                                   torvane::memory::Allocator& allocator);
