#pragma once
// The transforms an Animator animates, each with the CRC-32 of its path
// below the Animator's transform (names joined with "/"; the Animator's own
// transform has hash 0) and the avatar node it stands for. The walk is
// depth first, parents before children, children in order. It stops at a
// transform that carries an Animator of its own: that subtree belongs to
// the nested Animator, whose write jobs must be the only ones touching it.
//
// Threading: main thread while binding.
#include <vector>

#include "Runtime/Animation/Runtime/AvatarConstant.h"

class Transform;

struct TransformPathEntry
{
    UInt32 pathHash;
    Transform* transform;
    // Full hierarchy: the avatar skeleton node whose ID is the path hash;
    // optimized hierarchy: the index of an equal entry of the avatar's name
    // IDs; -1 when none.
    SInt32 nodeIndex;
};

void CollectTransformPaths(Transform& root, const torvane::AvatarConstant& avatar, bool fullHierarchy,
                           std::vector<TransformPathEntry>& list);
