/*
 * Gives the director's tests nodes and players that leave a trace of what was done to them. Nodes
 * count prepare and process passes and note the time and thread they saw; players note topology
 * changes and can request a callback in each stage, which writes to a journal shared by the
 * players. CountBindingsOf looks from the other side, at what the director itself still holds for
 * a player. Nothing here resets the counters or the journal, so a test starts with fresh objects
 * and clears the journal itself.
 */
#pragma once
// Recording nodes and players for the director's tests.
#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/DirectorPlayer.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Director/PlayableGraphState.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Objects/ObjectMemory.h"

// A native node that counts its calls; `jobSafe` false makes it a node that
// must prepare on the main thread (as script playables are).
class RecordingPlayable : public Playable
{
public:
    bool CanPrepareInJob() const override { return jobSafe; }
    void PrepareFrame(FrameData& frame, Playable* parent) override
    {
        ++prepares;
        // The shared vector has no lock, so nodes that record their order must not prepare at the
        // same time.
        if (prepareOrder != nullptr)
            prepareOrder->push_back(this);
        // Stays set once any prepare ran on another thread, even if later ones run on the main
        // thread.
        if (!Thread::CurrentThreadIsMainThread())
            preparedOffMainThread = true;
        lastPrepareTime = frame.time;
    }
    void ProcessFrame(int port, FrameData& frame, DirectorPlayer* player, void*) override
    {
        ++processes;
        lastPlayer = player;
    }
    void SetTime(double time) override
    {
        lastSetTime = time;
        Playable::SetTime(time);
    }

    bool jobSafe = true;
    // Atomic because a node that is job safe may be prepared on a worker thread.
    std::atomic<int> prepares{0};
    std::atomic<int> processes{0};
    std::atomic<bool> preparedOffMainThread{false};
    // Negative until the first prepare, so a real time of 0 can be told from no call.
    double lastPrepareTime = -1.0;
    double lastSetTime = -1.0;
    DirectorPlayer* lastPlayer = nullptr;
    std::vector<const RecordingPlayable*>* prepareOrder = nullptr;  // shared by the nodes of one graph
};

// A player with a chosen time update mode and stage that counts its
// topology changes and, when asked, journals a stage callback in every
// stage ("stage N").
class RecordingPlayer : public DirectorPlayer
{
public:
    RecordingPlayer(MemLabelIdentifier label, int mode) : DirectorPlayer(label, mode) {}
    static RecordingPlayer* Make(int timeUpdateMode = 1, int stage = 2, bool journalStages = false)
    {
        // The chosen values are set after construction, so the constructor itself sees only the
        // defaults.
        RecordingPlayer* player = NewObject<RecordingPlayer>(kMemBaseObject, 0);
        player->timeUpdateMode = timeUpdateMode;
        player->stage = stage;
        player->journalStages = journalStages;
        return player;
    }

    void CollectStageCallbacks(DirectorArray<DirectorStageRequest>& requests) override
    {
        // The base class adds its requests first, so the journal's callbacks come after them in
        // the list.
        DirectorPlayer::CollectStageCallbacks(requests);
        if (journalStages)
            for (int s = 0; s < DirectorManager::kStageCount; ++s)
                requests.push_back({kJournalStage[s], s});
    }
    void OnGraphTopologyChanged(FrameData& frame, Playable*, int) override
    {
        ++topologyChanges;
        lastFlags = frame.flags;
        if (!Thread::CurrentThreadIsMainThread())
            toldOffMainThread = true;
    }
    int GetTimeUpdateMode() const override { return timeUpdateMode; }
    void ApplyUpdateStage() override
    {
        // Without a graph state there is nothing to set, and the call does nothing.
        if (GetGraphState() != nullptr)
            GetGraphState()->SetStage(stage);
    }

    static std::vector<std::string>& Journal()
    {
        static std::vector<std::string> journal;
        return journal;
    }

    int timeUpdateMode = 1;
    int stage = 2;
    bool journalStages = false;
    int topologyChanges = 0;
    uint32_t lastFlags = 0;
    bool toldOffMainThread = false;

private:
    // The callback receives only the bindings, so the stage number has to be a template argument.
    // It adds one entry for each call, however many bindings it gets.
    template<int Stage>
    static void JournalStage(PlayableBindingList&)
    {
        Journal().push_back("stage " + std::to_string(Stage));
    }
    // Indexed by stage, so the order matters and a higher stage count needs further entries;
    // otherwise the rest would be null.
    static constexpr DirectorStageFunction kJournalStage[DirectorManager::kStageCount] = {
        JournalStage<0>, JournalStage<1>, JournalStage<2>, JournalStage<3>,
        JournalStage<4>, JournalStage<5>, JournalStage<6>};
};

// Every binding of `player` in the director's lists and callback entries.
inline int CountBindingsOf(const DirectorPlayer* player)
{
    // A binding found in several lists counts each time, so 0 means that no list or callback
    // refers to the player.
    const DirectorManager& director = GetDirectorManager();
    int count = 0;
    for (int stage = 0; stage < DirectorManager::kStageCount; ++stage)
    {
        for (const PlayableBindingList* list :
             {&director.GetPrepareInJobList(stage), &director.GetPrepareOnMainThreadList(stage)})
            for (const PlayableBinding& binding : *list)
                count += binding.player == player;
        for (const DirectorStageCallback& entry : director.GetStageCallbacks(stage))
            for (const PlayableBinding& binding : entry.bindings)
                count += binding.player == player;
    }
    return count;
}
