#pragma once
// Blend tree evaluation: turns a blend tree constant and the controller's
// current parameter values into the weighted clip leaves of the tree and the
// tree's effective duration (BlendTreeOutput), with the node weights left in
// the workspace. Inner nodes split their weight among their children by one
// float parameter (1D), two (the 2D kinds) or one parameter per child
// (direct).
//
// The output and the workspace are sized beforehand for the largest tree of
// the motion set (StateMachineRecords.h); evaluation allocates nothing.
// Threading: one evaluation at a time per output/workspace; the constants
// are shared read-only data.
#include <cmath>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"
#include "Runtime/Animation/Runtime/StateMachineRecords.h"

namespace torvane
{

// Looks the parameter `id` up among the controller's parameters: true with
// its float value in `value`, false when no parameter has the ID.
bool ReadBlendParameter(const BlendTreeInput& input, UInt32 id, float& value);

// The child weights of one inner node of type 0 to 3 (y is ignored for
// type 0), one per child into `childWeights`; `workspace` gives the 2D
// scratch of the freeform kinds. A node of another type gets zero weights.
void ComputeBlendTreeChildWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace,
                                  float* childWeights, float x, float y);

// The leaf record of clip node `node` at `weight`, `leafIndex` its place
// among the tree's clip nodes.
inline BlendTreeLeaf MakeBlendTreeLeaf(const BlendTreeNodeConstant& node, float weight, SInt32 leafIndex)
{
    BlendTreeLeaf leaf;
    leaf.weight = weight;
    leaf.clipID = SInt32(node.m_ClipID);
    leaf.speed = node.m_Duration == 0.0f ? 1.0f : 1.0f / node.m_Duration;
    leaf.mirror = node.m_Mirror ? 1 : 0;
    leaf.cycleOffset = node.m_CycleOffset;
    leaf.leafIndex = leafIndex;
    return leaf;
}
// The duration clip node `node` gives its tree at full weight: its clip's
// muscle clip length (0 for a missing clip) scaled by the node's duration.
// Inline: a settled state asks it every frame.
inline float BlendTreeLeafDuration(const BlendTreeNodeConstant& node, const AnimationClipSet* clipTable)
{
    const UInt32 clipID = node.m_ClipID;
    const AnimationClip* clip =
        clipTable != nullptr && clipID < clipTable->clipCount ? clipTable->entries[clipID].clip : nullptr;
    return std::fabs((clip != nullptr ? clip->GetMuscleClipDuration() : 0.0f) * node.m_Duration);
}
// The tree's only node when that is a clip leaf (a tree that reads no
// parameter and always gives its clip full weight); null otherwise.
const BlendTreeNodeConstant* SingleClipLeaf(const BlendTreeConstant& tree);

// Writes the weighted leaves (clipID -1 after the last) and the duration
// into `output`; `clipTable` (may be null) gives each leaf's clip, whose
// muscle clip length scales the leaf's duration.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationClipSet* clipTable);
} // namespace torvane
