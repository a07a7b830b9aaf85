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
// Fills `below` with the clips under `node` in walk order (the node before
// its inputs, inputs in port order), `path` holding the `edges` input
// weights from the mixer down to `node`. Anything but a mixer or a clip,
// a node not fed into `parent` alone, or a path longer than the
// description keeps, leaves the graph undescribed: a change there might
// not reach the mixer, or the walk would do more than collect events.
template<class GraphBelow>
void DescribeFrom(AnimationPlayable& node, const Playable& parent, const float* (&path)[GraphBelow::kMaxEdges], int edges,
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
        typename GraphBelow::Clip clip;
        clip.playable = static_cast<AnimationClipPlayable*>(&node);
        std::copy_n(path, edges, clip.weights);
        clip.edges = edges;
        below.clips.push_back(clip);
    }
    for (int port = 0; port < node.GetInputCount() && below.described; ++port)
    {
        AnimationPlayable* input = node.GetAnimationInput(port);
        if (input == nullptr)
            continue;
        if (edges == GraphBelow::kMaxEdges)
        {
            below.described = false;
            return;
        }
        path[edges] = &node.GetNode()->inputs[port].weight;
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
    below.described = below.enabled;
    below.marksClear = true;
    below.clips.clear();
    below.inPlaceClips.assign(size_t(GetInputCount()), nullptr);
    for (int layer = 0; layer < GetInputCount() && below.described; ++layer)
    {
        AnimationPlayable* input = GetAnimationInput(layer);
        if (input == nullptr)
            continue;
        below.inPlaceClips[size_t(layer)] = InPlaceClipBelow(input);
        const float* path[GraphBelow::kMaxEdges] = {&GetNode()->inputs[layer].weight};
        layermixergraph::DescribeFrom(*input, *this, path, 1, below);
    }
    if (!below.described)
    {
        below.clips.clear();
        below.inPlaceClips.clear();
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
    bool weighed = false;
    float ownerWeight = 0.0f;
    for (const GraphBelow::Clip& clip : below.clips)
    {
        if (!clip.playable->HasEvents())
            continue;
        // The products in the walk's order: the owner's port, then each
        // input weight down the path.
        if (!weighed)
        {
            ownerWeight = weight * owner.GetInputWeight(port);
            weighed = true;
        }
        float pathWeight = ownerWeight;
        for (int edge = 0; edge < clip.edges; ++edge)
            pathWeight = pathWeight * *clip.weights[edge];
        clip.playable->AppendEvents(*walk.events, pathWeight);
    }
    return true;
}
