// The layer mixer's description of the graph below it: what the walk before
// an evaluation and the flat evaluation's rule would find node by node, kept
// while no connection, input count, node storage, play state or weight
// class below changes (each such change reaches the mixer through
// OnGraphBelowChanged), so that a steady frame reads one array rather than
// every mixer and node on the way to its clips.
#include <algorithm>

#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"

namespace layermixergraph
{
// Adds the clips under `node` to `below` in walk order (the node before
// its inputs, inputs in port order), `path` holding the `edges` input
// ports from the mixer down to `node`. Anything but a mixer or a clip, a
// node not fed into `parent` alone, or more than the description keeps
// leaves the graph undescribed: a change there might not reach the mixer,
// or the walk would do more than collect events.
template<class GraphBelow>
void DescribeFrom(AnimationPlayable& node, const Playable& parent, uint8_t (&path)[GraphBelow::kMaxEdges], int edges,
                  GraphBelow& below)
{
    const uint8_t kind = node.GetKind();
    if ((kind != kAnimationMixerPlayableKind && kind != kAnimationClipPlayableKind) || node.GetOutputCount() != 1 ||
        node.GetOutput(0) != &parent)
    {
        below.described = false;
        return;
    }
    below.marksClear = below.marksClear && !node.ConnectionsChanged();
    if (kind == kAnimationClipPlayableKind)
    {
        if (below.clipCount == GraphBelow::kMaxClips)
        {
            below.described = false;
            return;
        }
        below.clips[below.clipCount] = static_cast<AnimationClipPlayable*>(&node);
        std::copy_n(path, edges, below.ports[below.clipCount]);
        below.edges[below.clipCount] = uint8_t(edges);
        ++below.clipCount;
    }
    for (int port = 0; port < node.GetInputCount() && below.described; ++port)
    {
        AnimationPlayable* input = node.GetAnimationInput(port);
        if (input == nullptr)
            continue;
        if (edges == GraphBelow::kMaxEdges || port > 0xFF)
        {
            below.described = false;
            return;
        }
        path[edges] = uint8_t(port);
        DescribeFrom(*input, node, path, edges + 1, below);
    }
}
} // namespace layermixergraph

AnimationClipPlayable* AnimationLayerMixerPlayable::InPlaceClipBelow(AnimationPlayable* node)
{
    while (node != nullptr && node->GetKind() == kAnimationMixerPlayableKind)
    {
        int connected = 0;
        int only = -1;
        for (int port = 0; port < node->GetInputCount(); ++port)
            if (node->GetAnimationInput(port) != nullptr && connected++ == 0)
                only = port;
        if (connected != 1 || node->GetInputWeight(only) != 1.0f)
            return nullptr;
        node = node->GetAnimationInput(only);
    }
    return node != nullptr && node->GetKind() == kAnimationClipPlayableKind ? static_cast<AnimationClipPlayable*>(node)
                                                                            : nullptr;
}

const AnimationLayerMixerPlayable::GraphBelow& AnimationLayerMixerPlayable::DescribeGraphBelow()
{
    GraphBelow& below = m_GraphBelow;
    if (below.current)
        return below;
    below.current = true;
    below.described = below.enabled && GetInputCount() <= GraphBelow::kMaxLayers;
    below.marksClear = true;
    below.clipCount = 0;
    below.layerCount = below.described ? uint8_t(GetInputCount()) : 0;
    for (int layer = 0; layer < below.layerCount && below.described; ++layer)
    {
        below.inPlaceClips[layer] = GraphBelow::kNoClip;
        AnimationPlayable* input = GetAnimationInput(layer);
        if (input == nullptr)
            continue;
        const uint8_t first = below.clipCount;
        uint8_t path[GraphBelow::kMaxEdges] = {uint8_t(layer)};
        layermixergraph::DescribeFrom(*input, *this, path, 1, below);
        // The in-place clip is the first below its layer where there is one.
        if (below.described && InPlaceClipBelow(input) != nullptr)
            below.inPlaceClips[layer] = first;
    }
    return below;
}

bool AnimationLayerMixerPlayable::WalkBelowFromDescription(const AnimationEvaluationWalk& walk, const Playable& owner,
                                                           int port, float weight)
{
    if (walk.constant == nullptr)
        return false;
    const GraphBelow& below = DescribeGraphBelow();
    if (!below.described || !below.marksClear)
        return false;
    if (walk.events == nullptr)
        return true;
    for (int clip = 0; clip < below.clipCount; ++clip)
    {
        if (!below.clips[clip]->HasEvents())
            continue;
        // The products in the walk's order: the owner's port, then each
        // input weight down the path.
        float pathWeight = weight * owner.GetInputWeight(port);
        const Playable* node = this;
        for (int edge = 0; edge < below.edges[clip]; ++edge)
        {
            const int input = below.ports[clip][edge];
            pathWeight = pathWeight * node->GetInputWeight(input);
            node = node->GetInput(input);
        }
        below.clips[clip]->AppendEvents(*walk.events, pathWeight);
    }
    return true;
}
