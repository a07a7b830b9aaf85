#pragma once
// DirectorPlayer: the component that plays a playable graph on a game
// object. Playing binds the root playable to the player in a new graph state
// and hands it to the DirectorManager, which advances the graph's clock and
// evaluates it in the player loop; the player's own stage callback then
// runs the graph's ProcessFrame walk in stage 2. Subclasses (the Animator)
// choose the time update mode, the update stage and their per-stage work.
// Registered as abstract (class 320, base Behaviour 8); it joins no
// behaviour update list, so disabling it does not stop its graph.
//
// Threading: main thread.
#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/PlayableGraphState.h"
#include "Runtime/Objects/Behaviour.h"


class DirectorPlayer : public Behaviour
{
public:
    static constexpr int kClassID = 320;

    DirectorPlayer(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    ~DirectorPlayer() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    // Leaves the director's lists, then releases the graph.
    void CleanupBeforeDestroy() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // The stage callbacks of this player: {ProcessGraphs, stage 2}.
    virtual void CollectStageCallbacks(DirectorArray<DirectorStageRequest>& requests);
    // A bound root's topology hash changed; nothing here.
    virtual void OnGraphTopologyChanged(FrameData& frame, Playable* root, int port) {}
    // 1: the graph follows the scaled frame delta.
    virtual int GetTimeUpdateMode() const { return PlayableGraphState::kFrameTime; }
    virtual void SetTime(double time);
    virtual double GetTime() const;  // 0 without a graph
    // Releases any graph played before, then plays `root` in a new one.
    virtual void Play(Playable* root, ScriptingObjectPtr playerData);
    virtual void Stop();
    // Stage 2 for the graph (a playing graph keeps its stage).
    virtual void ApplyUpdateStage();
    // Cache hints for the director's prepare jobs, on their threads: the
    // lines the prepare walk of this player's binding will read, asked for
    // `ahead` bindings before it runs (3: the player's own lines, each
    // smaller value one level further down its records); nothing here.
    virtual void PrefetchForPrepare(uint32_t ahead) const {}

    PlayableGraphState* GetGraphState() const { return m_GraphState; }

    // The stage-2 callback: one ProcessFrame walk per binding, in order.
    static void ProcessGraphs(PlayableBindingList& bindings);

private:
    PlayableGraphState* m_GraphState = nullptr;
};
