#pragma once
// Animator: the component that animates a game object's hierarchy from an
// animator controller and, optionally, a rig description (class 95, base
// DirectorPlayer). Here its stored settings, its lifecycle towards the
// update managers, and its run-time data (lazy: clearing only frees, the
// next user rebinds):
//   the avatar binding: the skeleton bound to the hierarchy, the avatar
//     memory, the evaluation input, output and workspace;
//   the controller binding: the controller's clip binding set (or one built
//     from the clips of a root playable bound from elsewhere) bound to the
//     hierarchy's transforms and fields, the per-clip sampling memory, and
//     the evaluation constant every playable of the graph is evaluated with;
//   the graph: the controller playable played as this player's root, its
//     state machine behaviours sent with this Animator;
//   the user links that tell it when its avatar, controller or clips change.
// Also the visibility culling that decides from the renderers under it
// whether it needs updating at all; the evaluation fence that readers of
// its pose synchronise on; and the class set-up (the renames of the
// constant blobs it reads, the curve attribute names, its messages).
//
// The frame update (AnimatorUpdate.cpp) runs every Animator of a director
// stage together: the controller pass evaluates the graphs in one job group,
// then fires the events and applies the root motion; the pose pass runs the
// humanoid IK layers and writes the pose in job groups, then the floats,
// object references and transform notifications on the main thread.
//
// Threading: main thread; the fence is handed to the skinning jobs that
// read the pose, and the evaluation records are read and written by this
// Animator's own evaluation and write jobs (one job per Animator, every
// group waited for before the main thread goes on).
#include <cstdint>
#include <vector>

#include "Runtime/Animation/Runtime/Xform.h"

#include "Runtime/Animation/Animator/AvatarPlayback.h"
#include "Runtime/Animation/Director/DirectorPlayer.h"
#include "Runtime/Animation/Playables/AnimationPlayable.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Player/ObjectUserList.h"
#include "Runtime/Serialize/Transfer/BlobAllocator.h"

class Avatar;
class AnimatorBindingConstant;
class AnimatorControllerPlayable;
class AvatarTransformBinding;
class Renderer;
class RuntimeAnimatorController;
class Transform;
struct AnimatorEvaluationWorkspace;
struct ClipBindingSet;
namespace torvane
{
struct AvatarConstant;
struct AvatarMemory;
struct AvatarEvalInput;
struct AvatarEvalOutput;
struct AvatarEvalWorkspace;
struct SkeletonPose;
struct AnimationClipSetMemory;
struct ControllerConstant;
}

class Animator : public DirectorPlayer
{
public:
    static constexpr int kClassID = kClassID_Animator;

    enum CullingMode
    {
        kCullingAlwaysAnimate = 0,
        kCullingUpdateTransformsWhileVisible = 1, // invisible: state machines, events and root motion only
        kCullingCompletely = 2,                   // invisible: nothing after the first evaluation
    };
    enum UpdateMode
    {
        kUpdateNormal = 0,        // frame time
        kUpdateAnimatePhysics = 1, // fixed step
        kUpdateUnscaledTime = 2,
    };

    Animator(MemLabelIdentifier label, int mode) : DirectorPlayer(label, mode), m_Recorder(label) {}
    ~Animator() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // The renames of the avatar and controller constants, of "StateConstant"
    // ("m_ID" is now "m_PathID"), the curve attribute names and the
    // Animator's message handlers.
    static void InitializeClass();
    // Empties the curve attribute names.
    static void CleanupClass();

    // Culling mode 0, no root motion, normal update, a transform hierarchy;
    // the velocity blending and the constant-clip optimisation are kept.
    void ResetToDefaults() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override {}
    void Deactivate(int mode) override;
    void CleanupBeforeDestroy() override;
    void FixedUpdate() override {}
    // Also keeps the enabled flag's copy on the loop line in step.
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    // Leaving the managers clears the run-time data, which stops the graph.
    void RemoveFromManager() override;
    // 2 (unscaled clock) for update mode 2, else 1 (frame clock).
    int GetTimeUpdateMode() const override;
    // Stage 0 for update mode 1, else stage 2; nothing without a graph.
    void ApplyUpdateStage() override;

    // Tells the event listeners (kind kObjectEventAnimatorCleared), waits
    // for the jobs reading the pose, releases the avatar binding (and the
    // empty constant made for a missing avatar) and the controller binding,
    // frees the graph's memory and the controller playable's resources,
    // destroys the state machine behaviours, stops the graph while the
    // Animator is not in the update managers, and drops the user links.
    // The stored settings are untouched.
    void ClearRuntime();
    // Clears, then binds the avatar, the controller and the controller
    // playable again; nothing on an inactive game object.
    void Rebind();
    // The avatar's constant, or an empty one owned by this Animator when
    // there is none: its skeleton is bound from the transform the root
    // search finds (the Animator's own when none), by path in a full
    // hierarchy, by exposed transform in an optimized one; the avatar
    // memory starts at the Animator's world transform.
    void BindAvatar(const torvane::AvatarConstant* constant);
    // The controller's clip binding set (or, without a controller, one
    // built from the root playable's clips) bound to the hierarchy; the
    // Animator stays unbound without a set.
    void BindController();
    void BindClipBindingSet(const torvane::ControllerConstant* controller, ClipBindingSet& set);
    // The controller playable for the controller, played while the
    // Animator is in the update managers, its layers given their masks and
    // root-motion flags; then the behaviours and the graph's memory.
    void BindControllerPlayable();
    void FillEvaluationConstant();
    // While the clips array is empty: the root playable's clips, or the
    // controller's list (a missing clip gives a null entry).
    void CollectAnimationClips();
    // The renderers whose material properties the float bindings animate.
    void CollectMaterialPropertyRenderers();
    // A root bound to this player from elsewhere: playing the controller's
    // own asset drops m_Controller; the run-time data is cleared.
    void SetRootPlayable(AnimationPlayable* playable);
    // The graph's topology changed: a root asking for new bindings (or an
    // unbound Animator) has the bound values written back to the scene and
    // is bound again; then the graph's memory is allocated.
    void OnGraphTopologyChanged(FrameData& frame, Playable* root, int port) override;
    // The avatar memory follows the Animator's transform (mask bit 1
    // position, 2 rotation, 8 scale).
    void OnTransformChanged(int changeMask);
    // Rebinds when not bound or without a binding constant (an Animator
    // without controller or bindings retries at every use); whether both
    // bindings exist.
    bool EnsureBound();
    bool IsBound() const { return m_Bound; }
    Avatar* GetAvatar() const;
    bool IsHuman() const;
    // The bound avatar constant, binding first when not bound.
    const torvane::AvatarConstant* GetAvatarConstant();
    // The controller playable's behaviours; null without one.
    const std::vector<int>* GetStateMachineBehaviours() const;
    bool OwnsDefaultConstant() const { return m_OwnsDefaultConstant; }
    const torvane::AvatarConstant* GetBoundAvatarConstant() const { return m_AvatarConstant; }
    // What the bound avatar constant is, kept from the binding: the avatar
    // steps of a frame ask without reading the constant (false while unbound).
    bool BoundAvatarIsHuman() const { return m_BoundHuman; }
    bool BoundAvatarMovesRoot() const { return m_BoundMovesRoot; }
    const AvatarTransformBinding* GetTransformBinding() const { return m_TransformBinding; }
    // The transform standing for the skeleton's root, null while unbound.
    Transform* GetAvatarRoot() const { return m_AvatarRoot; }

    const AnimatorBindingConstant* GetBindingConstant() const { return m_BindingConstant; }
    // The binding constant's workspace; null while unbound.
    const AnimatorEvaluationWorkspace* GetEvaluationWorkspace() const;
    const ClipBindingSet* GetClipBindingSet() const { return m_ClipBindingSet; }
    const torvane::AnimationClipSetMemory* GetClipSetMemory() const { return m_ClipSetMemory; }
    const AnimationEvaluationConstant& GetEvaluationConstant() const { return m_EvaluationConstant; }
    torvane::AvatarMemory* GetAvatarMemory() const { return m_AvatarMemory; }
    torvane::AvatarEvalInput* GetAvatarInput() const { return m_AvatarInput; }
    torvane::AvatarEvalOutput* GetEvaluationOutput() const { return m_EvaluationOutput; }
    torvane::AvatarEvalWorkspace* GetAvatarWorkspace() const { return m_AvatarWorkspace; }
    AnimatorControllerPlayable* GetControllerPlayable() const { return m_ControllerPlayable; }
    AnimationPlayable* GetRootPlayable() const { return m_RootPlayable; }
    const std::vector<const AnimationClip*>& GetAnimationClips() const { return m_Clips; }
    const std::vector<Renderer*>& GetMaterialPropertyRenderers() const { return m_MaterialPropertyRenderers; }

    // Parameters, triggers and states (AnimatorParameters.cpp). A name is
    // identified by its hash; the operations answer parameter status words
    // (AnimatorParameterStatus) from the root playable, or
    // kParameterNoRootPlayable when there is none.
    // 0 for null or "", else the CRC-32 of the UTF-8 bytes up to the first
    // zero byte, as a signed int (negative when bit 31 is set).
    static int StringToHash(const char* name);
    UInt32 SetFloat(int id, float value);
    UInt32 GetFloat(int id, float& value);
    UInt32 SetInteger(int id, SInt32 value);
    UInt32 GetInteger(int id, SInt32& value);
    UInt32 SetBool(int id, bool value);
    UInt32 GetBool(int id, bool& value);
    UInt32 SetTrigger(int id);
    UInt32 ResetTrigger(int id);
    // By name: the operation on the name's hash; a failure is reported
    // (ReportParameterStatus) with the name.
    UInt32 SetFloatString(const char* name, float value);
    UInt32 GetFloatString(const char* name, float& value);
    UInt32 SetIntegerString(const char* name, SInt32 value);
    UInt32 GetIntegerString(const char* name, SInt32& value);
    UInt32 SetBoolString(const char* name, bool value);
    UInt32 GetBoolString(const char* name, bool& value);
    UInt32 SetTriggerString(const char* name);
    UInt32 ResetTriggerString(const char* name);
    // A warning for statuses 16 (driven by a curve), 4 (not found) and 2
    // (type mismatch) naming the parameter; any other status says nothing.
    void ReportParameterStatus(UInt32 status, const char* name) const;
    // With a controller and its playable: a jump to the state (layer -1:
    // the layer owning it) at the normalised time, with no transition;
    // otherwise nothing.
    void Play(int stateNameHash, int layer, float normalizedTime);
    using DirectorPlayer::Play;  // playing a graph
    // The controller m_Controller refers to (loaded on demand), null when
    // there is none.
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;

    // Re-collects the renderers the visibility is taken from: the first
    // renderer of every game object of the hierarchy, pre-order. Culling
    // mode 0 is always visible and registers no events; no renderer at all
    // makes the Animator invisible. Nothing on an inactive game object.
    void InitializeVisibilityCulling();
    void SetVisibleRenderers(bool visible);
    bool IsVisible() const { return m_Visible; }
    const std::vector<Renderer*>& GetCullingRenderers() const { return m_Renderers; }

    // The director's stage requests: the controller pass in stage 0 (update
    // mode 1) or 3, the pose pass in stage 1 or 4.
    void CollectStageCallbacks(DirectorArray<DirectorStageRequest>& requests) override;
    static void UpdateControllerStage(PlayableBindingList& bindings);
    static void UpdatePoseStage(PlayableBindingList& bindings);
    // Both passes over every Animator of one stage (each a binding's
    // player). Each Animator advances by its own graph's delta, or by the
    // unscaled frame delta in update mode 2. `force`: disabled Animators are
    // included and the state machines are advanced here, not by the
    // director's prepare walk.
    static void UpdateAnimators(PlayableBindingList& bindings, bool controllerPass, bool posePass, bool force);
    // The catch-ups queued by renderers that became visible (see
    // SetVisibleRenderers), run at the start of the next stage callback so
    // that no job group or script runs inside a camera's render walk.
    static void RunQueuedCatchUps();
    static size_t QueuedCatchUpCount();

    // Root motion of the last evaluation: world metres, a unit rotation,
    // metres per second and an axis times radians per second.
    const torvane::math::float4& GetDeltaPosition() const { return m_DeltaPosition; }
    const torvane::math::float4& GetDeltaRotation() const { return m_DeltaRotation; }
    const torvane::math::float4& GetVelocity() const { return m_Velocity; }
    const torvane::math::float4& GetAngularVelocity() const { return m_AngularVelocity; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    bool GetFireEvents() const { return m_FireEvents; }
    void SetFireEvents(bool fire) { m_FireEvents = fire; }
    // Kept: every evaluation fills this Animator's own value array, for a
    // caller that reads it after the frame. Otherwise, in a controller pass
    // where nothing runs between the evaluations and the pose writes, a
    // visible generic Animator evaluates into its thread's buffer and writes
    // its pose in the same job, and its own array keeps older values.
    void SetKeepsEvaluatedValues(bool keep)
    {
        m_KeepsEvaluatedValues = keep;
        ForgetFrameAnswers();
    }
    // The frames whose pose its evaluation job wrote.
    UInt32 GetPosesWrittenWithEvaluation() const { return m_PosesWrittenWithEvaluation; }

    // The avatar skeleton's global pose: the evaluated one when the write
    // job has made it, else (with `temporary` set, to be given to
    // ReleaseGlobalSkeletonPose) the default pose at the avatar's root;
    // null without a skeleton pose.
    const torvane::SkeletonPose* ComputeGlobalSkeletonPose(torvane::SkeletonPose*& temporary);
    static void ReleaseGlobalSkeletonPose(torvane::SkeletonPose* temporary);

    // What the Animator is in the middle of, for whoever its callbacks
    // reach: the root-motion step (scripts' "OnAnimatorMove", the
    // behaviours' "OnStateMove", the built-in move) and the IK callbacks
    // ("OnAnimatorIK", "OnStateIK"). Set for the duration, then the bit is
    // as it was before. Main thread.
    enum InternalFlag : UInt32
    {
        kInRootMotionStep = 2,
        kInIKCallback = 4,
    };
    UInt32 GetInternalFlags() const { return m_InternalFlags; }
    class InternalFlagScope
    {
    public:
        InternalFlagScope(Animator& animator, InternalFlag flag)
            : m_Animator(animator), m_Flag(flag), m_WasSet((animator.m_InternalFlags & flag) != 0)
        {
            animator.m_InternalFlags = uint8_t(animator.m_InternalFlags | flag);
        }
        ~InternalFlagScope()
        {
            if (!m_WasSet)
                m_Animator.m_InternalFlags = uint8_t(m_Animator.m_InternalFlags & ~UInt32(m_Flag));
        }
        InternalFlagScope(const InternalFlagScope&) = delete;
        InternalFlagScope& operator=(const InternalFlagScope&) = delete;

    private:
        Animator& m_Animator;
        InternalFlag m_Flag;
        bool m_WasSet;
    };

    // A job that reads this Animator's pose depends on this fence and stores
    // its own fence here, so the next evaluation waits for it.
    JobFence& GetEvaluationFence() { return m_EvaluationFence; }

    // The recorder. Mode 0 off, 1 playback, 2 record (a negative speed then
    // plays the recording back). Nothing in the engine switches it on; a
    // native user sizes the recorder's storage and sets the mode.
    enum RecorderMode
    {
        kRecorderOff = 0,
        kRecorderPlayback = 1,
        kRecorderRecord = 2,
    };
    // With a controller and its playable, in record mode at a speed of 0 or
    // more: a frame of the avatar and controller memories, speed x delta
    // after the cursor frame.
    void RecordFrame(float delta);
    // Restores the frame found for `time`: the avatar memory (in place when
    // its block has room), then the controller playable's memory, which is
    // then played back; the playback delta becomes time - the frame's time.
    // Nothing recorded, or no block for the avatar memory: playback delta
    // and time become 0.
    void SeekPlayback(float time, float delta);
    // Lays the avatar memory and the controller memory out as one block each.
    void CompactRecordedState();
    bool IsPlayingBack() const;
    AvatarPlayback& GetRecorder() { return m_Recorder; }
    int GetRecorderMode() const { return m_RecorderMode; }
    void SetRecorderMode(int mode) { m_RecorderMode = mode; }
    float GetPlaybackDelta() const { return m_PlaybackDelta; }
    float GetPlaybackTime() const { return m_PlaybackTime; }
    // Bytes of the avatar memory's block once it is one (0 while built).
    UInt64 GetAvatarMemorySize() const { return m_AvatarMemorySize; }

    int GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int mode);
    int GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int mode) { m_UpdateMode = mode; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply)
    {
        m_ApplyRootMotion = apply;
        ForgetFrameAnswers();
    }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    void SetLinearVelocityBlending(bool blend) { m_LinearVelocityBlending = blend; }
    // False: the Animator drives an optimized hierarchy without transforms.
    bool HasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool has) { m_HasTransformHierarchy = has; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }
    PPtr<Avatar> GetAvatarReference() const { return m_Avatar; }
    void SetAvatarReference(PPtr<Avatar> avatar)
    {
        m_Avatar = avatar;
        m_BoundAvatarCurrent = false;
        ForgetFrameAnswers();
    }
    PPtr<RuntimeAnimatorController> GetControllerReference() const { return m_Controller; }
    void SetControllerReference(PPtr<RuntimeAnimatorController> controller) { m_Controller = controller; }
    // Whether another Animator lives below this one's object, for the
    // hierarchies' present shape. This Animator's write job or the main
    // thread while no hierarchy changes.
    bool HoldsAnotherAnimator();
    // Whether another Animator lives below this one's object or on one of
    // its ancestors (same threading).
    bool NestedWithAnotherAnimator();
    // Three ahead the controller playable pointer, two ahead the playable's own
    // lines, one ahead the lines of its records its update reads first.
    void PrefetchForPrepare(uint32_t ahead) const override;
    // An added or removed script may handle "OnAnimatorMove".
    void SupportedMessagesDidChange(unsigned mask) override;
    // Whether the kept answers of the frame's checks are the ones looked up
    // now (for tests: after any change to what they depend on). Main thread.
    bool FrameAnswersAreCurrent() const;
    // Whether the loop line's copy of the enabled flag is the flag (for
    // tests: after a set or a read).
    bool EnabledOnLoopLineIsCurrent() const { return m_EnabledOnLoopLine == GetEnabled(); }

private:
    void UpdateAvatarInput(float delta);
    void UpdateControllerPlayable(float delta);
    void FireAnimationEvents();
    // Delivers the state messages of `mask` (1 enter, 2 exit, 4 update,
    // 8 move, 16 IK) the last update marked to the states' behaviours;
    // whether any behaviour ran.
    bool SendStateMachineBehaviourMessages(int mask);
    // The root-motion step, with kInRootMotionStep set throughout.
    void ApplyRootMotion();
    // Playing back: the transform at the recorded avatar root.
    void ApplyRecordedRootMotion(Transform* own);
    void ApplyBuiltinRootMotion();
    // Whether the root motion step would run no script, message or
    // transform write, only read the root back into the avatar memory.
    bool RootMotionOnlyReadsBack() const;
    void ReadBackAvatarRoot(const Transform* own);
    void CollectControllerPlayables();
    void WriteBoundValues();
    void ValuesToGlobalPose();
    void QueueCatchUp();
    void RunCatchUp(float delta);
    // A stage's decisions for each of its Animators, made in a job group
    // before a pass, with what they found for the whole pass (below, in
    // AnimatorUpdate.cpp). Each check job looks at the Animator of binding
    // `index` only; one that finds an Animator needing the main thread's
    // loop (a bind, a recording, a changed root, a pending fence) leaves
    // the pass to that loop.
    struct PassCheck;
    static void CheckForControllerPassJob(void* check, uint32_t index);
    static void CheckForPosePassJob(void* check, uint32_t index);
    // The controller pass's decisions made in jobs: true with the first
    // `passCount` entries of `pass` (room for one per binding) the Animators
    // to evaluate, in binding order, and whether their poses are written in
    // their evaluation jobs; false when the main thread's loop must decide
    // (then nothing observable has changed).
    static bool CheckControllerPassInJobs(PlayableBindingList& bindings, bool mayJoinPoseWrites, Animator** pass,
                                          uint32_t& passCount, bool& joinPoseWrites);
    // The pose pass done in jobs when every visible Animator's pose and
    // steps were done by its evaluation job: true then. Otherwise false,
    // with `handled` (one entry per binding) holding the Animators whose
    // pass the jobs did (else null), for the main thread's loop to take as
    // done.
    static bool RunPosePassInJobs(PlayableBindingList& bindings, Animator** handled);
    // The work of one Animator in a job group (worker threads).
    static void EvaluateJob(Animator& animator);
    // EvaluateJob, and for an Animator that may, the pose pass's write and
    // steps too, from the thread's output buffer.
    static void EvaluateAndWritePoseJob(Animator& animator);
    // The parts of the frame's checks that change only with the binding,
    // the graph, the object's components or a setting, kept as bits on the
    // loop line (m_FrameAnswers) so that a crowd's checks read no other
    // line: forgotten by each such change, worked out again by the next
    // controller pass on the main thread.
    enum FrameAnswer : uint8_t
    {
        kFrameAnswersKept = 1,     // the bits below stand until forgotten
        kQuietAfterEvaluation = 2, // RunsNothingAfterEvaluation but for playback
        kRootOnlyReadBack = 4,     // RootMotionOnlyReadsBack but for playback and the graph's behaviours
        kPoseWriteBindable = 8,    // the binding lets the evaluation job write the pose
    };
    // The answers looked up now; kQuietAfterEvaluation only with
    // `quietToo` (it may look the avatar up: the main thread only).
    uint8_t LookUpFrameAnswers(bool quietToo) const;
    // The kept answers, or (none kept) looked up without
    // kQuietAfterEvaluation. Any thread: writes nothing.
    uint8_t FrameAnswers() const
    {
        return (m_FrameAnswers & kFrameAnswersKept) != 0 ? m_FrameAnswers : LookUpFrameAnswers(false);
    }
    // Keeps this frame's answers; they stand until forgotten unless the
    // avatar reference changed since the binding (then looked up every
    // frame). Main thread.
    void KeepFrameAnswers();
    void ForgetFrameAnswers() { m_FrameAnswers = 0; }
    // Whether, after its evaluation, this Animator's controller pass would
    // run no script, message or transform write and deliver no event, and
    // its pose pass no script either (the pass may then write poses in the
    // evaluation jobs). After KeepFrameAnswers in this pass.
    bool RunsNothingAfterEvaluation() const;
    // Whether this Animator's pose may be written in its evaluation job.
    bool MayWritePoseWithEvaluation();
    void ReadBackAndMarkEvaluated();
    void SetUpEvaluation();
    static void WritePoseJob(Animator& animator);
    // The write job of a pass without humanoids: decides first whether it
    // may flush the hierarchy (never when kMayFlush is false: the pass
    // writes floats or object references).
    template<bool kMayFlush>
    static void SetUpAndWritePoseJob(Animator& animator);
    void FinishPoseInJob();
    void UndoPoseFinishedInJob();
    // The root motion step of an Animator whose step only reads back, run
    // in a job group when no Animator of the pass runs anything there.
    static void ReadBackAvatarRootJob(Animator& animator);
    // Cache hints for those passes: before entries[index] is worked on,
    // the lines the pass will read of the entries after it below `end`
    // (AnimatorPrefetch.h).
    static void PrefetchForEvaluation(Animator* const* entries, uint32_t index, uint32_t end);
    static void PrefetchForReadBack(Animator* const* entries, uint32_t index, uint32_t end);
    static void PrefetchForPoseWrite(Animator* const* entries, uint32_t index, uint32_t end);
    // True when its walk also collected the events and controller
    // playables (it starts at the graph's root).
    bool EvaluateController();
    // Whether the controller reference names a live controller.
    bool ControllerReferenceResolves() const;
    void ComputeRootMotionResults();

    static void OnRendererEvent(void* userData, Object* sender, int event);
    void RemoveRendererEvents();
    // The renderers whose material properties the bindings animate carry
    // this callback, so that a destroyed one leaves the list at once.
    static void OnMaterialPropertyRendererEvent(void* userData, Object* sender, int event);
    // Empties that list, clearing each renderer's animated properties first
    // when clearProperties.
    void ForgetMaterialPropertyRenderers(bool clearProperties);
    bool AnyRendererVisible() const;
    void ReleaseAvatarBinding();
    void ReleaseControllerBinding();
    void DestroyControllerBindingRecords();
    void ReleaseControllerPlayableResources();
    void ReplaceMotionOutput(bool needsMotion);
    void ConfigureLayerMixer();
    void WriteBoundValuesBack();
    Transform* GetOwnTransform() const;

    // What the frame update's loops and check jobs read and write of every
    // Animator, in the 64 bytes after the base classes' fields: one cache
    // line, or two neighbouring ones (the passes would otherwise pull
    // several lines of each Animator, serially, into their thread's cache
    // between the job groups). The evaluation fence comes first and the
    // root playable last (the passes' hints ask for the span between them);
    // what a steady pose check reads is the binding constant and the 8
    // flags after it, 16 bytes that the object heap's 16-byte boundaries
    // keep on one line.
    JobFence m_EvaluationFence;
    int m_CullingMode = kCullingAlwaysAnimate;
    int m_UpdateMode = kUpdateNormal;
    int m_RecorderMode = kRecorderOff;
    uint8_t m_FrameAnswers = 0; // FrameAnswer bits (0: none kept)
    bool m_BoundMovesRoot = false; // the bound avatar constant carries root motion (human, or a motion bone)
    bool m_WritesBoundValues = false; // the binding constant has float or object reference targets
    bool m_HasTransformHierarchy = true;
    AnimatorBindingConstant* m_BindingConstant = nullptr;
    bool m_EnabledOnLoopLine = true; // GetEnabled(), kept by SetEnabled and each read
    bool m_Bound = false;
    bool m_Visible = false;
    bool m_PoseWrittenWithEvaluation = false; // the controller pass wrote the pose in the evaluation job: the next pose pass writes none
    bool m_PoseFinishedInJob = false;    // the write job also did the pose pass's main-thread steps
    bool m_PoseWriteJoinsEvaluation = false; // this controller pass may write the pose in the evaluation job
    bool m_EvaluationSetUpInJob = false; // the evaluation job sets up this frame's input
    bool m_BoundAvatarCurrent = false;   // the avatar reference is still the one bound
    float m_ControllerDelta = 0.0f;      // seconds, this controller pass's graph delta
    float m_PoseDelta = 0.0f;            // seconds, this pose pass's graph delta, for its write job
    AnimationPlayable* m_RootPlayable = nullptr;

    PPtr<RuntimeAnimatorController> m_Controller;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    // In what was padding, so that the layout stays as it was.
    bool m_BoundHuman = false;          // the bound avatar constant has a human skeleton
    std::vector<Renderer*> m_Renderers; // each carries this Animator's event callback
    bool m_AllowConstantClipSamplingOptimization = true;
    PPtr<Avatar> m_Avatar; // in what was padding, off the loop line

    // The controller playable (and any other playable this Animator makes).
    torvane::memory::TorvaneAllocator m_Allocator{kMemAnimation};
    // Avatar binding, all from its own allocator (animation label).
    torvane::memory::TorvaneAllocator m_BindingAllocator{kMemAnimation};
    const torvane::AvatarConstant* m_AvatarConstant = nullptr;
    bool m_OwnsDefaultConstant = false;
    torvane::AvatarMemory* m_AvatarMemory = nullptr;
    UInt64 m_AvatarMemorySize = 0; // its block's size once a blob, 0 while built
    torvane::AvatarEvalInput* m_AvatarInput = nullptr;
    torvane::AvatarEvalOutput* m_EvaluationOutput = nullptr;
    torvane::AvatarEvalWorkspace* m_AvatarWorkspace = nullptr;
    AvatarTransformBinding* m_TransformBinding = nullptr;
    Transform* m_AvatarRoot = nullptr;
    // Controller binding, from its own allocator.
    torvane::memory::TorvaneAllocator m_ControllerAllocator{kMemAnimation};
    ClipBindingSet* m_ClipBindingSet = nullptr;
    bool m_OwnsClipBindingSet = false; // built from the root playable's clips
    torvane::AnimationClipSetMemory* m_ClipSetMemory = nullptr;
    AnimationEvaluationConstant m_EvaluationConstant;

    std::vector<const AnimationClip*> m_Clips;
    std::vector<Renderer*> m_MaterialPropertyRenderers; // each carries OnMaterialPropertyRendererEvent
    AnimatorControllerPlayable* m_ControllerPlayable = nullptr;
    ObjectUserNode m_AvatarUser{this};
    ObjectUserList m_ControllerUsers{this, kMemAnimation};

    // The frame update.
    float m_Speed = 1.0f;
    bool m_FireEvents = true;
    torvane::math::float4 m_DeltaPosition{0.0f, 0.0f, 0.0f, 0.0f};
    torvane::math::float4 m_DeltaRotation{0.0f, 0.0f, 0.0f, 1.0f};
    torvane::math::float4 m_Velocity{0.0f, 0.0f, 0.0f, 0.0f};
    torvane::math::float4 m_AngularVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<AnimationClipEventInfo> m_AnimationEvents;          // of the last evaluation
    std::vector<AnimatorControllerPlayable*> m_ControllerPlayables; // of the graph, in walk order
    bool m_CatchUpQueued = false;
    // InternalFlag bits, in what was padding: no field moves and the
    // object keeps its size.
    uint8_t m_InternalFlags = 0;
    float m_CatchUpDelta = 0.0f; // seconds, the frame delta when it was queued
    bool m_FlushTransformsInJob = false;  // the pose pass lets the write job flush (nothing else writes there)
    bool m_TransformsFlushedInJob = false; // the write job flushed: the main thread has nothing to announce
    bool m_FirstEvalEndedInJob = false;    // ... and ended the first evaluation there
    bool m_RootMotionOnlyReadsBack = false; // found by the last evaluation job, before any event ran
    bool m_KeepsEvaluatedValues = false;    // every evaluation fills the own value array
    UInt32 m_PosesWrittenWithEvaluation = 0; // frames whose pose the evaluation job wrote
    bool m_AnimatorBelow = false;           // HoldsAnotherAnimator's answer ...
    bool m_AnimatorAbove = false;           // ... whether one lives on an ancestor ...
    uint64_t m_AnimatorBelowVersion = 0;    // ... for this hierarchy structure version (0: none yet)
    // GetOwnTransform's answer for a component lookup version; written by
    // whichever thread runs this Animator's step (its steps never overlap).
    mutable Transform* m_OwnTransform = nullptr;
    mutable int32_t m_OwnTransformLookupVersion = 0;
    AvatarPlayback m_Recorder;
    float m_PlaybackDelta = 0.0f;  // seconds the next evaluation plays back
    float m_PlaybackTime = 0.0f;   // seconds into the recording
};
