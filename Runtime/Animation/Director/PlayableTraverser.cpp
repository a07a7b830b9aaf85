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

uint64_t HashOfInput(const Playable* input, uint32_t port)
{
    return std::rotl(uint64_t(reinterpret_cast<uintptr_t>(input)) * 0x106689d45497fdb5ull, int((port + 1) % 64));
}

// Adds what a prepare walk (one following playing inputs) finds below
// `node` to `below`; `positive`: the path's weight down to `node` is.
void DescribeBelow(Playable& node, int edges, bool positive, PlayableWalkBelow& below)
{
    const uint32_t inputCount = uint32_t(node.GetInputCount());
    for (uint32_t k = 0; k < inputCount && below.described; ++k)
    {
        const PlayableInput input = node.GetNode()->inputs[k];
        below.hash ^= HashOfInput(input.playable, k);
        if (!IsRealPlayable(input.playable) ||
            !(input.playable->GetPlayState() == Playable::kPlaying || IsPositive(input.weight)))
            continue;
        Playable& child = *input.playable;
        const InputWeightClass weightClass = ClassifyInputWeight(input.weight);
        // Weights of at least 2^-30 on at most four edges keep a product
        // positive; a change below must reach the root through outputs.
        if (weightClass == InputWeightClass::kUnsettled || edges == PlayableWalkBelow::kMaxEdges ||
            !child.PreparesItselfAlone() || child.GetOutputCount() < 1 || child.GetOutput(0) != &node)
        {
            below.described = false;
            return;
        }
        const bool visited = positive && weightClass != InputWeightClass::kNotPositive;
        if (visited)
        {
            ++below.visits;
            if (!child.PreparesNothing())
            {
                if (below.prepareCount == PlayableWalkBelow::kMaxPrepares)
                {
                    below.described = false;
                    return;
                }
                below.prepares[below.prepareCount++] = {&child, &node};
            }
        }
        DescribeBelow(child, edges + 1, visited, below);
    }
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

    if (parent == nullptr && WalkDescribedBelow(*playable))
        return;
    // A leaf's node is not read: its input count is in the playable.
    const uint32_t inputCount = uint32_t(playable->GetInputCount());
    for (uint32_t k = 0; k < inputCount && !m_Stopped; ++k)
    {
        const PlayableInput input = playable->GetNode()->inputs[k];
        m_Hash ^= HashOfInput(input.playable, k);
        if (IsRealPlayable(input.playable) && input.playable->GetPlayState() == Playable::kPlaying && m_FollowPlayingInputs)
            Walk(input.playable, playable, weight * input.weight);
        else if (IsRealPlayable(input.playable) && IsPositive(input.weight))
            Walk(input.playable, playable, weight * input.weight);
    }
}

bool PlayableTraverser::WalkDescribedBelow(Playable& root)
{
    if (!m_PrepareWalk || !m_FollowPlayingInputs || m_SkipVisits > 0 || m_Stopped)
        return false;
    PlayableWalkBelow* below = root.GetPrepareWalkBelow();
    if (below == nullptr)
        return false;
    if (!below->current)
    {
        below->current = true;
        below->described = below->enabled;
        below->prepareCount = 0;
        below->hash = 0;
        below->visits = 0;
        if (below->described)
            DescribeBelow(root, 0, true, *below);
    }
    if (!below->described)
        return false;
    // Every node below may prepare in a job: the job-safe flag stands.
    for (int i = 0; i < below->prepareCount; ++i)
        m_Visit(m_Context, *below->prepares[i].playable, below->prepares[i].parent, m_Player, m_Port, m_Extra);
    m_Visits += below->visits;
    m_Hash ^= below->hash;
    return true;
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
