#pragma once
// The evaluated values of an Animator without a transform hierarchy turned
// into its avatar skeleton's pose: each node's position, rotation and scale
// come from the values its binding names, else from the default pose. The
// binding constant names them by their index among the values of their
// kind (ValuesToSkeletonPose of AvatarEvaluation.h takes indices into the
// value constant instead).
//
// Threading: pure; run by one Animator's write job on its own records.
#include <array>
#include <vector>

#include "Runtime/Animation/Runtime/Skeleton.h"
#include "Runtime/Animation/Runtime/ValueArray.h"

namespace torvane
{
// The one walk both forms share: for each node from `firstNode` on that is
// not a human node (no `humanIndices`, or its entry -1), component c (0
// position, 1 rotation, 2 scale) is `*bound(node, c)`, or the default
// pose's where `bound` gives null.
template<class Bound>
void FillSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaultPose, const SInt32* humanIndices,
                      UInt32 firstNode, Bound bound, SkeletonPose& pose)
{
    for (UInt32 node = firstNode; node < skeleton.GetNodeCount(); ++node)
    {
        if (humanIndices != nullptr && humanIndices[node] != -1)
            continue;
        const math::xform& fallback = defaultPose.m_X[node];
        const math::float4* t = bound(node, 0);
        const math::float4* q = bound(node, 1);
        const math::float4* s = bound(node, 2);
        math::xform& x = pose.m_X[node];
        x.t = t != nullptr ? *t : fallback.t;
        x.q = q != nullptr ? *q : fallback.q;
        x.s = s != nullptr ? *s : fallback.s;
    }
}

// For each node from `firstNode` on that is not a human node (no
// `humanIndices`, or its entry -1): t, q and s from the position,
// quaternion and scale values at the node's {position, rotation, scale}
// indices of `nodeValueIndices`; an index of -1 (or out of range) takes the
// default pose's component. Nodes past the binding table keep the default.
void ValuesToSkeletonPoseByKind(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                          const std::vector<std::array<SInt32, 3>>& nodeValueIndices, const SInt32* humanIndices,
                          UInt32 firstNode, SkeletonPose& pose);
} // namespace torvane
