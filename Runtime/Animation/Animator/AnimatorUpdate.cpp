// The Animator's frame update: the director calls the controller pass and
// the pose pass with every Animator of the stage. The controller pass
// evaluates the graphs in one job group, then fires the animation events and
// applies the root motion on the main thread; the pose pass runs the IK
// layers of the humanoids, writes the poses in job groups and then the
// floats, object references and transform notifications on the main thread.
// When nothing would run between the evaluations and the pose writes (no
// script, message, event or other system in either pass or between the
// stages), each visible generic Animator's evaluation job evaluates into its
// thread's output and writes the pose at once, so that its values never
// reach memory; the pose pass then has only that job's leftovers.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorBindingConstant.h"
#include "Runtime/Animation/Animator/AnimatorPoseValues.h"
#include "Runtime/Animation/Animator/AnimatorPrefetch.h"
#include "Runtime/Animation/Animator/AvatarEvaluationSteps.h"
#include "Runtime/Animation/Animator/AvatarTransformBinding.h"
#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationEvents.h"
#include "Runtime/Animation/Legacy/LegacyAnimationUpdater.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Runtime/AnimationMemory.h"
#include "Runtime/Animation/Runtime/AvatarEvaluation.h"
#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/PlayableMotionOutput.h"
#include "Runtime/Animation/Runtime/SkeletonPoseValues.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/ForbidDestroyImmediate.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/HierarchyStructureVersion.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/Transform/Transform.h"

namespace animatorupdate
{
using namespace torvane::math;

constexpr int kControllerStageFixed = 0;
constexpr int kPoseStageFixed = 1;
constexpr int kControllerStageFrame = 3;
constexpr int kPoseStageFrame = 4;
// Animators per claimed block: an evaluation or a pose write takes
// microseconds, a job per Animator would spend much of that in the scheduler;
// and a pass's hints reach four Animators ahead only within a claim.
constexpr uint32_t kAnimatorsPerBlock = 8;

// State messages: bits of the state machines' message words.
constexpr int kStateMessageMaskControllerPass = 7; // enter, exit, update
constexpr int kStateMessageMove = 8;
constexpr int kStateMessageExitBit = 2;

typedef void (*AnimatorJob)(Animator& animator);
// After an Animator's job, on its thread: whether the Animator still needs
// the main thread's step that follows the group.
typedef bool (*AnimatorJobReport)(const Animator& animator);
// The job's cache hints, before entries[index] is worked on, for the
// entries after it below `end`.
typedef void (*AnimatorJobPrefetch)(Animator* const* entries, uint32_t index, uint32_t end);

// An array of Animator pointers kept from pass to pass, so that a crowd's
// passes allocate nothing: plain heap, since a thread's arrays live as long
// as the thread, past the memory manager's clean-up.
class ScratchArray
{
public:
    // Room for `count` entries; what the array held is lost.
    Animator** Fit(size_t count)
    {
        if (count > m_Capacity)
        {
            m_Data.reset();
            m_Capacity = 0;
            m_Data.reset(new Animator*[count]);
            m_Capacity = count;
        }
        return m_Data.get();
    }

private:
    std::unique_ptr<Animator*[]> m_Data;
    size_t m_Capacity = 0; // entries
};

// The scratch arrays of one pass: its job entries and its check's answers.
// Each thread keeps the pairs of kKeptScratchDepth passes; a pass started
// from inside another one (a script stepping an Animator) takes the next
// pair, one nested deeper has a pair of its own.
constexpr int kKeptScratchDepth = 4;
struct ThreadScratch
{
    ScratchArray entries[kKeptScratchDepth];
    ScratchArray answers[kKeptScratchDepth];
    int depth = 0; // passes running on the thread
};

class PassScratch
{
public:
    PassScratch() : m_Thread(ThreadScratchArrays()), m_Depth(m_Thread.depth++) {}
    ~PassScratch() { --m_Thread.depth; }
    PassScratch(const PassScratch&) = delete;
    PassScratch& operator=(const PassScratch&) = delete;
    ScratchArray& Entries() { return m_Depth < kKeptScratchDepth ? m_Thread.entries[m_Depth] : m_OwnEntries; }
    ScratchArray& Answers() { return m_Depth < kKeptScratchDepth ? m_Thread.answers[m_Depth] : m_OwnAnswers; }

private:
    static ThreadScratch& ThreadScratchArrays()
    {
        thread_local ThreadScratch scratch;
        return scratch;
    }
    ThreadScratch& m_Thread;
    const int m_Depth;
    ScratchArray m_OwnEntries;
    ScratchArray m_OwnAnswers;
};

// The Animators of one job group, in an array of the pass's scratch that
// holds `capacity` entries.
class JobEntries
{
public:
    JobEntries(ScratchArray& storage, size_t capacity) : m_Entries(storage.Fit(capacity)) {}
    // `function` for each bound Animator of `animators`, in blocks of a few
    // Animators claimed by the threads, all waited for, each after `prefetch`
    // asked for the lines of the Animators after it; `report` (when given)
    // counted after each. The number of Animators run.
    uint32_t Run(AnimatorJob function, AnimatorJobPrefetch prefetch, const std::vector<Animator*>& animators,
                 AnimatorJobReport report = nullptr)
    {
        m_Count = 0;
        for (Animator* animator : animators)
            if (animator->IsBound() && animator->GetBindingConstant() != nullptr)
                m_Entries[m_Count++] = animator;
        RunEntries(function, prefetch, report);
        return m_Count;
    }
    // Where a check in jobs puts the Animators of the next RunChecked
    // (room for the capacity's entries).
    Animator** Storage() { return m_Entries; }
    // As Run, for the first `count` entries of Storage(), Animators found
    // bound by a check in jobs with nothing run since: none is looked at on
    // this thread.
    uint32_t RunChecked(AnimatorJob function, AnimatorJobPrefetch prefetch, uint32_t count, AnimatorJobReport report)
    {
        m_Count = count;
        RunEntries(function, prefetch, report);
        return m_Count;
    }
    Animator* const* begin() const { return m_Entries; }
    Animator* const* end() const { return m_Entries + m_Count; }
    // `function` for the Animators of the last Run, when nothing has run
    // since that could have unbound one of them.
    void RunAgain(AnimatorJob function, AnimatorJobPrefetch prefetch) { RunEntries(function, prefetch, nullptr); }
    // The Animators of the last run whose report was true.
    uint32_t Reported() const { return m_Reported.load(std::memory_order_relaxed); }

private:
    void RunEntries(AnimatorJob function, AnimatorJobPrefetch prefetch, AnimatorJobReport report)
    {
        m_Function = function;
        m_Prefetch = prefetch;
        m_Report = report;
        m_Reported.store(0, std::memory_order_relaxed);
        m_Claims = BlockedForEachClaims(m_Count, kAnimatorsPerBlock, uint32_t(GetJobWorkerThreadCount()));
        RunJobForEachInBlocksAndWait(RunEntry, this, m_Count, kAnimatorsPerBlock, JobScheduleNoDefaultDependency);
    }
    static void RunEntry(void* userData, uint32_t index)
    {
        JobEntries& jobs = *static_cast<JobEntries*>(userData);
        jobs.m_Prefetch(jobs.m_Entries, index, jobs.m_Claims.ClaimEnd(index));
        Animator& animator = *jobs.m_Entries[index];
        jobs.m_Function(animator);
        if (jobs.m_Report != nullptr && jobs.m_Report(animator))
            jobs.m_Reported.fetch_add(1, std::memory_order_relaxed);
    }

    Animator** m_Entries;
    uint32_t m_Count = 0; // entries of the last Run
    AnimatorJob m_Function = nullptr;
    AnimatorJobPrefetch m_Prefetch = nullptr;
    BlockedForEachClaims m_Claims{0, kAnimatorsPerBlock, 0}; // how the last run is handed out
    AnimatorJobReport m_Report = nullptr;
    std::atomic<uint32_t> m_Reported{0};
};

float GraphDelta(const PlayableGraphState* graph)
{
    return graph != nullptr ? float(graph->frame.time - graph->frame.lastTime) : 0.0f;
}

float UnscaledFrameDelta()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetUnscaledDeltaTime()) : 0.0f;
}

// An Animator's delta this stage (seconds): its own graph's, so that a
// scaled graph stands still at time scale 0 even when an unscaled one comes
// first in the list; the unscaled frame delta in the unscaled update mode.
float AnimatorDelta(const Animator& animator, const PlayableGraphState* graph, float unscaled, bool playing)
{
    return animator.GetUpdateMode() == Animator::kUpdateUnscaledTime && playing ? unscaled : GraphDelta(graph);
}

// A pass-wide finding of a check job, stored only by a job that makes it:
// the threads share its line only then.
void MarkFound(std::atomic<bool>& finding)
{
    if (!finding.load(std::memory_order_relaxed))
        finding.store(true, std::memory_order_relaxed);
}

float4 Normalized(const float4& q)
{
    return Dot(q, q) > 0.0f ? QuatNormalize(q) : QuatIdentity();
}

// Whether an Animator lives on the transform's object. An object with one
// component holds only this transform (the common bone): no lookup.
bool HasAnimator(const Transform& transform)
{
    Kyvex::GameObject* gameObject = transform.GetGameObject();
    return gameObject != nullptr && gameObject->GetComponentCount() > 1 &&
           gameObject->QueryComponent<Animator>() != nullptr;
}

// Whether an Animator lives on an ancestor of `transform`.
bool AnimatorAbove(const Transform& transform)
{
    for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        if (HasAnimator(*parent))
            return true;
    return false;
}

// Whether an Animator lives anywhere below `root` (not on it).
bool AnimatorBelow(const Transform& root)
{
    std::vector<const Transform*> walk{&root};
    while (!walk.empty())
    {
        const Transform* transform = walk.back();
        walk.pop_back();
        for (const Transform* child : transform->GetChildren())
        {
            if (HasAnimator(*child))
                return true;
            if (child->HasChildren())
                walk.push_back(child);
        }
    }
    return false;
}

// The lines of the transforms' records (the pose and the pending bits) that
// the pose write stores into.
void PrefetchPoseRecords(const PoseRecordList& records)
{
    records.ForEachRange(animatorprefetch::WriteRange);
}

// Every line of each array of a value array or of a mask (same members),
// which the evaluation writes.
template<class Arrays>
void PrefetchValueArrays(const Arrays& arrays)
{
    auto lines = [](const auto& array) { animatorprefetch::WriteRange(array.data(), array.size() * sizeof(*array.data())); };
    lines(arrays.m_BoolValues);
    lines(arrays.m_IntValues);
    lines(arrays.m_FloatValues);
    lines(arrays.m_PositionValues);
    lines(arrays.m_QuaternionValues);
    lines(arrays.m_ScaleValues);
}

// The game object's component list, which finding the own transform scans.
void PrefetchComponents(const Kyvex::GameObject* gameObject)
{
    if (gameObject != nullptr)
        animatorprefetch::Read(&gameObject->GetComponentContainer());
}

// The layer mixer that evaluating from `root` writes the output with, if
// any: the root itself, or, when the root is the controller playable
// `controller`, its lone input (the controller playable passes the output
// on unchanged to its inputs; it keeps its first input on its own first
// line, so the graph's input list is not read). Such a mixer sets every
// flag of the output's mask itself in each of its paths, so that clearing
// the mask first would write it twice.
const AnimationLayerMixerPlayable* LayerMixerEvaluated(const AnimationPlayable& root, const AnimatorControllerPlayable* controller)
{
    if (controller != nullptr)
        return controller->GetInputCount() == 1 ? controller->GetLayerMixer() : nullptr;
    return root.GetKind() == kAnimationLayerMixerPlayableKind ? static_cast<const AnimationLayerMixerPlayable*>(&root) : nullptr;
}

// Plain heap for a thread's evaluation output, which lives as long as the
// thread and is no one's animation memory. Not the labelled memory manager
// (memory::TorvaneAllocator): the main thread's output is freed when that
// thread ends, after the memory manager has been cleaned up.
class ThreadHeap final : public torvane::memory::Allocator
{
public:
    void* Allocate(uint64_t size, uint64_t alignment) override
    {
        const uint64_t align = std::max<uint64_t>(alignment, sizeof(void*));
        return std::aligned_alloc(size_t(align), size_t((size + align - 1) / align * align));
    }
    void Deallocate(void* pointer) override { std::free(pointer); }
};

// The values and mask that the Animators whose pose is written in their
// evaluation job evaluate into, one pair per thread, made again only for an
// Animator whose values differ in shape from the last one's. Whatever an
// evaluation leaves in it, the next one overwrites: every value it does not
// animate it sets from its defaults (bool values, which it would not, keep
// an Animator out).
class ThreadOutput
{
public:
    ThreadOutput() = default;
    ThreadOutput(const ThreadOutput&) = delete;
    ThreadOutput& operator=(const ThreadOutput&) = delete;
    ~ThreadOutput() { Release(); }

    // Whether the pair holds the workspace's values (made now when needed).
    bool Fit(const AnimatorEvaluationWorkspace& workspace)
    {
        // Every count at once, without a call (it is asked once an Animator).
        UInt32 differs = 0;
        for (size_t kind = 0; kind < m_Counts.size(); ++kind)
            differs |= m_Counts[kind] ^ workspace.valueCounts[kind];
        if (m_Values != nullptr && differs == 0)
            return true;
        Release();
        if (workspace.values == nullptr)
            return false;
        m_Values = torvane::CreateValueArray(*workspace.values, m_Heap);
        m_Mask = torvane::CreateValueArrayMask(*workspace.values, m_Heap);
        m_Counts = workspace.valueCounts;
        if (m_Values != nullptr && m_Mask != nullptr)
            return true;
        Release();
        return false;
    }
    torvane::ValueArray* Values() const { return m_Values; }
    torvane::ValueArrayMask* Mask() const { return m_Mask; }

private:
    void Release()
    {
        torvane::DestroyValueArray(m_Values, m_Heap);
        torvane::DestroyValueArrayMask(m_Mask, m_Heap);
        m_Values = nullptr;
        m_Mask = nullptr;
    }

    ThreadHeap m_Heap;
    torvane::ValueArray* m_Values = nullptr;
    torvane::ValueArrayMask* m_Mask = nullptr;
    std::array<UInt32, 6> m_Counts{};
};

ThreadOutput& GetThreadOutput()
{
    thread_local ThreadOutput output;
    return output;
}

// Whether anything runs between the two director stages of the frame
// that could see a transform: the legacy Animation components' update.
bool LegacyAnimationRuns()
{
    const LegacyAnimationUpdater* legacy = GetLegacyAnimationUpdater();
    return legacy != nullptr && !legacy->normalList.empty();
}

// Animators whose queued catch-up has not run yet, by instance ID (an
// Animator destroyed meanwhile resolves to nothing).
std::vector<int>& CatchUpQueue()
{
    static std::vector<int> queue;
    return queue;
}
} // namespace animatorupdate

// One pass's check over its stage's bindings, on the job threads: what each
// job reads, its answer per binding, and what the jobs found for the pass.
struct Animator::PassCheck
{
    PassCheck(const PlayableBindingList& list, Animator** answers, bool forControllerPass, bool askPoseWrites)
        : bindings(list), slots(answers), unscaled(animatorupdate::UnscaledFrameDelta()), playing(IsInPlayMode()),
          controllerPass(forControllerPass), checkPoseWrites(askPoseWrites),
          claims(uint32_t(list.size()), animatorupdate::kAnimatorsPerBlock, uint32_t(GetJobWorkerThreadCount()))
    {
    }
    void Run(JobForEachFunc check)
    {
        RunJobForEachInBlocksAndWait(check, this, uint32_t(bindings.size()), animatorupdate::kAnimatorsPerBlock,
                                     JobScheduleNoDefaultDependency);
    }
    // Before binding `index`'s check: the lines the checks of the bindings
    // two and one after it read (of this thread's claim only).
    void PrefetchAhead(uint32_t index) const;

    const PlayableBindingList& bindings;
    Animator** slots; // per binding: the Animator the pass takes (controller) or whose pass is done (pose), else null
    float unscaled;   // seconds, the unscaled frame delta
    bool playing;
    bool controllerPass;  // else the pose pass
    bool checkPoseWrites; // controller pass: each Animator asked whether it runs anything after its evaluation
    BlockedForEachClaims claims;
    alignas(64) std::atomic<bool> needsMainThreadLoop{false};
    std::atomic<bool> runsAfterEvaluation{false}; // an Animator of the controller pass does
    std::atomic<bool> leftOut{false};             // the controller pass's check left an Animator out of the pass
};

void Animator::PassCheck::PrefetchAhead(uint32_t index) const
{
    using namespace animatorprefetch;
    const uint32_t end = claims.ClaimEnd(index);
    // All a steady check reads: the loop fields and the graph's clock for
    // the controller pass, the binding constant's 16 bytes for the pose pass.
    if (index + 2 < end)
    {
        const Animator* ahead = static_cast<const Animator*>(bindings[index + 2].player);
        if (controllerPass)
        {
            const char* first = reinterpret_cast<const char*>(&ahead->m_EvaluationFence);
            WriteSpan(first, reinterpret_cast<const char*>(&ahead->m_RootPlayable + 1) - first);
            Read(&bindings[index + 2].graph->frame);
        }
        else
            Write(&ahead->m_BindingConstant);
    }
    // What only the controller pass's check reads: the culling's first
    // evaluation flag of one culled completely while invisible, and with
    // the pose writes asked about and no answers kept, the records that
    // answer whether anything runs after the evaluation.
    if (index + 1 < end && controllerPass)
    {
        const Animator* ahead = static_cast<const Animator*>(bindings[index + 1].player);
        if (ahead->m_CullingMode == kCullingCompletely && !ahead->m_Visible && ahead->m_AvatarMemory != nullptr)
            Read(&ahead->m_AvatarMemory->m_FirstEval);
        if (checkPoseWrites && (ahead->m_FrameAnswers & kFrameAnswersKept) == 0)
        {
            Read(ahead->m_ControllerPlayable);
            Read(ahead->m_BindingConstant);
            Read(ahead->GetGameObject());
        }
    }
}

void Animator::CheckForControllerPassJob(void* data, uint32_t index)
{
    PassCheck& check = *static_cast<PassCheck*>(data);
    check.PrefetchAhead(index);
    const PlayableBinding& binding = check.bindings[index];
    Animator& animator = *static_cast<Animator*>(binding.player);
    check.slots[index] = nullptr;
    // A new root, a bind, a recording's step, a wait for an earlier
    // evaluation or an avatar to look up: the main thread's, in order.
    if (animator.m_RootPlayable != static_cast<AnimationPlayable*>(binding.root))
        return animatorupdate::MarkFound(check.needsMainThreadLoop);
    if (!animator.m_EnabledOnLoopLine)
        return animatorupdate::MarkFound(check.leftOut);
    if (!animator.m_Bound || animator.m_BindingConstant == nullptr || animator.IsPlayingBack() ||
        animator.m_EvaluationFence.HasGroup() || (check.checkPoseWrites && !animator.m_BoundAvatarCurrent))
        return animatorupdate::MarkFound(check.needsMainThreadLoop);
    if (animator.m_CullingMode == kCullingCompletely && !animator.m_AvatarMemory->m_FirstEval && !animator.m_Visible)
        return animatorupdate::MarkFound(check.leftOut);
    animator.m_ControllerDelta = animatorupdate::AnimatorDelta(animator, binding.graph, check.unscaled, check.playing);
    animator.m_EvaluationSetUpInJob = true;
    // With the avatar's kind known from the binding, the answers read
    // nothing another job writes.
    if (animator.m_BoundAvatarCurrent)
        animator.KeepFrameAnswers();
    // The fixed step's two stages have physics and scripts between them.
    if (check.checkPoseWrites && (animator.m_UpdateMode == kUpdateAnimatePhysics || !animator.RunsNothingAfterEvaluation()))
        animatorupdate::MarkFound(check.runsAfterEvaluation);
    check.slots[index] = &animator;
}

void Animator::CheckForPosePassJob(void* data, uint32_t index)
{
    PassCheck& check = *static_cast<PassCheck*>(data);
    check.PrefetchAhead(index);
    const PlayableBinding& binding = check.bindings[index];
    Animator& animator = *static_cast<Animator*>(binding.player);
    check.slots[index] = nullptr;
    if (!animator.m_EnabledOnLoopLine)
        return;
    if (!animator.m_Bound || animator.m_BindingConstant == nullptr)
        return animatorupdate::MarkFound(check.needsMainThreadLoop);
    if (!animator.m_Visible)
        return;
    // Only one whose evaluation job wrote its pose and took its steps is
    // done here: those flags are its own, read by no other Animator's step.
    // Its pose delta is the one that job used: the pose pass runs no step
    // for it that would read another.
    if (!animator.m_PoseWrittenWithEvaluation || !animator.m_PoseFinishedInJob)
        return animatorupdate::MarkFound(check.needsMainThreadLoop);
    animator.m_PoseWrittenWithEvaluation = false;
    check.slots[index] = &animator;
}

bool Animator::CheckControllerPassInJobs(PlayableBindingList& bindings, bool mayJoinPoseWrites, Animator** pass,
                                         uint32_t& passCount, bool& joinPoseWrites)
{
    PassCheck check(bindings, pass, true, mayJoinPoseWrites);
    check.Run(CheckForControllerPassJob);
    // The main thread's loop rewrites whatever the jobs set (this frame's
    // delta and where the input is set up) for each Animator it takes.
    if (check.needsMainThreadLoop.load(std::memory_order_relaxed))
        return false;
    // The answers, in binding order, closed up in place. With none left
    // out every slot holds its binding's Animator already: the main thread
    // does not read the slots, which the check jobs wrote on their threads,
    // where the evaluation jobs read them again.
    passCount = uint32_t(bindings.size());
    if (check.leftOut.load(std::memory_order_relaxed))
    {
        passCount = 0;
        for (size_t i = 0; i < bindings.size(); ++i)
            if (pass[i] != nullptr)
                pass[passCount++] = pass[i];
    }
    joinPoseWrites = mayJoinPoseWrites && !check.runsAfterEvaluation.load(std::memory_order_relaxed);
    return true;
}

bool Animator::RunPosePassInJobs(PlayableBindingList& bindings, Animator** handled)
{
    PassCheck check(bindings, handled, false, false);
    check.Run(CheckForPosePassJob);
    return !check.needsMainThreadLoop.load(std::memory_order_relaxed);
}

void Animator::CollectStageCallbacks(DirectorArray<DirectorStageRequest>& requests)
{
    const bool fixed = m_UpdateMode == kUpdateAnimatePhysics;
    requests.push_back({UpdateControllerStage, fixed ? animatorupdate::kControllerStageFixed : animatorupdate::kControllerStageFrame});
    requests.push_back({UpdatePoseStage, fixed ? animatorupdate::kPoseStageFixed : animatorupdate::kPoseStageFrame});
}

void Animator::UpdateControllerStage(PlayableBindingList& bindings)
{
    RunQueuedCatchUps();
    UpdateAnimators(bindings, true, false, false);
}

void Animator::UpdatePoseStage(PlayableBindingList& bindings)
{
    RunQueuedCatchUps();
    UpdateAnimators(bindings, false, true, false);
}

void Animator::UpdateAnimators(PlayableBindingList& bindings, bool controllerPass, bool posePass, bool force)
{
    using namespace animatorupdate;
    // Each Animator's delta (AnimatorDelta), for the passes' main-thread loops.
    const float unscaled = UnscaledFrameDelta();
    const bool playing = IsInPlayMode();
    std::vector<std::pair<Animator*, float>> members;
    // Each loop over the crowd asks for the lines it will read of the
    // Animators two and one ahead (AnimatorPrefetch.h).
    using animatorprefetch::Read;
    using animatorprefetch::Write;
    // What every loop reads and writes of an Animator: its first line and
    // the line its loop fields share.
    const auto loopLines = [](const Animator* animator) {
        Read(animator);
        const char* first = reinterpret_cast<const char*>(&animator->m_EvaluationFence);
        animatorprefetch::WriteSpan(first, reinterpret_cast<const char*>(&animator->m_RootPlayable + 1) - first);
    };
    auto nothingPointed = [](size_t) {};
    // The main-thread loops' list: each Animator with its delta (and, for
    // the controller pass, its graph's root set).
    const auto collectMembers = [&] {
        members.reserve(bindings.size());
        for (size_t i = 0; i < bindings.size(); ++i)
        {
            animatorprefetch::PrefetchLoopAhead(i, bindings.size(), [&](size_t k) {
                loopLines(static_cast<const Animator*>(bindings[k].player));
                Read(&bindings[k].graph->frame);
            }, nothingPointed);
            PlayableBinding& binding = bindings[i];
            auto* animator = static_cast<Animator*>(binding.player);
            if (controllerPass)
                animator->SetRootPlayable(static_cast<AnimationPlayable*>(binding.root));
            members.push_back({animator, AnimatorDelta(*animator, binding.graph, unscaled, playing)});
        }
    };
    PassScratch scratch;
    JobEntries jobs(scratch.Entries(), bindings.size());

    if (controllerPass)
    {
        std::vector<Animator*> pass;
        // Whether poses may be written in the evaluation jobs: in the
        // frame's controller stage, when no Animator of the pass runs
        // anything after its evaluation, in this pass or in the pose pass,
        // and nothing runs between the two stages.
        bool joinPoseWrites = !force && !posePass && !LegacyAnimationRuns();
        // Each Animator's decisions in its own check job, when none needs
        // this thread for them: then its input is set up by its evaluation
        // job, while it is in the cache.
        uint32_t checkedCount = 0;
        const bool checkedInJobs =
            !force && CheckControllerPassInJobs(bindings, joinPoseWrites, jobs.Storage(), checkedCount, joinPoseWrites);
        if (!checkedInJobs)
            collectMembers();
        // Until a recording is advanced here, nothing runs on the main
        // thread that the evaluation's input depends on: each Animator's
        // input is set up by its evaluation job. From then on, here and in
        // order, the ones before included.
        bool setUpInJobs = !force;
        for (size_t i = 0; i < members.size(); ++i)
        {
            animatorprefetch::PrefetchLoopAhead(i, members.size(), [&](size_t k) { loopLines(members[k].first); }, [&](size_t k) {
                if (const torvane::AvatarMemory* memory = members[k].first->m_AvatarMemory)
                    Read(&memory->m_FirstEval);
            });
            auto [animator, delta] = members[i];
            if (!animator->GetEnabled() && !force)
                continue;
            // One binding here may play a new graph, which the pose stage
            // then meets as the director has it: the poses wait for it.
            const bool wasBound = animator->m_Bound && animator->m_BindingConstant != nullptr;
            if (!animator->EnsureBound())
                continue;
            if (animator->m_CullingMode != kCullingCompletely || animator->m_AvatarMemory->m_FirstEval || animator->m_Visible)
            {
                const bool advancedHere = force || animator->IsPlayingBack();
                if (advancedHere && setUpInJobs)
                {
                    setUpInJobs = false;
                    for (Animator* before : pass)
                        before->SetUpEvaluation();
                }
                pass.push_back(animator);
                animator->KeepFrameAnswers();
                // The fixed step's two stages have physics and scripts between them.
                joinPoseWrites = joinPoseWrites && wasBound && animator->m_UpdateMode != kUpdateAnimatePhysics &&
                                 animator->RunsNothingAfterEvaluation();
                animator->m_ControllerDelta = delta;
                animator->m_EvaluationSetUpInJob = setUpInJobs;
                if (setUpInJobs)
                {
                    if (animator->m_EvaluationFence.HasGroup())
                        SyncJobFence(animator->m_EvaluationFence);
                    continue;
                }
                animator->UpdateAvatarInput(delta);
                if (animator->m_EvaluationFence.HasGroup())
                    SyncJobFence(animator->m_EvaluationFence);
                animator->m_AvatarMemory->m_SkeletonPoseOutputReady = false;
                // A restored recording is advanced here: the director's
                // prepare pass leaves a memory in playback alone.
                if (advancedHere)
                    animator->UpdateControllerPlayable(animator->m_AvatarInput->timeStep);
            }
        }
        // Each evaluation job marks its Animator as joining or not. With the
        // poses joined, an Animator whose pose its job wrote has nothing
        // left in this pass.
        AnimatorJob evaluate = [](Animator& animator) {
            animator.m_PoseWriteJoinsEvaluation = false;
            EvaluateJob(animator);
        };
        AnimatorJobReport report = [](const Animator& animator) {
            return !animator.m_AnimationEvents.empty() || !animator.m_RootMotionOnlyReadsBack;
        };
        if (joinPoseWrites)
        {
            evaluate = [](Animator& animator) {
                animator.m_PoseWriteJoinsEvaluation = true;
                EvaluateAndWritePoseJob(animator);
            };
            report = [](const Animator& animator) { return !animator.m_PoseWrittenWithEvaluation; };
        }
        const uint32_t evaluated = checkedInJobs ? jobs.RunChecked(evaluate, PrefetchForEvaluation, checkedCount, report)
                                                 : jobs.Run(evaluate, PrefetchForEvaluation, pass, report);
        const size_t passCount = checkedInJobs ? checkedCount : pass.size();
        if (joinPoseWrites && evaluated == passCount && jobs.Reported() == 0)
            return;
        if (checkedInJobs)
            pass.assign(jobs.begin(), jobs.end());
        // While no event, behaviour or move message runs anywhere in the
        // pass, nothing changes what the evaluations found, and the root
        // motion steps only read the roots back: in a job group then. When
        // every Animator of the pass was evaluated and none found an event
        // or a step to run, there is nothing to deliver.
        bool onlyReadBacks = true;
        if (evaluated != pass.size() || jobs.Reported() != 0)
        {
            ForbidDestroyImmediate forbid;
            for (Animator* animator : pass)
                if (animator->IsBound())
                {
                    const bool quiet = animator->m_AnimationEvents.empty() &&
                                       (animator->m_BindingConstant == nullptr || animator->m_RootMotionOnlyReadsBack);
                    // Nothing ran since its evaluation found no event and no
                    // behaviour: nothing to deliver.
                    if (onlyReadBacks && quiet && animator->m_BindingConstant != nullptr)
                        continue;
                    onlyReadBacks = onlyReadBacks && quiet;
                    animator->FireAnimationEvents();
                    if (animator->IsBound())
                        onlyReadBacks = !animator->SendStateMachineBehaviourMessages(kStateMessageMaskControllerPass) && onlyReadBacks;
                }
        }
        // Nothing ran, so the evaluated Animators are still the bound ones.
        if (onlyReadBacks)
            jobs.RunAgain(ReadBackAvatarRootJob, PrefetchForReadBack);
        else
            for (Animator* animator : pass)
                if (animator->IsBound() && animator->m_BindingConstant != nullptr && !animator->m_PoseWrittenWithEvaluation)
                {
                    animator->ApplyRootMotion();
                    for (AnimatorControllerPlayable* playable : animator->m_ControllerPlayables)
                        playable->MarkEvaluated();
                }
    }

    if (posePass)
    {
        // Each Animator's pass in its own check job, when every visible one
        // was done by its evaluation job; else the ones that were, with the
        // rest of the pass here.
        Animator** const handled = force ? nullptr : scratch.Answers().Fit(bindings.size());
        if (handled != nullptr && RunPosePassInJobs(bindings, handled))
            return;
        if (members.empty())
            collectMembers();
        std::vector<Animator*> visible;
        std::vector<float> visibleDeltas; // seconds, beside `visible`
        std::vector<Animator*> writes;    // the visible ones whose pose is not written yet
        bool joinedUnfinished = false;    // one whose evaluation job wrote its pose left steps here
        std::vector<Animator*> human;
        int layerCount = 0;
        bool writesValues = false; // floats or object references, which may reach any hierarchy
        for (size_t i = 0; i < members.size(); ++i)
        {
            // One written by its evaluation job has only its loop line read here.
            animatorprefetch::PrefetchLoopAhead(i, members.size(), [&](size_t k) { loopLines(members[k].first); }, [&](size_t k) {
                const Animator* ahead = members[k].first;
                if (const torvane::AvatarEvalWorkspace* workspace = ahead->m_PoseWrittenWithEvaluation ? nullptr : ahead->m_AvatarWorkspace)
                    Write(workspace->flags);
            });
            auto [animator, delta] = members[i];
            if (handled != nullptr && handled[i] == animator)
            {
                writesValues |= animator->m_WritesBoundValues;
                visible.push_back(animator);
                visibleDeltas.push_back(delta);
                continue;
            }
            if ((!animator->GetEnabled() && !force) || !animator->EnsureBound() || !animator->m_Visible)
                continue;
            writesValues |= animator->m_WritesBoundValues;
            visible.push_back(animator);
            visibleDeltas.push_back(delta);
            animator->m_PoseDelta = delta;
            // Written by its evaluation job, as its write job would have
            // (nothing has run since): the steps here are as that left them.
            if (animator->m_PoseWrittenWithEvaluation)
            {
                animator->m_PoseWrittenWithEvaluation = false;
                joinedUnfinished = joinedUnfinished || !animator->m_PoseFinishedInJob;
                continue;
            }
            writes.push_back(animator);
            animator->m_PoseFinishedInJob = false;
            bool* flags = animator->m_AvatarWorkspace->flags;
            if (animator->IsHuman())
            {
                human.push_back(animator);
                flags[torvane::kAvatarFirstPass] = true;
                flags[torvane::kAvatarIKPending] = true;
            }
            flags[torvane::kAvatarPoseWritePending] = true;
        }
        // The humanoids' IK, skeleton and pose write, then each IK layer's
        // "OnAnimatorIK" and the pose written again.
        if (!human.empty())
        {
            // Over every visible Animator, generic ones too; looked up only
            // here, so that a generic crowd's pose pass leaves the controller
            // playables alone. Only the humanoid steps read an Animator's
            // list in this pass: one its evaluation did not collect is
            // collected here.
            for (Animator* animator : visible)
            {
                if (animator->m_ControllerPlayables.empty())
                    animator->CollectControllerPlayables();
                for (AnimatorControllerPlayable* playable : animator->m_ControllerPlayables)
                    layerCount = std::max(layerCount, playable->GetLayerCount());
            }
            avatarsteps::PosePassSteps steps;
            steps.writePose = WritePoseJob;
            steps.sendBehaviourMessages = [](Animator& animator, uint32_t mask) {
                return animator.SendStateMachineBehaviourMessages(int(mask));
            };
            avatarsteps::RunHumanoidPosePass(human, layerCount, steps);
        }
        // A generic hierarchy's changes are announced by its write job, while
        // its transforms are still in the cache, when nothing written on the
        // main thread afterwards could join them. Without humanoids nothing
        // has run since the loop above: each write job decides that for its
        // own Animator. A humanoid step may have run a script (which may even
        // have stepped an Animator itself): then it is decided here, after it.
        AnimatorJob writePose = writesValues ? SetUpAndWritePoseJob<false> : SetUpAndWritePoseJob<true>;
        if (!human.empty())
        {
            writePose = WritePoseJob;
            for (size_t i = 0; i < visible.size(); ++i)
            {
                animatorprefetch::PrefetchLoopAhead(
                    i, visible.size(), [&](size_t k) { loopLines(visible[k]); },
                    [&](size_t k) { Read(visible[k]->GetGameObject()); });
                Animator* animator = visible[i];
                Kyvex::GameObject* gameObject = animator->GetGameObject();
                animator->m_FlushTransformsInJob = !writesValues && !animator->IsHuman() &&
                                                   animator->m_HasTransformHierarchy && gameObject != nullptr &&
                                                   gameObject->IsActive();
                animator->m_PoseDelta = visibleDeltas[i];
                animator->m_PoseFinishedInJob = false;
            }
        }
        const uint32_t written =
            jobs.Run(writePose, PrefetchForPoseWrite, writes, [](const Animator& animator) { return !animator.m_PoseFinishedInJob; });
        // Every visible Animator's steps done by its write job: none left here.
        const bool allFinishedInJobs = written == writes.size() && jobs.Reported() == 0 && !joinedUnfinished;
        ForbidDestroyImmediate forbid;
        // Until a step below runs on the main thread (a notification may
        // reach a listener), nothing has changed since the write jobs: what
        // a job finished stands. After one, a finished Animator is put back
        // as its job left it and takes the steps here, as if none had run.
        bool mainThreadStepRan = false;
        for (size_t i = 0; i < visible.size() && !allFinishedInJobs; ++i)
        {
            Animator* animator = visible[i];
            if (animator->m_PoseFinishedInJob)
            {
                animator->m_PoseFinishedInJob = false;
                if (!mainThreadStepRan)
                    continue;
                animator->UndoPoseFinishedInJob();
            }
            Kyvex::GameObject* gameObject = animator->GetGameObject();
            if (gameObject == nullptr || !gameObject->IsActive() || !animator->IsBound() || animator->m_BindingConstant == nullptr)
                continue;
            mainThreadStepRan = true;
            animator->WriteBoundValues();
            animator->RecordFrame(visibleDeltas[i]);
            // The first evaluation is over once time has moved.
            if (animator->m_AvatarMemory != nullptr && visibleDeltas[i] != 0.0f)
                animator->m_AvatarMemory->m_FirstEval = false;
        }
    }
}

void Animator::UpdateAvatarInput(float delta)
{
    if (IsPlayingBack())
    {
        // Backwards from the cursor in record mode; else from the last seek.
        if (m_RecorderMode == kRecorderRecord)
            SeekPlayback(m_Recorder.GetCursorTime() + m_Speed * delta, m_Speed * delta);
        m_AvatarInput->timeStep = m_PlaybackDelta;
        m_PlaybackDelta = 0.0f;
    }
    else
        m_AvatarInput->timeStep = m_Speed * delta;
    m_AvatarInput->animatorSetting = m_LinearVelocityBlending;
}

void Animator::UpdateControllerPlayable(float delta)
{
    if (m_ControllerPlayable == nullptr)
        return;
    torvane::ControllerMemory* memory = m_ControllerPlayable->GetControllerMemory();
    if (memory != nullptr && memory->m_FirstEval == 0 && (delta != 0.0f || !GetEnabled()))
        memory->m_FirstEval = 1;
    m_ControllerPlayable->UpdateStateMachines(delta);
    if (m_EvaluationConstant.values != nullptr)
        AllocateAnimationMemoryRecursive(m_ControllerPlayable, m_EvaluationConstant);
}

void Animator::CollectControllerPlayables()
{
    m_ControllerPlayables.clear();
    if (m_RootPlayable != nullptr)
        m_RootPlayable->CollectControllerPlayables(m_ControllerPlayables);
}

// The evaluation's input for this frame's delta (its evaluation fence
// already waited for).
void Animator::SetUpEvaluation()
{
    m_EvaluationSetUpInJob = false;
    UpdateAvatarInput(m_ControllerDelta);
    m_AvatarMemory->m_SkeletonPoseOutputReady = false;
}

void Animator::EvaluateJob(Animator& animator)
{
    animator.m_PoseWrittenWithEvaluation = false;
    if (animator.m_EvaluationSetUpInJob)
        animator.SetUpEvaluation();
    animator.m_AnimationEvents.clear();
    animator.m_ControllerPlayables.clear();
    // The events and the controller playables in one walk, the evaluation's
    // own when it starts at the graph's root.
    if (!animator.EvaluateController() && animator.m_RootPlayable != nullptr)
        animator.m_RootPlayable->CollectAnimationEvents(animator.m_AnimationEvents, 1.0f,
                                                        &animator.m_ControllerPlayables);
    animator.m_RootMotionOnlyReadsBack = animator.RootMotionOnlyReadsBack();
}

void Animator::EvaluateAndWritePoseJob(Animator& animator)
{
    torvane::AvatarEvalOutput* output = animator.m_EvaluationOutput;
    animatorupdate::ThreadOutput& thread = animatorupdate::GetThreadOutput();
    if (output == nullptr || output->values == nullptr || output->mask == nullptr || !animator.MayWritePoseWithEvaluation() ||
        !thread.Fit(animator.m_BindingConstant->GetWorkspace()))
    {
        EvaluateJob(animator);
        return;
    }
    torvane::ValueArray* const ownValues = output->values;
    torvane::ValueArrayMask* const ownMask = output->mask;
    output->values = thread.Values();
    output->mask = thread.Mask();
    EvaluateJob(animator);
    // The pass found nothing to run after this evaluation, so this one
    // delivers nothing either; should it have something, the main thread's
    // steps get its values.
    if (!animator.m_AnimationEvents.empty() || !animator.m_RootMotionOnlyReadsBack)
    {
        torvane::CopyValueArray(*thread.Values(), *ownValues);
        torvane::CopyValueArrayMask(*ownMask, *thread.Mask());
        output->values = ownValues;
        output->mask = ownMask;
        return;
    }
    animator.ReadBackAndMarkEvaluated();
    // What the pose pass would do for it, here while it is in the cache.
    animator.m_PoseDelta = animator.m_ControllerDelta;
    animator.m_PoseFinishedInJob = false;
    animator.m_AvatarWorkspace->flags[torvane::kAvatarPoseWritePending] = true;
    SetUpAndWritePoseJob<true>(animator);
    output->values = ownValues;
    output->mask = ownMask;
    animator.m_PoseWrittenWithEvaluation = true;
    ++animator.m_PosesWrittenWithEvaluation;
}

uint8_t Animator::LookUpFrameAnswers(bool quietToo) const
{
    const Kyvex::GameObject* gameObject = GetGameObject();
    const AnimatorBindingConstant* binding = m_BindingConstant;
    uint8_t answers = 0;
    if (binding != nullptr && binding->GetWorkspace().valueCounts[0] == 0 && m_AvatarWorkspace != nullptr &&
        !m_KeepsEvaluatedValues)
        answers |= kPoseWriteBindable;
    // The root motion step runs no script or message and writes no root.
    if (m_ApplyRootMotion || gameObject == nullptr || (gameObject->GetSupportedMessages() & Kyvex::kHasOnAnimatorMove) != 0 ||
        binding == nullptr || binding->IsRootAnimated(false))
        return answers;
    answers |= kRootOnlyReadBack;
    // The graph is the controller's alone: its events come from the bound
    // clips, its behaviours are the controller playable's. The avatar's
    // kind as bound, unless the reference has changed since.
    const AnimatorControllerPlayable* controller = m_ControllerPlayable;
    if (!quietToo || controller == nullptr || m_RootPlayable != controller || controller->HasStateMachineBehaviours() ||
        m_WritesBoundValues || (m_BoundAvatarCurrent ? m_BoundHuman : IsHuman()))
        return answers;
    if (std::none_of(m_Clips.begin(), m_Clips.end(),
                     [](const AnimationClip* clip) { return clip != nullptr && !clip->m_Events.empty(); }))
        answers |= kQuietAfterEvaluation;
    return answers;
}

void Animator::KeepFrameAnswers()
{
    if ((m_FrameAnswers & kFrameAnswersKept) == 0)
        m_FrameAnswers = uint8_t(LookUpFrameAnswers(true) | (m_BoundAvatarCurrent ? kFrameAnswersKept : 0));
}

bool Animator::FrameAnswersAreCurrent() const
{
    return (m_FrameAnswers & kFrameAnswersKept) == 0 || (m_FrameAnswers & ~kFrameAnswersKept) == LookUpFrameAnswers(true);
}

bool Animator::RunsNothingAfterEvaluation() const
{
    return (m_FrameAnswers & kQuietAfterEvaluation) != 0 && !IsPlayingBack();
}

bool Animator::MayWritePoseWithEvaluation()
{
    // Nested Animators keep their order: a hierarchy holding another one
    // would move that one's root before its evaluation reads it back, and
    // either may write the other's transforms, the last write standing.
    return m_PoseWriteJoinsEvaluation && m_Visible && m_HasTransformHierarchy && m_RecorderMode == kRecorderOff &&
           (FrameAnswers() & kPoseWriteBindable) != 0 && !NestedWithAnotherAnimator();
}

void Animator::ReadBackAndMarkEvaluated()
{
    ReadBackAvatarRoot(GetOwnTransform());
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        playable->MarkEvaluated();
}

void Animator::ReadBackAvatarRootJob(Animator& animator)
{
    if (!animator.m_PoseWrittenWithEvaluation)
        animator.ReadBackAndMarkEvaluated();
}

// The evaluation job's hints, the ones that pay for themselves: its input,
// output, avatar memory, root playable and game object (their addresses
// read from the Animator), and with the pose write joined the binding's
// first line; then the records the write stores into, as one range from
// that line (two entries ahead: the write comes at the job's end); else the
// value array, mask and their arrays, which the evaluation writes. Not
// asked for: the Animator's own lines, the controller playable and the
// binding constant as wholes, the controller's workspace and memory. Asked for,
// those tens of lines a job slowed the frame: a hint waits for a free miss
// slot, and the loads the job does wait on queue behind them.
void Animator::PrefetchForEvaluation(Animator* const* entries, uint32_t index, uint32_t end)
{
    using namespace animatorprefetch;
    PrefetchAhead(entries, index, end, [](const Animator& animator, auto ahead) {
        const torvane::AvatarEvalOutput* output = animator.m_EvaluationOutput;
        const AnimatorBindingConstant* binding = animator.m_BindingConstant;
        const bool joined = animator.m_PoseWriteJoinsEvaluation && binding != nullptr;
        if constexpr (ahead == 3)
        {
            Write(animator.m_AvatarInput);
            Read(output);
            Write(animator.m_AvatarMemory);
            if (animator.m_RootPlayable != animator.m_ControllerPlayable)
                Read(animator.m_RootPlayable);
            Read(animator.GetGameObject());
            // The binding's first line, where the records' range is kept.
            if (joined)
                Read(binding);
        }
        else if constexpr (ahead == 2)
        {
            if (joined)
                animatorupdate::PrefetchPoseRecords(binding->GetSlotOrderRecords());
            else if (output != nullptr)
            {
                Write(output->values);
                Write(output->mask);
            }
        }
        else if constexpr (ahead == 1)
        {
            if (!joined && output != nullptr && output->values != nullptr)
                animatorupdate::PrefetchValueArrays(*output->values);
            if (!joined && output != nullptr && output->mask != nullptr)
                animatorupdate::PrefetchValueArrays(*output->mask);
        }
    });
}

void Animator::PrefetchForPrepare(uint32_t ahead) const
{
    using namespace animatorprefetch;
    const AnimatorControllerPlayable* controller = m_ControllerPlayable;
    if (ahead == 3)
        Read(&m_ControllerPlayable);
    else if (ahead == 2)
        ReadRange(controller, sizeof(AnimatorControllerPlayable));
    else if (ahead == 1 && controller != nullptr)
        controller->PrefetchForUpdate();
}

// The read-back job's chain: the Animator; its avatar memory, controller
// playable list, components and root; the controller playables; their memories.
void Animator::PrefetchForReadBack(Animator* const* entries, uint32_t index, uint32_t end)
{
    using namespace animatorprefetch;
    PrefetchAhead(entries, index, end, [](const Animator& animator, auto ahead) {
        if constexpr (ahead == 4)
        {
            Read(&animator);
            Read(&animator.m_AvatarMemory);
            Read(&animator.m_ControllerPlayables);
            Read(&animator.m_AvatarRoot);
        }
        else if constexpr (ahead == 3)
        {
            if (animator.m_AvatarMemory != nullptr)
                WriteSpan(&animator.m_AvatarMemory->m_AvatarX, sizeof(animator.m_AvatarMemory->m_AvatarX));
            ReadRange(animator.m_ControllerPlayables.data(), animator.m_ControllerPlayables.size() * sizeof(AnimatorControllerPlayable*));
            animatorupdate::PrefetchComponents(animator.GetGameObject());
            if (animator.m_AvatarRoot != nullptr)
            {
                const Transform::PoseWriterLines root = animator.m_AvatarRoot->GetPoseWriterLines();
                Read(root.record);
                Read(root.childListEnds);
            }
        }
        else if constexpr (ahead == 2)
        {
            for (const AnimatorControllerPlayable* playable : animator.m_ControllerPlayables)
                ReadRange(playable, sizeof(AnimatorControllerPlayable));
        }
        else
        {
            for (const AnimatorControllerPlayable* playable : animator.m_ControllerPlayables)
                Write(playable->GetControllerMemory());
        }
    });
}

// The write job's chain: the Animator; its workspace flags, output, binding
// constant, avatar memory, components and root; the value array and the
// transforms' list; the positions, rotations and the transforms written.
// Transforms are only addressed, never read: the avatar root is not
// dereferenced (it may be gone until the next rebind).
void Animator::PrefetchForPoseWrite(Animator* const* entries, uint32_t index, uint32_t end)
{
    using namespace animatorprefetch;
    PrefetchAhead(entries, index, end, [](const Animator& animator, auto ahead) {
        const torvane::AvatarEvalOutput* output = animator.m_EvaluationOutput;
        const AnimatorBindingConstant* binding = animator.m_BindingConstant;
        if constexpr (ahead == 4)
        {
            Read(&animator);
            Read(&animator.m_Avatar);
            Read(&animator.m_AvatarWorkspace);
            Read(&animator.m_BindingConstant);
            Write(&animator.m_FlushTransformsInJob);
            Read(&animator.m_RecorderMode);
        }
        else if constexpr (ahead == 3)
        {
            if (animator.m_AvatarWorkspace != nullptr)
                Write(animator.m_AvatarWorkspace->flags);
            Read(output);
            ReadRange(binding, sizeof(AnimatorBindingConstant));
            if (animator.m_AvatarMemory != nullptr)
                Write(&animator.m_AvatarMemory->m_FirstEval);
            animatorupdate::PrefetchComponents(animator.GetGameObject());
            if (animator.m_AvatarRoot != nullptr)
            {
                // The root's record and the child list's ends its flush reads.
                const Transform::PoseWriterLines root = animator.m_AvatarRoot->GetPoseWriterLines();
                Write(root.record);
                Read(root.childListEnds);
            }
        }
        else if constexpr (ahead == 2)
        {
            if (output != nullptr)
                Read(output->values);
        }
        else
        {
            if (output != nullptr && output->values != nullptr)
            {
                const torvane::ValueArray& values = *output->values;
                ReadRange(values.m_PositionValues.data(), values.m_PositionValues.size() * sizeof(torvane::math::float4));
                ReadRange(values.m_QuaternionValues.data(), values.m_QuaternionValues.size() * sizeof(torvane::math::float4));
            }
            if (binding != nullptr)
                animatorupdate::PrefetchPoseRecords(binding->GetSlotOrderRecords());
        }
    });
}

bool Animator::ControllerReferenceResolves() const
{
    // The playable's controller is alive (its destruction clears the
    // playable first): when the reference names it, no look-up is needed.
    const RuntimeAnimatorController* played = m_ControllerPlayable ? m_ControllerPlayable->GetController() : nullptr;
    return (played != nullptr && played->GetInstanceID() == m_Controller.GetInstanceID()) || m_Controller.Resolve() != nullptr;
}

bool Animator::EvaluateController()
{
    using namespace torvane::math;
    m_DeltaPosition = float4{0.0f, 0.0f, 0.0f, 0.0f};
    m_DeltaRotation = QuatIdentity();
    m_Velocity = float4{0.0f, 0.0f, 0.0f, 0.0f};
    m_AngularVelocity = float4{0.0f, 0.0f, 0.0f, 0.0f};
    // The feet of the IK pass follow the playing states' switch.
    m_AvatarInput->feetPass = false;
    if (m_ControllerPlayable != nullptr && ControllerReferenceResolves())
        if (const torvane::ControllerEvalWorkspace* workspace = m_ControllerPlayable->GetEvalWorkspace())
            m_AvatarInput->feetPass = workspace->ikOnFeet;
    AnimationPlayable* root = m_ControllerPlayable != nullptr ? m_ControllerPlayable : m_RootPlayable;
    if (root == nullptr || m_EvaluationOutput == nullptr || m_EvaluationOutput->values == nullptr)
        return false;
    AnimationEvaluationInput input;
    torvane::PlayableEvalOutput view;
    view.values = m_EvaluationOutput->values;
    view.mask = m_EvaluationOutput->mask;
    view.motion = m_EvaluationOutput->motion;
    view.humanPose = m_EvaluationOutput->humanPose;
    if (!m_AvatarInput->keepAuxiliaryPose)
        view.secondHumanPose = m_EvaluationOutput->auxiliaryHumanPose;
    // Nothing the evaluation does changes what the events are read from
    // (clip times, weights, connections), so the walk that rebinds before it
    // also collects them.
    AnimationEvaluationWalk walk;
    walk.constant = &m_EvaluationConstant;
    const bool gathersEvents = root == m_RootPlayable;
    if (gathersEvents)
    {
        walk.events = &m_AnimationEvents;
        walk.controllers = &m_ControllerPlayables;
    }
    root->WalkBeforeEvaluation(walk, nullptr, 1.0f);
    const AnimationLayerMixerPlayable* mixer =
        animatorupdate::LayerMixerEvaluated(*root, root == m_ControllerPlayable ? m_ControllerPlayable : nullptr);
    torvane::PlayableEvalOutput cleared = view;
    if (mixer != nullptr)
        cleared.mask = nullptr;
    ClearAnimationOutput(m_EvaluationConstant, cleared);
    root->ProcessAnimation(m_EvaluationConstant, input, view);
    // With every value written there is nothing for the defaults to fill.
    torvane::PlayableEvalOutput finished = view;
    if (mixer != nullptr && mixer->LeftMaskWhole())
        finished.mask = nullptr;
    FinishAnimationOutput(m_EvaluationConstant, input, finished);
    avatarsteps::ApplyCurveDrivenControllerValues(*this);
    avatarsteps::ComputeFeetPivot(*this);
    ComputeRootMotionResults();
    // The avatar's root now carries this frame's motion.
    avatarsteps::IntegrateRootMotion(*this);
    return gathersEvents;
}

// The root-motion deltas and velocities in world space, and the avatar's
// root moved by them.
void Animator::ComputeRootMotionResults()
{
    using namespace torvane::math;
    const torvane::PlayableMotionOutput* motion = m_EvaluationOutput->motion;
    if (!avatarsteps::CarriesRootMotion(*this) || motion == nullptr)
        return;
    xform& avatar = m_AvatarMemory->m_AvatarX;
    const float4 rotation = animatorupdate::Normalized(avatar.q);
    const float scale = torvane::AvatarHumanScale(*m_AvatarConstant);
    const float4 translation = torvane::MotionDeltaTranslation(*motion);
    m_DeltaPosition = QuatMulVec(rotation, translation * avatar.s * scale);
    m_DeltaRotation = animatorupdate::Normalized(torvane::MotionDeltaRotation(*motion));
    m_Velocity = QuatMulVec(rotation, motion->linearVelocity * avatar.s * scale);
    m_AngularVelocity = QuatMulVec(rotation, motion->angularVelocity);
}

void Animator::FireAnimationEvents()
{
    if (m_FireEvents && m_RootPlayable != nullptr)
        for (size_t i = 0; i < m_AnimationEvents.size() && IsBound() && m_BindingConstant != nullptr; ++i)
        {
            const AnimationClipEventInfo event = m_AnimationEvents[i]; // a handler may clear the array
            AnimatorStateInfo state;
            state.shortName = SInt32(event.stateNameHash);
            state.name = SInt32(event.statePathHash);
            state.fullPath = SInt32(event.stateFullPathHash);
            state.normalizedTime = event.time;
            state.length = event.stateDuration;
            state.speed = event.speed;
            state.speedMultiplier = event.speedMultiplier;
            state.tag = SInt32(event.stateTagHash);
            state.loop = event.stateLoops ? 1 : 0;
            AnimatorClipInfo clip{event.clipInstanceID, event.weight};
            const_cast<AnimationClip*>(event.clip)->FireAnimationEvents(*this, &state, &clip,
                                                                     event.ClipSeconds(event.previousTime),
                                                                     event.ClipSeconds(event.time), event.speed < 0.0f);
        }
    m_AnimationEvents.clear();
}

namespace animatorupdate
{

AnimatorStateInfo ToStateInfo(const AnimatorStateQuery& query)
{
    AnimatorStateInfo info;
    info.shortName = SInt32(query.nameHash);
    info.name = SInt32(query.pathHash);
    info.fullPath = SInt32(query.fullPathHash);
    info.normalizedTime = query.normalizedTime;
    info.length = query.duration;
    info.speed = query.speed;
    info.speedMultiplier = query.speedModifier;
    info.tag = SInt32(query.tagHash);
    info.loop = query.loop ? 1 : 0;
    return info;
}

// One delivery: the masked word to the state of `which` on `layer`.
bool DeliverStateMessage(AnimatorControllerPlayable& playable, int layer,
                         AnimatorControllerPlayable::StateInfoKind which, SInt32 message)
{
    AnimatorStateQuery query;
    if (message == 0 || !playable.GetStateInfo(layer, which, query))
        return false;
    return SendStateMachineBehaviourStateMessage(playable.GetBehaviourDispatcher(), ToStateInfo(query), layer, message);
}
} // namespace animatorupdate

bool Animator::SendStateMachineBehaviourMessages(int mask)
{
    using Kind = AnimatorControllerPlayable::StateInfoKind;
    bool ran = false;
    for (size_t p = 0; p < m_ControllerPlayables.size() && IsBound(); ++p)
    {
        AnimatorControllerPlayable& playable = *m_ControllerPlayables[p];
        const torvane::ControllerConstant* constant = playable.GetControllerConstant();
        const torvane::ControllerEvalWorkspace* workspace = playable.GetEvalWorkspace();
        const torvane::ControllerMemory* memory = playable.GetControllerMemory();
        if (constant == nullptr || workspace == nullptr || memory == nullptr || !playable.HasStateMachineBehaviours() ||
            memory->m_FirstEval == 0)
            continue;
        for (UInt32 machine = 0; machine < workspace->stateMachineCount && IsBound(); ++machine)
        {
            const torvane::StateMachineOutput& output = workspace->stateMachineOutputs[machine];
            const bool exiting = (output.currentStateMessages & animatorupdate::kStateMessageExitBit) != 0;
            for (UInt32 layer = 0; layer < constant->m_LayerArray.size() && IsBound(); ++layer)
            {
                if (constant->m_LayerArray[layer]->m_StateMachineIndex != machine)
                    continue;
                ran |= animatorupdate::DeliverStateMessage(playable, int(layer), exiting ? Kind::kInterruptedState : Kind::kCurrentState,
                                                           output.currentStateMessages & mask);
                ran |= animatorupdate::DeliverStateMessage(playable, int(layer), exiting ? Kind::kCurrentState : Kind::kNextState,
                                                           output.nextStateMessages & mask);
            }
        }
    }
    return ran;
}

void Animator::ApplyRootMotion()
{
    InternalFlagScope inRootMotionStep(*this, kInRootMotionStep);
    Transform* own = GetOwnTransform();
    if (IsPlayingBack())
    {
        ApplyRecordedRootMotion(own);
        return;
    }
    Kyvex::GameObject& gameObject = *GetGameObject();
    bool handled = false;
    if (gameObject.GetSupportedMessages() & Kyvex::kHasOnAnimatorMove)
    {
        ForbidDestroyImmediate forbid;
        MessageData none;
        gameObject.SendMessage(kOnAnimatorMove, none);
        handled = true;
    }
    {
        ForbidDestroyImmediate forbid;
        handled |= SendStateMachineBehaviourMessages(animatorupdate::kStateMessageMove);
    }
    if (!handled && IsBound() && m_BindingConstant != nullptr && own != nullptr)
    {
        if (m_ApplyRootMotion)
            ApplyBuiltinRootMotion();
        if (m_BindingConstant->IsRootAnimated(m_ApplyRootMotion) && m_EvaluationOutput->values != nullptr)
            m_BindingConstant->WriteRootTransform(*m_EvaluationOutput->values, *own, m_ApplyRootMotion);
    }
    ReadBackAvatarRoot(own);
}

bool Animator::RootMotionOnlyReadsBack() const
{
    if (IsPlayingBack() || (FrameAnswers() & kRootOnlyReadBack) == 0)
        return false;
    return std::none_of(m_ControllerPlayables.begin(), m_ControllerPlayables.end(),
                        [](const AnimatorControllerPlayable* playable) { return playable->HasStateMachineBehaviours(); });
}

// What moved the object (a script, the built-in move) is where the next frame starts.
void Animator::ReadBackAvatarRoot(const Transform* own)
{
    if (m_AvatarMemory != nullptr && own != nullptr)
    {
        m_AvatarMemory->m_AvatarX.t = PoseFloat4(own->GetPosition(), 0.0f);
        m_AvatarMemory->m_AvatarX.q = PoseFloat4(own->GetRotation());
    }
}

// While playing back the transform goes where the recording put the avatar;
// no script or behaviour is asked and nothing is read back.
void Animator::ApplyRecordedRootMotion(Transform* own)
{
    if (own == nullptr || !IsBound() || m_BindingConstant == nullptr)
        return;
    if (m_ApplyRootMotion)
    {
        if (m_AvatarMemory != nullptr)
            own->SetPositionAndRotation(PoseVector(m_AvatarMemory->m_AvatarX.t),
                                        PoseRotation(animatorupdate::Normalized(m_AvatarMemory->m_AvatarX.q)));
        else
            own->SetPositionAndRotation(Vector3f::zero, Quaternionf());
    }
    if (m_BindingConstant->IsRootAnimated(m_ApplyRootMotion) && m_EvaluationOutput->values != nullptr)
        m_BindingConstant->WriteRootTransform(*m_EvaluationOutput->values, *own, m_ApplyRootMotion);
}

void Animator::ApplyBuiltinRootMotion()
{
    using namespace torvane::math;
    const xform& avatar = m_AvatarMemory->m_AvatarX;
    const float4 rotation = animatorupdate::Normalized(avatar.q);
    AnimatorMoveData move;
    move.deltaPosition = PoseVector(m_DeltaPosition);
    move.rotation = PoseRotation(rotation);
    move.gravityWeight = m_EvaluationOutput->motion != nullptr ? m_EvaluationOutput->motion->verticalBakeWeight : 0.0f;
    MessageData data;
    data.type = kOnAnimatorMoveBuiltin.parameterType;
    data.data.record = &move;
    GetGameObject()->SendMessage(kOnAnimatorMoveBuiltin, data);
    if (move.handled)
        return;
    const float4 zero{0.0f, 0.0f, 0.0f, 0.0f};
    auto isZero = [&](const float4& v) { return v.x == zero.x && v.y == zero.y && v.z == zero.z; };
    if (m_BindingConstant->HasRectTransform() && isZero(m_Velocity) && isZero(m_AngularVelocity))
        return;
    GetOwnTransform()->SetPositionAndRotation(PoseVector(avatar.t), PoseRotation(rotation));
}

// Worker thread: this Animator's transforms through the quiet setters (the
// notifications follow on the main thread).
void Animator::WritePoseJob(Animator& animator)
{
    const bool flushHere = animator.m_FlushTransformsInJob;
    animator.m_FlushTransformsInJob = false;
    animator.m_TransformsFlushedInJob = false;
    torvane::AvatarEvalWorkspace* workspace = animator.m_AvatarWorkspace;
    if (workspace == nullptr || !workspace->flags[torvane::kAvatarPoseWritePending])
        return;
    workspace->flags[torvane::kAvatarPoseWritePending] = false;
    torvane::AvatarEvalOutput& output = *animator.m_EvaluationOutput;
    if (!animator.m_HasTransformHierarchy)
    {
        animator.ValuesToGlobalPose();
        return;
    }
    if (output.skeletonPose != nullptr && animator.m_TransformBinding != nullptr && animator.IsHuman())
        animator.m_TransformBinding->WriteSkeletonPose(*output.skeletonPose, 1);
    Transform* own = animator.GetOwnTransform();
    // Flushed here when no transform of the hierarchy would be sent a
    // message and, with workers running other write jobs beside this one,
    // no other Animator lives below the root (on the main thread alone the
    // jobs run one after another).
    const bool concurrent = GetJobWorkerThreadCount() > 0;
    const bool mayFlush = flushHere && own != nullptr && !(concurrent && animator.HoldsAnotherAnimator());
    if (output.values != nullptr && mayFlush)
        animator.m_TransformsFlushedInJob = animator.m_BindingConstant->WriteTransformsAndFlushIfSilent(*output.values, *own);
    else
    {
        if (output.values != nullptr)
            animator.m_BindingConstant->WriteTransforms(*output.values, own);
        animator.m_TransformsFlushedInJob = mayFlush && own->FlushPendingChangesIfSilent(nullptr);
    }
    // A flushed hierarchy writes no floats or object references (none in
    // the pass has any) and, not recording, records nothing: the main
    // thread's steps are done here, while this Animator is in the cache.
    if (animator.m_TransformsFlushedInJob && animator.m_RecorderMode != kRecorderRecord)
        animator.FinishPoseInJob();
}

template<bool kMayFlush>
void Animator::SetUpAndWritePoseJob(Animator& animator)
{
    // An object whose active state is not cached yet is left to the main
    // thread (working it out writes the caches of its ancestors, which
    // other jobs may read); so is an inactive one, which the main thread
    // then passes over.
    bool active = false;
    const Kyvex::GameObject* gameObject = animator.GetGameObject();
    animator.m_FlushTransformsInJob = kMayFlush && animator.m_HasTransformHierarchy && gameObject != nullptr &&
                                      gameObject->IsActiveCached(active) && active;
    WritePoseJob(animator);
}

// The pose pass's last steps for an Animator its write job flushed (its
// object's active check is the one made before the write, on the main
// thread or in the job): no float or object reference to write, the
// hierarchy announced, nothing to record.
void Animator::FinishPoseInJob()
{
    m_TransformsFlushedInJob = false;
    // The first evaluation is over once time has moved.
    m_FirstEvalEndedInJob = m_AvatarMemory != nullptr && m_PoseDelta != 0.0f && m_AvatarMemory->m_FirstEval;
    if (m_FirstEvalEndedInJob)
        m_AvatarMemory->m_FirstEval = false;
    m_PoseFinishedInJob = true;
}

// Back to how the write job left this Animator before FinishPoseInJob.
void Animator::UndoPoseFinishedInJob()
{
    m_TransformsFlushedInJob = true;
    if (m_FirstEvalEndedInJob && m_AvatarMemory != nullptr)
        m_AvatarMemory->m_FirstEval = true;
    m_FirstEvalEndedInJob = false;
}

bool Animator::HoldsAnotherAnimator()
{
    // Looked up again only after a hierarchy's shape or a component list
    // changed somewhere: a crowd's write jobs then read none of their bones'
    // objects.
    const uint64_t version = Kyvex::GetHierarchyStructureVersion();
    if (m_AnimatorBelowVersion != version)
    {
        const Transform* own = GetOwnTransform();
        m_AnimatorBelow = own != nullptr && animatorupdate::AnimatorBelow(*own);
        m_AnimatorAbove = own != nullptr && animatorupdate::AnimatorAbove(*own);
        m_AnimatorBelowVersion = version;
    }
    return m_AnimatorBelow;
}

bool Animator::NestedWithAnotherAnimator()
{
    return HoldsAnotherAnimator() || m_AnimatorAbove;
}

// Without a transform hierarchy the values drive the skeleton pose, kept
// global for the exposed transforms and the skinning.
void Animator::ValuesToGlobalPose()
{
    const torvane::AvatarConstant& avatar = *m_AvatarConstant;
    torvane::SkeletonPose* pose = m_EvaluationOutput->skeletonPose;
    const torvane::ValueArray* values = m_EvaluationOutput->values;
    if (pose == nullptr || values == nullptr || avatar.GetAvatarNodeCount() == 0)
        return;
    const bool human = avatar.IsHuman();
    const SInt32* humanIndices = human ? avatar.m_HumanSkeletonReverseIndexArray.begin() : nullptr;
    torvane::ValuesToSkeletonPoseByKind(*avatar.m_AvatarSkeleton, *avatar.m_AvatarSkeletonPose, *values,
                                  m_BindingConstant->GetWorkspace().nodeValueIndices, humanIndices, 1, *pose);
    if (!human)
        pose->m_X[0] = m_AvatarMemory->m_AvatarX;
    torvane::SkeletonPoseLocalToGlobal(*avatar.m_AvatarSkeleton, *pose, *pose);
    m_AvatarMemory->m_SkeletonPoseOutputReady = true;
}

const torvane::SkeletonPose* Animator::ComputeGlobalSkeletonPose(torvane::SkeletonPose*& temporary)
{
    temporary = nullptr;
    if (m_EvaluationOutput == nullptr || m_EvaluationOutput->skeletonPose == nullptr)
        return nullptr;
    if (m_AvatarMemory->m_SkeletonPoseOutputReady)
        return m_EvaluationOutput->skeletonPose;
    const torvane::AvatarConstant& avatar = *m_AvatarConstant;
    torvane::memory::TorvaneAllocator scratch(kMemTempAlloc);
    temporary = torvane::CreateSkeletonPose(*avatar.m_AvatarSkeleton, scratch);
    if (temporary == nullptr)
        return nullptr;
    torvane::CopySkeletonPose(*avatar.m_DefaultPose, *temporary);
    temporary->m_X[0] = m_AvatarMemory->m_AvatarX;
    torvane::SkeletonPoseLocalToGlobal(*avatar.m_AvatarSkeleton, *temporary, *temporary);
    return temporary;
}

void Animator::ReleaseGlobalSkeletonPose(torvane::SkeletonPose* temporary)
{
    torvane::memory::TorvaneAllocator scratch(kMemTempAlloc);
    torvane::DestroySkeletonPose(temporary, scratch);
}

void Animator::WriteBoundValues()
{
    const torvane::ValueArray* values = m_EvaluationOutput->values;
    if (values != nullptr)
    {
        m_BindingConstant->WriteFloats(*values);
        if (IsBound() && m_BindingConstant != nullptr)
            m_BindingConstant->WriteObjectReferences(*values);
    }
    if (m_HasTransformHierarchy)
    {
        // A hierarchy its write job announced is not looked up again.
        if (!m_TransformsFlushedInJob)
            if (Transform* own = GetOwnTransform())
                FlushTransformChanges(*own);
        m_TransformsFlushedInJob = false;
        return;
    }
    torvane::SkeletonPose* temporary = nullptr;
    const torvane::SkeletonPose* pose = ComputeGlobalSkeletonPose(temporary);
    if (pose != nullptr && m_TransformBinding != nullptr)
        m_TransformBinding->WriteExposedTransforms(*pose, m_BindingConstant->GetExposedScaleAnimated());
    if (temporary != nullptr)
        ReleaseGlobalSkeletonPose(temporary);
}

// --- The catch-up of an Animator whose renderers became visible ---

void Animator::QueueCatchUp()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (delta == 0.0f || GetGraphState() == nullptr)
        return;
    m_CatchUpDelta = delta;
    if (!m_CatchUpQueued)
        animatorupdate::CatchUpQueue().push_back(GetInstanceID());
    m_CatchUpQueued = true;
}

void Animator::RunCatchUp(float delta)
{
    PlayableGraphState* graph = GetGraphState();
    if (graph == nullptr || !m_Visible || !EnsureBound())
        return;
    const bool controllerPass = m_CullingMode == kCullingCompletely || m_AvatarMemory->m_FirstEval;
    m_AvatarMemory->m_FirstEval = true;
    if (m_ControllerPlayable == nullptr)
        return;
    graph->AdvanceTime(delta);
    PlayableBindingList bindings;
    bindings.push_back(PlayableBinding{graph, this, 0, m_ControllerPlayable});
    UpdateAnimators(bindings, controllerPass, true, true);
}

void Animator::RunQueuedCatchUps()
{
    std::vector<int> queued;
    queued.swap(animatorupdate::CatchUpQueue());
    for (int instanceID : queued)
        if (Animator* animator = PPtr<Animator>::FromInstanceID(instanceID).Resolve())
        {
            animator->m_CatchUpQueued = false;
            animator->RunCatchUp(animator->m_CatchUpDelta);
        }
}

size_t Animator::QueuedCatchUpCount()
{
    return animatorupdate::CatchUpQueue().size();
}
