#include "Runtime/Animation/Director/DirectorManager.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Animation/Director/DirectorPlayer.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Director/PlayableGraphState.h"
#include "Runtime/Animation/Director/PlayableTraverser.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
DirectorManager* gDirectorManager = nullptr;

// The hook of each stage, in stage order.
constexpr PlayerLoopHook kStageHooks[DirectorManager::kStageCount] = {
    kHookDirectorAfterFixedUpdate, kHookDirectorEndOfFixedStep, kHookDirectorAfterUpdate, kHookDirectorBeforeAnimation,
    kHookDirectorAfterAnimation, kHookDirectorAfterLateUpdate, kHookDirectorAfterVideo};

template<int Stage>
void ExecuteStageHook()
{
    if (gDirectorManager != nullptr)
        gDirectorManager->ExecuteStage(Stage);
}
constexpr PlayerLoopHookFunction kStageHookFunctions[DirectorManager::kStageCount] = {
    ExecuteStageHook<0>, ExecuteStageHook<1>, ExecuteStageHook<2>, ExecuteStageHook<3>,
    ExecuteStageHook<4>, ExecuteStageHook<5>, ExecuteStageHook<6>};

void PrepareFixedFrameHook()
{
    if (gDirectorManager != nullptr)
        gDirectorManager->PrepareFixedFrame();
}

void PrepareFixedStepHook()
{
    if (gDirectorManager != nullptr)
        gDirectorManager->PrepareFixedStep();
}

void DestroyScriptPlayablesCallback()
{
    if (gDirectorManager != nullptr)
        gDirectorManager->DestroyScriptPlayables();
}

// Per-graph work on the workers, claimed in blocks of graphs, waited for
// (inline without a scheduler): a clock step is a few stores, a prepare walk
// a few microseconds, so a job per graph would cost more than the graph; and
// a prepare's hints reach four bindings ahead only within a claim. A
// stretch's last block's worth goes out one graph a claim: a clock block
// stays small so that those claims are few.
constexpr uint32_t kClocksPerBlock = 16;
constexpr uint32_t kPreparesPerBlock = 8;

void RunForEach(JobForEachFunc function, void* data, uint32_t count, uint32_t perBlock)
{
    RunJobForEachInBlocksAndWait(function, data, count, perBlock, JobScheduleNoDefaultDependency);
}

template<class T, class Matches>
void RemoveEachSwapped(DirectorArray<T>& list, Matches matches)
{
    for (size_t i = 0; i < list.size();)
    {
        if (matches(list[i]))
        {
            list[i] = std::move(list.back());
            list.pop_back();
        }
        else
            ++i;
    }
}

template<class T>
bool RemoveSwapped(DirectorArray<T>& list, const T& value)
{
    auto found = std::find(list.begin(), list.end(), value);
    if (found == list.end())
        return false;
    *found = list.back();
    list.pop_back();
    return true;
}

// Drops entry j of the graph's parallel binding arrays.
void EraseBindingAt(PlayableGraphState& graph, size_t j)
{
    graph.players.erase(graph.players.begin() + j);
    graph.roots.erase(graph.roots.begin() + j);
    graph.topologyHashes.erase(graph.topologyHashes.begin() + j);
    graph.outputPorts.erase(graph.outputPorts.begin() + j);
}

// One pointer on a director queue: a cell of its own.
void PushCell(AtomicStack* queue, void* pointer)
{
    AtomicNode* cell = KYVEX_NEW(AtomicNode, kMemDirector)();
    cell->next = nullptr;
    cell->data[0] = pointer;
    queue->Push(cell);
}

// Every queued pointer in the order it was queued; the cells are freed.
// An empty queue is seen by a plain load, not the swap of its top (two
// locked exchanges a queue, several queues a stage): a cell pushed just after
// the look waits for the next drain, as one pushed just after the swap would.
DirectorArray<void*> DrainQueue(AtomicStack* queue)
{
    DirectorArray<void*> drained;
    if (queue->IsEmpty())
        return drained;
    for (AtomicNode* cell = queue->PopAll(); cell != nullptr;)
    {
        AtomicNode* next = cell->next;
        drained.push_back(cell->data[0]);
        KYVEX_DELETE(cell, kMemDirector);
        cell = next;
    }
    std::reverse(drained.begin(), drained.end());
    return drained;
}

struct PrepareJobs
{
    DirectorManager* director;
    PlayableBindingList* bindings;
    BlockedForEachClaims claims; // how the list is handed out to the threads
    // Whether a walk left anything for the main thread (a binding that
    // must finish there, a new topology to announce): stored only when so,
    // so that the threads share its line only then and the main thread
    // looks through the list only then.
    alignas(64) std::atomic<bool> leftForMainThread{false};
};

// Before binding `index` is prepared: the lines the prepare walks of the
// bindings after it will read. A crowd's graphs outgrow the cache, and each
// walk follows pointers from its player and root: one level of that chain
// is asked for per binding ahead (into the second-level cache), the
// farthest binding's graph, root and player objects first, so that each
// level is read from lines already on their way. A hint never faults; it
// reads the players' pointers, so only bindings this thread prepares
// itself are asked for: the rest of its claim.
void PrefetchPrepareWalks(const PlayableBindingList& bindings, uint32_t index, const BlockedForEachClaims& claims)
{
    constexpr uint32_t kFarthest = 4;
    const uint32_t end = claims.ClaimEnd(index);
    if (index + kFarthest < end)
    {
        const PlayableBinding& farthest = bindings[index + kFarthest];
        __builtin_prefetch(&farthest.graph->frame, 0, 2);
        __builtin_prefetch(farthest.root, 0, 2);
        __builtin_prefetch(farthest.player, 0, 2);
    }
    for (uint32_t ahead = kFarthest - 1; ahead >= 1; --ahead)
        if (index + ahead < end)
            bindings[index + ahead].player->PrefetchForPrepare(ahead);
}

void PrepareBindingJob(void* data, uint32_t index)
{
    PrepareJobs& jobs = *static_cast<PrepareJobs*>(data);
    PrefetchPrepareWalks(*jobs.bindings, index, jobs.claims);
    PlayableBinding& binding = (*jobs.bindings)[index];
    jobs.director->PrepareBinding(binding, true);
    if ((binding.needsMainThread || binding.topologyChangedInJob) && !jobs.leftForMainThread.load(std::memory_order_relaxed))
        jobs.leftForMainThread.store(true, std::memory_order_relaxed);
}

struct ClockJobs
{
    PlayableGraphState* const* graphs;
    float scaled;
    float unscaled;
    bool fixed;
    BlockedForEachClaims claims; // how the graphs are handed out to the threads
};

// A clock reads and writes its graph state's first bytes only, a line that
// is rarely still in the cache after a frame's passes: the job asks for the
// one of the graph some way ahead of it (of its own claim: another thread
// writes the rest) while it advances this one, a few dozen instructions.
constexpr uint32_t kClocksAhead = 16;

void AdvanceClockJob(void* data, uint32_t index)
{
    const ClockJobs& jobs = *static_cast<const ClockJobs*>(data);
    if (index + kClocksAhead < jobs.claims.ClaimEnd(index))
    {
        const PlayableGraphState* ahead = jobs.graphs[index + kClocksAhead];
        __builtin_prefetch(ahead, 1, 2);
        __builtin_prefetch(&ahead->frame.flags, 1, 2);
    }
    PlayableGraphState& graph = *jobs.graphs[index];
    float delta = jobs.scaled;
    if (!jobs.fixed)
    {
        const int mode = graph.timeUpdateMode;
        delta = mode == PlayableGraphState::kScaledTime || mode == PlayableGraphState::kFrameTime ? jobs.scaled
                : mode == PlayableGraphState::kUnscaledTime                                     ? jobs.unscaled
                                                                                                : 0.0f;
    }
    graph.AdvanceTime(delta);
}

void CreateDirectorManager(void*)
{
    if (gDirectorManager == nullptr)
        gDirectorManager = KYVEX_NEW(DirectorManager, kMemDirector)();
}

void DestroyDirectorManager(void*)
{
    DirectorManager* director = gDirectorManager;
    if (director == nullptr)
        return;
    KYVEX_DELETE(director, kMemDirector);
    gDirectorManager = nullptr;
}

int gDirectorManagerRegistered = RegisterInitAndCleanupStatic(0, CreateDirectorManager, DestroyDirectorManager, 0, nullptr);
} // namespace

DirectorManager* GetDirectorManagerPtr()
{
    return gDirectorManager;
}

DirectorManager& GetDirectorManager()
{
    return *gDirectorManager;
}

DirectorManager::DirectorManager()
    : m_GraphRemovals(CreateAtomicStack()), m_PlayableRegistrations(CreateAtomicStack()),
      m_PlayableDestructions(CreateAtomicStack())
{
    InstallHooks();
}

DirectorManager::~DirectorManager()
{
    FlushGraphRemovals();
    DestroyScriptPlayables();
    RemoveHooks();
    // Graph states still held by players stay theirs (they free themselves
    // once released without a manager).
    DestroyAtomicStack(m_GraphRemovals);
    DestroyAtomicStack(m_PlayableRegistrations);
    DestroyAtomicStack(m_PlayableDestructions);
}

void DirectorManager::InstallHooks()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    for (int stage = 0; stage < kStageCount; ++stage)
        hooks.slots[kStageHooks[stage]] = kStageHookFunctions[stage];
    hooks.slots[kHookDirectorPrepareFixedFrame] = PrepareFixedFrameHook;
    hooks.slots[kHookDirectorPrepareFixedStep] = PrepareFixedStepHook;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.lists[GlobalCallbacks::kSceneUnloaded].Register(DestroyScriptPlayablesCallback);
    callbacks.lists[GlobalCallbacks::kExitPlayMode].Register(DestroyScriptPlayablesCallback);
}

void DirectorManager::RemoveHooks()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    for (int stage = 0; stage < kStageCount; ++stage)
        if (hooks.slots[kStageHooks[stage]] == kStageHookFunctions[stage])
            hooks.slots[kStageHooks[stage]] = nullptr;
    if (hooks.slots[kHookDirectorPrepareFixedFrame] == PrepareFixedFrameHook)
        hooks.slots[kHookDirectorPrepareFixedFrame] = nullptr;
    if (hooks.slots[kHookDirectorPrepareFixedStep] == PrepareFixedStepHook)
        hooks.slots[kHookDirectorPrepareFixedStep] = nullptr;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.lists[GlobalCallbacks::kSceneUnloaded].Unregister(DestroyScriptPlayablesCallback);
    callbacks.lists[GlobalCallbacks::kExitPlayMode].Unregister(DestroyScriptPlayablesCallback);
}

void DirectorManager::AddGraph(PlayableGraphState& graph)
{
    DetachRunningCallbackLists();
    (graph.stage == 0 ? m_FixedTimeGraphs : m_FrameTimeGraphs).push_back(&graph);
    const int stage = graph.stage;
    DirectorArray<DirectorStageRequest> requests;
    for (size_t j = 0; j < graph.players.size(); ++j)
    {
        PlayableBinding binding{&graph, graph.players[j], graph.outputPorts[j], graph.roots[j], graph.topologyHashes[j]};
        (graph.frame.jobSafe ? m_PrepareInJob[stage] : m_PrepareOnMainThread[stage]).push_back(binding);
        requests.clear();
        graph.players[j]->CollectStageCallbacks(requests);
        for (const DirectorStageRequest& request : requests)
        {
            DirectorArray<DirectorStageCallback>& entries = m_StageCallbacks[request.stage];
            auto entry = std::find_if(entries.begin(), entries.end(), [&](const DirectorStageCallback& existing) {
                return existing.function == request.function;
            });
            if (entry == entries.end())
            {
                entries.push_back({request.function, {}});
                entry = entries.end() - 1;
            }
            entry->bindings.push_back(binding);
        }
    }
}

template<class Matches>
void DirectorManager::RemoveBindings(Matches matches)
{
    DetachRunningCallbackLists();
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        RemoveEachSwapped(m_PrepareOnMainThread[stage], matches);
        RemoveEachSwapped(m_PrepareInJob[stage], matches);
        for (DirectorStageCallback& entry : m_StageCallbacks[stage])
            RemoveEachSwapped(entry.bindings, matches);
    }
}

void DirectorManager::RemoveGraph(PlayableGraphState& graph)
{
    const bool inFrameList = RemoveSwapped(m_FrameTimeGraphs, &graph);
    const bool inFixedList = RemoveSwapped(m_FixedTimeGraphs, &graph);
    if (!inFrameList && !inFixedList)
        return;
    RemoveBindings([&](const PlayableBinding& binding) { return binding.graph == &graph; });
}

void DirectorManager::RemovePlayer(DirectorPlayer& player)
{
    for (PlayableGraphState* graph : m_GraphStates)
    {
        const bool onlyThisPlayer = std::all_of(graph->players.begin(), graph->players.end(),
                                                [&](DirectorPlayer* bound) { return bound == &player; });
        if (onlyThisPlayer && !graph->players.empty())
            RemoveGraph(*graph);
        for (size_t j = graph->players.size(); j-- > 0;)
            if (graph->players[j] == &player)
                EraseBindingAt(*graph, j);
    }
    RemoveBindings([&](const PlayableBinding& binding) { return binding.player == &player; });
}

void DirectorManager::RemoveRoot(Playable& root)
{
    for (PlayableGraphState* graph : m_GraphStates)
        for (size_t j = graph->roots.size(); j-- > 0;)
            if (graph->roots[j] == &root)
                EraseBindingAt(*graph, j);
    RemoveBindings([&](const PlayableBinding& binding) { return binding.root == &root; });
}

void DirectorManager::TrackGraphState(PlayableGraphState& graph)
{
    if (std::find(m_GraphStates.begin(), m_GraphStates.end(), &graph) == m_GraphStates.end())
        m_GraphStates.push_back(&graph);
}

void DirectorManager::FreeGraphState(PlayableGraphState* graph)
{
    RemoveGraph(*graph);
    RemoveSwapped(m_GraphStates, graph);
    KYVEX_DELETE(graph, kMemDirector);
}

void DirectorManager::QueueGraphRemoval(PlayableGraphState& graph)
{
    if (graph.queuedForRemoval)
        return;
    graph.queuedForRemoval = true;
    PushCell(m_GraphRemovals, &graph);
}

void DirectorManager::QueuePlayableRegistration(Playable& playable)
{
    PushCell(m_PlayableRegistrations, &playable);
}

void DirectorManager::QueuePlayableDestruction(Playable& playable)
{
    playable.ClearManagedPointer();
    PushCell(m_PlayableDestructions, &playable);
}

void DirectorManager::FlushGraphRemovals()
{
    for (void* pointer : DrainQueue(m_GraphRemovals))
    {
        PlayableGraphState* graph = static_cast<PlayableGraphState*>(pointer);
        graph->queuedForRemoval = false;
        RemoveGraph(*graph);
        if (graph->destroyRequested)
            FreeGraphState(graph);
    }
}

void DirectorManager::FlushPlayableQueues()
{
    for (void* pointer : DrainQueue(m_PlayableRegistrations))
        m_LiveScriptPlayables.push_back(static_cast<Playable*>(pointer));
    for (void* pointer : DrainQueue(m_PlayableDestructions))
    {
        Playable* playable = static_cast<Playable*>(pointer);
        RemoveSwapped(m_LiveScriptPlayables, playable);
        playable->ReleaseResources();
        KYVEX_DELETE(playable, kMemDirector);
    }
}

void DirectorManager::DestroyScriptPlayables()
{
    m_ScriptCallbackIndices.clear();
    DirectorArray<PlayableScriptCallbacks>().swap(m_ScriptCallbacks);
    // Registrations still queued join the live list first, so none survives
    // with an index into the emptied table.
    FlushPlayableQueues();
    for (Playable* playable : DirectorArray<Playable*>(m_LiveScriptPlayables))
        QueuePlayableDestruction(*playable);
    FlushPlayableQueues();
}

int16_t DirectorManager::GetScriptCallbacksIndex(ScriptingClassPtr managedClass)
{
    auto found = m_ScriptCallbackIndices.find(managedClass);
    if (found != m_ScriptCallbackIndices.end())
        return found->second;
    ScriptingClassPtr playableClass = GetCommonScriptingClasses().playable;
    ScriptingClassPtr key = managedClass;
    while (key != nullptr && ScriptingClassIsInterface(key) && key != playableClass)
        key = ScriptingClassGetParent(key);
    found = m_ScriptCallbackIndices.find(key);
    if (found != m_ScriptCallbackIndices.end())
        return found->second;

    static const char* const kNames[PlayableScriptCallbacks::kSlotCount] = {"PrepareFrame", "ProcessFrame", "OnSetTime",
                                                                             "OnSetPlayState"};
    PlayableScriptCallbacks callbacks;
    bool any = false;
    for (int slot = 0; slot < PlayableScriptCallbacks::kSlotCount; ++slot)
    {
        callbacks.methods[slot] = ScriptingFindMethodBelowClass(kNames[slot], key, playableClass);
        any |= callbacks.methods[slot] != nullptr;
    }
    int16_t index = -1;
    if (any)
    {
        m_ScriptCallbacks.push_back(callbacks);
        index = int16_t(m_ScriptCallbacks.size());
    }
    m_ScriptCallbackIndices[key] = index;
    return index;
}

const PlayableScriptCallbacks* DirectorManager::GetScriptCallbacks(int index) const
{
    return index >= 1 && size_t(index) <= m_ScriptCallbacks.size() ? &m_ScriptCallbacks[index - 1] : nullptr;
}

void DirectorManager::PrepareFixedFrame()
{
    m_Pool.Refill();
    const TimeManager* time = GetTimeManagerPtr();
    if (m_FrameTimeGraphs.empty() || time == nullptr)
        return;
    m_FrameDelta = time->GetDeltaTime();
    m_UnscaledFrameDelta = float(time->GetUnscaledDeltaTime());
    const uint32_t count = uint32_t(m_FrameTimeGraphs.size());
    ClockJobs jobs{m_FrameTimeGraphs.data(), m_FrameDelta, m_UnscaledFrameDelta, false,
                   BlockedForEachClaims(count, kClocksPerBlock, uint32_t(GetJobWorkerThreadCount()))};
    RunForEach(AdvanceClockJob, &jobs, count, kClocksPerBlock);
}

void DirectorManager::PrepareFixedStep()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (m_FixedTimeGraphs.empty() || time == nullptr)
        return;
    m_FixedDelta = time->GetFixedDeltaTime();
    const uint32_t count = uint32_t(m_FixedTimeGraphs.size());
    ClockJobs jobs{m_FixedTimeGraphs.data(), m_FixedDelta, m_FixedDelta, true,
                   BlockedForEachClaims(count, kClocksPerBlock, uint32_t(GetJobWorkerThreadCount()))};
    RunForEach(AdvanceClockJob, &jobs, count, kClocksPerBlock);
}

void DirectorManager::ExecuteStage(int stage)
{
    FlushGraphRemovals();
    FlushPlayableQueues();
    PlayableBindingList& jobList = m_PrepareInJob[stage];
    DirectorArray<PlayableBinding>& mainList = m_PrepareOnMainThread[stage];
    // A stage with no graph and no callback has nothing to run: it leaves
    // the workers' polling count (a line the polling workers read) alone.
    if (jobList.empty() && mainList.empty() && m_StageCallbacks[stage].empty())
        return;
    // A stage's job passes (the prepare walks, then its callbacks' passes)
    // follow one another with short main-thread parts between them:
    // the workers poll through those instead of falling asleep before each
    // pass.
    JobWorkersPollingScope keepWorkersPolling;
    PrepareJobs jobs{this, &jobList,
                     BlockedForEachClaims(uint32_t(jobList.size()), kPreparesPerBlock, uint32_t(GetJobWorkerThreadCount()))};
    // The workers' walks are done before any script method runs: a script
    // may reach into the graphs they prepare.
    RunForEach(PrepareBindingJob, &jobs, uint32_t(jobList.size()), kPreparesPerBlock);
    // A binding whose job walk stopped before a node that must prepare on
    // the main thread moves to the main thread's list and is finished here,
    // before any script runs, so its walk meets the graph as the job left it.
    const bool leftForMainThread = jobs.leftForMainThread.load(std::memory_order_relaxed);
    for (size_t i = 0; i < jobList.size() && leftForMainThread;)
    {
        if (!jobList[i].needsMainThread)
        {
            ++i;
            continue;
        }
        PlayableBinding binding = jobList[i];
        jobList[i] = jobList.back();
        jobList.pop_back();
        binding.needsMainThread = false;
        binding.graph->frame.jobSafe = 0;
        PrepareBinding(binding, false);
        binding.preparedThisStage = true;
        mainList.push_back(binding);
    }
    // By index: a script's PrepareFrame may play another graph.
    for (size_t i = 0; i < mainList.size(); ++i)
        if (!mainList[i].preparedThisStage)
            PrepareBinding(mainList[i], false);
    // Also on entries a script's change of the list moved below the index.
    for (PlayableBinding& binding : mainList)
        binding.preparedThisStage = false;

    // The players of job-prepared graphs hear of their new topologies here.
    for (size_t i = 0; i < jobList.size() && leftForMainThread;)
    {
        if (!jobList[i].topologyChangedInJob)
        {
            ++i;
            continue;
        }
        PlayableBinding& changed = jobList[i];
        changed.topologyChangedInJob = false;
        changed.player->OnGraphTopologyChanged(changed.graph->frame, changed.root, changed.port);
        // The player may have changed the lists: the same index is looked at again.
    }

    // Each callback is handed its entry's list itself, moved out rather than
    // copied (a list is read once a frame; a copy would be written every
    // frame). What the callback runs may play or stop graphs: the first such
    // change copies the list back into the entry and changes that copy, so
    // the callback goes on over the list as it was when it began.
    for (size_t i = 0; i < m_StageCallbacks[stage].size(); ++i)
    {
        PlayableBindingList bindings = std::move(m_StageCallbacks[stage][i].bindings);
        RunningCallback running{stage, i, &bindings, m_Running};
        m_Running = &running;
        m_StageCallbacks[stage][i].function(bindings);
        m_Running = running.outer;
        // Unchanged while it ran: the list goes back to its entry.
        if (running.bindings != nullptr)
            m_StageCallbacks[stage][i].bindings = std::move(bindings);
    }
}

void DirectorManager::DetachRunningCallbackLists()
{
    for (RunningCallback* running = m_Running; running != nullptr; running = running->outer)
        if (running->bindings != nullptr)
        {
            m_StageCallbacks[running->stage][running->entry].bindings = *running->bindings;
            running->bindings = nullptr;
        }
}

void DirectorManager::PrepareBinding(PlayableBinding& binding, bool inJob)
{
    FrameData& frame = binding.graph->frame;
    PlayableTraverser prepare(PlayableTraverser::PrepareVisit, true, inJob);
    // The nodes a job walk prepared before it stopped are not prepared again.
    prepare.SkipFirstVisits(binding.visitsInJob);
    binding.visitsInJob = 0;
    prepare.TraverseFrom(&frame, binding.root, nullptr, 0, nullptr);
    if (prepare.StoppedAtMainThreadNode())
    {
        binding.needsMainThread = true;
        binding.visitsInJob = prepare.GetVisitCount();
        return;
    }
    if (prepare.GetTopologyHash() == binding.topologyHash)
        return;
    frame.flags |= FrameData::kTopologyChanged;
    binding.topologyHash = prepare.GetTopologyHash();
    if (inJob)
        binding.topologyChangedInJob = true;
    else
        binding.player->OnGraphTopologyChanged(frame, binding.root, binding.port);
}
