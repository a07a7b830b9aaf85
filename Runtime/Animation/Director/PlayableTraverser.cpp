#include "Runtime/Animation/Director/PlayableTraverser.h"

#include <bit>
#include <cstring>

#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Director/PlayableNodePool.h"

namespace
{
// Compared on the float's bits: -0.0 and negative weights are not positive.
bool IsPositive(float weight)
{
    int32_t bits;
    std::memcpy(&bits, &weight, sizeof bits);
    return bits > 0;
}
} // namespace

void PlayableTraverser::TraverseFrom(void* context, Playable* root, DirectorPlayer* player, int port, void* extra)
{
    if (root == nullptr)
        return;
    m_Context = context;
    m_Player = player;
    m_Port = port;
    m_Extra = extra;
    m_Hash = 0;
    m_JobSafe = true;
    m_Stopped = false;
    m_Visits = 0;
    Walk(root, nullptr, 1.0f);
}

void PlayableTraverser::Walk(Playable* playable, Playable* parent, float weight)
{
    // Such a node may prepare in a job and its visit in a prepare walk
    // would do nothing: neither is asked.
    const bool preparesNothing = playable->PreparesNothing();
    if (m_JobSafe && !preparesNothing && !playable->CanPrepareInJob())
    {
        m_JobSafe = false;
        if (m_StopAtMainThreadNodes)
        {
            m_Stopped = true;
            return;
        }
    }
    if (weight > 0.0f)
    {
        if (m_SkipVisits > 0)
            --m_SkipVisits;
        else
        {
            if (!(preparesNothing && m_PrepareWalk))
                m_Visit(m_Context, *playable, parent, m_Player, m_Port, m_Extra);
            ++m_Visits;
        }
    }

    // A leaf's node is not read: its input count is in the playable.
    const uint32_t inputCount = uint32_t(playable->GetInputCount());
    for (uint32_t k = 0; k < inputCount && !m_Stopped; ++k)
    {
        const PlayableInput input = playable->GetNode()->inputs[k];
        m_Hash ^= std::rotl(uint64_t(reinterpret_cast<uintptr_t>(input.playable)) * 0x106689d45497fdb5ull, int((k + 1) % 64));
        if (IsRealPlayable(input.playable) && input.playable->GetPlayState() == Playable::kPlaying && m_FollowPlayingInputs)
            Walk(input.playable, playable, weight * input.weight);
        else if (IsRealPlayable(input.playable) && IsPositive(input.weight))
            Walk(input.playable, playable, weight * input.weight);
    }
}

void PlayableTraverser::PrepareVisit(void* frame, Playable& playable, Playable* parent, DirectorPlayer*, int, void*)
{
    playable.PrepareFrame(*static_cast<FrameData*>(frame), parent);
}

void PlayableTraverser::ProcessVisit(void* frame, Playable& playable, Playable*, DirectorPlayer* player, int port,
                                     void* extra)
{
    playable.ProcessFrame(port, *static_cast<FrameData*>(frame), player, extra);
}
