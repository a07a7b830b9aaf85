/*
 * Takes a graph from binding through playing to release, while the director does the evaluating
 * and the freeing. Bind fills the parallel arrays and walks the new root once; Play and Stop enter
 * the graph on the director's lists or queue it to leave them. AdvanceTime steps the frame clock
 * between evaluations. Release comes last, since it may delete the object on the spot.
 */
#include "Runtime/Animation/Director/PlayableGraphState.h"

#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Director/PlayableTraverser.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Objects/Managers/TimeManager.h"

void PlayableGraphState::Init()
{
    *this = PlayableGraphState();
    if (DirectorManager* director = GetDirectorManagerPtr())
        director->TrackGraphState(*this);
}

void PlayableGraphState::Bind(Playable* root, DirectorPlayer* player, int port, ScriptingObjectPtr playerData)
{
    // Both checks come before any push, so a refused bind leaves the parallel arrays at equal
    // length.
    if (root == nullptr)
    {
        ErrorString("The playable you are trying to bind is null.");
        return;
    }
    if (player == nullptr)
    {
        ErrorString("The player you are trying to bind is null.");
        return;
    }
    ConnectPlayables(root, kDirectorPlayerOutput, -1, -1);
    players.push_back(player);
    outputPorts.push_back(port < 0 ? root->GetOutputCount() - 1 : port);
    roots.push_back(root);
    frame.frameID = 0;
    if (playerData != nullptr && playerDataHandle == 0)
        playerDataHandle = ScriptingGCHandleNew(playerData);

    // This walk really calls PrepareFrame, with frameID 0. It does not stop at main-thread nodes,
    // so the hash covers the whole walked graph.
    PlayableTraverser prepare(PlayableTraverser::PrepareVisit, true);
    prepare.TraverseFrom(&frame, root, nullptr, 0, nullptr);
    frame.jobSafe = prepare.CanPrepareInJob() ? 1 : 0;
    topologyHashes.push_back(prepare.GetTopologyHash());
}

void PlayableGraphState::Play()
{
    if (playing)
        return;
    frame.playerData = playerDataHandle != 0 ? ScriptingGCHandleGetTarget(playerDataHandle) : nullptr;
    if (timeUpdateMode != kManual)
        if (DirectorManager* director = GetDirectorManagerPtr())
            director->AddGraph(*this);
    playing = true;
}

void PlayableGraphState::Stop()
{
    if (!playing)
        return;
    if (DirectorManager* director = GetDirectorManagerPtr())
        director->QueueGraphRemoval(*this);
    playing = false;
}

void PlayableGraphState::Release()
{
    destroyRequested = true;
    if (playerDataHandle != 0)
        ScriptingGCHandleFree(playerDataHandle);
    playerDataHandle = 0;
    frame.playerData = nullptr;
    Stop();
    // The director frees it at its next flush (also a graph that was never
    // played); without a director (after the engine's clean-up) it goes now.
    if (DirectorManager* director = GetDirectorManagerPtr())
        director->QueueGraphRemoval(*this);
    else
        KYVEX_DELETE(this, kMemDirector);
}

void PlayableGraphState::AdvanceTime(float delta)
{
    frame.flags = 0;
    const TimeManager* time = GetTimeManagerPtr();
    frame.timeScale = time ? time->GetTimeScale() : 1.0f;
    frame.frameID += 1;
    // Taken from time, so a SetTime between steps moves the next step's start too: after
    // SetTime(5.0), a delta of 0.5 gives lastTime 5.0 and time 5.5.
    frame.lastTime = frame.time;
    frame.time = frame.lastTime + double(delta);
}

void PlayableGraphState::SetStage(int newStage)
{
    if (!playing)
        stage = newStage;
}

void PlayableGraphState::SetTimeUpdateMode(int mode)
{
    // The playing flag stays as it was, so after switching back, Play does nothing until Stop has
    // run.
    if (mode == kManual)
        if (DirectorManager* director = GetDirectorManagerPtr())
            director->RemoveGraph(*this);
    timeUpdateMode = mode;
}
