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
    Traverse(context, root, nullptr, player, port, extra, 1.0f);
}

void PlayableTraverser::Traverse(void* context, Playable* playable, Playable* parent, DirectorPlayer* player, int port,
                                 void* extra, float weight)
{
    if (playable == nullptr)
        return;
    if (parent == nullptr)
    {
        m_Hash = 0;
        m_JobSafe = true;
        m_Stopped = false;
        m_Visits = 0;
    }
    if (m_JobSafe && !playable->CanPrepareInJob())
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
            m_Visit(context, *playable, parent, player, port, extra);
            ++m_Visits;
        }
    }

    const PlayableNode* node = playable->GetNode();
    for (uint32_t k = 0; k < node->inputCount && !m_Stopped; ++k)
    {
        const PlayableInput input = node->inputs[k];
        m_Hash ^= std::rotl(uint64_t(reinterpret_cast<uintptr_t>(input.playable)) * 0x106689d45497fdb5ull, int((k + 1) % 64));
        if (IsRealPlayable(input.playable) && input.playable->GetPlayState() == Playable::kPlaying && m_FollowPlayingInputs)
            Traverse(context, input.playable, playable, player, port, extra, weight * input.weight);
        else if (IsRealPlayable(input.playable) && IsPositive(input.weight))
            Traverse(context, input.playable, playable, player, port, extra, weight * input.weight);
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
