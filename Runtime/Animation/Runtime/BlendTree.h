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
#include "Runtime/Animation/Runtime/StateMachineRecords.h"

namespace torvane
{
struct AnimationClipSet;

// Looks the parameter `id` up among the controller's parameters: true with
// its float value in `value`, false when no parameter has the ID.
bool ReadBlendParameter(const BlendTreeInput& input, UInt32 id, float& value);

// The child weights of one inner node of type 0 to 3 (y is ignored for
// type 0), one per child into `childWeights`; `workspace` gives the 2D
// scratch of the freeform kinds. A node of another type gets zero weights.
void ComputeBlendTreeChildWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace,
                                  float* childWeights, float x, float y);

// Writes the weighted leaves (clipID -1 after the last) and the duration
// into `output`; `clipTable` (may be null) gives each leaf's clip, whose
// muscle clip length scales the leaf's duration.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationClipSet* clipTable);
} // namespace torvane
