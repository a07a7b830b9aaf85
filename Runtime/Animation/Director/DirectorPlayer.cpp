/*
 * Owns at most one graph state per player, made in Play and given up in Stop, and forwards time
 * calls to it. Play configures the state and binds the root before starting it; the manager's
 * stage 2 then calls ProcessGraphs with the bindings.
 */
#include "Runtime/Animation/Director/DirectorPlayer.h"

#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Director/PlayableTraverser.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectTransfer.h"

DirectorPlayer::~DirectorPlayer()
{
    // Inside a destructor this runs DirectorPlayer's own Stop, not a subclass's; with no graph
    // left it returns at once.
    Stop();
}

template<class TransferFunction>
void DirectorPlayer::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(DirectorPlayer)

void DirectorPlayer::RegisterClass()
{
    RegisterClassAfterBase<DirectorPlayer, Behaviour>("DirectorPlayer", true);
}

void DirectorPlayer::CleanupBeforeDestroy()
{
    // Bindings leave the manager's lists while the graph state they point to still exists.
    if (DirectorManager* director = GetDirectorManagerPtr())
        director->RemovePlayer(*this);
    Stop();
    Behaviour::CleanupBeforeDestroy();
}

void DirectorPlayer::CollectStageCallbacks(DirectorArray<DirectorStageRequest>& requests)
{
    requests.push_back({ProcessGraphs, 2});
}

void DirectorPlayer::SetTime(double time)
{
    if (m_GraphState != nullptr)
        m_GraphState->SetTime(time);
}

double DirectorPlayer::GetTime() const
{
    return m_GraphState != nullptr ? m_GraphState->GetTime() : 0.0;
}

void DirectorPlayer::Play(Playable* root, ScriptingObjectPtr playerData)
{
    Stop();
    m_GraphState = KYVEX_NEW(PlayableGraphState, kMemDirector)();
    m_GraphState->Init();
    // Mode and stage must be set before Play, which hands the graph to the manager.
    m_GraphState->SetTimeUpdateMode(GetTimeUpdateMode());
    ApplyUpdateStage();
    m_GraphState->Bind(root, this, -1, playerData);
    m_GraphState->Play();
}

void DirectorPlayer::Stop()
{
    if (m_GraphState == nullptr)
        return;
    m_GraphState->Release();
    m_GraphState = nullptr;
}

void DirectorPlayer::ApplyUpdateStage()
{
    if (m_GraphState != nullptr)
        m_GraphState->SetStage(2);
}

void DirectorPlayer::ProcessGraphs(PlayableBindingList& bindings)
{
    // The function is static, so player and clock come from each binding.
    for (PlayableBinding& binding : bindings)
    {
        PlayableTraverser process(PlayableTraverser::ProcessVisit, false);
        process.TraverseFrom(&binding.graph->frame, binding.root, binding.player, binding.port, nullptr);
    }
}
