#pragma once
// The DirectorManager: the one process-wide object that runs every played
// playable graph inside the player loop. For each of seven update stages it
// keeps the graph bindings to prepare in worker jobs, those to prepare on
// the main thread, and the stage callbacks the bound players registered; it
// keeps the graphs whose clocks follow the frame and those that follow the
// fixed step; it owns the script-callback table of script playables, the
// playable node pool and the queues through which playables and graph
// states are created and retired. It fills nine entries of the player
// loop's hook table:
//   30 once per frame, before the fixed steps: pool refill, frame clocks;
//   31 first in every fixed step: the fixed clocks (stage-0 graphs);
//   25 stage 0 (after FixedUpdate), 28 stage 1 (end of the fixed step),
//   23 stage 2 (after Update), 26 stage 3 (after delayed calls and
//   coroutines), 27 stage 4 (after the legacy animation), 24 stage 5 (after
//   LateUpdate), 29 stage 6 (late in the frame).
// A stage run first retires what was queued, then prepares its bindings
// (the job list on workers; a job walk that stopped before a node that must
// prepare on the main thread is finished there, its binding moving to the
// main thread's list; then the main thread's list, so no script runs beside
// a worker's walk; players hear of changed topologies on the main thread)
// and calls its stage callbacks in creation order.
//
// Created and destroyed by the engine's init and clean-up registry. It runs
// the destruction of script playables when scenes are unloaded (global
// callback list 3) and when play mode is left (list 20).
//
// Threading: every function runs on the main thread, except that the clock
// advances and the job-list prepare walks run on the job scheduler's
// workers, a block of graphs or bindings per job, always waited for before the
// calling hook returns; the queues may be pushed from any thread.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Animation/Director/PlayableNodePool.h"
#include "Runtime/Foundation/Memory/STLAllocator.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

class DirectorPlayer;
class Playable;
class PlayableGraphState;
class AtomicStack;

template<class T>
using DirectorArray = std::vector<T, stl_allocator<T, kMemDirector>>;

// One bound root of one graph.
struct PlayableBinding
{
    PlayableGraphState* graph = nullptr;
    DirectorPlayer* player = nullptr;
    int port = 0;
    Playable* root = nullptr;
    uint64_t topologyHash = 0;  // of the root's last prepare walk (prepare lists only)
    bool needsMainThread = false;  // a job walk met a node that must prepare on the main thread
    bool topologyChangedInJob = false;  // a job walk found a new topology: the player hears on the main thread
    bool preparedThisStage = false;  // moved to the main thread's list with its walk finished this stage
    uint32_t visitsInJob = 0;  // nodes a job walk prepared before it stopped; the walk that finishes skips them
};

typedef DirectorArray<PlayableBinding> PlayableBindingList;
typedef void (*DirectorStageFunction)(PlayableBindingList& bindings);

// What a player asks for: `function` called in `stage` with its bindings.
struct DirectorStageRequest
{
    DirectorStageFunction function;
    int stage;
};

struct DirectorStageCallback
{
    DirectorStageFunction function;
    PlayableBindingList bindings;
};

// The four script methods of one script playable class, in this order:
// PrepareFrame, ProcessFrame, OnSetTime, OnSetPlayState; null when missing.
struct PlayableScriptCallbacks
{
    enum Slot
    {
        kPrepareFrame,
        kProcessFrame,
        kOnSetTime,
        kOnSetPlayState,
        kSlotCount,
    };
    ScriptingMethodPtr methods[kSlotCount] = {};
};

class DirectorManager
{
public:
    static constexpr int kStageCount = 7;

    DirectorManager();
    ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    // Graphs (PlayableGraphState::Play for time update modes other than 3).
    void AddGraph(PlayableGraphState& graph);
    // At once: the graph leaves both clock lists, and its bindings every list.
    void RemoveGraph(PlayableGraphState& graph);
    // A player being destroyed: graphs bound only to it are removed, and its
    // bindings leave every list and every graph state.
    void RemovePlayer(DirectorPlayer& player);
    // A root being destroyed: its bindings leave every list and every graph state.
    void RemoveRoot(Playable& root);
    // Every graph state made and not yet freed (for the removals above).
    void TrackGraphState(PlayableGraphState& graph);

    // The queues, safe from any thread; drained at the start of every stage run.
    // A graph is queued at most once until it is taken off the queue.
    void QueueGraphRemoval(PlayableGraphState& graph);
    void QueuePlayableRegistration(Playable& playable);
    // Clears the managed object's pointer to the playable, then queues it.
    void QueuePlayableDestruction(Playable& playable);
    // Each queued graph leaves the lists; one whose destruction was asked for is freed.
    void FlushGraphRemovals();
    // Registrations join the live script playables; destructions leave
    // them, release their resources and are freed.
    void FlushPlayableQueues();
    // Every live script playable is destroyed and the script-callback table
    // emptied (scene unloads, leaving play mode, the manager's destruction).
    void DestroyScriptPlayables();

    // The script-callback index of a managed class: n >= 1 (entry n of the
    // table) when it declares at least one of the four methods below the
    // script Playable class, else -1; looked up once per class.
    int16_t GetScriptCallbacksIndex(ScriptingClassPtr managedClass);
    // Entry `index` (one-based); null outside the table.
    const PlayableScriptCallbacks* GetScriptCallbacks(int index) const;

    // The player-loop entry points.
    void PrepareFixedFrame();
    void PrepareFixedStep();
    void ExecuteStage(int stage);
    // One prepare walk from the binding's root; a changed topology hash sets
    // the frame's topology bit and tells the player. `inJob`: the walk stops
    // before the first node that must prepare on the main thread and the
    // binding is marked with the nodes prepared so far, which the main
    // thread's walk that finishes the graph skips (so no node is prepared
    // twice, and in the order of one walk); the player's notification is
    // left to the main thread (the binding is marked for it).
    void PrepareBinding(PlayableBinding& binding, bool inJob);

    PlayableNodePool& GetNodePool() { return m_Pool; }

    // For tests and the lists' owners.
    const PlayableBindingList& GetPrepareInJobList(int stage) const { return m_PrepareInJob[stage]; }
    const PlayableBindingList& GetPrepareOnMainThreadList(int stage) const { return m_PrepareOnMainThread[stage]; }
    const DirectorArray<DirectorStageCallback>& GetStageCallbacks(int stage) const { return m_StageCallbacks[stage]; }
    const DirectorArray<PlayableGraphState*>& GetFrameTimeGraphs() const { return m_FrameTimeGraphs; }
    const DirectorArray<PlayableGraphState*>& GetFixedTimeGraphs() const { return m_FixedTimeGraphs; }
    const DirectorArray<Playable*>& GetLiveScriptPlayables() const { return m_LiveScriptPlayables; }

private:
    void InstallHooks();
    void RemoveHooks();
    // Bindings of the graph, or of the player, or with the root, leave every list.
    template<class Matches>
    void RemoveBindings(Matches matches);
    void FreeGraphState(PlayableGraphState* graph);
    // Before a change of the callback lists while stage callbacks run: each
    // running callback's list, moved out of its entry, is copied back into
    // it, so the change leaves the list the callback walks alone.
    void DetachRunningCallbackLists();

    // A stage callback running now (innermost first) and the list it was
    // handed; the list is null once its entry holds a copy again.
    struct RunningCallback
    {
        int stage;
        size_t entry;
        PlayableBindingList* bindings;
        RunningCallback* outer;
    };
    RunningCallback* m_Running = nullptr;

    PlayableBindingList m_PrepareInJob[kStageCount];
    PlayableBindingList m_PrepareOnMainThread[kStageCount];
    DirectorArray<DirectorStageCallback> m_StageCallbacks[kStageCount];
    DirectorArray<PlayableGraphState*> m_FrameTimeGraphs;
    DirectorArray<PlayableGraphState*> m_FixedTimeGraphs;
    std::map<ScriptingClassPtr, int16_t, std::less<ScriptingClassPtr>,
             stl_allocator<std::pair<const ScriptingClassPtr, int16_t>, kMemDirector>>
        m_ScriptCallbackIndices;
    DirectorArray<PlayableScriptCallbacks> m_ScriptCallbacks;
    DirectorArray<Playable*> m_LiveScriptPlayables;
    DirectorArray<PlayableGraphState*> m_GraphStates;

    PlayableNodePool m_Pool;
    AtomicStack* m_GraphRemovals;
    AtomicStack* m_PlayableRegistrations;
    AtomicStack* m_PlayableDestructions;
    // Read before each clock job: the scaled and unscaled frame deltas and the fixed delta.
    float m_FrameDelta = 0.0f;
    float m_UnscaledFrameDelta = 0.0f;
    float m_FixedDelta = 0.0f;
};

// The manager made by the init registry; null before and after.
DirectorManager* GetDirectorManagerPtr();
DirectorManager& GetDirectorManager();
