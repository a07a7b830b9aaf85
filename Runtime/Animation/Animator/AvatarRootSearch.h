#pragma once
// The search for the transform of an Animator's hierarchy that stands for
// the root node of its avatar's skeleton. A skeleton may start deeper than
// the Animator's own transform; every transform of the hierarchy is a
// candidate, scored by how many skeleton nodes it accounts for, and the best
// one wins (the earlier in pre-order on a tie). Scores compare name IDs:
// CRC-32 values of slash-joined paths below the candidate (match by paths)
// or of bare child names (an optimized hierarchy, match by names).
//
// Threading: main thread while binding; reads the hierarchy and the
// constant, writes only its own temporary list. Nothing is logged.
#include "Runtime/Animation/Runtime/Skeleton.h"

class Transform;

namespace avatarroot
{
// The best candidate, null when none scores above 0 (an empty skeleton, no
// matching name); the caller then keeps its own transform. `nameIDs` holds
// one bare-name ID per skeleton node.
Transform* FindAvatarRoot(const torvane::Skeleton& skeleton, const UInt32* nameIDs, Transform& start, bool matchByPaths);

// The skeleton nodes below `nodeIndex` found as transforms below
// `transform`, whose path register is `parentState`.
int CountPathMatches(Transform& transform, const torvane::Skeleton& skeleton, UInt32 nodeIndex, UInt32 parentState);
// Per direct child of `transform`, the name IDs among the first `nodeCount`
// equal to the ID of its bare name (a name occurring twice counts twice).
int CountNameMatches(Transform& transform, UInt32 nodeCount, const UInt32* nameIDs);
} // namespace avatarroot
